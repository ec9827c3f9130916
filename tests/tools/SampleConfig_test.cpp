// The sample configuration, checked as JSON and independently of the row readers: every section is
// there, every reference resolves, and the growth rows cover every level something reaches.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each name is both a section and the stem of its JSON file. Tests look sections up by this exact
// spelling, "InifiniteCave" included, so a renamed file must be renamed here and in the tests.
const std::vector<std::string> kSections{"SoldierConfig",
                                         "AreaConfig",
                                         "ItemConfig",
                                         "HomeConfig",
                                         "GachaConfig",
                                         "NPCComboGetConfig",
                                         "GuildPositionConfig",
                                         "SkillConfig",
                                         "DailyBonusIDConfig",
                                         "SkillExpSheetConfig",
                                         "SystemMailConfig",
                                         "NPCBallGetConfig",
                                         "GrowthSimConfig",
                                         "IngotConfig",
                                         "EquipExpSheetConfig",
                                         "GuildLvDataConfig",
                                         "OnlinePkNameConfig",
                                         "EquipmentConfig",
                                         "SystemConfig",
                                         "TotuDialogConfig",
                                         "HeroConfig",
                                         "SystemTipsConfig",
                                         "PlayerHeroConfig",
                                         "GuildBossConfig",
                                         "RemindConfig",
                                         "IndividualBattleLevelConfig",
                                         "AchievementsConfig",
                                         "PlayerHeroExpSheetConfig",
                                         "OnlinePKAlgoConfig",
                                         "FacebookConfig",
                                         "RouletteConfig",
                                         "RouletteShowConfig",
                                         "InifiniteCave",
                                         "GrowthSimHeroConfig",
                                         "HeroLevelBufferConfig",
                                         "CardlistConfig"};

class SampleConfigTest : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so the files are parsed once
    // and then shared. A file that cannot be opened or parsed is left out without an error here;
    // EverySectionIsPresentAndNotEmpty reports it by name.
    static void SetUpTestSuite() {
        for (const std::string& name : kSections) {
            std::ifstream in(std::string(RILO_SOURCE_DIR) + "/assets/src/config/" + name + ".json");
            Json::CharReaderBuilder builder;
            std::string errors;
            Json::Value rows;
            if (in && Json::parseFromStream(builder, in, &rows, &errors)) sections()[name] = rows;
        }
    }

    // The map lives in a function, so it needs no definition outside the class and is built on
    // first use. References to its values stay valid when more sections are added.
    static std::map<std::string, Json::Value>& sections() {
        static std::map<std::string, Json::Value> all;
        return all;
    }

    // The map's operator[] adds a null value for a name that was not loaded. Loops over such a
    // value run zero times, so the tests below rely on the presence test to report a lost section.
    static const Json::Value& rows(const std::string& name) { return sections()[name]; }

    static std::set<int> ids(const std::string& name) {
        std::set<int> out;
        for (const Json::Value& row : rows(name)) out.insert(row["gid"].asInt());
        return out;
    }

    // Only the first row is read. A key that the row lacks reads as null, which asInt() turns into
    // 0.
    static const Json::Value& system() { return rows("SystemConfig")[0]; }

    // When the row has no "heroMaxLevel", 99 is used, and the level tables below must then reach
    // 99.
    static int heroMaxLevel() { return system().get("heroMaxLevel", 99).asInt(); }

    // Empty parts in the middle are kept, but one after a final separator is not: "a;;b" gives
    // "a", "" and "b", while "a;" gives just "a". An empty text gives no parts. The part counts
    // asserted below therefore need the last part to hold some text.
    static std::vector<std::string> split(const std::string& text, char separator) {
        std::vector<std::string> out;
        std::stringstream stream(text);
        std::string part;
        while (std::getline(stream, part, separator)) out.push_back(part);
        return out;
    }

    // Checks a comma-separated list of gids against one section. An empty list checks nothing,
    // while a part that does not start with a number makes std::stoi throw, which fails the test.
    static void expectIds(const std::string& section, const std::string& list, const std::string& what) {
        const std::set<int> known = ids(section);
        for (const std::string& id : split(list, ','))
            EXPECT_TRUE(known.count(std::stoi(id))) << what << ": " << id << " is not in " << section;
    }
};

