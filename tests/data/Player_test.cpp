/*
 * Checks the player model from the server's reply to the save file and back. JSON text becomes an
 * AMF tree, the reader turns the tree into a Player, the writer turns the Player back into a tree,
 * and the codec tests compare the encoded bytes of both ends. The other tests ask a player about
 * cards, items, attempt counters and activity texts. They share the fixture's loaded system row,
 * the fixed clock kNow and context.host. The host must be set before a step that updates it in
 * place or reads through it, as chapter stars, hero skill sets and activity texts do.
 */
#include "data/Player.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/AreaConfig.h"
#include "data/GameAct.h"
#include "data/Guild.h"
#include "data/PlayerHero.h"
#include "data/Skill.h"
#include "engine/base/Value.h"
#include "net/amf/OrnASObject.h"
#include "tests/data/PlayerFixture.h"
#include "tests/net/amf/AmfTestUtil.h"

using data_test::amf;
using orn::Player;

namespace {

class PlayerTest : public data_test::PlayerModelTest {
protected:
    // The standard system row is loaded for each test. Tests that need other recovery periods or
    // flags call load again with their own row, and must do so before they ask the player.
    void SetUp() override {
        PlayerModelTest::SetUp();
        load(data_test::heroFixture(data_test::kSystemRow));
    }

    // Goes through generateByAmf, so it may return the current host, updated, instead of a new
    // player. The check is EXPECT_NE because gtest's ASSERT macros return without a value and
    // can't be used in a function that returns one; the JSON is printed on failure.
    static Player* read(const std::string& json) {
        Player* player = Player::generateByAmf(amf(json));
        EXPECT_NE(player, nullptr) << json;
        return player;
    }

    // kind is stored as configID. gid tells one card from another, while configID is what the kind
    // lists and the discovery checks compare.
    static Skill* skill(int gid, int kind) {
        Skill* card = Skill::create();
        card->gid = gid;
        card->configID = kind;
        return card;
    }

    // Keeps the order of the children and any duplicates, so a comparison with a full list fails
    // on a missing, extra or moved key. The cast is unchecked and relies on the children being
    // OrnASObject nodes.
    static std::vector<std::string> childNames(const orn::OrnASObject* tree) {
        std::vector<std::string> names;
        for (engine::Object* o : *tree->getChildren())
            names.push_back(static_cast<orn::OrnASObject*>(o)->memberNameString());
        return names;
    }

    // A reply's player with every key, as the server sends it.
    static constexpr const char* kFullPlayer = R"({
        "gid": 77, "name": "Ayla", "desc": "d", "uuid": "H", "money": 12, "gold": 3400, "gpoint": 5,
        "lastLogin": 1699990000, "createTime": 1600000000.75, "todayReward": 1, "lastEnterFloorTime": -5,
        "inFloor": 2, "todayFloorTimes": 3, "maxTodayCanFloorTimes": 5, "maxTodayCanBattleTimes": 6,
        "maxTodayCanGuildPVPTimes": 7, "maxTodayCanGuildBossTimes": 8, "maxTodayCanInifiniteCaveTimes": 9,
        "lastEnterBattleTime": 1699000001, "lastEnterGuildPVPTime": 1699000002,
        "lastEnterGuildBossTime": 1699000003, "lastEnterInifiniteCaveTime": 2147483647,
        "olf": 4, "olv": 1, "onW": 10, "onL": 11, "onD": 12, "pkScore": 300, "pkRank": 9, "pkDeclaration": "hi",
        "skillCardCapacity": 40, "equipCardCapacity": 50, "loginTotal": 30, "guildPosition": 3,
        "guildInvestment": 100, "guildAccRank": 2, "lastSignTime": 1699900000, "joinGuildTime": -2147483648,
        "lastInvestmentTime": 1699800000, "guild": {"gid": 4, "name": "G", "level": 2},
        "combineTimes": 1, "evolutionTimes": 2, "fMiss": "101,102", "advFMiss": "101", "fMissSet": "1",
        "cDeviceToken": "tok", "recommend": "r", "referralCode": "code",
        "heroes": [{"gid": 1, "configID": 1001, "level": 40, "exp": 3, "lrStaminaTime": "1699999000",
                    "skillIndex": 1, "weapon": {"gid": 501, "configID": 1, "level": 1},
                    "equipments": [{"gid": 502, "configID": 4, "level": 1, "extPosition": 2}]},
                   {"gid": 2, "configID": 1001, "level": 20}],
        "skills": [{"gid": 11, "configID": 2001, "level": 2}, {"gid": 12, "configID": 2002}],
        "equipments": [{"gid": 503, "configID": 5, "level": 1}],
        "equipmentIds": [1, 4, 5], "skillIds": [2001, 2002], "dayRewardIds": [3, 4],
        "battleStars": {"101": 3, "102": 1}, "items": {"2": 4, "1000": 1},
        "itemLastEffectTime": {"2": "1700000500"}, "visibleUnofficialAreas": {"3": 1},
        "tutoStage": 7, "tutoFinish": true, "giftLevel": 2, "vipLevel": 3, "recharge": 60,
        "activityOpenTiems": 1, "autoFightTimes": 2, "skillIsAuto": 1, "passwordChangeTime": 5,
        "freeRouletteTime": 1, "notifyOption": 1, "pVersion": 2, "bonus": 9,
        "skillInfo": "11,0,0,12,0,0,0,0,0", "rouletteInfo": "a;b", "nextFreeRouletteTime": 1700000090,
        "facebookId": "fb", "facebookName": "F"})";
};

// ---- reader

