/*
 * Checks the area, chapter and cave tables by loading rows, setting up a player or a fight, and
 * comparing what the rows report. Rows come from the sample config directory or from inline JSON
 * and land in the model's registry, which configRow and the cave lookups read. Status and star
 * results also depend on the host player in the shared context, and drop results on the fight
 * there, so a test loads the tables first, then calls host or fight, then queries. Random drops
 * are verified with a second generator that starts from the same seed and repeats the expected
 * draws in the same order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AreaConfig.h"
#include "data/EquipmentConfig.h"
#include "data/InifiniteCave.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Value.h"
#include "tests/data/PlayerFixture.h"
#include "tools/configpack/ConfigSource.h"
#include "util/CustomerRandom.h"

using data_test::amf;
using orn::Player;

namespace {

const std::string kSampleDir = std::string(RILO_SOURCE_DIR) + "/assets/src/config";

class WorldTablesTest : public data_test::PlayerModelTest {
protected:
    // The host player with the given cleared areas, cleared chapters and stars.
    Player* host(const std::string& fields) {
        // The fields text is pasted in after the uuid, so it must be bare JSON members without
        // outer braces; an empty text adds no comma and yields a player with just a uuid. Each
        // call replaces the host in the context, which lets one test walk through several states
        // of progress.
        Player* player =
            Player::generateOtherByAmf(amf("{\"uuid\": \"H\"" + (fields.empty() ? "" : ", " + fields) + "}"));
        context.host.reset(player);
        return player;
    }

    // Must return void, because ASSERT_NE leaves the function with a bare return when the sources
    // cannot be read.
    void loadSample() {
        std::string error;
        orn::OrnASObject* body = configpack::readSources(kSampleDir, error);
        ASSERT_NE(body, nullptr) << error;
        model.registry.reset(GameConfig::createGameConfig(body));
    }

    // Cave rows of level 1, one per drop text, with indices 1, 2, ...
    void loadCave(const std::vector<std::string>& drops) {
        // Drop texts go into the JSON unescaped, so they must not hold quotes or backslashes. Row
        // order, gid and index all agree here, so the first text belongs to the enemy that is
        // counted first.
        std::string rows;
        for (std::size_t i = 0; i < drops.size(); ++i) {
            if (!rows.empty()) rows += ",";
            rows += "{\"gid\": " + std::to_string(i + 1) +
                    ", \"battleLevel\": 1, \"index\": " + std::to_string(i + 1) + ", \"dropInfo\": \"" +
                    drops[i] + "\"}";
        }
        load("{\"InifiniteCave\": [" + rows + "]}");
    }

    // Seeds spread over the whole range: small seeds all start with small draws.
    static std::vector<uint32_t> seeds() {
        std::vector<uint32_t> out;
        // The product wraps modulo 2^32, which is well defined for unsigned values. The multiplier
        // is odd, so the 64 seeds are all different and none is 0.
        for (uint32_t i = 1; i <= 64; ++i) out.push_back(i * 0x9E3779B1u);
        return out;
    }

    // Describes a running fight. Rows before waveStart belong to earlier waves, and the number of
    // rows that may drop is waveStart + waveSize - alive. The seed is stored as an int, so large
    // seeds appear there as negative numbers.
    void fight(int waveStart, int waveSize, int alive, uint32_t seed, int caveId = 1) {
        context.fightRuns = true;
        context.fight.caveId = caveId;
        context.fight.waveStart = waveStart;
        context.fight.waveSize = waveSize;
        context.fight.aliveEnemies = alive;
        context.fight.itemRandomKey = static_cast<int>(seed);
    }

    // A missing key reads as 0, so this cannot tell an absent drop from a zero amount; tests that
    // care also check count() or hasKey().
    static int amount(engine::Dictionary* drops, const char* name) {
        auto* value = drops->get<engine::Integer>(name);
        return value ? value->getValue() : 0;
    }

    // Keeps the order of the list and gives an empty vector when the key is missing. The cast is
    // unchecked, so it suits lists of Integer objects such as equip and item.
    static std::vector<int> ids(engine::Dictionary* drops, const char* name) {
        std::vector<int> out;
        if (auto* list = drops->get<engine::Array>(name))
            for (engine::Object* o : *list) out.push_back(static_cast<engine::Integer*>(o)->getValue());
        return out;
    }
};

TEST_F(WorldTablesTest, SampleAreasReadWithTheirNestedRows) {
    loadSample();
    AreaConfig* area = configRow<AreaConfig>("AreaConfig", 1);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getPosition(), engine::Point(100, 120));
    EXPECT_EQ(area->getImage(), "var/area/1.jpg");
    EXPECT_EQ(area->getName(), "areaConfig:name:1");
    ASSERT_TRUE(area->chapters);
    ASSERT_EQ(area->chapters->count(), 2u);
    ChapterConfig* chapter = area->getChapterConfig(102);
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(area->getChapterConfig(201), nullptr) << "chapters of other areas are not found";
    EXPECT_EQ(chapter->needSta, 6);
    EXPECT_EQ(chapter->getAreaConfig(), area);
    EXPECT_EQ(chapter->getImageName(), "var/chapter/1.jpg");
    // Two rectangles hold a position with zero size; an index past the configured ones gives an
    // all-zero rectangle instead of failing.
    EXPECT_EQ(chapter->getRect(0), engine::Rect(180, 200, 0, 0));
    EXPECT_EQ(chapter->getRect(1), engine::Rect(210, 240, 0, 0));
    EXPECT_EQ(chapter->getRect(5), engine::Rect(0, 0, 0, 0));
    ASSERT_EQ(chapter->battles->count(), 2u);
    auto* boss = chapter->battles->at<BattleConfig>(1);
    EXPECT_EQ(boss->id, 10202);
    EXPECT_EQ(boss->isMain, 1);
    EXPECT_EQ(boss->sk2, 2005);
    EXPECT_EQ(boss->enermyAttackFactor, 1.0f);
    ASSERT_EQ(chapter->afterDialogs->count(), 1u);
    auto* line = chapter->afterDialogs->at<DialogConfig>(0);
    EXPECT_EQ(line->heroId, 1003);
    EXPECT_EQ(line->getContent(), "dialogConfig:content:3");
    // The list is an empty array here, not null. A value that is not a list leaves the field null,
    // as MalformedNestedRowsAreSkipped shows.
    EXPECT_TRUE(chapter->beforeDialogs && chapter->beforeDialogs->empty());
    // Nested rows are not sections.
    EXPECT_EQ(GameConfig::getConfig("ChapterConfig"), nullptr);
    EXPECT_EQ(GameConfig::getConfig("BattleConfig"), nullptr);
}

TEST_F(WorldTablesTest, SampleAreasOpenInOrder) {
    loadSample();
    // Status 0 is locked, 1 is open and 2 is cleared. The row is asked again on each call because
    // the answer follows the current host.
    auto status = [](int id) { return configRow<AreaConfig>("AreaConfig", id)->getStatus(); };
    EXPECT_EQ(status(1), 1) << "no host player: no progress";
    host("");
    EXPECT_EQ(status(1), 1);
    EXPECT_EQ(status(2), 0);
    EXPECT_EQ(status(4), 0);
    host(R"("fMissSet": "1")");
    EXPECT_EQ(status(1), 2);
    EXPECT_EQ(status(2), 1);
    EXPECT_EQ(status(4), 0) << "needs both 1 and 2";
    // Area 4 opens although its two predecessors are listed in reverse: membership counts, not the
    // order of clearing.
    host(R"("fMissSet": "2,1")");
    EXPECT_EQ(status(4), 1);
}

TEST_F(WorldTablesTest, AreaStatusCases) {
    load(R"({"AreaConfig": [{"gid": 1, "preIds": [0]}, {"gid": 6, "preIds": [1, 2]}, {"gid": 3},
        {"gid": 4, "preIds": []}, {"gid": 5, "preIds": [0, 1]}]})");
    // Area 6 needs both 1 and 2, yet "7,6" reports it cleared, because its own entry is tested
    // ahead of its predecessors. A preIds list that is missing, empty or just [0] leaves an area
    // open from the start. Beside another id the 0 is an ordinary requirement: area 5 with [0, 1]
    // stays locked on "1" and opens on "0,1".
    const struct {
        const char* fMissSet;
        int area;
        int status;
    } cases[] = {
        {"", 1, 1},      {"", 3, 1},    {"", 4, 1},    {"", 6, 0},      {"1", 6, 0},
        {"2", 6, 0},     {"1,2", 6, 1}, {"2,1", 6, 1}, {"2,7,1", 6, 1}, {"7,6", 6, 2},
        {"1,2,5", 5, 2}, {"1", 5, 0},   {"0,1", 5, 1},
    };
    for (const auto& c : cases) {
        host(std::string("\"fMissSet\": \"") + c.fMissSet + "\"");
        EXPECT_EQ(configRow<AreaConfig>("AreaConfig", c.area)->getStatus(), c.status)
            << "area " << c.area << " with \"" << c.fMissSet << "\"";
    }
}

TEST_F(WorldTablesTest, ChapterStatusCases) {
    load(R"({"AreaConfig": [{"gid": 1, "preIds": [0], "chapters": [{"gid": 101}, {"gid": 102}, {"gid": 103}]},
        {"gid": 2, "preIds": [1], "chapters": [{"gid": 201}]}]})");
    AreaConfig* area = configRow<AreaConfig>("AreaConfig", 1);
    // Area 1 is open throughout these cases, so the result depends on fMiss alone. The first
    // chapter is open at once, and a later one opens when the chapter just before it is listed:
    // "102" opens 103 even though 101 is absent. A chapter's own entry makes it 2.
    const struct {
        const char* fMiss;
        int chapter;
        int status;
    } cases[] = {
        {"", 101, 1},      {"", 102, 0},        {"101", 102, 1},     {"101", 103, 0},
        {"101", 101, 2},   {"101,102", 103, 1}, {"101,102", 102, 2}, {"102", 103, 1},
        {"5,101", 102, 1}, {"101,102", 102, 2},  // the walk goes on past the previous chapter's entry
    };
    for (const auto& c : cases) {
        host(std::string("\"fMiss\": \"") + c.fMiss + "\"");
        EXPECT_EQ(area->getChapterConfig(c.chapter)->getStatus(area), c.status)
            << "chapter " << c.chapter << " with \"" << c.fMiss << "\"";
    }
    // A locked area locks its chapters; a cleared one clears them.
    AreaConfig* locked = configRow<AreaConfig>("AreaConfig", 2);
    // Chapter 201 is listed as cleared, but area 2 still waits for area 1, and the lock wins.
    host(R"("fMiss": "201")");
    EXPECT_EQ(locked->getChapterConfig(201)->getStatus(locked), 0);
    // This host has no fMiss at all, so the 2 for chapter 103 comes purely from the cleared area.
    host(R"("fMissSet": "1")");
    EXPECT_EQ(area->getChapterConfig(103)->getStatus(area), 2);
    // Without an area the chapter counts as locked, whatever the host has cleared.
    EXPECT_EQ(area->getChapterConfig(101)->getStatus(nullptr), 0);
}

TEST_F(WorldTablesTest, AreaMinStar) {
    load(
        R"({"AreaConfig": [{"gid": 1, "chapters": [{"gid": 101}, {"gid": 102}, {"gid": 103}]}, {"gid": 2}]})");
    AreaConfig* area = configRow<AreaConfig>("AreaConfig", 1);
    EXPECT_EQ(AreaConfig::areaMinStar(area), 0) << "no host, no stars";
    // Chapter 103 has no entry and counts as 0 stars, so the minimum of 3, 1 and 0 is 0. Once it
    // has 2 stars the minimum becomes 1.
    host(R"("battleStars": {"101": 3, "102": 1})");
    EXPECT_EQ(AreaConfig::areaMinStar(area), 0);
    host(R"("battleStars": {"101": 3, "102": 1, "103": 2})");
    EXPECT_EQ(AreaConfig::areaMinStar(area), 1);
    EXPECT_EQ(area->getChapterConfig(103)->getStat(), 2);
    EXPECT_EQ(AreaConfig::areaMinStar(configRow<AreaConfig>("AreaConfig", 2)), 3) << "no chapters";
}

TEST_F(WorldTablesTest, MalformedNestedRowsAreSkipped) {
    // The number, the null and the string inside the lists are dropped one by one while their
    // valid neighbours stay. A field that should be a list but is not, like afterDialogs and
    // preIds here, ends up null.
    load(R"({"AreaConfig": [{"gid": 1, "chapters": [3, null, {"gid": 101, "battles": [{"gid": 5}, "x"],
        "afterDialogs": 4}], "preIds": "none"}]})");
    AreaConfig* area = configRow<AreaConfig>("AreaConfig", 1);
    ASSERT_EQ(area->chapters->count(), 1u);
    ChapterConfig* chapter = area->getChapterConfig(101);
    EXPECT_EQ(chapter->battles->count(), 1u);
    EXPECT_FALSE(chapter->afterDialogs);
    EXPECT_FALSE(area->preIds);
    // Null preIds behave like no predecessors, so the area is open even without a host.
    EXPECT_EQ(area->getStatus(), 1);
}

TEST_F(WorldTablesTest, UnofficialAreaFollowsTheMainHero) {
    loadSample();  // area 3 belongs to hero 1003 and opens once area 1 is cleared
    Player* player = host(R"("heroes": [{"gid": 1, "configID": 1003}])");
    EXPECT_EQ(player->getAllowUnofficialArea(), 0);
    // Changing the player's fields directly is enough, since the area is worked out on each call
    // from the current progress and main hero.
    player->fMissSet = "1";
    EXPECT_EQ(player->getAllowUnofficialArea(), 3);
    player->getMainPlayerHero()->configID = 1001;
    EXPECT_EQ(player->getAllowUnofficialArea(), 0);
    EXPECT_EQ(host(R"("fMissSet": "1")")->getAllowUnofficialArea(), 0) << "no main hero";
}

TEST_F(WorldTablesTest, CaveRowsSortByIndexAndKeepPacketOrder) {
    loadSample();
    std::vector<int> gids;
    for (engine::Object* o : *InifiniteCave::getInifiniteCaveConfig(1))
        gids.push_back(static_cast<InifiniteCave*>(o)->id);
    EXPECT_EQ(gids, (std::vector<int>{2, 1, 3})) << "indices 3, 1, 2 come back as 1, 2, 3";
    EXPECT_TRUE(InifiniteCave::getInifiniteCaveConfig(9)->empty());

    // Three rows share index 2 and must come back as 7, 9, 6, their order in the packet. An
    // unstable sort or a tie-break on gid would break this.
    load(
        R"({"InifiniteCave": [{"gid": 7, "battleLevel": 1, "index": 2}, {"gid": 8, "battleLevel": 1, "index": 1},
        {"gid": 9, "battleLevel": 1, "index": 2}, {"gid": 6, "battleLevel": 1, "index": 2}]})");
    gids.clear();
    for (engine::Object* o : *InifiniteCave::getInifiniteCaveConfig(1))
        gids.push_back(static_cast<InifiniteCave*>(o)->id);
    EXPECT_EQ(gids, (std::vector<int>{8, 7, 9, 6}));

    // A missing section gives an empty array rather than null, so callers can loop over the result
    // directly.
    load("{}");
    ASSERT_NE(InifiniteCave::getInifiniteCaveConfig(1), nullptr);
    EXPECT_TRUE(InifiniteCave::getInifiniteCaveConfig(1)->empty());
}

TEST_F(WorldTablesTest, CopyToBattleRow) {
    loadSample();
    auto* row = configRow<InifiniteCave>("InifiniteCave", 3);
    ASSERT_NE(row, nullptr);
    // A drop text is a mode letter followed by entries split by semicolons, each
    // chance:kind:value. Mode a rolls entries independently and mode b adds their chances up.
    // Kinds 0, 1 and 2 carry an amount of gold, money and exp; kinds 3 and 5 carry ids of
    // equipment and items, with commas between alternatives.
    EXPECT_EQ(row->dropInfo, "b0.3:3:11001,12001;0.7:5:2");
    BattleConfig* battle = row->copyToBC();
    // The row's own id 3 is not carried over; the battle gets -1 instead, while the hero, level
    // and skills come from the row.
    EXPECT_EQ(battle->id, -1);
    EXPECT_EQ(battle->charID, 1003);
    EXPECT_EQ(battle->charLv, 12);
    EXPECT_EQ(battle->isMain, 1);
    EXPECT_EQ(battle->sk1, 2001);
    EXPECT_EQ(battle->skr1, 20);
    EXPECT_EQ(battle->enermyAttackFactor, 1.0f);
    EXPECT_EQ(battle->gainCoin, 0);
}

TEST_F(WorldTablesTest, IndependentDropsFollowTheSeed) {
    loadCave({"a0.5:0:100;0.5:1:10"});
    int both = 0;
    int neither = 0;
    for (uint32_t seed : seeds()) {
        fight(0, 1, 0, seed);
        engine::Dictionary* drops = InifiniteCave::getCurDropInfo(1);
        // The twin must draw exactly as the code under test does: one float for each entry in text
        // order, with a hit when the chance is at least the draw. An extra or missing draw would
        // shift the later results.
        CustomerRandom twin;
        twin.seed = seed;
        const bool gold = 0.5f >= twin.rand_float();
        const bool money = 0.5f >= twin.rand_float();
        EXPECT_EQ(amount(drops, "gold"), gold ? 100 : 0) << "seed " << seed;
        EXPECT_EQ(amount(drops, "money"), money ? 10 : 0) << "seed " << seed;
        both += gold && money;
        neither += !gold && !money;
    }
    // Seeing both and neither among the seeds shows that the two entries are rolled separately,
    // and that the checks above met hits as well as misses.
    EXPECT_GT(both, 0);
    EXPECT_GT(neither, 0);
}

TEST_F(WorldTablesTest, CumulativeDropsYieldExactlyOne) {
    loadCave({"b0.3:3:11,12;0.7:5:900"});
    for (uint32_t seed : seeds()) {
        fight(0, 1, 0, seed);
        engine::Dictionary* drops = InifiniteCave::getCurDropInfo(1);
        CustomerRandom twin;
        twin.seed = seed;
        // The sums are 0.3 and then 1.0, and each entry is compared with a fresh draw. On a first
        // hit one more draw picks between ids 11 and 12, so the order of float and then int
        // matters.
        if (0.3f >= twin.rand_float()) {
            const int pick = twin.rand_int(2);
            EXPECT_EQ(ids(drops, "equip"), (std::vector<int>{pick == 0 ? 11 : 12})) << "seed " << seed;
            EXPECT_FALSE(drops->hasKey("item"));
        } else {
            twin.rand_float();  // the second entry's sum is 1.0: it always hits
            EXPECT_EQ(ids(drops, "item"), (std::vector<int>{900})) << "seed " << seed;
            EXPECT_FALSE(drops->hasKey("equip"));
        }
        EXPECT_EQ(drops->count(), 1u);
    }
}

TEST_F(WorldTablesTest, EntriesOfUnknownKindsDrawNothing) {
    // The kind-9 entry is skipped before drawing and adds nothing to the sum, so the gold entry
    // stands at 0.5 with the first draw; malformed entries are skipped as well.
    loadCave({"b0.5:9:1;0.25;x:y;0.5:0:100"});
    int golds = 0;
    for (uint32_t seed : seeds()) {
        fight(0, 1, 0, seed);
        CustomerRandom twin;
        twin.seed = seed;
        const bool gold = 0.5f >= twin.rand_float();
        EXPECT_EQ(amount(InifiniteCave::getCurDropInfo(1), "gold"), gold ? 100 : 0) << "seed " << seed;
        golds += gold;
    }
    // If the skipped entry's 0.5 were added, gold would stand at 1.0 and drop for each seed; the
    // upper bound below rules that out.
    EXPECT_GT(golds, 0);
    EXPECT_LT(golds, static_cast<int>(seeds().size()));
}

TEST_F(WorldTablesTest, OnlyDefeatedEnemiesDrop) {
    // Chance 1 always hits, so each counted row adds one gold and the total equals the number of
    // defeated enemies, whatever the seed.
    loadCave(std::vector<std::string>(10, "a1:0:1"));
    // Rows 0 to 4 are earlier waves and count in full, and the current wave lost 5 - 2 = 3, which
    // makes 8.
    fight(5, 5, 2, 7);
    engine::Dictionary* drops = InifiniteCave::getCurDropInfo(1);
    EXPECT_EQ(amount(drops, "gold"), 8);
    EXPECT_EQ(drops->count(), 1u);
    fight(0, 3, 1, 7);
    EXPECT_EQ(amount(InifiniteCave::getCurDropInfo(1), "gold"), 2);
    fight(0, 3, 3, 7);
    EXPECT_TRUE(InifiniteCave::getCurDropInfo(1)->empty());
    // The rows are chosen by the fight's caveId, not by the argument: level 1 has rows, but the
    // fight is on level 2.
    fight(5, 5, 0, 7, 2);  // the fight's level has no rows
    EXPECT_TRUE(InifiniteCave::getCurDropInfo(1)->empty());
    context.fightRuns = false;
    EXPECT_TRUE(InifiniteCave::getCurDropInfo(1)->empty()) << "no fight";
    load("{}");
    fight(5, 5, 0, 7);
    EXPECT_TRUE(InifiniteCave::getCurDropInfo(1)->empty()) << "no cave section";
}

TEST_F(WorldTablesTest, EmptyDropTextsCountAsDefeatedRows) {
    loadCave({"", "a1:2:5", "a1:2:7"});
    // Two enemies are defeated, and the first has no drop text. It still takes up a place, so the
    // third row is not reached; if empty rows were left out of the count, exp would be 12.
    fight(0, 2, 0, 1);
    EXPECT_EQ(amount(InifiniteCave::getCurDropInfo(1), "exp"), 5);
}

TEST_F(WorldTablesTest, DropDisplayEntries) {
    loadSample();
    engine::Dictionary* drops = engine::Dictionary::create();
    drops->setObject(engine::Integer::create(8), "gold");
    // A zero amount gets no display entry, so money is absent from the lists below.
    drops->setObject(engine::Integer::create(0), "money");
    drops->setObject(engine::Integer::create(5), "exp");
    engine::Array* equip = engine::Array::create();
    equip->addObject(engine::Integer::create(11001));
    equip->addObject(engine::Integer::create(424242));  // no such row: left out
    drops->setObject(equip, "equip");
    engine::Array* skill = engine::Array::create();
    skill->addObject(engine::Integer::create(2001));
    drops->setObject(skill, "skill");
    engine::Array* item = engine::Array::create();
    item->addObject(engine::Integer::create(2));
    drops->setObject(item, "item");

    // The four arrays run in parallel: position i in each describes the same drop, so every entry
    // has to fill all four.
    engine::Array* icons = engine::Array::create();
    engine::Array* texts = engine::Array::create();
    engine::Array* values1 = engine::Array::create();
    engine::Array* values2 = engine::Array::create();
    InifiniteCave::generateDropShowInfo(drops, icons, texts, values1, values2);
    std::vector<std::string> iconList, textList;
    std::vector<int> first, second;
    for (engine::Object* o : *icons) iconList.push_back(static_cast<engine::String*>(o)->getString());
    for (engine::Object* o : *texts) textList.push_back(static_cast<engine::String*>(o)->getString());
    for (engine::Object* o : *values1) first.push_back(static_cast<engine::Integer*>(o)->getValue());
    for (engine::Object* o : *values2) second.push_back(static_cast<engine::Integer*>(o)->getValue());
    EXPECT_EQ(iconList,
              (std::vector<std::string>{"ui/dayReward/dayReward_gold.png", "var/dayReward/dayReward_exp.png",
                                        "var/equipment/11001_icon.png", "var/skill/image/2001_icon.png",
                                        "var/item/2_icon.png"}));
    EXPECT_EQ(textList, (std::vector<std::string>{"X 8", "X 5", "", "", ""}));
    auto* sword = configRow<EquipmentConfig>("EquipmentConfig", 11001);
    ASSERT_NE(sword, nullptr);
    // Equipment shows its rarity and then rarity plus evolution, raised to at least 1. Other kinds
    // fill both value lists with 0 to keep the positions aligned.
    const int stars = sword->rarity + sword->evolution;
    EXPECT_EQ(first, (std::vector<int>{0, 0, sword->rarity, 0, 0}));
    EXPECT_EQ(second, (std::vector<int>{0, 0, stars < 1 ? 1 : stars, 0, 0}));
}

}  // namespace