TEST_F(SampleConfigTest, EverySectionIsPresentAndNotEmpty) {
    for (const std::string& name : kSections) {
        // The count comes before rows(), because rows() would itself create the missing entry and
        // hide the clearer message.
        ASSERT_TRUE(sections().count(name)) << name << " is missing or malformed";
        EXPECT_TRUE(rows(name).isArray() && !rows(name).empty()) << name;
    }
}

TEST_F(SampleConfigTest, SystemConfigHasWorkingValues) {
    ASSERT_EQ(system()["gid"].asInt(), 1);
    // A misspelled or absent key reads as 0, so the one comparison catches both a missing value
    // and a useless one.
    for (const char* key : {"staRPS", "initCardCapacity", "equipConsumedCoin", "skillConsumedCoin",
                            "unitsMoneyConversionToGold", "guildMaxLevel", "levelForPK", "levelForJoinGuild",
                            "levelForBuildGuild", "pkTimesRecoverTime", "battleTimesRecoverTime",
                            "guildPVPTimesRecoverTime", "guildBossTimesRecoverTime",
                            "inifiniteCaveTimesRecoverTime", "timesForNextFloor", "dayMaxTimesForPK"})
        EXPECT_GT(system()[key].asInt(), 0) << key;
}

TEST_F(SampleConfigTest, HeroReferencesResolve) {
    const std::set<int> kinds = ids("HeroConfig"), skills = ids("SkillConfig"),
                        equipment = ids("EquipmentConfig");
    int selectable = 0;
    for (const Json::Value& hero : rows("PlayerHeroConfig")) {
        EXPECT_TRUE(kinds.count(hero["hcid"].asInt())) << hero["gid"];
        // Asserted separately, since a missing "initSkill" would otherwise read as 0 and show up
        // only as an unknown skill.
        ASSERT_TRUE(hero.isMember("initSkill")) << hero["gid"];
        EXPECT_TRUE(skills.count(hero["initSkill"].asInt())) << hero["gid"];
        EXPECT_TRUE(equipment.count(hero["initWeapon"].asInt())) << hero["gid"];
        // The comparison adds 1 for each row whose "select" is 1. The sample must offer exactly
        // two such heroes.
        selectable += hero["select"].asInt() == 1;
    }
    EXPECT_EQ(selectable, 2);
    const std::set<int> heroes = ids("PlayerHeroConfig");
    for (const char* section : {"GrowthSimHeroConfig", "HeroLevelBufferConfig"})
        for (const Json::Value& row : rows(section))
            EXPECT_TRUE(heroes.count(row["heroConfigId"].asInt())) << section << " " << row["gid"];
}

