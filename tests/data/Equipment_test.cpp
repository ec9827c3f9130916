/*
 * Checks how an equipment card derives its stats, price, description and level from configuration
 * tables, and how cards are converted to and from AMF objects and JSON. The table tests first load
 * a small JSON set through the fixture, then build cards whose configID names a row of it; the
 * getters look that row up in the loaded tables, so the load has to come before the call. The
 * description test also changes the process-wide text manager and file search paths, and resets
 * both at its end.
 */
#include "data/Equipment.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "data/EquipmentConfig.h"
#include "net/amf/OrnASObject.h"
#include "tests/data/ModelFixture.h"
#include "tests/support/TempDir.h"
#include "engine/platform/FileUtils.h"
#include "util/I18nManager.h"
#include "tests/support/LogCapture.h"

using data_test::amf;

namespace {

class EquipmentTest : public data_test::ModelTest {
protected:
    // One equipment growth row at a level whose four curves all read `value`.
    static std::string growthAt(int level, const std::string& value) {
        return R"("GrowthSimConfig": [{"gid": )" + std::to_string(level) + R"(, "equipValues": [)" + value +
               "," + value + "," + value + "," + value + "]}]";
    }

    // The card belongs to the autorelease pool, so a test must not delete it. The configID need
    // not name a loaded row: card(3, 7) in the price test has no kind and sells for 0.
    static Equipment* card(int configID, int level, int exp = 0) {
        auto* card = new Equipment();
        card->autorelease();
        card->configID = configID;
        card->level = level;
        card->exp = exp;
        return card;
    }

    // Sheet rows 1..rows; row n needs n x 10 in column 0 and n in column 4.
    static std::string sheet(int rows) {
        std::string out;
        for (int n = 1; n <= rows; ++n) {
            if (!out.empty()) out += ",";
            // Row 2 comes out as maxExp [20, 0, 0, 0, 2] and expAsMaterial [200, 0, 0, 0, 7].
            out += "{\"gid\": " + std::to_string(n) + ", \"maxExp\": [" + std::to_string(n * 10) +
                   ", 0, 0, 0, " + std::to_string(n) + "], \"expAsMaterial\": [" + std::to_string(n * 100) +
                   ", 0, 0, 0, 7]}";
        }
        return "\"EquipExpSheetConfig\": [" + out + "]";
    }
};

TEST_F(EquipmentTest, StatsAlongTheEquipmentCurve) {
    struct Case {
        const char* what;
        std::string sources;
        int (Equipment::*stat)() const;
        int expected;
    };
    // The dexterity case sets the exponent to 1, so the curve counts in full instead of by its
    // square root: 1.3f is slightly under 1.3, 20 times it is about 25.999999, and that truncates
    // to 25. The last two cases leave out the growth row and the kind row in turn, and both read
    // as 0.
    const Case cases[] = {
        // float 50 x 2.3f rounds to 115; in double it is 114.99...
        {"attack 50 on 2.3",
         growthAt(5, "2.3") + R"(, "EquipmentConfig": [{"gid": 1, "cardType": 2, "direct": 50}])",
         &Equipment::getAttack1, 115},
        {"defence 50 on 2.3",
         growthAt(5, "2.3") + R"(, "EquipmentConfig": [{"gid": 1, "cardType": 2, "defense": 50}])",
         &Equipment::getDefence, 115},
        // sqrt of the widened 2.56f is just under 1.6: 15 (16 in float or in pure double).
        {"agility 10 on 2.56",
         growthAt(5, "2.56") + R"(, "EquipmentConfig": [{"gid": 1, "cardType": 1, "agility": 10}])",
         &Equipment::getAgility, 15},
        {"dexterity 20 on 1.3 with factor 1",
         growthAt(5, "1.3") + R"(, "SystemConfig": [{"gid": 1, "equipGrowFactor": 1.0}],
           "EquipmentConfig": [{"gid": 1, "cardType": 3, "dexterity": 20}])",
         &Equipment::getDexterity, 25},
        {"shoot on a missing curve", R"("EquipmentConfig": [{"gid": 1, "cardType": 3, "shoot": 20}])",
         &Equipment::getAttack2, 0},
        {"magic of a missing kind", growthAt(5, "2.0"), &Equipment::getAttack3, 0},
    };
    for (const Case& c : cases) {
        // Loading replaces the tables of the case before, so the missing-curve case has no growth
        // row left over.
        load("{" + c.sources + "}");
        EXPECT_EQ((card(1, 5)->*c.stat)(), c.expected) << c.what;
    }
}