TEST_F(PlayerTest, TheHostIsUpdatedInPlaceOnlyForItsOwnUuid) {
    // The first read can't match a host, so it builds a new player. Only after the reset below do
    // later replies with uuid "H" land in that same object.
    Player* host = read(kFullPlayer);
    context.host.reset(host);
    engine::Array* heroes = host->heroes.get();

    Player* same = read(R"({"uuid": "H", "money": 7})");
    EXPECT_EQ(same, host);
    EXPECT_EQ(host->money, 7);
    // The pointers are compared, not the contents: the reply with just uuid and money must leave
    // the very same list object in place.
    EXPECT_EQ(host->heroes.get(), heroes) << "an absent key keeps the host's value";
    EXPECT_EQ(host->gold, 3400);

    // Unlike an absent key, an empty list is a value and clears the heroes. The list object itself
    // stays non-null.
    read(R"({"uuid": "H", "heroes": []})");
    ASSERT_TRUE(host->heroes);
    EXPECT_TRUE(host->heroes->empty());

    Player* other = read(R"({"uuid": "K"})");
    EXPECT_NE(other, host);
    EXPECT_EQ(other->money, 0);
    // generateOtherByAmf takes no account of the host. It builds a separate player even for the
    // host's own uuid, so looking at another copy of the data can't change the host's money, which
    // stays 7.
    EXPECT_NE(Player::generateOtherByAmf(amf(R"({"uuid": "H", "money": 1})")), host);
    EXPECT_EQ(host->money, 7);
    EXPECT_NE(read(R"({"money": 2})"), host) << "no uuid, no update";
}

TEST_F(PlayerTest, AnEmptyUuidNeverMatches) {
    context.host.reset(read(R"({"uuid": "", "money": 3})"));
    Player* player = read(R"({"uuid": "", "money": 9})");
    EXPECT_NE(player, context.host.get());
    EXPECT_EQ(context.host->money, 3);
    // Calls the reader directly, since the read helper would report the null result as a failure.
    // Both the JSON text null and a null pointer give no player.
    EXPECT_EQ(Player::generateByAmf(amf("null")), nullptr);
    EXPECT_EQ(Player::generateByAmf(nullptr), nullptr);
}

TEST_F(PlayerTest, ContainersAreReplacedOnlyByContainers) {
    Player* host = read(kFullPlayer);
    context.host.reset(host);
    // A number, a null and a string are sent where a dictionary or list belongs. None of them
    // touches the old container, so the counts from the full player, 2 star entries and 3
    // equipment kinds, must survive.
    read(R"({"uuid": "H", "items": 5, "battleStars": null, "equipmentIds": "x"})");
    EXPECT_EQ(host->getItemCountByTid(2), 4);
    EXPECT_EQ(host->battleStars->count(), 2u);
    EXPECT_EQ(host->equipmentIds->count(), 3u);
    // The new dictionary replaces the old one and is not merged into it: item 2 had a count of 4
    // and is now gone, which reads as 0.
    read(R"({"uuid": "H", "items": {"9": 1}})");
    EXPECT_EQ(host->getItemCountByTid(2), 0);
    EXPECT_EQ(host->getItemCountByTid(9), 1);
    // "guild": present and null drops it; cards that are not objects are skipped.
    ASSERT_TRUE(host->guild);
    // Null means something different here than for the dictionaries above: it drops the guild and
    // empties the hero list. In skills just the last of the three elements is an object, so the
    // new list holds one card, gid 13, in place of the two old ones.
    read(R"({"uuid": "H", "guild": null, "skills": [5, null, {"gid": 13}], "heroes": null})");
    EXPECT_FALSE(host->guild);
    ASSERT_EQ(host->skills->count(), 1u);
    EXPECT_TRUE(host->heroes && host->heroes->empty()) << "a present key always makes a new list";
}

TEST_F(PlayerTest, ScalarForms) {
    // One JSON value is read both as a double and as a whole-number time. The time drops the
    // fraction towards zero, so -3.9 gives -3, and a value beyond the int range is held at its
    // limit, so 1e12 gives INT_MAX while the double keeps 1e12. Numeric strings are parsed, null
    // gives 0 and true gives 1.
    const struct {
        const char* value;
        double createTime;
        int64_t time;
    } cases[] = {
        {"1600000000.75", 1600000000.75, 1600000000},
        {"7", 7.0, 7},
        {"\"12.5\"", 12.5, 12},
        {"null", 0.0, 0},
        {"-3.9", -3.9, -3},
        {"1e12", 1e12, INT_MAX},
        {"true", 1.0, 1},
    };
    for (const auto& c : cases) {
        const std::string v = c.value;
        // The value goes into tutoFinish as well, but the loop compares just the two numeric
        // fields. The flag's own rule, that nonzero is true, is checked after the loop.
        Player* p = read("{\"createTime\": " + v + ", \"lastLogin\": " + v + ", \"tutoFinish\": " + v + "}");
        EXPECT_EQ(p->createTime, c.createTime) << v;
        EXPECT_EQ(p->lastLogin, c.time) << v;
    }
    EXPECT_TRUE(read(R"({"tutoFinish": 2})")->tutoFinish);
    EXPECT_FALSE(read(R"({"tutoFinish": 0})")->tutoFinish);
}

// ---- save tree

