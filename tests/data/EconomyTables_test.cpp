/*
 * Loads small configuration tables from JSON and checks what the rows make of them: converted
 * numbers, composed reward texts, file paths and values taken from a linked row. SetUp() provides
 * the tables shared by most tests, and a test that needs others calls load() again. No strings
 * file is set up by default, so names appear as their lookup keys; the category test installs one
 * and must reset the string and file singletons afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "data/AchievementsConfig.h"
#include "data/DailyBonusIDConfig.h"
#include "data/FacebookConfig.h"
#include "data/GachaConfig.h"
#include "data/IndividualBattleLevelConfig.h"
#include "data/IngotConfig.h"
#include "data/ItemConfig.h"
#include "data/RouletteConfig.h"
#include "engine/platform/FileUtils.h"
#include "tests/data/ModelFixture.h"
#include "tests/support/TempDir.h"
#include "util/I18nManager.h"

namespace {

using data_test::amf;

class EconomyTablesTest : public data_test::ModelTest {
protected:
    // The base SetUp() comes first, because load() works on the model it prepares.
    void SetUp() override {
        ModelTest::SetUp();
        load(R"({
            "ItemConfig": [{"gid": 2, "price": 50, "moneyType": "G", "showInShop": 1, "vipLevel": 3}],
            "SkillConfig": [{"gid": 2001}],
            "AchievementsConfig": [
                {"gid": 1, "money": 50, "gold": 1000, "itemId": 2, "itemCount": 3},
                {"gid": 2, "cardListId": 4},
                {"gid": 3, "gold": 10, "skillId": 9999},
                {"gid": 4, "money": 5, "itemId": 99, "itemCount": 1},
                {"gid": 5, "skillId": 2001, "cardListId": 1},
                {"gid": 6, "type": "level", "figure": 10, "category": 2},
                {"gid": 7, "money": -3, "skillId": -1, "itemId": -2}
            ],
            "RouletteConfig": [
                {"gid": 1, "category": 2, "quantity": 5, "itemId": 12.9, "dayLimit": "3.7"},
                {"gid": 2, "itemId": 1e20, "dayLimit": -2.5}
            ],
            "RouletteShowConfig": [
                {"gid": 1, "preId": 1, "panel": 2, "showProp": 0.25, "hitProp": "0.125"},
                {"gid": 2, "preId": 42}
            ]
        })");
    }
};

TEST_F(EconomyTablesTest, RewardTexts) {
    struct Case {
        int id;
        const char* text;
    };
    // Parts are joined by commas, with gems before gold before items, and a skill before the
    // chest. Row 1 has money 50, gold 1000 and 3 of item 2, which gives the three parts of its
    // text. A cardListId yields the same chest text whatever its value, as 4 and 1 show.
    const Case cases[] = {
        {1, "50个宝石,1000个金币,3itemConfig:name:2"},
        {2, "神秘宝箱"},
        // A reward whose row is missing adds neither its part nor a separator.
        {3, "10个金币"},
        {4, "5个宝石"},
        {5, "skillConfig:name:2001,神秘宝箱"},
        {6, ""},
        // A negative amount of gems is still shown; ids below 1 name nothing.
        {7, "-3个宝石"},
    };
    for (const Case& c : cases) {
        const auto* row = configRow<AchievementsConfig>("AchievementsConfig", c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->getRewardDesc(), c.text) << c.id;
    }
}

TEST_F(EconomyTablesTest, AchievementTexts) {
    const auto* row = configRow<AchievementsConfig>("AchievementsConfig", 6);
    EXPECT_EQ(row->type, "level");
    EXPECT_EQ(row->figure, 10);
    EXPECT_EQ(row->getName(), "achievementsConfig:name:6");
    EXPECT_EQ(row->getDesc(), "achievementsConfig:message:6");
    // Category 2 looks for the text "category3"; with no strings loaded the fallback text is
    // returned instead of the key, unlike for names.
    EXPECT_EQ(row->getCategoryName(), "未知");
}

TEST_F(EconomyTablesTest, CategoryNamesAreNumberedFromOne) {
    testing_support::TempDir strings;
    // The temporary directory becomes the only search path, and the manager is reset once the file
    // is written, so that the next lookup reads this file and not strings loaded earlier.
    engine::FileUtils::getInstance().setSearchPaths({strings.path()});
    strings.write("var/i18/Localizable.strings",
                  "\"AchievementsConfig::category0\"=\"wrong\";\n"
                  "\"AchievementsConfig::category1\"=\"Heroes\";\n"
                  "\"AchievementsConfig::category3\"=\"Levels\";\n");
    orn::I18nManager::resetForTesting();
    // Category 0 is the first category, whose text is "category1".
    EXPECT_EQ(AchievementsConfig::generateByAmf(amf(R"({"gid": 9, "category": 0})"))->getCategoryName(),
              "Heroes");
    // This row was loaded before the strings existed and still gets the new text, so the name is
    // looked up at the call and not stored in the row.
    EXPECT_EQ(configRow<AchievementsConfig>("AchievementsConfig", 6)->getCategoryName(), "Levels");
    EXPECT_EQ(AchievementsConfig::generateByAmf(amf(R"({"gid": 9, "category": 1})"))->getCategoryName(),
              "未知");
    // Both singletons outlive the test. Without these resets later tests would keep these texts
    // and a search path to a temporary directory.
    orn::I18nManager::resetForTesting();
    engine::FileUtils::resetInstance();
}

// Numbers may arrive as fractions or as strings: 12.9 becomes 12 and "3.7" becomes 3.
TEST_F(EconomyTablesTest, RouletteNumbersAreTruncated) {
    const auto* prize = configRow<RouletteConfig>("RouletteConfig", 1);
    EXPECT_EQ(prize->itemId, 12);
    EXPECT_EQ(prize->dayLimit, 3);
    EXPECT_EQ(prize->quantity, 5);
    const auto* extreme = configRow<RouletteConfig>("RouletteConfig", 2);
    EXPECT_EQ(extreme->itemId, INT_MAX);  // saturated, not undefined
    EXPECT_EQ(extreme->dayLimit, -2);     // toward zero

    const auto* shown = configRow<RouletteShowConfig>("RouletteShowConfig", 1);
    EXPECT_EQ(shown->panel, 2);
    // 0.25 and 0.125 are exact in binary, so comparing floats for equality is sound here.
    EXPECT_EQ(shown->showProp, 0.25f);
    EXPECT_EQ(shown->hitProp, 0.125f);
    // Amount and type come from the RouletteConfig row named by preId: row 1 has quantity 5 and
    // category 2. The orphan's preId 42 matches no row, so both fall back to 0.
    EXPECT_EQ(shown->getAmount(), 5);
    EXPECT_EQ(shown->getType(), 2);
    const auto* orphan = configRow<RouletteShowConfig>("RouletteShowConfig", 2);
    EXPECT_EQ(orphan->getAmount(), 0);
    EXPECT_EQ(orphan->getType(), 0);
}

TEST_F(EconomyTablesTest, ItemRow) {
    const auto* item = configRow<ItemConfig>("ItemConfig", 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->id, 2);
    EXPECT_EQ(item->price, 50);
    EXPECT_EQ(item->moneyType, "G");
    EXPECT_EQ(item->vipLevel, 3);
    // The row has no originalPrice, and an absent number reads as 0.
    EXPECT_EQ(item->originalPrice, 0);
    EXPECT_EQ(item->getName(), "itemConfig:name:2");
    EXPECT_EQ(item->getDesc(), "itemConfig:desc:2");
    EXPECT_EQ(item->getIcon(), "var/item/2_icon.png");
    EXPECT_EQ(item->getImage(), "var/item/2_icon.png");
}

TEST_F(EconomyTablesTest, StoreAndChestRows) {
    load(R"({
        "IngotConfig": [{"gid": 1, "count": 60, "price": 99, "image": "gold1.png", "productID": "ios.60",
                         "anProductID": "android.60", "localPrice": "$0.99"}],
        "GachaConfig": [{"gid": 1, "money": 300, "gold": 0, "gpoint": 20, "ctype": 7, "showInShop": 1}],
        "FacebookConfig": [{"gid": 1, "itemId": 2, "itemCount": 1, "gachaId": 3, "message": "m"}],
        "IndividualBattleLevelConfig": [{"gid": 1, "type": 1, "category": 3, "minLevel": 30, "maxLevel": -1}]
    })");
    auto* pack = configRow<IngotConfig>("IngotConfig", 1);
    ASSERT_NE(pack, nullptr);
    // The getter answers with anProductID, while the plain field keeps the other store's
    // identifier.
    EXPECT_EQ(pack->getProductID(), "android.60");
    EXPECT_EQ(pack->productID, "ios.60");
    EXPECT_EQ(pack->getName(), "60宝石");
    EXPECT_EQ(pack->localPrice, "$0.99");
    // configRow() returns the shared row and not a copy, so the write is visible to the next
    // lookup. This is why pack is not const.
    pack->localPrice = "0,99 €";  // the gem store shows the store's own price text
    EXPECT_EQ(configRow<IngotConfig>("IngotConfig", 1)->localPrice, "0,99 €");

    const auto* chest = configRow<GachaConfig>("GachaConfig", 1);
    EXPECT_EQ(chest->money, 300);
    EXPECT_EQ(chest->gpoint, 20);
    EXPECT_EQ(chest->ctype, 7);
    EXPECT_EQ(chest->showInShop, 1);

    const auto* share = configRow<FacebookConfig>("FacebookConfig", 1);
    EXPECT_EQ(share->gachaId, 3);
    EXPECT_EQ(share->message, "m");
    // The getter does not return the message field: the row holds "m" and the getter still gives
    // an empty text.
    EXPECT_EQ(share->getMessage(), "");

    const auto* band = configRow<IndividualBattleLevelConfig>("IndividualBattleLevelConfig", 1);
    EXPECT_EQ(band->type, 1);
    EXPECT_EQ(band->category, 3);
    EXPECT_EQ(band->minLevel, 30);
    // A negative maximum is kept as it came and is neither clamped nor replaced.
    EXPECT_EQ(band->maxLevel, -1);
}

TEST_F(EconomyTablesTest, DailyBonusFromAReplyObject) {
    // The object is converted directly, without a loaded section. The string "17" is read as a
    // number, the absent itemId becomes 0, and both an AMF null and a null pointer give no object.
    DailyBonusIDConfig* bonus = DailyBonusIDConfig::generateByAmf(
        amf(R"({"gid": 4, "bonusType": 1, "amount": 500, "pic": "dayReward_money.png", "cardId": "17"})"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->id, 4);
    EXPECT_EQ(bonus->bonusType, 1);
    EXPECT_EQ(bonus->amount, 500);
    EXPECT_EQ(bonus->pic, "dayReward_money.png");
    EXPECT_EQ(bonus->cardId, 17);
    EXPECT_EQ(bonus->itemId, 0);
    EXPECT_EQ(DailyBonusIDConfig::generateByAmf(amf("null")), nullptr);
    EXPECT_EQ(DailyBonusIDConfig::generateByAmf(nullptr), nullptr);
}

}  // namespace