TEST_F(SampleConfigTest, EnemiesAndDropsResolve) {
    const std::set<int> soldiers = ids("SoldierConfig"), heroes = ids("PlayerHeroConfig"),
                        bosses = ids("GuildBossConfig"), skills = ids("SkillConfig");
    // The table that charID refers to depends on isMain: 1 means PlayerHeroConfig, 2 means
    // GuildBossConfig, and anything else, a missing value included, means SoldierConfig. A skill
    // slot of 0 or less counts as empty and is not looked up.
    auto checkEnemy = [&](const Json::Value& row, const std::string& what) {
        const int isMain = row["isMain"].asInt();
        const std::set<int>& table = isMain == 1 ? heroes : isMain == 2 ? bosses : soldiers;
        EXPECT_TRUE(table.count(row["charID"].asInt())) << what << " charID " << row["charID"];
        for (const char* key : {"sk1", "sk2", "sk3"})
            if (row[key].asInt() > 0) {
                EXPECT_TRUE(skills.count(row[key].asInt())) << what << " " << key;
            }
    };
    int battles = 0;
    for (const Json::Value& area : rows("AreaConfig"))
        for (const Json::Value& chapter : area["chapters"]) {
            // A chapter repeats the gid of the area that contains it, and the two must agree.
            EXPECT_EQ(chapter["areaID"], area["gid"]);
            for (const Json::Value& battle : chapter["battles"]) {
                // A battle may not take its enemy from the guild bosses, although checkEnemy
                // accepts that for cave rows.
                EXPECT_NE(battle["isMain"].asInt(), 2);
                checkEnemy(battle, "battle " + battle["gid"].asString());
                ++battles;
            }
        }
    // Guards the nested loops above: with no areas, chapters or battles they would pass without
    // checking anything.
    EXPECT_GT(battles, 0);
    std::set<int> levels;
    for (const Json::Value& cave : rows("InifiniteCave")) {
        checkEnemy(cave, "cave row " + cave["gid"].asString());
        levels.insert(cave["battleLevel"].asInt());
        const std::string drop = cave["dropInfo"].asString();
        // An empty text means no drops. It has to be skipped here, because substr(1) on an empty
        // string throws.
        if (drop.empty()) continue;
        // The first character is cut off, then entries are split at ";" and each into three parts
        // at ":". For example "_a:3:11,12;b:4:7" gives "a:3:11,12", whose 11 and 12 must be in
        // EquipmentConfig, and "b:4:7", whose 7 must be in SkillConfig. Kinds other than 3, 4 and
        // 5 are not looked up.
        for (const std::string& entry : split(drop.substr(1), ';')) {
            const std::vector<std::string> parts = split(entry, ':');
            ASSERT_EQ(parts.size(), 3u) << drop;
            const int kind = std::stoi(parts[1]);
            if (kind == 3) expectIds("EquipmentConfig", parts[2], "cave drop");
            if (kind == 4) expectIds("SkillConfig", parts[2], "cave drop");
            if (kind == 5) expectIds("ItemConfig", parts[2], "cave drop");
        }
    }
    // The cave rows must span at least two different battle levels.
    EXPECT_GE(levels.size(), 2u);
    for (const Json::Value& boss : rows("GuildBossConfig"))
        EXPECT_TRUE(soldiers.count(boss["soliderId"].asInt())) << boss["gid"];
}

TEST_F(SampleConfigTest, AreasOpenAndLink) {
    bool firstOpen = false, unofficial = false;
    const std::set<int> areas = ids("AreaConfig");
    for (const Json::Value& area : rows("AreaConfig")) {
        // A preIds of exactly [0] marks an area without a prerequisite, since 0 is not looked up
        // as an area. In other lists each id must exist. An empty list passes but does not count
        // as an open area.
        if (area["preIds"].size() == 1 && area["preIds"][0].asInt() == 0)
            firstOpen = true;
        else
            for (const Json::Value& id : area["preIds"]) EXPECT_TRUE(areas.count(id.asInt())) << area["gid"];
        unofficial = unofficial || area["unofficial"].asInt() == 1;
        EXPECT_FALSE(area["chapters"].empty()) << area["gid"];
    }
    EXPECT_TRUE(firstOpen);
    EXPECT_TRUE(unofficial);
}

TEST_F(SampleConfigTest, TutorialTextsNameSampleRows) {
    const std::vector<std::string> player = split(system()["tutoPlayerInfo"].asString(), ';');
    // Parts are separated by ";" and lists within a part by ",". The count is asserted before the
    // parts are indexed, so a short text ends the test instead of reading past the vector.
    ASSERT_EQ(player.size(), 5u);
    expectIds("PlayerHeroConfig", player[1], "tutoPlayerInfo hero");
    EXPECT_EQ(split(player[2], ',').size(), 9u);
    expectIds("SkillConfig", player[2], "tutoPlayerInfo skills");

    const std::vector<std::string> enemy = split(system()["tutoPVPEnermyInfo"].asString(), ';');
    ASSERT_EQ(enemy.size(), 4u);
    expectIds("PlayerHeroConfig", enemy[1], "tutoPVPEnermyInfo hero");
    expectIds("SkillConfig", enemy[2], "tutoPVPEnermyInfo skills");
    expectIds("EquipmentConfig", enemy[3], "tutoPVPEnermyInfo equipment");

    const std::vector<std::string> evolution = split(system()["tutoEvolution"].asString(), ';');
    ASSERT_EQ(evolution.size(), 4u);
    // Each of the four parts is a list of equipment gids. The second must hold nine and the fourth
    // five.
    for (const std::string& part : evolution) expectIds("EquipmentConfig", part, "tutoEvolution");
    EXPECT_EQ(split(evolution[1], ',').size(), 9u);
    EXPECT_EQ(split(evolution[3], ',').size(), 5u);
    // The combine lesson enhances its weapon with these: five distinct cards other than the weapon.
    const std::vector<std::string> materials = split(evolution[3], ',');
    // A set drops repeats, so equal sizes mean that the materials are distinct. The comparison is
    // between texts, not numbers.
    EXPECT_EQ(std::set<std::string>(materials.begin(), materials.end()).size(), materials.size());
    for (const std::string& material : materials) EXPECT_NE(material, evolution[0]);
}