TEST_F(PlayerTest, WriterFollowsTheKeyOrderWithoutGuild) {
    Player* player = read(kFullPlayer);
    // The key order is the writer's own and not that of the JSON: lastEnterBattleTime, for
    // example, comes early in the reply but late in the tree. The guild is in the reply and has no
    // key here. A new saved field needs its name added at the matching place in this list.
    EXPECT_EQ(childNames(player->generateASObject()),
              (std::vector<std::string>{"gid",
                                        "name",
                                        "desc",
                                        "uuid",
                                        "money",
                                        "gold",
                                        "gpoint",
                                        "lastLogin",
                                        "createTime",
                                        "todayReward",
                                        "lastEnterFloorTime",
                                        "inFloor",
                                        "todayFloorTimes",
                                        "maxTodayCanFloorTimes",
                                        "maxTodayCanBattleTimes",
                                        "maxTodayCanGuildPVPTimes",
                                        "maxTodayCanGuildBossTimes",
                                        "olf",
                                        "olv",
                                        "onW",
                                        "onL",
                                        "onD",
                                        "skillCardCapacity",
                                        "equipCardCapacity",
                                        "loginTotal",
                                        "guildPosition",
                                        "lastSignTime",
                                        "joinGuildTime",
                                        "combineTimes",
                                        "evolutionTimes",
                                        "guildInvestment",
                                        "pkScore",
                                        "pkRank",
                                        "guildAccRank",
                                        "fMiss",
                                        "advFMiss",
                                        "fMissSet",
                                        "cDeviceToken",
                                        "recommend",
                                        "pkDeclaration",
                                        "skills",
                                        "equipments",
                                        "heroes",
                                        "dayRewardIds",
                                        "battleStars",
                                        "itemLastEffectTime",
                                        "items",
                                        "visibleUnofficialAreas",
                                        "equipmentIds",
                                        "skillIds",
                                        "tutoStage",
                                        "giftLevel",
                                        "tutoFinish",
                                        "lastInvestmentTime",
                                        "vipLevel",
                                        "recharge",
                                        "activityOpenTiems",
                                        "autoFightTimes",
                                        "skillIsAuto",
                                        "passwordChangeTime",
                                        "lastEnterBattleTime",
                                        "lastEnterGuildPVPTime",
                                        "lastEnterGuildBossTime",
                                        "lastEnterInifiniteCaveTime",
                                        "maxTodayCanInifiniteCaveTimes",
                                        "nextFreeRouletteTime",
                                        "freeRouletteTime",
                                        "notifyOption",
                                        "pVersion",
                                        "bonus",
                                        "referralCode",
                                        "skillInfo",
                                        "rouletteInfo",
                                        "facebookId",
                                        "facebookName"}));

    // Empty dictionaries and lists are left out except "items" and the card and kind lists.
    Player* empty =
        read(R"({"items": {}, "battleStars": {}, "dayRewardIds": [], "heroes": [], "skillIds": []})");
    // Three cases are told apart: items, heroes and skillIds are written though empty; battleStars
    // and dayRewardIds are left out when empty; skills and equipmentIds were never sent, so there
    // is no list to write.
    const std::vector<std::string> names = childNames(empty->generateASObject());
    auto has = [&](const char* key) { return std::find(names.begin(), names.end(), key) != names.end(); };
    EXPECT_TRUE(has("items"));
    EXPECT_TRUE(has("heroes"));
    EXPECT_TRUE(has("skillIds"));
    EXPECT_FALSE(has("battleStars"));
    EXPECT_FALSE(has("dayRewardIds"));
    EXPECT_FALSE(has("skills"));
    EXPECT_FALSE(has("equipmentIds"));
}

TEST_F(PlayerTest, SaveRoundTripThroughTheCodec) {
    Player* player = read(kFullPlayer);
    // This text is the reference for the whole test. The refusal check below must come before
    // decoding, as there would be nothing to read back.
    const std::string saved = amf_test::encode(player->generateASObject());
    ASSERT_NE(saved, "<refused>");
    // Reading with generateOtherByAmf gives a new player, so the values checked below can come
    // only from the saved text and not from fields left over in an existing object.
    Player* back = Player::generateOtherByAmf(amf_test::decode(saved));
    ASSERT_NE(back, nullptr);
    // Encoding the restored player again must give the same bytes. This covers the written fields
    // and their order in one comparison, but can't notice a field that the writer leaves out,
    // hence the separate checks that follow.
    EXPECT_EQ(amf_test::encode(back->generateASObject()), saved);

    // Every 64-bit time, the creation time and the tutorial flag.
    EXPECT_EQ(back->lastLogin, 1699990000);
    EXPECT_EQ(back->lastEnterFloorTime, -5);
    EXPECT_EQ(back->lastEnterBattleTime, 1699000001);
    EXPECT_EQ(back->lastEnterGuildPVPTime, 1699000002);
    EXPECT_EQ(back->lastEnterGuildBossTime, 1699000003);
    // This time and joinGuildTime sit at the two ends of the int range, where a lost sign or a
    // narrower number form would show.
    EXPECT_EQ(back->lastEnterInifiniteCaveTime, INT_MAX);
    EXPECT_EQ(back->lastSignTime, 1699900000);
    EXPECT_EQ(back->joinGuildTime, INT_MIN);
    EXPECT_EQ(back->nextFreeRouletteTime, 1700000090);
    EXPECT_EQ(back->createTime, 1600000000.75);
    EXPECT_TRUE(back->tutoFinish);
    EXPECT_FALSE(back->guild) << "the guild is never saved";

    // The dictionaries keep their keys.
    EXPECT_EQ(back->getItemCountByTid(2), 4);
    EXPECT_EQ(back->getItemCountByTid(1000), 1);
    EXPECT_EQ(back->itemLastEffectTime->stringForKey("2")->getString(), "1700000500");
    EXPECT_EQ(back->visibleUnofficialAreas->get<engine::Integer>("3")->getValue(), 1);
    // getStat takes its stars from the host player, so the restored player has to become the host
    // first. Chapter 102 has 1 star in the saved battleStars.
    context.host.reset(back);
    ChapterConfig chapter;
    chapter.id = 102;
    EXPECT_EQ(chapter.getStat(), 1);

    // Cards come back whole.
    ASSERT_EQ(back->heroes->count(), 2u);
    PlayerHero* main = back->getMainPlayerHero();
    EXPECT_EQ(main->lrStaminaTime, 1699999000);
    // Item 502 is found by its weapon type, 1, and its extPosition, 2. This shows that the
    // position in the hero's equipment was saved along with the card.
    EXPECT_EQ(main->getEquipment(1, 2)->gid, 502);
    // Three items come from two places: the main hero's weapon 501 and carried item 502, and item
    // 503 from the bag.
    EXPECT_EQ(back->getAllEquips()->count(), 3u);
    // The second group of three in skillInfo is 12,0,0, so set 1 holds one card. The check needs
    // both the text and the skill list to have been restored.
    EXPECT_EQ(back->getSkillList(1)->count(), 1u);
}