TEST_F(EquipmentTest, CardType4HasNoStats) {
    load("{" + growthAt(1, "3.0") + R"(, "EquipmentConfig": [{"gid": 1,
          "cardType": 4, "direct": 9, "shoot": 9, "magic": 9, "defense": 9, "agility": 9, "dexterity": 9}]})");
    auto* kind = configRow<EquipmentConfig>("EquipmentConfig", 1);
    ASSERT_NE(kind, nullptr);
    // Growth row 1 reads 3.0, so the zeros at level 1 come from card type 4 and not from a missing
    // curve. Levels 2 and 50 have no growth row at all.
    for (int level : {1, 2, 50}) {
        EXPECT_EQ(kind->getDirect(level), 0);
        EXPECT_EQ(kind->getShoot(level), 0);
        EXPECT_EQ(kind->getMagic(level), 0);
        EXPECT_EQ(kind->getDefense(level), 0);
        EXPECT_EQ(kind->getAgility(level), 0);
        EXPECT_EQ(kind->getDexterity(level), 0);
    }
}

TEST_F(EquipmentTest, SpecialEffectAndPrice) {
    load(R"({"EquipmentConfig": [
        {"gid": 1, "specialEffects": 8, "specialEffectsValue": 110, "specialEffectsFactor": 2, "rarity": 4},
        {"gid": 2, "specialEffects": 0, "specialEffectsValue": 110, "specialEffectsFactor": 2, "rarity": 1}],
        "SystemConfig": [{"gid": 1, "equipConsumedCoin": 12}]})");
    // The value is (110 + 2 x 5) / 100 = 1.2, with 5 being the card's level. Kind 2 has the same
    // base and factor, but its effect id of 0 makes the value 0.
    EXPECT_EQ(card(1, 5)->specialEffectValue(), 1.2f);
    EXPECT_EQ(card(1, 5)->specialEffectId(), 8);
    EXPECT_EQ(card(2, 5)->specialEffectValue(), 0.0f);
    EXPECT_EQ(card(2, 5)->specialEffectId(), 0);
    // 336 is 12 coins x level 7 x rarity 4.
    EXPECT_EQ(card(1, 7)->getSellPrice(), 336);
    EXPECT_EQ(card(3, 7)->getSellPrice(), 0);  // no such kind
    // The description is the localised text filled with the value; without a localised text the key
    // shows the value; a kind without a special effect has its plain description.
    EXPECT_EQ(card(1, 5)->getDescription(), "equipmentConfig:description:1 1.2");
    EXPECT_EQ(card(2, 5)->getDescription(), "equipmentConfig:description:2");
    testing_support::TempDir strings;
    engine::FileUtils::getInstance().setSearchPaths({strings.path()});
    strings.write("var/i18/Localizable.strings", "\"equipmentConfig:description:1\"=\"Attack +%.1f\";\n");
    // The search path and the file have to be in place before this reset, because the next lookup
    // loads the texts afresh.
    orn::I18nManager::resetForTesting();
    EXPECT_EQ(card(1, 5)->getDescription(), "Attack +1.2");
    // A localised text whose conversion does not take the value is never used as a format.
    orn::I18nManager::instance()->setLocalStringByKey("equipmentConfig:description:1", "Attack +%d");
    EXPECT_EQ(card(1, 5)->getDescription(), "equipmentConfig:description:1 1.2");
    // Both singletons outlive the test; without these resets later tests would see the overridden
    // text and this test's search path.
    orn::I18nManager::resetForTesting();
    engine::FileUtils::resetInstance();
}