TEST_F(SampleConfigTest, ChestsAndShopsHaveTheirRows) {
    const std::set<int> chests = ids("GachaConfig");
    for (int id : {1, 12, 52, 53, 54, 62, 63, 64, 65}) EXPECT_TRUE(chests.count(id)) << "chest " << id;
    // Chests 1/62, 52/63, 53/64 and 54/65 draw equipment of types 1 to 4; 12 draws skills; 62 gives 13013.
    std::set<int> types;
    for (const Json::Value& kind : rows("EquipmentConfig")) types.insert(kind["ctype"].asInt());
    for (int type : {1, 2, 3, 4}) EXPECT_TRUE(types.count(type)) << "no equipment of type " << type;
    EXPECT_TRUE(ids("EquipmentConfig").count(13013));
    EXPECT_FALSE(ids("SkillConfig").empty());

    // Points at the row inside the shared section, not at a copy, and stays null if no row has gid
    // 2, which is asserted before the price is read.
    const Json::Value* item2 = nullptr;
    for (const Json::Value& item : rows("ItemConfig"))
        if (item["gid"].asInt() == 2) item2 = &item;
    ASSERT_NE(item2, nullptr);
    EXPECT_GT((*item2)["price"].asInt(), 0);
    for (const Json::Value& pack : rows("IngotConfig")) EXPECT_FALSE(pack["anProductID"].asString().empty());

    const std::set<int> wheel = ids("RouletteConfig");
    for (const Json::Value& show : rows("RouletteShowConfig"))
        EXPECT_TRUE(wheel.count(show["preId"].asInt())) << show["gid"];
}

TEST_F(SampleConfigTest, EquipmentAndSkillsCoverTheirCases) {
    std::set<int> cardTypes, effects;
    // For each specialEffects value above 15, a bit mask of the ctypes that carry it. Types 1, 2
    // and 3 set bits 2, 4 and 8, so a complete set has the mask 14.
    std::map<int, int> setPieces;
    for (const Json::Value& kind : rows("EquipmentConfig")) {
        cardTypes.insert(kind["cardType"].asInt());
        effects.insert(kind["effect"].asInt());
        if (kind["specialEffects"].asInt() > 15)
            setPieces[kind["specialEffects"].asInt()] |= 1 << kind["ctype"].asInt();
    }
    EXPECT_EQ(cardTypes, (std::set<int>{1, 2, 3, 4}));
    EXPECT_TRUE(effects.count(4) && effects.count(8));
    bool trio = false;
    // The mask must match exactly. A set that also had a piece of type 4 would give 30 and would
    // not count.
    for (const auto& set : setPieces) trio = trio || set.second == (2 | 4 | 8);
    EXPECT_TRUE(trio) << "no set of weapon, armour and accessory";

    std::set<int> categories, animations;
    bool shape = false;
    for (const Json::Value& skill : rows("SkillConfig")) {
        // The category is the hundreds digit of the code: 12543 / 100 is 125, and 125 % 10 is 5.
        // The sample needs skills of categories 5, 8 and 9.
        for (const Json::Value& code : skill["effectes"])
            categories.insert(std::stoi(code.asString()) / 100 % 10);
        animations.insert(skill["hasSkillAni"].asInt());
        shape = shape || skill["needTu"].asInt() > 0;
    }
    for (int category : {5, 8, 9}) EXPECT_TRUE(categories.count(category)) << category;
    EXPECT_TRUE(animations.count(1) && animations.count(2));
    EXPECT_TRUE(shape);
}