// Looks at the raw bytes because the reader accepts dictionaries in two forms, so a round trip
// alone would not show which one the writer used.
TEST_F(PlayerTest, SavedDictionariesAreAmfObjects) {
    const std::string saved = amf_test::encode(read(kFullPlayer)->generateASObject());
    for (const std::string key : {"battleStars", "items", "itemLastEffectTime", "visibleUnofficialAreas"}) {
        // A member name is written inline: its U29 length header, the name, then the value's marker.
        const std::string named = std::string(1, static_cast<char>(key.size() * 2 + 1)) + key;
        // The length header is the name's length doubled plus one, the low bit marking an inline
        // string. For "items" that is 5 * 2 + 1 = 11. One byte is enough for names under 64
        // characters; the longest here has 22 and gives 45.
        const std::size_t at = saved.find(named);
        ASSERT_NE(at, std::string::npos) << key;
        // 0x0A is the AMF3 marker of an object. An array would show 0x09 here.
        EXPECT_EQ(static_cast<unsigned char>(saved[at + named.size()]), 0x0A) << key;
    }
}

TEST_F(PlayerTest, TheReaderAlsoTakesDictionariesAsNamedArrays) {
    // In-process trees carry the older form: an array of named children.
    orn::OrnASObject* tree = orn::OrnASObject::objectWithoutClassName(4);
    // The array itself carries the dictionary's name and its children carry the entry keys, so the
    // child "2" with the value 6 must be read as item 2 with a count of 6. The names are set
    // explicitly because the reader has nothing else to find the dictionary by.
    orn::OrnASObject* items = orn::OrnASObject::objectArrayWithCapacity(4);
    orn::setValueKey(items, "items");
    orn::appendAmfArgument(items, orn::OrnASObject::objectWithKeyAndValues<int>("2", 6, 0));
    orn::appendAmfArgument(tree, items);
    orn::OrnASObject* stars = orn::OrnASObject::objectArrayWithCapacity(4);
    orn::setValueKey(stars, "battleStars");
    orn::appendAmfArgument(stars, orn::OrnASObject::objectWithKeyAndValues<int>("101", 2, 0));
    orn::appendAmfArgument(tree, stars);
    Player* player = Player::generateOtherByAmf(tree);
    EXPECT_EQ(player->getItemCountByTid(2), 6);
    EXPECT_EQ(player->battleStars->get<engine::Integer>("101")->getValue(), 2);
}

TEST_F(PlayerTest, AnEntryWithoutAKeyDoesNotSpoilTheSave) {
    Player* player = read(kFullPlayer);
    player->items->setObject(engine::Integer::create(5), "");
    const std::string saved = amf_test::encode(player->generateASObject());
    ASSERT_NE(saved, "<refused>");
    Player* back = Player::generateOtherByAmf(amf_test::decode(saved));
    // In AMF3 a nameless member ends an object's dynamic members, so an entry written without its
    // key would cut the dictionary short and shift what follows. One check looks at another entry
    // of the same dictionary, the next at facebookName, the last member of the tree.
    EXPECT_EQ(back->getItemCountByTid(1000), 1);
    EXPECT_EQ(back->facebookName, "F");
}

// ---- queries

TEST_F(PlayerTest, HeroesAndCards) {
    Player* player = read(kFullPlayer);
    // The main hero is the first in the list. The maximum level below is taken over both heroes,
    // 40 and 20.
    EXPECT_EQ(player->getMainPlayerHero()->gid, 1);
    EXPECT_EQ(player->getPHeroById(2)->level, 20);
    EXPECT_EQ(player->getPHeroById(3), nullptr);
    EXPECT_EQ(player->getMaxHeroLevel(), 40);
    EXPECT_EQ(player->getSkillById(12)->configID, 2002);
    EXPECT_EQ(player->getSkillById(0), nullptr);
    EXPECT_EQ(player->getEquipById(502)->configID, 4);
    EXPECT_EQ(player->getEquipById(999), nullptr);
    EXPECT_EQ(player->getEquipByType(1)->count(), 2u);  // kinds 1 and 4 are weapons
    // An item is used when a hero wears or carries it. 502 is in the first hero's equipments; 503
    // lies in the player's own list, the bag.
    EXPECT_TRUE(player->equipIsUsed(502));
    EXPECT_FALSE(player->equipIsUsed(503));

    // Worn and carried items first, hero by hero, then the bag.
    std::vector<int> gids;
    for (engine::Object* o : *player->getAllEquips()) gids.push_back(static_cast<Equipment*>(o)->gid);
    EXPECT_EQ(gids, (std::vector<int>{501, 502, 503}));

    Equipment* bagItem = player->getEquipById(503);
    EXPECT_EQ(player->getEquipmentHero(bagItem), nullptr);
    EXPECT_EQ(player->getEquipmentHero(player->getEquipById(501)), player->getMainPlayerHero());
    // The item passed in is a new object of kind 1, while the hero's item 502 is of kind 4. It
    // still finds its hero, so neither the address nor the kind takes part in the match.
    EXPECT_EQ(player->getEquipmentHero(item(1, 0, 502)), player->getMainPlayerHero()) << "matched by gid";

    // A player without lists has no main hero, but getAllEquips and getAllSkills still return an
    // empty array, so callers can loop over the result without a null check.
    Player empty;
    EXPECT_EQ(empty.getMainPlayerHero(), nullptr);
    EXPECT_EQ(empty.getMaxHeroLevel(), 0);
    ASSERT_NE(empty.getAllEquips(), nullptr);
    EXPECT_TRUE(empty.getAllEquips()->empty());
    ASSERT_NE(empty.getAllSkills(), nullptr);
    EXPECT_TRUE(empty.getAllSkills()->empty());
}