TEST_F(EquipmentTest, ExperienceColumnByRarity) {
    load("{" + sheet(3) + "}");
    auto* row = configRow<EquipExpSheetConfig>("EquipExpSheetConfig", 2);
    ASSERT_NE(row, nullptr);
    // The column is 5 minus the rarity: rarity 5 reads column 0 and gets 20 from row 2, rarity 1
    // reads column 4 and gets 2.
    EXPECT_EQ(row->getMaxExp(5 - 5), 20);
    EXPECT_EQ(row->getMaxExp(5 - 1), 2);
    EXPECT_EQ(row->getExpAsMaterial(0), 200);
    // Valid columns are 0 to 4. The two indexes beside that range, which rarity 0 and rarity 6
    // would produce, read as 0.
    EXPECT_EQ(row->getMaxExp(5), 0);
    EXPECT_EQ(row->getMaxExp(-1), 0);
}

TEST_F(EquipmentTest, LevelUp) {
    struct Case {
        const char* what;
        int rarity, maxLv, sheetRows, level, exp;
        int expectedLevel, expectedExp;
    };
    // A step is paid from the row of the level being reached and the rest carries over: 55 - 20 -
    // 30 = 5. When a step lands on maxLv the rest is dropped, so 100 - 20 - 30 = 50 becomes 0,
    // while a card already at the cap keeps its 500. Rarities 0 and 6 have no column, and such a
    // card is left as it is, even at level 7 with a maxLv of 3.
    const Case cases[] = {
        // Rarity 5 reads column 0 (row n needs n x 10): 1 -> 2 costs 20, 2 -> 3 costs 30.
        {"rarity 5 spends column 0", 5, 10, 10, 1, 55, 3, 5},
        // Rarity 1 reads column 4 (row n needs n): 2 + 3 + 4 = 9.
        {"rarity 1 spends column 4", 1, 10, 10, 1, 10, 4, 1},
        {"not enough for the next level", 5, 10, 10, 1, 19, 1, 19},
        {"at maxLv the experience stays", 5, 3, 10, 3, 500, 3, 500},
        {"above maxLv goes back to it", 5, 3, 10, 7, 500, 3, 500},
        {"reaching maxLv ends with exp 0", 5, 3, 10, 1, 100, 3, 0},
        // The sheet stops at the cap: row 4 is missing and reads as 0.
        {"a sheet ending at maxLv", 1, 3, 3, 1, 100, 3, 0},
        {"rarity 0 changes nothing", 0, 3, 10, 7, 500, 7, 500},
        {"rarity 6 changes nothing", 6, 10, 10, 1, 500, 1, 500},
    };
    for (const Case& c : cases) {
        load("{" + sheet(c.sheetRows) + R"(, "EquipmentConfig": [{"gid": 1, "rarity": )" +
             std::to_string(c.rarity) + R"(, "maxLv": )" + std::to_string(c.maxLv) + "}]}");
        Equipment* equipment = card(1, c.level, c.exp);
        equipment->validExp();
        EXPECT_EQ(equipment->level, c.expectedLevel) << c.what;
        EXPECT_EQ(equipment->exp, c.expectedExp) << c.what;
    }
}

TEST_F(EquipmentTest, AmfForms) {
    testing_support::LogCapture log;
    Equipment* read = Equipment::generateByAmf(
        amf(R"({"gid": 7, "configID": 11001, "level": 3, "exp": 40, "isProtection": 1, "extPosition": 2})"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(log.contains("error"));
    orn::OrnASObject* written = read->generateASObject();
    std::vector<std::string> names;
    std::vector<int> values;
    // The children are walked in stored order, so the comparison below also fixes the order of the
    // written members, which differs from the input: level comes before configID.
    for (engine::Object* item : *written->getChildren()) {
        auto* child = static_cast<orn::OrnASObject*>(item);
        names.push_back(child->memberNameString());
        values.push_back(child->getIntValue());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"gid", "level", "configID", "exp", "isProtection", "extPosition"}));
    EXPECT_EQ(values, (std::vector<int>{7, 3, 11001, 40, 1, 2}));
    EXPECT_EQ(written->getClassName(), nullptr);
    EXPECT_EQ(read->isSelected, 0);
    EXPECT_EQ(read->isDisabled, 0);

    // Without a configID the card is still created, but reading and writing both log an error. The
    // log is cleared between steps so that one step's message cannot satisfy the next check.
    Equipment* noKind = Equipment::generateByAmf(amf(R"({"gid": 7})"));
    ASSERT_NE(noKind, nullptr);
    EXPECT_TRUE(log.contains("error"));
    log.clear();
    noKind->generateASObject();
    EXPECT_TRUE(log.contains("error"));
    log.clear();
    EXPECT_EQ(noKind->getConfig(), nullptr);
    EXPECT_TRUE(log.contains("1231231231"));

    EXPECT_EQ(Equipment::generateByAmf(amf("null")), nullptr);
    EXPECT_EQ(Equipment::generateByAmf(nullptr), nullptr);
}

