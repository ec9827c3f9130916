// The player model on the paths that run every frame or after every reply: a fully equipped hero's
// final stats, the player's reader, writer and AMF3 encode, and the endless cave's drop roll.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "data/Equipment.h"
#include "data/GameConfig.h"
#include "data/InifiniteCave.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/Skill.h"
#include "engine/base/Object.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnASObject.h"

namespace {

using orn::OrnASObject;

// Answers the model's questions from fixed data, so results don't depend on the wall clock or a
// running game. context() fills registry and fight before installing it. Nothing here sets host,
// so getHostPlayer() returns an empty pointer.
class BenchContext : public ModelContext {
public:
    engine::Dictionary* getConfigRegistry() const override { return registry.get(); }
    double now() const override { return 1700000000.0; }
    // Counts up before returning, so the first id is 1 and 0 is not handed out.
    int getUniId() override { return ++lastId; }
    orn::Player* getHostPlayer() const override { return host.get(); }
    bool currentCaveFight(CaveFight& out) const override {
        out = fight;
        return true;
    }

    engine::Retained<engine::Dictionary> registry;
    engine::Retained<orn::Player> host;
    CaveFight fight;
    int lastId = 0;
};

// Rows built field by field; the benchmark needs no readable sources.
class Sections {
public:
    // body_ is the root of a three-level tree: sections under the root, rows under a section,
    // fields under a row. registry() turns the finished tree into the config dictionary.
    Sections() : body_(OrnASObject::objectWithoutClassName(8)) {}

    // Makes the section on its first use and appends a new row to it. The gid is stored twice, as
    // the row's key in decimal text and as its "gid" field. Existing rows are not looked up, so
    // asking twice for the same gid adds two rows; keep the pointer to set more fields.
    OrnASObject* row(const char* section, int gid) {
        // A reference into the map: operator[] inserts a null pointer for a new section, and the
        // assignment below fills that same slot for later calls.
        OrnASObject*& rows = sections_[section];
        if (!rows) {
            rows = OrnASObject::objectWithoutClassName(16);
            orn::setValueKey(rows, section);
            orn::appendAmfArgument(body_, rows);
        }
        OrnASObject* row = OrnASObject::objectWithoutClassName(16);
        orn::setValueKey(row, std::to_string(gid).c_str());
        orn::appendAmfArgument(rows, row);
        set(row, "gid", gid);
        return row;
    }

    // The overloads choose the stored type from the argument, so the literal matters: 1 is stored
    // as an int and 1.0 as a double.
    static void set(OrnASObject* row, const char* key, int value) {
        orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>(key, value, 0));
    }
    // The node starts as an int 0, then takes the double, and gets its key last.
    static void set(OrnASObject* row, const char* key, double value) {
        OrnASObject* node = OrnASObject::objectWithInt(0);
        node->setValue<double>(value, 0);
        orn::setValueKey(node, key);
        orn::appendAmfArgument(row, node);
    }
    static void set(OrnASObject* row, const char* key, const char* text) {
        orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValueForString(key, text));
    }
    // Adds a list of count equal doubles. The elements carry no key, only their position; the key
    // belongs to the list.
    static void setList(OrnASObject* row, const char* key, int count, double value) {
        OrnASObject* list = OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(count));
        orn::setValueKey(list, key);
        for (int i = 0; i < count; ++i) {
            OrnASObject* node = OrnASObject::objectWithInt(0);
            node->setValue<double>(value, 0);
            orn::appendAmfArgument(list, node);
        }
        orn::appendAmfArgument(row, list);
    }

    engine::Dictionary* registry() const { return GameConfig::createGameConfig(body_); }

private:
    // Neither this pointer nor those in the map are retained here, so registry() has to be called
    // before the autorelease pool is drained, as context() does.
    OrnASObject* body_;
    std::map<std::string, OrnASObject*> sections_;
};