TEST_F(PlayerTest, SkillSets) {
    Player& player = *read("{}");
    player.skills.reset(engine::Array::create());
    for (int gid : {11, 12, 13}) player.skills->addObject(skill(gid, 2000 + gid));
    auto gidsOf = [&](int set) {
        std::vector<int> gids;
        for (engine::Object* o : *player.getSkillList(set)) gids.push_back(static_cast<Skill*>(o)->gid);
        return gids;
    };
    // Nine ids, three to a set: set 0 is 11,12,0, set 1 is 0,13,0 and set 2 is 99,0,0. A zero is
    // an empty slot and leaves no gap in the result, and an id without an owned card is dropped.
    // Set numbers outside 0 to 2 give an empty list.
    player.skillInfo = "11,12,0,0,13,0,99,0,0";
    EXPECT_EQ(gidsOf(0), (std::vector<int>{11, 12}));
    EXPECT_EQ(gidsOf(1), (std::vector<int>{13}));
    EXPECT_EQ(gidsOf(2), (std::vector<int>{})) << "99 is not owned";
    EXPECT_EQ(gidsOf(3), (std::vector<int>{}));
    EXPECT_EQ(gidsOf(-1), (std::vector<int>{}));
    EXPECT_TRUE(player.skillIsUsed(13));
    // skillIsUsed looks just at the ids in the text, not at the cards owned. So 99 counts as used
    // although getSkillList drops it, and 0 counts because empty slots are written as 0.
    EXPECT_TRUE(player.skillIsUsed(99));
    EXPECT_TRUE(player.skillIsUsed(0));
    EXPECT_FALSE(player.skillIsUsed(14));

    player.skillInfo = "11,12,0,0,13,0,0,0";  // eight parts
    // With a part missing the text is not used at all, even for set 0, whose three ids are there.
    // skillIsUsed applies the same rule, so the two answers agree.
    for (int set = 0; set < 3; ++set) EXPECT_TRUE(player.getSkillList(set)->empty());
    EXPECT_FALSE(player.skillIsUsed(11));

    // A hero reads the host player's set of its skillIndex.
    player.skillInfo = "11,12,0,0,13,0,0,0,0";
    context.host.reset(&player);
    PlayerHero* h = hero(1);
    // Index 1 picks 0,13,0, which gives one card; index 0 would give two, so the count shows that
    // skillIndex was followed.
    h->skillIndex = 1;
    EXPECT_EQ(h->getSkillList()->count(), 1u);
}

TEST_F(PlayerTest, Discovery) {
    Player* player =
        read(R"({"equipments": [{"gid": 1, "configID": 7}], "skills": [{"gid": 2, "configID": 2001}]})");
    // The answers are 0 for never seen, 1 for seen but not owned and 2 for owned. A missing kind
    // list gives 0 even for a card the player holds.
    EXPECT_EQ(player->equipmenIsDiscovery(7), 0) << "without the kind list nothing was ever seen";
    EXPECT_EQ(player->skillIsDiscovery(2001), 0);
    player = read(R"({"equipments": [{"gid": 1, "configID": 7}], "equipmentIds": [7, 8],
                      "skills": [{"gid": 2, "configID": 2001}], "skillIds": [2002]})");
    EXPECT_EQ(player->equipmenIsDiscovery(7), 2);
    EXPECT_EQ(player->equipmenIsDiscovery(8), 1);
    EXPECT_EQ(player->equipmenIsDiscovery(9), 0);
    // Kind 2001 is owned but not in skillIds and still gives 2: once the kind list exists, owning
    // a card is enough. Kind 2002 is listed without a card and gives 1.
    EXPECT_EQ(player->skillIsDiscovery(2001), 2);
    EXPECT_EQ(player->skillIsDiscovery(2002), 1);
}

TEST_F(PlayerTest, Capacities) {
    Player empty;
    // With no card lists the check passes for 100 new cards, whatever the capacity fields hold.
    EXPECT_TRUE(empty.checkSkillCardCapacity(100));
    EXPECT_TRUE(empty.checkEquipCardCapacity(100));
    Player* player = read(kFullPlayer);  // 3 items (2 worn or carried, 1 in the bag), 2 skills
    // Worn and carried items take up room too: 3 items plus 1 fit into 4, plus 2 do not. For
    // skills, 2 plus 1 fit into 3.
    player->equipCardCapacity = 4;
    player->skillCardCapacity = 3;
    EXPECT_TRUE(player->checkEquipCardCapacity(1));
    EXPECT_FALSE(player->checkEquipCardCapacity(2));
    EXPECT_EQ(player->getRemainEquipCardCapacity(), 1);
    EXPECT_TRUE(player->checkSkillCardCapacity(1));
    EXPECT_FALSE(player->checkSkillCardCapacity(2));
    EXPECT_EQ(player->getRemainSkillCardCapacity(), 1);
    // Adding INT_MAX to the 2 owned skills in int would overflow, and a wrapped negative sum would
    // look as if it fitted.
    EXPECT_FALSE(player->checkSkillCardCapacity(INT_MAX)) << "no overflow";
}