TEST_F(EquipmentTest, JsonForm) {
    Equipment* original = card(11001, 4, 30);
    original->gid = 9;
    Json::Value dic(Json::objectValue);
    original->toDic(dic);
    // JsonCpp returns member names sorted, so this proves which members are written, not their
    // order. exp is not among them, which is why the 30 set above comes back as 0.
    EXPECT_EQ(dic.getMemberNames(), (std::vector<std::string>{"configID", "gid", "level"}));
    Equipment* back = Equipment::initWithDic(dic);
    EXPECT_EQ(back->gid, 9);
    EXPECT_EQ(back->configID, 11001);
    EXPECT_EQ(back->level, 4);
    EXPECT_EQ(back->exp, 0);
    // Members of the wrong kind read as 0 rather than throwing.
    Equipment* odd = Equipment::initWithDic(data_test::parseJson(R"({"gid": "x", "level": [1]})"));
    EXPECT_EQ(odd->gid, 0);
    EXPECT_EQ(odd->level, 0);
}

TEST_F(EquipmentTest, KindRowAndNewCards) {
    load(
        R"({"EquipmentConfig": [{"gid": 13013, "rarity": 3, "maxLv": 20, "ctype": 3, "world": 2, "evoDest": 1,
        "mate1": 2, "mate2": 3, "mate3": 4, "mate4": 5, "mate5": 6, "dAttr": 7, "sAttr": 8, "mAttr": 9,
        "reference": 10, "expBonus": 11, "effect": 12, "cost": 13, "specialEffects": 14,
        "specialEffectsValue": 1.5, "specialEffectsFactor": 0.25, "evolution": 15, "cardType": 16,
        "direct": 17, "shoot": 18, "magic": 19, "defense": 20, "agility": 21, "dexterity": 22}]})");
    auto* kind = configRow<EquipmentConfig>("EquipmentConfig", 13013);
    ASSERT_NE(kind, nullptr);
    // The fields are listed in the order of the values 1 to 22 in the row, so entry i must hold i
    // + 1 and a swapped field shows up by its index.
    const int fields[] = {kind->evoDest,  kind->mate1,    kind->mate2, kind->mate3,          kind->mate4,
                          kind->mate5,    kind->dAttr,    kind->sAttr, kind->mAttr,          kind->reference,
                          kind->expBonus, kind->effect,   kind->cost,  kind->specialEffects, kind->evolution,
                          kind->cardType, kind->direct,   kind->shoot, kind->magic,          kind->defense,
                          kind->agility,  kind->dexterity};
    for (int i = 0; i < 22; ++i) EXPECT_EQ(fields[i], i + 1) << i;
    EXPECT_EQ(kind->specialEffectsValue, 1.5f);
    EXPECT_EQ(kind->specialEffectsFactor, 0.25f);
    EXPECT_FALSE(kind->notDiscovered);
    EXPECT_EQ(kind->getIcon(), "var/equipment/13013_icon.png");
    EXPECT_EQ(kind->getImage(), "var/equipment/13013_icon.png");
    EXPECT_EQ(kind->getName(), "equipmentConfig:name:13013");

    // The counter is raised before it is used, so from a start of 1 the first card gets 2 and the
    // second 3.
    Equipment* first = kind->createEquipment();
    Equipment* second = kind->createEquipment();
    EXPECT_EQ(first->gid, 2);  // a fresh settings store starts the counter at 1
    EXPECT_EQ(second->gid, 3);
    EXPECT_EQ(first->configID, 13013);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(first->exp, 0);
    // An empty card with only its kind set shows that kind.
    Equipment empty;
    empty.configID = 13013;
    // The comparison is by pointer: the card returns the registry's own row and not a copy.
    EXPECT_EQ(empty.getConfig(), kind);
}

}  // namespace
