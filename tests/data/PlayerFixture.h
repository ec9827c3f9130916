#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/Equipment.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/base/Clock.h"
#include "tests/data/ModelFixture.h"

namespace data_test {

// The hero kind, equipment kinds and multipliers the hero and player tests share. Every growth
// curve reads 1.0 at every level, so a stat is its row's base value and an item's its kind's.
//
// Hero 1001: world 1, attack 20 / 30 / 40, defence 50, agility 60, dexterity 70, stamina 20.
// Equipment kinds (level 1): id: slot, world, attack, set effect, effect value
//   1: weapon, 1, 55, 16, 1.3     2: armor, 2, 55, 16, 1.2      3: accessory, 2, 55, 16, 1.1
//   4: weapon, 2, 10, 15, 1.4     5: armor, 2, 10, 8, 150       6: accessory, 2, 10, 8, 80
//   7: accessory, 2, 0, 4, 120 (+2 per level)                   8: weapon, 2, 24, none
//   9: weapon, 2, 4, none        10: weapon, 1, 10, none
// Level multipliers from level 10: equipment x1.3 on attack 1 (mask 1), x1.2 on agility (mask 64);
// critical x1.7 and dodge x1.9 on mask 1.
inline std::string heroFixture(const std::string& systemRow) {
    std::string growth;
    for (int level = 1; level <= 99; ++level) {
        if (!growth.empty()) growth += ",";
        growth += "{\"gid\": " + std::to_string(level) +
                  ", \"values\": [1,1,1,1,1,1,1,1,1,1], \"equipValues\": [1,1,1,1]}";
    }
    auto kind = [](int id, int ctype, int world, int direct, int effect, double value) {
        return "{\"gid\": " + std::to_string(id) + ", \"ctype\": " + std::to_string(ctype) +
               ", \"world\": " + std::to_string(world) + ", \"cardType\": 1, \"rarity\": 3, \"maxLv\": 50" +
               ", \"direct\": " + std::to_string(direct) + ", \"agility\": " + std::to_string(direct) +
               ", \"cost\": " + std::to_string(id) + ", \"specialEffects\": " + std::to_string(effect) +
               ", \"specialEffectsValue\": " + std::to_string(value) +
               ", \"specialEffectsFactor\": " + (effect == 4 ? "2.0" : "0.0") + "}";
    };
    return "{\"SystemConfig\": [" + systemRow + "], \"GrowthSimConfig\": [" + growth +
           "], \"HeroConfig\": [{\"gid\": 11, \"world\": 1}]," +
           R"("PlayerHeroConfig": [{"gid": 1001, "hcid": 11, "adjustFactor": 1.0, "directGR": 1, "shootGR": 2,
               "magicGR": 3, "hPGR": 4, "sPGR": 5, "dEFGR": 6, "aGIGR": 7, "dEXGR": 8, "costGR": 9,
               "staminaGR": 10, "direct": 20, "shoot": 30, "magic": 40, "hp": 100, "sp": 100, "defence": 50,
               "agility": 60, "dexterity": 70, "cost": 10, "stamina": 20, "initSkill": 2001}],
           "SkillConfig": [{"gid": 2001, "maxLevel": 10}],
           "PlayerHeroExpSheetConfig": [{"gid": 96, "maxExp": 100}, {"gid": 97, "maxExp": 100},
               {"gid": 98, "maxExp": 100}, {"gid": 99, "maxExp": 100}],
           "HeroLevelBufferConfig": [
               {"gid": 1, "heroConfigId": 1001, "needLevel": 10, "type": 5, "subType": 1, "value": 1.3},
               {"gid": 2, "heroConfigId": 1001, "needLevel": 10, "type": 5, "subType": 64, "value": 1.2},
               {"gid": 3, "heroConfigId": 1001, "needLevel": 10, "type": 2, "subType": 1, "value": 1.7},
               {"gid": 4, "heroConfigId": 1001, "needLevel": 10, "type": 3, "subType": 1, "value": 1.9}],
           "EquipmentConfig": [)" +
           kind(1, 1, 1, 55, 16, 1.3) + "," + kind(2, 2, 2, 55, 16, 1.2) + "," + kind(3, 3, 2, 55, 16, 1.1) +
           "," + kind(4, 1, 2, 10, 15, 1.4) + "," + kind(5, 2, 2, 10, 8, 150) + "," +
           kind(6, 3, 2, 10, 8, 80) + "," + kind(7, 3, 2, 0, 4, 120) + "," + kind(8, 1, 2, 24, 0, 0) + "," +
           kind(9, 1, 2, 4, 0, 0) + "," + kind(10, 1, 1, 10, 0, 0) + "]}";
}

// Same-world x1.1, extra set factors 1.5 and 2.0, 600 s per stamina point.
constexpr const char* kSystemRow =
    R"({"gid": 1, "sameWorldEquipmentAdjustment": 1.1, "extEquipAddFactor1": 1.5, "extEquipAddFactor2": 2.0,
        "staRPS": 600, "initCardCapacity": 30})";

// The game state as the player and world code see it: the base model's registry, clock and ids, plus
// a host player and the running cave fight that tests set directly.
class PlayerContext : public ModelContext {
public:
    explicit PlayerContext(TestModel& base) : base_(base) {}
    engine::Dictionary* getConfigRegistry() const override { return base_.getConfigRegistry(); }
    double now() const override { return base_.now(); }
    int getUniId() override { return base_.getUniId(); }
    orn::Player* getHostPlayer() const override { return host.get(); }
    bool currentCaveFight(CaveFight& out) const override {
        if (fightRuns) out = fight;
        return fightRuns;
    }

    engine::Retained<orn::Player> host;
    bool fightRuns = false;
    CaveFight fight;

private:
    TestModel& base_;
};

class PlayerModelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ModelContext::install(&context);
        setNow(kNow);
    }

    void TearDown() override {
        context.host.reset();
        ModelTest::TearDown();
    }

    static constexpr double kNow = 1700000000.0;

    static void setNow(double seconds) {
        static_cast<engine::VirtualClock&>(engine::Clock::get()).setWallStart(seconds);
    }

    static Equipment* item(int kind, int extPosition = 0, int gid = 0) {
        auto* card = new Equipment();
        card->autorelease();
        card->configID = kind;
        card->level = 1;
        card->extPosition = extPosition;
        card->gid = gid;
        return card;
    }

    static PlayerHero* hero(int level) {
        PlayerHero* made = PlayerHero::createPlayerHero(1001);
        made->level = level;
        return made;
    }

    // Extra items as (kind, position) pairs, in list order.
    static void carry(PlayerHero* target, std::initializer_list<std::pair<int, int>> items) {
        engine::Array* list = engine::Array::create();
        for (const auto& entry : items) list->addObject(item(entry.first, entry.second));
        target->equipments.reset(list);
    }

    static void wear(PlayerHero* target, int weapon, int armor, int accessory) {
        target->weapon.reset(weapon ? item(weapon) : nullptr);
        target->armor.reset(armor ? item(armor) : nullptr);
        target->accessories.reset(accessory ? item(accessory) : nullptr);
    }

    PlayerContext context{model};
};

}  // namespace data_test