TEST_F(PlayerTest, Items) {
    Player* player = read(R"({"items": {"2": 1, "3": 5}})");
    // Using an item that isn't there must not create an entry, not even one with a count of 0,
    // since items is written to the save with its keys.
    player->useItem("9", 1);
    EXPECT_FALSE(player->items->hasKey("9"));
    player->useItem("2", 2);
    EXPECT_EQ(player->getItemCountByTid(2), 0) << "a count never goes below 0";
    player->useItem("3", 2);
    EXPECT_EQ(player->getItemCountByKey("3"), 3);
    player->addItem("3", 40);
    EXPECT_EQ(player->getItemCountByKey("3"), 4) << "adds one whatever the count";
    Player empty;
    EXPECT_EQ(empty.getItemCountByTid(3), 0);
    // Using an item leaves a missing dictionary missing, while adding one creates it. The lookup
    // by number reads the entry stored under the text key "3".
    empty.useItem("3", 1);
    EXPECT_FALSE(empty.items);
    empty.addItem("3");
    EXPECT_EQ(empty.getItemCountByTid(3), 1);
}

TEST_F(PlayerTest, ProgressAndTexts) {
    Player player;
    // Stars are held between 0 and 3, so 5 is stored as 3 and -1 as 0. The first call also creates
    // the dictionary on a player that has none.
    player.AddBattleStars(101, 5);
    EXPECT_EQ(player.battleStars->get<engine::Integer>("101")->getValue(), 3);
    player.AddBattleStars(101, -1);
    EXPECT_EQ(player.battleStars->get<engine::Integer>("101")->getValue(), 0);
    player.AddBattleStars(102, 2);
    player.AddBattleStars(102, 1);
    EXPECT_EQ(player.battleStars->get<engine::Integer>("102")->getValue(), 1) << "replaces, never adds";

    player.advFMiss = "101,105";
    EXPECT_TRUE(player.checkAdvFMiss(105));
    // The ids are compared whole. A plain text search would find 10 inside both 101 and 105.
    EXPECT_FALSE(player.checkAdvFMiss(10));
    player.rouletteInfo = "1:2;;3:4";
    engine::Array* wheel = player.getRouletteList();
    // The empty piece between the two semicolons is kept as an entry, so positions on the wheel
    // don't shift and "3:4" stays at index 2.
    ASSERT_EQ(wheel->count(), 3u);
    EXPECT_EQ(wheel->at<engine::String>(2)->getString(), "3:4");
    player.olf = 6;
    EXPECT_EQ(player.getCurOnlineFloor(), 6);
}

TEST_F(PlayerTest, AddingCardsNotesTheirKinds) {
    Player player;
    // Two cards of kind 4 give two entries in equipments but one in equipmentIds: the card lists
    // keep each card and the kind lists hold a kind once. The lists are created on the first add.
    player.addEquipment(item(4, 0, 1));
    player.addEquipment(item(4, 0, 2));
    player.addSkill(skill(3, 2001));
    EXPECT_EQ(player.equipments->count(), 2u);
    EXPECT_EQ(player.equipmentIds->count(), 1u);
    EXPECT_EQ(player.skillIds->count(), 1u);
    EXPECT_EQ(player.equipmenIsDiscovery(4), 2);
}

TEST_F(PlayerTest, CreatePlayer) {
    Player* player = Player::createPlayer("Ayla", 1001, "unused", 3);
    EXPECT_EQ(player->name, "Ayla");
    // The name also serves as the uuid; the third argument does not end up there.
    EXPECT_EQ(player->uuid, "Ayla");
    EXPECT_EQ(player->equipCardCapacity, 30);
    EXPECT_EQ(player->skillCardCapacity, 30);
    EXPECT_EQ(player->money, 500);
    EXPECT_EQ(player->gold, 500);
    EXPECT_EQ(player->tutoStage, 7);
    EXPECT_EQ(player->giftLevel, 1);
    EXPECT_TRUE(player->tutoFinish);
    EXPECT_EQ(player->skillIsAuto, 1);
    ASSERT_EQ(player->heroes->count(), 1u);
    EXPECT_EQ(player->getMainPlayerHero()->configID, 1001);
    EXPECT_TRUE(player->equipments && player->equipments->empty());
    EXPECT_TRUE(player->equipmentIds && player->equipmentIds->empty());
    ASSERT_TRUE(player->skills);
    Skill* first = player->skills->at<Skill>(0);
    EXPECT_EQ(first->configID, 2001);
    // The text is built from the new card's gid, so it holds the card itself and not its kind
    // 2001. It takes the first slot of set 0, and the other eight parts are zeros, keeping the
    // nine parts that getSkillList needs.
    EXPECT_EQ(player->skillInfo, std::to_string(first->gid) + ",0,0,0,0,0,0,0,0");
    EXPECT_EQ(player->getSkillList(0)->count(), 1u);

    // A hero kind whose first skill has no row: no skills.
    Player* bare = Player::createPlayer("Bo", 4242);
    EXPECT_FALSE(bare->skills);
    // The nine zeros are still written, so the text stays well formed for a player without skills.
    EXPECT_EQ(bare->skillInfo, "0,0,0,0,0,0,0,0,0");
}

// ---- attempt counters

