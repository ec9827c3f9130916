/*
 * Turns JSON text into AMF trees with amf, hands them to the records' generateByAmf and compares
 * the stored fields as well as what the records derive from them: states, texts, level bands and
 * costs. The fixture pins the clock to kNow and the time zone to UTC, so windows can be written as
 * offsets from kNow and formatted times compared as fixed texts. Tests that need table rows call
 * load before they ask a record, because the record looks its row up in the loaded tables. Tables
 * of cases cover the boundaries, and their failure messages carry the case's name or inputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "data/GameAct.h"
#include "data/GameMail.h"
#include "data/GameObject.h"
#include "data/Guild.h"
#include "data/GuildBossConfig.h"
#include "data/GuildDungeon.h"
#include "data/GuildLog.h"
#include "data/IndividualBattle.h"
#include "data/Ranker.h"
#include "data/Reward.h"
#include "data/UserDynamic.h"
#include "engine/base/Clock.h"
#include "engine/base/Value.h"
#include "tests/data/ModelFixture.h"

namespace {

using data_test::amf;

constexpr int kNow = 1700000000;  // 2023-11-14 22:13:20 UTC

// Wraps fields, given without outer braces or a trailing comma, in one JSON object. The separator
// is added only when fields is not empty, so withTimes("", 1, 2) gives {"startTime": 1, "endTime":
// 2}, which still parses.
std::string withTimes(const std::string& fields, int start, int end) {
    return "{" + fields + (fields.empty() ? "" : ", ") + "\"startTime\": " + std::to_string(start) +
           ", \"endTime\": " + std::to_string(end) + "}";
}

// Holds the process-wide state these tests depend on. SetUp runs the base first and then sets
// clock and zone; TearDown puts the zone back before the base cleans up.
class ServerRecordsTest : public data_test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        clock_ = std::make_shared<engine::VirtualClock>(static_cast<double>(kNow));
        engine::Clock::install(clock_);
        // The text behind getenv may change once setenv runs, so it is copied into savedZone_
        // before TZ is overwritten.
        const char* zone = std::getenv("TZ");
        savedZone_ = zone ? zone : "";
        // An unset TZ and an empty one both leave savedZone_ empty; this flag is what tells them
        // apart in TearDown.
        hadZone_ = zone != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library reread TZ; without it, local time conversions could go on using the
        // zone cached earlier.
        tzset();
    }
    void TearDown() override {
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            // Setting TZ to an empty text would still leave the variable defined, so a zone that
            // was absent at the start has to be removed instead.
            unsetenv("TZ");
        }
        tzset();
        ModelTest::TearDown();
    }

    // The same clock object that was installed in the engine. It is protected because each TEST_F
    // body is a subclass and needs to call advance on it.
    std::shared_ptr<engine::VirtualClock> clock_;

private:
    std::string savedZone_;
    bool hadZone_ = false;
};

// Reading fills an object that already exists, so a key missing from the reply must leave the
// field alone: name stays "kept" while gid and desc are taken over.
TEST_F(ServerRecordsTest, BaseRecordFields) {
    GameObject target;
    target.name = "kept";
    GameObject::generateGameObjectByAmf(amf(R"({"gid": 9, "desc": "d"})"), &target);
    EXPECT_EQ(target.gid, 9);
    EXPECT_EQ(target.name, "kept");
    EXPECT_EQ(target.desc, "d");
    // A null tree and a null target must both be accepted without a crash, and the earlier gid
    // must survive.
    GameObject::generateGameObjectByAmf(nullptr, &target);
    GameObject::generateGameObjectByAmf(amf("{}"), nullptr);
    EXPECT_EQ(target.gid, 9);
}

TEST_F(ServerRecordsTest, Mail) {
    GameMail* mail =
        GameMail::generateByAmf(amf(R"({"gid": 3, "read": 1, "isHandle": 0, "sendTime": 1699990000,
        "sender": "Ann", "receiver": "Kim", "title": "Hi", "message": "Text", "visibleButtons": ["Yes", "No"]})"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->gid, 3);
    EXPECT_EQ(mail->read, 1);
    EXPECT_EQ(mail->sendTime, 1699990000);
    EXPECT_EQ(mail->sender, "Ann");
    EXPECT_EQ(mail->receiver, "Kim");
    EXPECT_EQ(mail->title, "Hi");
    EXPECT_EQ(mail->message, "Text");
    // The ASSERT lines stop the test before a null list or a short one is dereferenced below.
    ASSERT_TRUE(mail->visibleButtons);
    ASSERT_EQ(mail->visibleButtons->count(), 2u);
    EXPECT_EQ(mail->visibleButtons->at<engine::String>(1)->getString(), "No");

    // Values of the wrong kind are dropped, not converted: a number does not become a title, and a
    // single text does not become a list of one button.
    GameMail* bare = GameMail::generateByAmf(amf(R"({"title": 5, "visibleButtons": "Yes"})"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->title, "");  // not a text
    EXPECT_FALSE(bare->visibleButtons);
    EXPECT_EQ(bare->read, 0);
    // A JSON null and a null pointer both give no mail at all, unlike the activity and log
    // records, which still return an object.
    EXPECT_EQ(GameMail::generateByAmf(amf("null")), nullptr);
    EXPECT_EQ(GameMail::generateByAmf(nullptr), nullptr);
}

// Keys are matched by their exact text, so spellings such as accInvertment and excMemeber have to
// stay as they are here and in the reply.
TEST_F(ServerRecordsTest, GuildReading) {
    Guild* guild =
        Guild::generateByAmf(amf(R"({"gid": 4, "name": "Oak", "memberNumber": 12, "accInvertment": 900,
        "level": 2, "isVisible": 1, "guildIcon": "3", "master": "Ann", "vices": ["Bo"], "member": ["Cy", "Di"],
        "popularity": 70, "excMemeber": 2, "guildType": 1, "dungeonDeclaration": "go"})"));
    ASSERT_NE(guild, nullptr);
    EXPECT_EQ(guild->name, "Oak");
    EXPECT_EQ(guild->memberNumber, 12);
    EXPECT_EQ(guild->accInvertment, 900);
    EXPECT_EQ(guild->guildIcon, "3");
    EXPECT_EQ(guild->master, "Ann");
    EXPECT_EQ(guild->vices->count(), 1u);
    EXPECT_EQ(guild->member->at<engine::String>(1)->getString(), "Di");
    // A list missing from the reply stays null instead of becoming empty, so it has to be tested
    // before count is called. Missing numbers, such as killHP below, read 0.
    EXPECT_FALSE(guild->guest);
    EXPECT_EQ(guild->popularity, 70);
    EXPECT_EQ(guild->excMemeber, 2);
    EXPECT_EQ(guild->guildType, 1);
    EXPECT_EQ(guild->dungeonDeclaration, "go");
    EXPECT_EQ(guild->killHP, 0);
    EXPECT_EQ(Guild::generateByAmf(amf("null")), nullptr);
}

// The need is the next level's accInvestment minus what the guild has already put in, never below
// 0. At level 2 with 1200 invested, the level 3 row asks 5000, which leaves 3800; with 6000
// invested the difference would be -1000 and reads 0. A result of 0 therefore also covers the top
// level and a missing row.
TEST_F(ServerRecordsTest, GuildInvestmentForTheNextLevel) {
    load(R"({"SystemConfig": [{"gid": 1, "guildMaxLevel": 5}],
             "GuildLvDataConfig": [{"gid": 3, "level": 3, "accInvestment": 5000},
                                   {"gid": 6, "level": 6, "accInvestment": 9000}]})");
    struct Case {
        int level, invested, needed;
    };
    const Case cases[] = {
        {2, 1200, 3800},
        {2, 6000, 0},  // more than the next level needs
        {5, 0, 0},     // at the top level, although a row for the next exists
        {3, 0, 0},     // no row for the next level
    };
    for (const Case& c : cases) {
        Guild guild;
        guild.level = c.level;
        guild.accInvertment = c.invested;
        EXPECT_EQ(guild.needAccInvNext(), c.needed) << c.level << " " << c.invested;
    }
}

// State codes: -1 over, 0 not offered for this level, 1 waiting for the start, 2 running, 3
// beaten.
TEST_F(ServerRecordsTest, DungeonStates) {
    struct Case {
        const char* name;
        std::string json;
        int level, state;
    };
    // A fragment without braces, since withTimes adds them together with the two times. It offers
    // levels 1 and 3 with 10 HP left.
    const std::string levels = R"("levels": [1, 3], "currentHP": 10)";
    // The start belongs to the window and the end does not: start equal to now is running, end
    // equal to now is over. Zero HP is judged before the start time, so a beaten dungeon reads 3
    // even 100 seconds before it opens.
    const Case cases[] = {
        {"no levels", withTimes(R"("currentHP": 10)", kNow - 10, kNow + 10), 1, 0},
        {"empty levels", withTimes(R"("levels": [], "currentHP": 10)", kNow - 10, kNow + 10), 1, 0},
        {"level not offered", withTimes(levels, kNow - 10, kNow + 10), 2, 0},
        {"beaten before its start", withTimes(R"("levels": [1], "currentHP": 0)", kNow + 100, kNow + 200), 1,
         3},
        {"not started", withTimes(levels, kNow + 1, kNow + 200), 3, 1},
        {"running", withTimes(levels, kNow, kNow + 1), 3, 2},
        {"over at its end", withTimes(levels, kNow - 100, kNow), 1, -1},
    };
    for (const Case& c : cases) {
        GuildDungeon* dungeon = GuildDungeon::generateByAmf(amf(c.json));
        ASSERT_NE(dungeon, nullptr) << c.name;
        EXPECT_EQ(dungeon->getDungeonState(c.level), c.state) << c.name;
    }
    // The state follows the clock.
    GuildDungeon* dungeon = GuildDungeon::generateByAmf(amf(withTimes(levels, kNow + 5, kNow + 10)));
    EXPECT_EQ(dungeon->getDungeonState(1), 1);
    // Five seconds bring the clock exactly to startTime, five more exactly to endTime. The same
    // object is asked each time, so the state has to be computed on every call and not kept from
    // the reading.
    clock_->advance(5);
    EXPECT_EQ(dungeon->getDungeonState(1), 2);
    clock_->advance(5);
    EXPECT_EQ(dungeon->getDungeonState(1), -1);
}

// The dungeon stores only dungeonConfigId; the boss row with that gid is found through the loaded
// table.
TEST_F(ServerRecordsTest, DungeonBossRowAndRankings) {
    load(R"({"GuildBossConfig": [{"gid": 6, "resourceId": 2}]})");
    GuildDungeon* dungeon =
        GuildDungeon::generateByAmf(amf(R"({"gid": 1, "name": "key-1", "dungeonConfigId": 6,
        "state": 1, "newGuild": 1,
        "hpRankList": [{"name": "Ann", "score": 900, "rank": 1}, null, 5, "x", {"name": "Bo", "rank": 2}],
        "levelRankList": []})"));
    ASSERT_NE(dungeon, nullptr);
    EXPECT_EQ(dungeon->name, "key-1");
    EXPECT_EQ(dungeon->newGuild, 1);
    ASSERT_NE(dungeon->getConfig(), nullptr);
    EXPECT_EQ(dungeon->getConfig()->resourceId, 2);
    ASSERT_TRUE(dungeon->hpRankList);
    ASSERT_EQ(dungeon->hpRankList->count(), 2u);  // children that are not objects are skipped
    // Skipping the null, the 5 and the "x" closes the gaps: Bo was the fifth child of the reply
    // and ends up at index 1, in the original order.
    EXPECT_EQ(dungeon->hpRankList->at<Ranker>(0)->score, 900);
    EXPECT_EQ(dungeon->hpRankList->at<Ranker>(1)->name, "Bo");
    // An empty array in the reply gives an empty list, while the key that is missing, levels,
    // gives a null one.
    ASSERT_TRUE(dungeon->levelRankList);
    EXPECT_EQ(dungeon->levelRankList->count(), 0u);
    EXPECT_FALSE(dungeon->levels);

    // The row is looked up again on each call, so a changed id takes effect at once; 7 has no row
    // and gives null.
    dungeon->dungeonConfigId = 7;
    EXPECT_EQ(dungeon->getConfig(), nullptr);
    EXPECT_EQ(GuildDungeon::generateByAmf(nullptr), nullptr);
}

// The time is written as month-day hour:minute in local time, without year or seconds, so the
// expected texts hold only in the UTC zone set by the fixture. 86400 is one day after the epoch
// and gives "01-02 00:00". Zero and negative times give an empty text instead of a date in 1970 or
// before.
TEST_F(ServerRecordsTest, LogLines) {
    struct Case {
        std::string json;
        const char* time;
        const char* detail;
    };
    const Case cases[] = {
        {R"({"logTime": 1700000000, "logDetail": "Ann joined"})", "11-14 22:13", "Ann joined"},
        {R"({"logTime": 0, "logDetail": "x"})", "", "x"},
        {R"({"logTime": -5})", "", ""},
        {R"({"logTime": 86400, "logDetail": null})", "01-02 00:00", ""},
        {"null", "", ""},
    };
    for (const Case& c : cases) {
        GuildLog* log = GuildLog::generateByAmf(amf(c.json));
        ASSERT_NE(log, nullptr) << c.json;
        EXPECT_EQ(log->getTimeString(), c.time) << c.json;
        EXPECT_EQ(log->logDetail, c.detail) << c.json;
    }
    // Even a null tree gives a log line, so callers get an object with empty texts.
    EXPECT_NE(GuildLog::generateByAmf(nullptr), nullptr);
}

// Status 0 is not yet open, 1 in progress and 2 ended, which is also what the three Chinese texts
// say. Both ends belong to the window here: an activity ending right now still counts as running,
// unlike a dungeon, which is over at that second.
TEST_F(ServerRecordsTest, ActivityStatus) {
    struct Case {
        int start, end, status;
        const char* shown;
    };
    const Case cases[] = {
        {kNow + 1, kNow + 100, 0, "尚未开启"},
        {kNow, kNow + 100, 1, "活动进行中"},
        {kNow - 100, kNow, 1, "活动进行中"},
        {kNow - 100, kNow - 1, 2, "已结束"},
    };
    for (const Case& c : cases) {
        GameAct* act = GameAct::generateByAmf(amf(withTimes("", c.start, c.end)));
        EXPECT_EQ(act->startStatus(), c.status) << c.start - kNow;
        EXPECT_EQ(act->getIsStartOrEndForShow(), c.shown) << c.start - kNow;
    }
}

// A band is an index into minLevels, maxLevels and needStams. An index outside the lists, such as
// -1 or 2, falls back to minLevel and maxLevel. A band's own limits are not cut to the overall
// ones: band 1 reaches 25 although maxLevel is 20.
TEST_F(ServerRecordsTest, ActivityBandsAndTexts) {
    GameAct* act = GameAct::generateByAmf(amf(R"({"type": 2, "name": "Arena", "showTime": "20:00",
        "minLevel": 10, "maxLevel": 20, "minLevels": [11, 15], "maxLevels": [14, 25], "needStams": [3],
        "guild": 2, "retainTime": 30})"));
    ASSERT_NE(act, nullptr);
    // The flag is read from a number as well as from a boolean; 2 counts as true.
    EXPECT_TRUE(act->guild);
    EXPECT_EQ(act->retainTime, 30);
    EXPECT_EQ(act->showTime, "20:00");
    EXPECT_EQ(act->needStams->count(), 1u);
    struct Case {
        int band, min, max;
        const char* shown;
        int cost;  // -1: no "needStams" entry
    };
    const Case cases[] = {
        {-1, 10, 20, "LV:10 - 20", -1}, {0, 11, 14, "LV:11 - 14", 3},   {1, 15, 25, "LV:15 - 25", -1},
        {2, 10, 20, "LV:10 - 20", -1},  {-2, 10, 20, "LV:10 - 20", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(act->getMinLevelNeed(c.band), c.min) << c.band;
        EXPECT_EQ(act->getMaxLevelNeed(c.band), c.max) << c.band;
        EXPECT_EQ(act->getLvNeedForShow(c.band), c.shown) << c.band;
        // Starts at a value no real cost has, to show that getNeedStam leaves the output untouched
        // when it returns false. Band 1 has levels but no second needStams entry, so cost stays
        // -1.
        int cost = -1;
        EXPECT_EQ(act->getNeedStam(c.band, cost), c.cost >= 0) << c.band;
        EXPECT_EQ(cost, c.cost) << c.band;
    }
    // Without a strings file both names fall back to the record's own.
    EXPECT_EQ(act->getShowName(-1), "Arena");
    EXPECT_EQ(act->getShowName(1), "Arena");

    // A null reply still gives an activity. Its lists are null, so band 0 falls back to level
    // limits that are 0 themselves.
    GameAct* empty = GameAct::generateByAmf(amf("null"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, 0);
    EXPECT_FALSE(empty->guild);
    EXPECT_FALSE(empty->minLevels);
    EXPECT_EQ(empty->getMinLevelNeed(0), 0);
    EXPECT_EQ(empty->getLvNeedForShow(0), "LV:0 - 0");
    EXPECT_NE(GameAct::generateByAmf(nullptr), nullptr);
    EXPECT_FALSE(GameAct::generateByAmf(amf(R"({"guild": false})"))->guild);
    EXPECT_TRUE(GameAct::generateByAmf(amf(R"({"guild": true})"))->guild);
}

// State codes: 0 not started, 1 running but the level is outside the band, 2 open for this level,
// 3 over. They differ from the dungeon's codes, where 3 means beaten. Both level bounds are
// inclusive, so 10 and 20 are inside while 9 and 21 are not, and a bound of -1 switches that side
// off.
TEST_F(ServerRecordsTest, PersonalEventStates) {
    struct Case {
        const char* name;
        int start, end, minLevel, maxLevel, level, state;
    };
    const Case cases[] = {
        {"open bounds, low level", kNow - 10, kNow + 10, -1, -1, 1, 2},
        {"open bounds, high level", kNow - 10, kNow + 10, -1, -1, 999, 2},
        {"not started", kNow + 1, kNow + 10, -1, -1, 5, 0},
        {"over at its end", kNow - 10, kNow, -1, -1, 5, 3},
        {"below the band", kNow - 10, kNow + 10, 10, 20, 9, 1},
        {"bottom of the band", kNow - 10, kNow + 10, 10, 20, 10, 2},
        {"top of the band", kNow - 10, kNow + 10, 10, 20, 20, 2},
        {"above the band", kNow - 10, kNow + 10, 10, 20, 21, 1},
        {"open top", kNow - 10, kNow + 10, 10, -1, 90, 2},
        {"open bottom", kNow - 10, kNow + 10, -1, 20, 21, 1},
    };
    for (const Case& c : cases) {
        IndividualBattle* battle = IndividualBattle::generateByAmf(amf(withTimes(
            "\"minLevel\": " + std::to_string(c.minLevel) + ", \"maxLevel\": " + std::to_string(c.maxLevel),
            c.start, c.end)));
        ASSERT_NE(battle, nullptr) << c.name;
        EXPECT_EQ(battle->getIndividualBattleState(c.level), c.state) << c.name;
    }
    // Bounds the server leaves out read 0, so only level 0 is inside them.
    IndividualBattle* unbounded = IndividualBattle::generateByAmf(amf(withTimes("", kNow - 10, kNow + 10)));
    EXPECT_EQ(unbounded->minLevel, 0);
    EXPECT_EQ(unbounded->maxLevel, 0);
    EXPECT_EQ(unbounded->getIndividualBattleState(0), 2);
    EXPECT_EQ(unbounded->getIndividualBattleState(1), 1);
}

TEST_F(ServerRecordsTest, PersonalEventReading) {
    IndividualBattle* battle = IndividualBattle::generateByAmf(amf(R"({"gid": 2, "name": "Cup", "index": 4,
        "state": 1, "battleID": "b-4", "battleDesc": "desc", "imageName": "cup.png",
        "hpRankList": [{"name": "Kim", "server": "east", "score": 5, "level": 30}]})"));
    ASSERT_NE(battle, nullptr);
    // The class declares a name of its own that hides the inherited one, so both have to be
    // filled; code holding a GameObject pointer sees the base field.
    EXPECT_EQ(battle->GameObject::name, "Cup");
    EXPECT_EQ(battle->name, "Cup");
    EXPECT_EQ(battle->index, 4);
    EXPECT_EQ(battle->battleID, "b-4");
    EXPECT_EQ(battle->imageName, "cup.png");
    ASSERT_TRUE(battle->hpRankList);
    EXPECT_EQ(battle->hpRankList->at<Ranker>(0)->level, 30);
    EXPECT_FALSE(battle->levelRankList);
    EXPECT_EQ(battle->mark, 0);
    // Kim is listed in hpRankList, yet the answer is false here, with mark at 0 and no
    // levelRankList.
    EXPECT_FALSE(battle->getShowRanks("Kim"));
    EXPECT_EQ(IndividualBattle::generateByAmf(amf("null")), nullptr);
}

// The shown name joins server and name with an underscore. Without a server the underscore goes
// too, so the result is "Kim" and not "_Kim".
TEST_F(ServerRecordsTest, RankEntries) {
    Ranker* withServer =
        Ranker::generateByAmf(amf(R"({"server": "east", "name": "Kim", "score": 7, "rank": 1})"));
    EXPECT_EQ(withServer->getShowName(), "east_Kim");
    EXPECT_EQ(withServer->score, 7);
    EXPECT_EQ(withServer->rank, 1);
    EXPECT_EQ(Ranker::generateByAmf(amf(R"({"name": "Kim"})"))->getShowName(), "Kim");
    Ranker* empty = Ranker::generateByAmf(amf("null"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getShowName(), "");
    EXPECT_NE(Ranker::generateByAmf(nullptr), nullptr);
}

// endTime may arrive as text and is converted, here to one hour after kNow. UserDynamic likewise
// takes a boolean for timeTicks, as 1 or 0, and reads null as 0.
TEST_F(ServerRecordsTest, RewardsAndNewsLines) {
    Reward* reward = Reward::generateByAmf(amf(R"({"gid": 1, "message": "Gift", "rewardKey": "k1",
                                                  "endTime": "1700003600"})"));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->message, "Gift");
    EXPECT_EQ(reward->rewardKey, "k1");
    EXPECT_EQ(reward->endTime, 1700003600);
    EXPECT_EQ(Reward::generateByAmf(amf(R"({"endTime": -5})"))->endTime, -5);  // sign-extended
    EXPECT_EQ(Reward::generateByAmf(amf("null")), nullptr);

    struct Case {
        std::string json;
        int64_t ticks;
        const char* content;
    };
    const Case cases[] = {
        {R"({"timeTicks": 12, "content": "news"})", 12, "news"},
        {R"({"timeTicks": true})", 1, ""},
        {R"({"timeTicks": false})", 0, ""},
        {R"({"timeTicks": null, "content": null})", 0, ""},
    };
    for (const Case& c : cases) {
        UserDynamic* line = UserDynamic::generateByAmf(amf(c.json));
        ASSERT_NE(line, nullptr) << c.json;
        EXPECT_EQ(line->timeTicks, c.ticks) << c.json;
        EXPECT_EQ(line->content, c.content) << c.json;
    }
    EXPECT_EQ(UserDynamic::generateByAmf(nullptr), nullptr);
}

}  // namespace