TEST_F(SampleConfigTest, BandsCoverEveryValue) {
    for (const auto& band :
         {std::make_pair("NPCBallGetConfig", "agi"), std::make_pair("NPCComboGetConfig", "spdex")}) {
        // Takes the highest value in the column, so the order of the rows does not matter. At
        // least one row must reach 100000000, so that high values still find a band.
        int top = 0;
        for (const Json::Value& row : rows(band.first)) top = std::max(top, row[band.second].asInt());
        EXPECT_GE(top, 100000000) << band.first;
    }
}

TEST_F(SampleConfigTest, LevelTablesCoverEveryLevelReached) {
    // Collects each level that needs a growth row: hero levels from 1 to the maximum, levels after
    // a jump, and those of battles, cave rows and guild bosses. The set merges levels reached in
    // more than one way.
    std::set<int> reached;
    for (int level = 1; level <= heroMaxLevel(); ++level) reached.insert(level);
    // A jump shifts its hero's levels from jumpLevel onwards by the difference to targetLevel.
    // With jumpLevel 30, targetLevel 50 and a maximum of 99, level 30 becomes 50 and level 99
    // becomes 119, so the growth table can have to go beyond the hero maximum.
    for (const Json::Value& jump : rows("GrowthSimHeroConfig"))
        for (int level = jump["jumpLevel"].asInt(); level <= heroMaxLevel(); ++level)
            reached.insert(level + jump["targetLevel"].asInt() - jump["jumpLevel"].asInt());
    for (const Json::Value& area : rows("AreaConfig"))
        for (const Json::Value& chapter : area["chapters"])
            for (const Json::Value& battle : chapter["battles"]) reached.insert(battle["charLv"].asInt());
    for (const Json::Value& cave : rows("InifiniteCave")) reached.insert(cave["charLv"].asInt());
    for (const Json::Value& boss : rows("GuildBossConfig")) reached.insert(boss["level"].asInt());

    // Holds pointers into the shared section, which stays loaded for the whole suite. If a gid is
    // repeated, the last row wins.
    std::map<int, const Json::Value*> growth;
    for (const Json::Value& row : rows("GrowthSimConfig")) growth[row["gid"].asInt()] = &row;
    for (int level : reached) {
        // This must be an assertion: operator[] on a missing level would insert a null pointer,
        // and the next lines would dereference it.
        ASSERT_TRUE(growth.count(level)) << "no growth row for level " << level;
        EXPECT_EQ((*growth[level])["values"].size(), 10u) << level;
        EXPECT_EQ((*growth[level])["skillValues"].size(), 1u) << level;
        EXPECT_EQ((*growth[level])["equipValues"].size(), 4u) << level;
    }
    // Experience is needed only up to the hero maximum, not for the shifted levels collected
    // above.
    const std::set<int> experience = ids("PlayerHeroExpSheetConfig");
    for (int level = 1; level <= heroMaxLevel(); ++level) EXPECT_TRUE(experience.count(level)) << level;

    // The highest limit of any equipment or skill decides how far its experience sheet must go.
    // Each level from 1 up to that limit needs a row, so a gap in the middle fails too.
    int maxLv = 0, maxLevel = 0;
    for (const Json::Value& kind : rows("EquipmentConfig")) maxLv = std::max(maxLv, kind["maxLv"].asInt());
    for (const Json::Value& skill : rows("SkillConfig"))
        maxLevel = std::max(maxLevel, skill["maxLevel"].asInt());
    const std::set<int> equipSheet = ids("EquipExpSheetConfig"), skillSheet = ids("SkillExpSheetConfig");
    for (int level = 1; level <= maxLv; ++level) EXPECT_TRUE(equipSheet.count(level)) << level;
    for (int level = 1; level <= maxLevel; ++level) EXPECT_TRUE(skillSheet.count(level)) << level;
    // These two arrays must have five entries in each row, including rows above the highest level
    // in use.
    for (const Json::Value& row : rows("EquipExpSheetConfig")) {
        EXPECT_EQ(row["maxExp"].size(), 5u);
        EXPECT_EQ(row["expAsMaterial"].size(), 5u);
    }
    // Guild levels follow the same rule, with the limit taken from SystemConfig.
    // SystemConfigHasWorkingValues checks that this limit is above 0, without which the loop would
    // check nothing.
    for (int level = 1; level <= system()["guildMaxLevel"].asInt(); ++level)
        EXPECT_TRUE(ids("GuildLvDataConfig").count(level)) << level;
}

}  // namespace