TEST_F(PlayerTest, AttemptCounterCases) {
    // Elapsed time divided by the period gives the attempts, limited to 0 and the maximum. With
    // 3,600 s periods, 7,000 s give 1 attempt and 7,200 - 7,000 = 200 s to the next. A clock 100 s
    // ahead gives 0 attempts and 3,600 + 100 = 3,700 s. At the maximum there is nothing to wait
    // for, so the seconds are 0.
    const struct {
        const char* what;
        int64_t clock;
        int maximum, minutes;
        int available;
        float seconds;
    } cases[] = {
        {"7,000 s old, 60 minutes", static_cast<int64_t>(kNow) - 7000, 5, 60, 1, 200.0f},
        {"long past", 0, 5, 60, 5, 0.0f},
        {"a clock in the future keeps the arithmetic", static_cast<int64_t>(kNow) + 100, 5, 60, 0, 3700.0f},
        {"no period reads full", static_cast<int64_t>(kNow), 5, 0, 5, 0.0f},
        {"a negative period reads full", static_cast<int64_t>(kNow), 5, -3, 5, 0.0f},
        {"no maximum", static_cast<int64_t>(kNow) - 7000, 0, 60, 0, 0.0f},
    };
    for (const auto& c : cases) {
        const orn::AttemptCount count = orn::countAttempts(c.clock, c.maximum, c.minutes, kNow);
        EXPECT_EQ(count.available, c.available) << c.what;
        EXPECT_EQ(count.secondsToNext, c.seconds) << c.what;
    }
    // A negative clock taken as unsigned lies far ahead: clamped, and defined for the sanitizer.
    for (int64_t clock : {int64_t{-1}, int64_t{INT_MIN}, INT64_MIN}) {
        const orn::AttemptCount count = orn::countAttempts(clock, 5, 60, kNow);
        EXPECT_GE(count.available, 0);
        EXPECT_LE(count.available, 5);
    }
    // INT_MAX minutes are about 129 billion seconds, far beyond an int, so the period must be
    // worked out in 64 bits. A wrapped value could turn negative and read as full.
    EXPECT_EQ(orn::countAttempts(0, 5, INT_MAX, kNow).available, 0) << "a huge period does not overflow";
}

TEST_F(PlayerTest, EachCounterReadsItsOwnClockMaximumAndPeriod) {
    // The five periods differ, so a counter that used its neighbour's would give another result.
    load(data_test::heroFixture(R"({"gid": 1, "pkTimesRecoverTime": 10, "battleTimesRecoverTime": 20,
        "guildPVPTimesRecoverTime": 30, "guildBossTimesRecoverTime": 40, "inifiniteCaveTimesRecoverTime": 50})"));
    const int64_t now = static_cast<int64_t>(kNow);
    struct Case {
        const char* what;
        int64_t Player::*clock;
        int Player::*maximum;
        int minutes;
        int (Player::*available)() const;
        float (Player::*seconds)() const;
    };
    const Case cases[] = {
        {"tower", &Player::lastEnterFloorTime, &Player::maxTodayCanFloorTimes, 10,
         &Player::todayCanFloorTimes, &Player::getPKTimesRecoverSeconds},
        {"battles", &Player::lastEnterBattleTime, &Player::maxTodayCanBattleTimes, 20,
         &Player::todayBattleTime, &Player::battleTimeRecover},
        {"guild PvP", &Player::lastEnterGuildPVPTime, &Player::maxTodayCanGuildPVPTimes, 30,
         &Player::todayGuildPVPTime, &Player::guildPvpTimeRecover},
        {"guild boss", &Player::lastEnterGuildBossTime, &Player::maxTodayCanGuildBossTimes, 40,
         &Player::todayGuildBossTime, &Player::guildBossTimeRecover},
        {"cave", &Player::lastEnterInifiniteCaveTime, &Player::maxTodayCanInifiniteCaveTimes, 50,
         &Player::todayInifiniteTime, &Player::inifiniteTimeRecover},
    };
    for (const Case& c : cases) {
        Player player;
        // Every other counter stays at clock 0 and maximum 0.
        player.*c.clock = now - (2 * 60 * c.minutes + 15);
        player.*c.maximum = 4;
        EXPECT_EQ((player.*c.available)(), 2) << c.what;
        EXPECT_EQ((player.*c.seconds)(), static_cast<float>(60 * c.minutes - 15)) << c.what;
    }
}

TEST_F(PlayerTest, GuildSignInCountsUtcDays) {
    const int64_t day = static_cast<int64_t>(kNow) / 86400;
    Player player;
    // What counts is the UTC day number, not 24 hours since the last sign-in. Second 5 of the
    // current day blocks signing, while the last second of the day before allows it, however short
    // the gap.
    player.lastSignTime = day * 86400 + 5;
    EXPECT_FALSE(player.canGuildSignToday());
    player.lastSignTime = day * 86400 - 1;
    EXPECT_TRUE(player.canGuildSignToday());
    player.lastSignTime = -1;
    EXPECT_TRUE(player.canGuildSignToday());
    // With the flag at 0 the day is not compared, and the same sign-in time that was refused above
    // is accepted.
    load(data_test::heroFixture(R"({"gid": 1, "needCheckGuildSignFlag": 0})"));
    player.lastSignTime = day * 86400 + 5;
    EXPECT_TRUE(player.canGuildSignToday());
}

TEST_F(PlayerTest, FreeWheelTime) {
    Player player;
    EXPECT_EQ(player.getFreeRouletteNextTime(), 0);
    // The result is the number of seconds left, not a point in time. It is 0 once the moment is
    // reached and stays 0 for times long past, so it never turns negative here.
    player.nextFreeRouletteTime = static_cast<int64_t>(kNow) + 90;
    EXPECT_EQ(player.getFreeRouletteNextTime(), 90);
    player.nextFreeRouletteTime = static_cast<int64_t>(kNow);
    EXPECT_EQ(player.getFreeRouletteNextTime(), 0);
}