// Builds and installs the config once, on the first call; later calls return the same object,
// which is kept until the process ends. Anything that creates heroes or reads config rows needs
// this call first.
BenchContext& context() {
    static BenchContext* shared = [] {
        engine::markMainThread();
        auto* made = new BenchContext();
        Sections s;
        OrnASObject* system = s.row("SystemConfig", 1);
        Sections::set(system, "needChangeHeroAttribte", 1);
        Sections::set(system, "sameWorldEquipmentAdjustment", 1.1);
        Sections::set(system, "extEquipAddFactor1", 1.2);
        Sections::set(system, "extEquipAddFactor2", 1.4);
        for (int level = 1; level <= 120; ++level) {
            OrnASObject* growth = s.row("GrowthSimConfig", level);
            // Both lists grow with the level: row 60 holds ten values of 1.6 and four equipValues
            // of 2.2, row 120 holds 2.2 and 3.4.
            Sections::setList(growth, "values", 10, 1.0 + level / 100.0);
            Sections::setList(growth, "equipValues", 4, 1.0 + level / 50.0);
        }
        Sections::set(s.row("HeroConfig", 11), "world", 1);
        OrnASObject* kind = s.row("PlayerHeroConfig", 1001);
        const char* stats[] = {"direct", "shoot", "magic", "defence", "agility", "dexterity", "hp", "sp"};
        for (const char* stat : stats) Sections::set(kind, stat, 100);
        // Refers to the HeroConfig row 11 added just above.
        Sections::set(kind, "hcid", 11);
        Sections::set(kind, "adjustFactor", 1.0);
        const char* curves[] = {"directGR", "shootGR", "magicGR", "hPGR", "sPGR", "dEFGR", "aGIGR", "dEXGR"};
        // Gives the eight curves the numbers 1 to 8 in order, from 1 for directGR to 8 for dEXGR.
        for (int i = 0; i < 8; ++i) Sections::set(kind, curves[i], i + 1);
        // The hero's own jump rows sit among other heroes' rows.
        for (int i = 0; i < 200; ++i) {
            OrnASObject* jump = s.row("GrowthSimHeroConfig", i + 1);
            // Every twentieth row belongs to hero 1001, ten of the 200. For i = 20 the row reads
            // jumpLevel 21, targetGrowthSim 5 and targetLevel 25.
            Sections::set(jump, "heroConfigId", i % 20 == 0 ? 1001 : 2000 + i);
            Sections::set(jump, "jumpLevel", i % 60 + 1);
            Sections::set(jump, "targetGrowthSim", i % 8 + 1);
            Sections::set(jump, "targetLevel", i % 60 + 5);
        }
        for (int i = 0; i < 500; ++i) {
            OrnASObject* buffer = s.row("HeroLevelBufferConfig", i + 1);
            // Fifty of the 500 rows belong to hero 1001. For those i is a multiple of 10, so
            // needLevel is 0, 10, 20, 30 or 40, none of them above the hero levels 60 and 40 used
            // below.
            Sections::set(buffer, "heroConfigId", i % 10 == 0 ? 1001 : 3000 + i);
            Sections::set(buffer, "needLevel", i % 50);
            Sections::set(buffer, "type", i % 6);
            Sections::set(buffer, "subType", 1 << (i % 8));
            Sections::set(buffer, "value", 1.0 + (i % 7) / 10.0);
        }
        for (int id = 1; id <= 9; ++id) {
            OrnASObject* item = s.row("EquipmentConfig", id);
            // Ids 3, 6 and 9 get world 1, the world of HeroConfig row 11; the other six get 2 or
            // 3, so an equipped hero carries both matching and differing items.
            Sections::set(item, "world", id % 3 + 1);
            Sections::set(item, "cardType", id % 3 + 1);
            Sections::set(item, "specialEffects", id <= 3 ? 8 : 16);
            // Both branches are doubles, which selects the double overload even for 150.0.
            Sections::set(item, "specialEffectsValue", id <= 3 ? 150.0 : 1.2);
            for (const char* stat : {"direct", "shoot", "magic", "defense", "agility", "dexterity"})
                Sections::set(item, stat, 40 + id);
        }
        for (int i = 0; i < 100; ++i) {
            OrnASObject* row = s.row("InifiniteCave", i + 1);
            Sections::set(row, "battleLevel", 1);
            // Index runs against the row order: gid 1 has index 100 and gid 100 has index 1. The
            // fight set below, ten waves from 90, lies within that range.
            Sections::set(row, "index", 100 - i);
            // Rows alternate between the two texts, so a run of neighbouring rows covers both
            // forms.
            Sections::set(row, "dropInfo",
                          i % 2 ? "a0.5:0:100;0.3:2:20;0.2:3:11,12,13" : "b0.3:4:2001,2002;0.7:5:2");
        }
        // The registry takes hold of the dictionary before the drain below, which clears away what
        // building the tree left in the pool.
        made->registry.reset(s.registry());
        made->fight.caveId = 1;
        made->fight.waveStart = 90;
        made->fight.waveSize = 10;
        // A constant key gives every run the same input for the drop roll.
        made->fight.itemRandomKey = 12345;
        ModelContext::install(made);
        engine::AutoreleasePool::getInstance().drain();
        return made;
    }();
    return *shared;
}

// The item is handed back autoreleased, so the caller has to store it in a retaining field or
// array before the next drain. kind has to be one of the EquipmentConfig ids, 1 to 9.
Equipment* makeItem(int kind, int gid, int extPosition) {
    auto* item = new Equipment();
    item->autorelease();
    item->configID = kind;
    item->gid = gid;
    item->level = 20;
    item->extPosition = extPosition;
    return item;
}

