/*
 * Checks that SystemConfig reads each parameter under its own key and falls back to a built-in
 * default. Three tables, for whole numbers, floats and texts, pair a key with a pointer to its
 * field and the expected default, and the tests loop over them instead of naming fields one by
 * one. expectDefaults compares a whole row with the tables and can leave out one key, which shows
 * whether setting that key disturbed other fields. The last tests cover values of another kind and
 * the choice between row 1 and the defaults.
 */
#include "data/SystemConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RowReader.h"
#include "tests/data/ModelFixture.h"

using data_test::amf;

namespace {

// One line of an expectation table. T is the field's exact type, so a field listed in the table of
// another type does not compile.
template <typename T>
struct Default {
    // Has to match the key in the server's row letter by letter, including odd spellings such as
    // userDymanicSeconds; the tests build their JSON from it.
    const char* key;
    // A pointer to a member, not to a value: it names the field without an object and is applied
    // to any row as row.*field.
    T SystemConfig::*field;
    T value;
};

// Every parameter with its built-in default; keys without one default to 0 or the empty text.
const std::vector<Default<int>> kIntDefaults{
    {"showSkillDialog", &SystemConfig::showSkillDialog, 0},
    {"gameTime", &SystemConfig::gameTime, 15},
    {"levelForJoinGuild", &SystemConfig::levelForJoinGuild, 0},
    {"levelForBuildGuild", &SystemConfig::levelForBuildGuild, 0},
    {"sendBoxSize", &SystemConfig::sendBoxSize, 0},
    {"receiveBoxSize", &SystemConfig::receiveBoxSize, 0},
    {"guildMailBoxSize", &SystemConfig::guildMailBoxSize, 0},
    {"equipCombinMinExp", &SystemConfig::equipCombinMinExp, 0},
    {"skillCombinMinExp", &SystemConfig::skillCombinMinExp, 0},
    {"equipCombinBonus", &SystemConfig::equipCombinBonus, 0},
    {"equipCombinBonus1", &SystemConfig::equipCombinBonus1, 0},
    {"skillCombinBonus", &SystemConfig::skillCombinBonus, 0},
    {"equipConsumedCoin", &SystemConfig::equipConsumedCoin, 0},
    {"skillConsumedCoin", &SystemConfig::skillConsumedCoin, 0},
    {"equipCardSale", &SystemConfig::equipCardSale, 0},
    {"skillCardSale", &SystemConfig::skillCardSale, 0},
    {"initCardCapacity", &SystemConfig::initCardCapacity, 0},
    {"maxCardCapacity", &SystemConfig::maxCardCapacity, 0},
    {"hpRecoverTime", &SystemConfig::hpRecoverTime, 1},
    {"guildMaxLevel", &SystemConfig::guildMaxLevel, 0},
    {"levelForPK", &SystemConfig::levelForPK, 0},
    {"timesForNextFloor", &SystemConfig::timesForNextFloor, 0},
    {"dayMaxTimesForPK", &SystemConfig::dayMaxTimesForPK, 0},
    {"pkTimesRecoverTime", &SystemConfig::pkTimesRecoverTime, 0},
    {"maxRound", &SystemConfig::maxRound, 11},
    {"initGuildPoint", &SystemConfig::initGuildPoint, 0},
    {"unitsMoneyConversionToGold", &SystemConfig::unitsMoneyConversionToGold, 0},
    {"updateTime", &SystemConfig::updateTime, 0},
    {"minHP", &SystemConfig::minHP, 1},
    {"freeReliveLevel", &SystemConfig::freeReliveLevel, 0},
    {"buildGuildGold", &SystemConfig::buildGuildGold, 0},
    {"buildGuildMoney", &SystemConfig::buildGuildMoney, 0},
    {"userDymanicSeconds", &SystemConfig::userDymanicSeconds, 0},
    {"guildIconCount", &SystemConfig::guildIconCount, 0},
    {"minDamage", &SystemConfig::minDamage, 1},
    {"showAD", &SystemConfig::showAD, 0},
    {"showEnermyHp", &SystemConfig::showEnermyHp, 0},
    {"ncFlag", &SystemConfig::ncFlag, 1},
    {"shopIsVisible", &SystemConfig::shopIsVisible, 1},
    {"battleWinScore", &SystemConfig::battleWinScore, 0},
    {"battleMatchScore", &SystemConfig::battleMatchScore, 0},
    {"battleTimeout", &SystemConfig::battleTimeout, 60},
    {"battleTimesMoney", &SystemConfig::battleTimesMoney, 0},
    {"showNewHeros", &SystemConfig::showNewHeros, 0},
    {"showRateLevel", &SystemConfig::showRateLevel, 100},
    {"facebookEnable", &SystemConfig::facebookEnable, 0},
    {"showGuildHD", &SystemConfig::showGuildHD, 0},
    {"needCheckGuildSignFlag", &SystemConfig::needCheckGuildSignFlag, 1},
    {"showReward", &SystemConfig::showReward, 0},
    {"guildBattleTimesMoney", &SystemConfig::guildBattleTimesMoney, 0},
    {"gBossBattleTimesMoney", &SystemConfig::gBossBattleTimesMoney, 0},
    {"staReNeedMoney", &SystemConfig::staReNeedMoney, 0},
    {"staRPS", &SystemConfig::staRPS, 1},
    {"heroMaxLevel", &SystemConfig::heroMaxLevel, 99},
    {"battleTimesRecoverTime", &SystemConfig::battleTimesRecoverTime, 0},
    {"guildPVPTimesRecoverTime", &SystemConfig::guildPVPTimesRecoverTime, 0},
    {"guildBossTimesRecoverTime", &SystemConfig::guildBossTimesRecoverTime, 0},
    {"rouletteRefreshNeedMoney", &SystemConfig::rouletteRefreshNeedMoney, 0},
    {"rouletteNeedMoney", &SystemConfig::rouletteNeedMoney, 0},
    {"rouletteDayTimes", &SystemConfig::rouletteDayTimes, 0},
    {"rouletteRefreshTime", &SystemConfig::rouletteRefreshTime, 0},
    {"inifiniteCaveTimesRecoverTime", &SystemConfig::inifiniteCaveTimesRecoverTime, 0},
    {"inifiniteTimesMoney", &SystemConfig::inifiniteTimesMoney, 0},
    {"pvpNeedOppMsg", &SystemConfig::pvpNeedOppMsg, 0},
    {"needChangeHeroAttribte", &SystemConfig::needChangeHeroAttribte, 0},
    {"needBackKey", &SystemConfig::needBackKey, 1},
    {"rouletteCanUseMoney", &SystemConfig::rouletteCanUseMoney, 0},
    {"freeGold", &SystemConfig::freeGold, 1},
    {"gNameMaxLengthEn", &SystemConfig::gNameMaxLengthEn, 12},
    {"gNameMaxLengthTw", &SystemConfig::gNameMaxLengthTw, 6},
    {"gDescMaxLengthEn", &SystemConfig::gDescMaxLengthEn, 40},
    {"gDescMaxLengthTw", &SystemConfig::gDescMaxLengthTw, 20},
    {"pkDescMaxLengthEn", &SystemConfig::pkDescMaxLengthEn, 30},
    {"pkDescMaxLengthTw", &SystemConfig::pkDescMaxLengthTw, 10},
    {"hasUnBindOpt", &SystemConfig::hasUnBindOpt, 0},
    {"needforceSetPassowrd", &SystemConfig::needforceSetPassowrd, 1},
    {"needOtherFightDetail", &SystemConfig::needOtherFightDetail, 1},
    {"needLocalNotification", &SystemConfig::needLocalNotification, 1},
};

// Values are held as float, the same type as the fields, so an exact comparison works even for
// numbers such as 0.1 that binary cannot hold exactly. Compared with a double 0.1, the field would
// differ.
const std::vector<Default<float>> kFloatDefaults{
    {"atkf", &SystemConfig::atkf, 2.0f},
    {"mtkf", &SystemConfig::mtkf, 3.0f},
    {"deff", &SystemConfig::deff, 2.0f},
    {"spf", &SystemConfig::spf, 2.0f},
    {"agif", &SystemConfig::agif, 1.0f},
    {"attributeAttackFactor", &SystemConfig::attributeAttackFactor, 1.5f},
    {"attributeAttackFactor1", &SystemConfig::attributeAttackFactor1, 0.67f},
    {"fightInfoShowTime", &SystemConfig::fightInfoShowTime, 1.0f},
    {"att1", &SystemConfig::att1, 1.0f},
    {"att2", &SystemConfig::att2, 0.1f},
    {"att3", &SystemConfig::att3, 0.05f},
    {"att4", &SystemConfig::att4, 3.0f},
    {"att5", &SystemConfig::att5, 2.0f},
    {"att6", &SystemConfig::att6, 4.0f},
    {"attUp1", &SystemConfig::attUp1, 1.0f},
    {"attUp2", &SystemConfig::attUp2, 0.1f},
    {"attUp3", &SystemConfig::attUp3, 0.01f},
    {"defUp1", &SystemConfig::defUp1, 1.0f},
    {"defUp2", &SystemConfig::defUp2, 1.0f},
    {"defUp3", &SystemConfig::defUp3, 0.01f},
    {"spGet1", &SystemConfig::spGet1, 100.0f},
    {"spGet2", &SystemConfig::spGet2, 200.0f},
    {"b1Time", &SystemConfig::b1Time, 1.1f},
    {"b2Time", &SystemConfig::b2Time, 1.2f},
    {"b3Time", &SystemConfig::b3Time, 1.0f},
    {"b4Time", &SystemConfig::b4Time, 1.2f},
    {"b5Time", &SystemConfig::b5Time, 1.2f},
    {"ballDisFactor", &SystemConfig::ballDisFactor, 140.0f},
    {"skillAtkAgiUp", &SystemConfig::skillAtkAgiUp, 1.0f},
    {"skillAtkDexUp", &SystemConfig::skillAtkDexUp, 1.0f},
    {"skillAtkAgiUp1", &SystemConfig::skillAtkAgiUp1, 1.0f},
    {"skillAtkDexUp1", &SystemConfig::skillAtkDexUp1, 1.0f},
    {"combieItemEff3", &SystemConfig::combieItemEff3, 0.0f},
    {"combieItemEff2", &SystemConfig::combieItemEff2, 0.0f},
    {"combieItemEff1", &SystemConfig::combieItemEff1, 0.0f},
    {"skillConsumeSPBase", &SystemConfig::skillConsumeSPBase, 1.0f},
    {"skillConsumeSPMultiplier", &SystemConfig::skillConsumeSPMultiplier, 1.0f},
    {"ballDisAppearMax", &SystemConfig::ballDisAppearMax, 1.5f},
    {"pkAdjustment", &SystemConfig::pkAdjustment, 0.7f},
    {"sameWorldEquipmentAdjustment", &SystemConfig::sameWorldEquipmentAdjustment, 0.0f},
    {"pminDamage1", &SystemConfig::pminDamage1, 0.0f},
    {"pminDamage2", &SystemConfig::pminDamage2, 0.0f},
    {"pgminDamage1", &SystemConfig::pgminDamage1, 0.0f},
    {"pgminDamage2", &SystemConfig::pgminDamage2, 0.0f},
    {"guildbossFightFactor", &SystemConfig::guildbossFightFactor, 1.0f},
    {"secondAttackFactor", &SystemConfig::secondAttackFactor, 1.1f},
    {"equipGrowFactor", &SystemConfig::equipGrowFactor, 0.0f},
    {"playerHpGrowFactor", &SystemConfig::playerHpGrowFactor, 0.0f},
    {"playerSpGrowFactor", &SystemConfig::playerSpGrowFactor, 0.0f},
    {"skillSpGrowFactor", &SystemConfig::skillSpGrowFactor, 0.0f},
    {"equipConsumedCoin1", &SystemConfig::equipConsumedCoin1, 8.0f},
    {"equipConsumedCoin2", &SystemConfig::equipConsumedCoin2, 100.0f},
    {"equipConsumedCoin3", &SystemConfig::equipConsumedCoin3, 1.1f},
    {"skillEffectFactor1", &SystemConfig::skillEffectFactor1, 2000.0f},
    {"showFightFactor1", &SystemConfig::showFightFactor1, 2.5f},
    {"showFightFactor2", &SystemConfig::showFightFactor2, 0.8f},
    {"showFightFactor3", &SystemConfig::showFightFactor3, 0.3f},
    {"showFightFactor3_1", &SystemConfig::showFightFactor3_1, 0.7f},
    {"showFightFactor4", &SystemConfig::showFightFactor4, 2.5f},
    {"baojiFactor1", &SystemConfig::baojiFactor1, 1.5f},
    {"baojiFactor2", &SystemConfig::baojiFactor2, 1.2f},
    {"baojiFactor3", &SystemConfig::baojiFactor3, 2.0f},
    {"shanbiFactor1", &SystemConfig::shanbiFactor1, 1.0f},
    {"shanbiFactor2", &SystemConfig::shanbiFactor2, 1.25f},
    {"shanbiFactor3", &SystemConfig::shanbiFactor3, 0.3f},
    {"extEquipAddFactor1", &SystemConfig::extEquipAddFactor1, 1.0f},
    {"extEquipAddFactor2", &SystemConfig::extEquipAddFactor2, 1.0f},
    {"agiSBMaxValue", &SystemConfig::agiSBMaxValue, 0.3f},
    {"defSBMaxValue", &SystemConfig::defSBMaxValue, 0.1f},
    {"defToAgiFactor", &SystemConfig::defToAgiFactor, 30.0f},
    {"agiBJMaxValue", &SystemConfig::agiBJMaxValue, 0.3f},
    {"attackBJMaxValue", &SystemConfig::attackBJMaxValue, 0.1f},
    {"attackToAgiFactor", &SystemConfig::attackToAgiFactor, 30.0f},
};

// Texts are compared whole and unparsed, so one changed digit or separator in a default fails. The
// entries keep their own mix of commas, semicolons and colons exactly as the row delivers it.
const std::vector<Default<std::string>> kTextDefaults{
    {"extEquipAdd", &SystemConfig::extEquipAdd, "10,15,20,25,30,35"},
    {"baojiPara", &SystemConfig::baojiPara,
     "100,0.0005;600,0.0001;1200,0.000083;2400,0.0000416;3600,0.00004;4800,0.000035;-1,0.00001"},
    {"shanbiPara", &SystemConfig::shanbiPara,
     "100,0.0003;500,0.000125;2000,0.000047;3000,0.00005;6000,0.000017;-1:0.000125"},
    {"inifiniteOpenTime", &SystemConfig::inifiniteOpenTime, ""},
    {"serverID", &SystemConfig::serverID, ""},
    {"tutoStageConfig", &SystemConfig::tutoStageConfig, ""},
    {"tutoPlayerInfo", &SystemConfig::tutoPlayerInfo,
     "PLAYER;1006;2111,2008,2027,2001,2002,2003,2004,2017,2022;1000000;1000000"},
    {"tutoPVPEnermyInfo", &SystemConfig::tutoPVPEnermyInfo, "ENERMY;1011;2001,2120,2119;13033,25006,33032"},
    {"tutoEvolution", &SystemConfig::tutoEvolution,
     "14011;45001,45016,45026,45006,45011,45021,43003,43013,43023;15005;34017,33031,33036,33065,31050"},
    {"uucunShopItems", &SystemConfig::uucunShopItems,
     "10:100;20:200;30:300;50:500;100:1000;200:2000;300:3000;500:5000"},
};

// Adds nothing to the base fixture; it only gives the tests a suite name of their own.
class SystemConfigTest : public data_test::ModelTest {};

// Checks every field in the three tables except the one whose key is passed in. The default
// argument equals no key in the tables, so a call without it checks them all. EXPECT is used
// instead of ASSERT so that one run reports all wrong fields, each with its key.
void expectDefaults(const SystemConfig& row, const std::string& except = "") {
    for (const auto& d : kIntDefaults)
        if (d.key != except) {
            // The braces keep this if apart from the if and else that EXPECT_EQ expands to.
            EXPECT_EQ(row.*d.field, d.value) << d.key;
        }
    for (const auto& d : kFloatDefaults)
        if (d.key != except) {
            EXPECT_EQ(row.*d.field, d.value) << d.key;
        }
    for (const auto& d : kTextDefaults)
        if (d.key != except) {
            EXPECT_EQ(row.*d.field, d.value) << d.key;
        }
}

// 78 whole numbers, 73 floats and 10 texts make 161. A key added to the reader but not to a table
// fails the second check, and the other way round the first, so a new parameter needs a table
// entry and a new count in both lines. Equal counts do not prove equal names; the key by key test
// below does that.
TEST_F(SystemConfigTest, TheTableHoldsAll161Keys) {
    EXPECT_EQ(kIntDefaults.size() + kFloatDefaults.size() + kTextDefaults.size(), 161u);
    EXPECT_EQ(SystemConfig::reader().keys().size(), 161u);
}

TEST_F(SystemConfigTest, AnEmptyRowKeepsIdOneAndEveryDefault) {
    SystemConfig* row = SystemConfig::generateByAmf(amf(R"({"gid": 7})"));
    ASSERT_NE(row, nullptr);
    // The id stays 1 although the row's gid is 7, so the two are separate fields and id cannot be
    // used to tell which row was read.
    EXPECT_EQ(row->id, 1);
    expectDefaults(*row);
    // An empty row gives an object full of defaults, but a null one gives no object, whether the
    // null is a JSON value or a pointer.
    EXPECT_EQ(SystemConfig::generateByAmf(amf("null")), nullptr);
    EXPECT_EQ(SystemConfig::generateByAmf(nullptr), nullptr);
}

// Each key lands in its own field and nowhere else.
TEST_F(SystemConfigTest, EachKeyFillsItsOwnField) {
    // Runs on through all three loops, so no two keys are ever given the same number.
    int n = 0;
    for (const auto& d : kIntDefaults) {
        // Starting at 7000 keeps the values away from the defaults, the largest of which is 100,
        // so a field that was never filled cannot pass by chance. The third key,
        // levelForJoinGuild, gets 7002.
        const int value = 7000 + n++;
        SystemConfig* row = SystemConfig::generateByAmf(
            amf("{\"" + std::string(d.key) + "\": " + std::to_string(value) + "}"));
        EXPECT_EQ(row->*d.field, value) << d.key;
        // Catches a key that fills a second field as well: the row was built from this one key, so
        // the other 160 parameters must still hold their defaults.
        expectDefaults(*row, d.key);
    }
    for (const auto& d : kFloatDefaults) {
        // A half is exact in binary, so the value survives to_string and the way back without
        // rounding: the first float gets 78.5, is written as "78.500000" and reads as 78.5 again.
        // The values run from 78.5 to 150.5, and no default in that range ends in a half.
        const float value = 0.5f + static_cast<float>(n++);
        SystemConfig* row = SystemConfig::generateByAmf(
            amf("{\"" + std::string(d.key) + "\": " + std::to_string(value) + "}"));
        EXPECT_EQ(row->*d.field, value) << d.key;
        expectDefaults(*row, d.key);
    }
    for (const auto& d : kTextDefaults) {
        // The counter has reached 151 by now, so the first text is "text 151". The value needs no
        // escaping, as it is pasted between quotes into the JSON.
        const std::string value = "text " + std::to_string(n++);
        SystemConfig* row =
            SystemConfig::generateByAmf(amf("{\"" + std::string(d.key) + "\": \"" + value + "\"}"));
        EXPECT_EQ(row->*d.field, value) << d.key;
        expectDefaults(*row, d.key);
    }
}

// Texts are parsed into numbers, and true reads 1. Fractions are cut toward zero for whole number
// fields: 20.9 gives 20 and -3.7 gives -3, where rounding down would give -4. Most of the values
// differ from the defaults, so a key that was ignored would show: maxRound would still be 11 and
// gameTime 15.
TEST_F(SystemConfigTest, ValuesOfOtherKindsConvert) {
    SystemConfig* row = SystemConfig::generateByAmf(
        amf(R"({"atkf": "2.5", "gameTime": 20.9, "maxRound": "14", "needCheckGuildSignFlag": 0.6,
                "serverID": null, "minDamage": -3.7, "showSkillDialog": true})"));
    EXPECT_EQ(row->atkf, 2.5f);
    EXPECT_EQ(row->gameTime, 20);
    EXPECT_EQ(row->maxRound, 14);
    // The flag is cut like any other whole number and not tested for being nonzero, so 0.6
    // switches it off. Its default is 1, which shows that the 0 came from the row.
    EXPECT_EQ(row->needCheckGuildSignFlag, 0);
    EXPECT_EQ(row->serverID, "");
    EXPECT_EQ(row->minDamage, -3);
    EXPECT_EQ(row->showSkillDialog, 1);
    // Rounding would give 2 here; cutting gives 1.
    EXPECT_EQ(SystemConfig::generateByAmf(amf(R"({"needCheckGuildSignFlag": 1.9})"))->needCheckGuildSignFlag,
              1);
}

// Walks through three situations in order: no table loaded by this test, a table without row 1,
// and a table with it. The first pointer is kept so that the later answers can be compared by
// identity and not only by content.
TEST_F(SystemConfigTest, CurrentIsRowOneOrTheDefaults) {
    SystemConfig* fallback = SystemConfig::current();
    ASSERT_NE(fallback, nullptr);
    expectDefaults(*fallback);

    load(R"({"SystemConfig": [{"gid": 2, "atkf": 9.0}]})");
    // Row 2 is not taken in place of the missing row 1, so its atkf of 9 has no effect. The
    // default object is also not made anew: the same pointer comes back.
    EXPECT_EQ(SystemConfig::current(), fallback);

    load(R"({"SystemConfig": [{"gid": 1, "atkf": 9.0}]})");
    // Once row 1 exists, the defaults are left at the next call, so current has to be asked again
    // after a load; a pointer kept from before still leads to the fallback.
    ASSERT_NE(SystemConfig::current(), fallback);
    EXPECT_EQ(SystemConfig::current()->atkf, 9.0f);
    // Returns the table's own row and not a copy, so both ways of asking give the same object.
    EXPECT_EQ(SystemConfig::current(), GameConfig::getConfig("SystemConfig", 1));
}

}  // namespace
