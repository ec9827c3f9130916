/*
 * Builds the battle that the HUD tests look at. SetUp calls remake, which writes the configuration
 * tables, sets up both teams and starts the fight; unless told otherwise it then steps on to the
 * move phase and fills the player's SP. A test may call remake again for other settings, which
 * replaces the battle and both views, so pointers taken from the old battle must not be kept.
 */
#include "tests/battle/BattleHudFixture.h"

#include "app/GameData.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "data/Player.h"
#include "data/Skill.h"
#include "engine/scene/Label.h"
#include "tests/support/SceneQuery.h"

namespace battle_test {

void BattleHudFixture::SetUp() {
    FighterFixture::SetUp();
    remake("");
}

// The views are released before the base class tears down the battle and the engine they belong
// to.
void BattleHudFixture::TearDown() {
    playerView.reset();
    enemyView.reset();
    FighterFixture::TearDown();
}

std::string BattleHudFixture::skillRows() const {
    return R"({"gid": 2001, "maxLevel": 10, "consumed": 5, "releaseTime": ["42", "52"]},
              {"gid": 2002, "maxLevel": 10, "consumed": 5, "mutexType": 3},
              {"gid": 2003, "maxLevel": 10, "consumed": 25, "mutexType": 3},
              {"gid": 2004, "maxLevel": 10, "consumed": 5, "needTu": 1},
              {"gid": 2005, "maxLevel": 10, "consumed": 5})";
}

// Skills get the gids 1, 2, 3 in the order of kinds, and the kind itself goes into configID, which
// matches a gid in skillRows().
Hero* BattleHudFixture::fighterRecord(int side, int hp, const std::string& ani, const std::vector<int>& kinds) {
    Hero* hero = record(side, 10, 100.0f, 0.0f, hp, 100);
    hero->setAniName(ani);
    hero->setGid(side == 0 ? 7 : 8);
    int gid = 1;
    for (int kind : kinds) {
        Skill* skill = Skill::create();
        skill->gid = gid++;
        skill->configID = kind;
        skill->level = 1;
        hero->getSkillList()->addObject(skill);
    }
    return hero;
}

void BattleHudFixture::remake(const std::string& systemMembers, int enemyHp, bool toMovePhase) {
    // The old battle and the references to its views go first, so nothing still uses the tables
    // when they are replaced.
    if (battle) dropBattle();
    playerView.reset();
    enemyView.reset();
    // The comma is added only when there are members to follow, so an empty string gives {"gid":
    // 1} and the JSON stays valid.
    std::string system = "{\"gid\": 1" + (systemMembers.empty() ? "" : ", " + systemMembers) + "}";
    loadTables("\"SkillConfig\": [" + skillRows() + "], \"SystemConfig\": [" + system + "]");
    // Automatic release off unless a test turns it on.
    if (!GameData::getInstance()->hostPlayer) {
        // Done only when there is no host player yet, so a test that turns automatic release on
        // keeps that choice through a later remake.
        hostPlayerWithSkills(0);
        dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer)->skillIsAuto = 1;
    }
    setTeams({fighterRecord(0, 1000, ownAni, {2001, 2002, 2003})},
             {fighterRecord(1, enemyHp, "var/animation/soldier/ani/2001", {2005})});
    startFight(77);
    playerView.reset(battle->playerView());
    enemyView.reset(battle->enemyView());
    if (!toMovePhase) return;
    // A failed ASSERT leaves remake at this point, before the SP is filled.
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 900)) << "the fighters never joined";
    // SP is gained in the battle: a full bar as the tutorial's skill lesson gives it.
    battle->spChange(100, playerView.get(), kOptAdd);
    step();
}

SkillViewController* BattleHudFixture::icon(int index) const {
    return battle->skillIcons(0)->at<SkillViewController>(static_cast<std::size_t>(index));
}

std::vector<std::string> BattleHudFixture::messages() const {
    std::vector<std::string> texts;
    // Floating messages are recognized by their z-order of 10010; a child there that cannot be
    // read as a label is skipped.
    for (engine::Node* child : battle->getChildren())
        if (child->getZOrder() == 10010)
            if (auto reading = testing_support::readLabel(child)) texts.push_back(reading->text);
    return texts;
}

testing_support::Rgba BattleHudFixture::pixel(float x, float y) const {
    // The test must fill frame first. Design y runs upwards and frame rows run downwards, so y is
    // flipped: in a 640 x 960 frame the scale is 2, and point (10, 20) becomes column 20, row 960
    // - 40 - 1 = 919.
    const int scale = frame.width / 320;
    return frame.at(static_cast<int>(x * scale), frame.height - static_cast<int>(y * scale) - 1);
}

}  // namespace battle_test