// ---- activity texts

TEST_F(PlayerTest, ActivityCounterTexts) {
    load(data_test::heroFixture(R"({"gid": 1, "guildPVPTimesRecoverTime": 120, "battleTimesRecoverTime": 60,
        "guildBossTimesRecoverTime": 30})"));
    // The type picks the counter: 0 for battles, 1 for the guild boss, 2 for guild PvP. The counts
    // are the host's, so without a host both texts are empty.
    GameAct* guildPvp = GameAct::generateByAmf(amf(R"({"type": 2, "guild": true})"));
    EXPECT_EQ(guildPvp->getRecoverShow(), "") << "no host player";
    EXPECT_EQ(guildPvp->getRetainTimeForShow(0), "");

    Player* host = read(R"({"uuid": "H", "maxTodayCanGuildPVPTimes": 5, "maxTodayCanBattleTimes": 3,
        "maxTodayCanGuildBossTimes": 2})");
    context.host.reset(host);
    const int64_t now = static_cast<int64_t>(kNow);
    host->lastEnterGuildPVPTime = now - 1800;  // 0 attempts, 5,400 s to the next
    // The period is 120 minutes, so 7,200 - 1,800 = 5,400 s are left. Minutes run past 59 and no
    // hour part is added.
    EXPECT_EQ(guildPvp->getRecoverShow(), "90:00");
    // The index has no effect on the counter types: -1 gives the attempts text just as 0 does. It
    // matters for type 3 below.
    EXPECT_EQ(guildPvp->getRetainTimeForShow(-1), "挑战次数:0/5");
    // Five periods of 7,200 s reach the maximum of 5. With nothing left to recover, the countdown
    // text is empty while the attempts text stays.
    host->lastEnterGuildPVPTime = now - 7200 * 5;  // full
    EXPECT_EQ(guildPvp->getRecoverShow(), "");
    EXPECT_EQ(guildPvp->getRetainTimeForShow(0), "挑战次数:5/5");

    host->lastEnterBattleTime = now - 3600 - 59;  // 1 attempt, 3,541 s to the next
    GameAct* personal = GameAct::generateByAmf(amf(R"({"type": 0, "guild": false})"));
    // 3,659 s at 3,600 s a period leave 7,200 - 3,659 = 3,541 s, which is 59 minutes and 1 second;
    // the seconds are padded to two digits.
    EXPECT_EQ(personal->getRecoverShow(), "59:01");
    EXPECT_EQ(personal->getRetainTimeForShow(0), "挑战次数:1/3");

    host->lastEnterGuildBossTime = now - 1790;  // 0 attempts, 10 s
    GameAct* boss = GameAct::generateByAmf(amf(R"({"type": 1})"));
    EXPECT_EQ(boss->getRecoverShow(), "00:10");
    EXPECT_EQ(boss->getRetainTimeForShow(0), "挑战次数:0/2");

    GameAct* stamina = GameAct::generateByAmf(amf(R"({"type": 3, "needStams": [5, 7]})"));
    // For type 3 the index picks an entry of needStams. An index past the end or below 0 gives an
    // empty text, and this type has no countdown.
    EXPECT_EQ(stamina->getRetainTimeForShow(1), "STA: 7");
    EXPECT_EQ(stamina->getRetainTimeForShow(2), "");
    EXPECT_EQ(stamina->getRetainTimeForShow(-1), "");
    EXPECT_EQ(stamina->getRecoverShow(), "");
    GameAct* other = GameAct::generateByAmf(amf(R"({"type": 4})"));
    EXPECT_EQ(other->getRecoverShow(), "");
    EXPECT_EQ(other->getRetainTimeForShow(0), "");
}

}  // namespace

namespace {

TEST_F(PlayerTest, WhatTheGameStateAsksOfThePlayer) {
    Player* player = read(kFullPlayer);
    // The calls go through the PlayerModel interface, which is how the game state sees a player.
    // The results are compared with the Player's own answers or with values from the reply.
    orn::PlayerModel* model = player;
    EXPECT_EQ(model->asObject(), player);
    EXPECT_EQ(model->getUuid(), "H");
    EXPECT_EQ(model->getPlayerName(), "Ayla");
    EXPECT_EQ(model->getNotifyOption(), 1);
    EXPECT_EQ(model->getMaxHeroLevel(), 40);
    EXPECT_EQ(model->getPlayerHeroById(2), player->getPHeroById(2));
    EXPECT_FALSE(model->isSandbox());
    // Must stop the test when there is no value, since the next check reads through the optional.
    // A player without heroes has no main hero and so gives no value, which differs from 0
    // seconds.
    ASSERT_TRUE(model->mainHeroStaminaFullSeconds().has_value());
    EXPECT_EQ(*model->mainHeroStaminaFullSeconds(),
              player->getMainPlayerHero()->getStamineRecoverFullSeconds());
    EXPECT_FALSE(read("{}")->mainHeroStaminaFullSeconds().has_value());

    // The save reader gives the same tree back.
    const std::string saved = amf_test::encode(model->generateASObject());
    // readSaveTree hands back the interface type and passes null through as null. Comparing the
    // bytes again shows that it restores what the writer saved.
    orn::PlayerModel* back = Player::readSaveTree(amf_test::decode(saved));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(amf_test::encode(back->generateASObject()), saved);
    EXPECT_EQ(Player::readSaveTree(nullptr), nullptr);
}

}  // namespace