void BM_FinalStatsOfAFullyEquippedHero(benchmark::State& state) {
    context();
    engine::Retained<PlayerHero> hero(PlayerHero::createPlayerHero(1001));
    hero->level = 60;
    hero->weapon.reset(makeItem(1, 1, 0));
    hero->armor.reset(makeItem(2, 2, 0));
    hero->accessories.reset(makeItem(3, 3, 0));
    engine::Array* extra = engine::Array::create();
    // Positions 1 to 6 take kinds and gids 4 to 9. With the weapon, armor and accessories as 1 to
    // 3, each of the nine equipment rows is worn exactly once.
    for (int position = 1; position <= 6; ++position)
        extra->addObject(makeItem(3 + position, 3 + position, position));
    hero->equipments.reset(extra);
    // Drops the pool's hold on the setup objects before timing; the hero's own fields keep the
    // items alive.
    engine::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        // Adding the six results into one value that is passed on keeps every getter call in the
        // measured work.
        int sum = hero->getAttack1() + hero->getAttack2() + hero->getAttack3() + hero->getDefence() +
                  hero->getAgility() + hero->getDexterity();
        benchmark::DoNotOptimize(sum);
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_FinalStatsOfAFullyEquippedHero)->Unit(benchmark::kMicrosecond);

// The reply's player tree: 50 heroes carrying 300 items, 200 skills, 200 items, 300 chapter stars.
OrnASObject* largePlayerTree() {
    // Built on the first call and shared by the benchmarks below, so they all work on the same
    // tree. The initialiser calls context() first because creating heroes needs the config.
    static engine::Retained<OrnASObject> tree = [] {
        context();
        auto* player = new orn::Player();
        player->autorelease();
        player->uuid = "H";
        player->name = "bench";
        player->skillInfo = "1,2,3,4,5,6,7,8,9";
        engine::Array* heroes = engine::Array::create();
        // One counter runs across all heroes, so the items get the distinct gids 1 to 300: six for
        // each of the 50 heroes.
        int gid = 1;
        for (int h = 0; h < 50; ++h) {
            PlayerHero* hero = PlayerHero::createPlayerHero(1001);
            hero->gid = h + 1;
            hero->level = 40;
            hero->weapon.reset(makeItem(1, gid++, 0));
            hero->armor.reset(makeItem(2, gid++, 0));
            hero->accessories.reset(makeItem(3, gid++, 0));
            engine::Array* extra = engine::Array::create();
            for (int position = 1; position <= 3; ++position) extra->addObject(makeItem(4, gid++, position));
            hero->equipments.reset(extra);
            heroes->addObject(hero);
        }
        player->heroes.reset(heroes);
        // Left empty, since all 300 items are worn by heroes. The skills array has to be set
        // before the loop below adds to it.
        player->equipments.reset(engine::Array::create());
        player->skills.reset(engine::Array::create());
        for (int i = 0; i < 200; ++i) {
            Skill* skill = Skill::create();
            skill->gid = i + 1;
            // The 200 skills cycle through ten config ids, 2001 to 2010, while their gids stay
            // distinct.
            skill->configID = 2001 + i % 10;
            player->skills->addObject(skill);
            player->addItem(std::to_string(1000 + i));
        }
        // Stars cycle through 0 to 3, so every fourth chapter is added with none.
        for (int chapter = 0; chapter < 300; ++chapter) player->AddBattleStars(10000 + chapter, chapter % 4);
        // Holds the tree through the drain, which releases the player it was written from; only
        // the tree outlives this initialiser.
        engine::Retained<OrnASObject> made(player->generateASObject());
        engine::AutoreleasePool::getInstance().drain();
        return made;
    }();
    return tree.get();
}

void BM_ReadLargePlayer(benchmark::State& state) {
    OrnASObject* tree = largePlayerTree();
    for (auto _ : state) {
        benchmark::DoNotOptimize(orn::Player::generateOtherByAmf(tree));
        // Draining inside the loop frees each iteration's player, so memory stays level and the
        // cost of freeing is part of the time.
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_ReadLargePlayer)->Unit(benchmark::kMillisecond);

void BM_WriteLargePlayer(benchmark::State& state) {
    // Read once, outside the timing. Retaining the player keeps it alive through the drains in the
    // loop.
    engine::Retained<orn::Player> player(orn::Player::generateOtherByAmf(largePlayerTree()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(player->generateASObject());
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_WriteLargePlayer)->Unit(benchmark::kMillisecond);

// What runs after every reply: read, write back and encode for the save file.
void BM_ReplyToSaveBytes(benchmark::State& state) {
    OrnASObject* tree = largePlayerTree();
    for (auto _ : state) {
        orn::Player* player = orn::Player::generateOtherByAmf(tree);
        // The codec comes from new and is not autoreleased, hence the explicit release() below,
        // after its data has been used.
        auto* codec = new orn::OrnAMFCodec();
        if (!codec->inputASObject(player->generateASObject()))
            state.SkipWithError("the player did not encode");
        benchmark::DoNotOptimize(codec->data());
        codec->release();
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_ReplyToSaveBytes)->Unit(benchmark::kMillisecond);

// The installed context reports the same fight on every call, so each iteration rolls from
// identical input over the 100 cave rows.
void BM_CaveDropsOverAHundredRows(benchmark::State& state) {
    context();
    for (auto _ : state) {
        benchmark::DoNotOptimize(InifiniteCave::getCurDropInfo(1));
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_CaveDropsOverAHundredRows)->Unit(benchmark::kMicrosecond);

}  // namespace
