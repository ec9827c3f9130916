/*
 * Checks that the stamina refill price comes from ItemConfig row 2 and falls back to
 * staReNeedMoney when that row is missing.
 */
#include "data/StaminaRefill.h"

#include <gtest/gtest.h>

#include "app/GameData.h"
#include "data/ItemConfig.h"
#include "data/SystemConfig.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/JsonConfig.h"

namespace {

class StaminaRefill : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Drops the instance so a registry set by an earlier test cannot answer here.
        GameData::resetInstance();
    }
    void TearDown() override {
        GameData::resetInstance();
        EngineFixture::TearDown();
    }
    void use(const char* sections) {
        engine::Dictionary* registry = testing_support::registryFromJson(sections);
        ASSERT_NE(registry, nullptr);
        GameData::getInstance()->setConfigRegistry(registry);
    }
};

TEST_F(StaminaRefill, ThePriceIsItemRowTwosAsTheServerChargesIt) {
    // Both prices are present and differ, so 50 proves that the item row wins over the parameter.
    use(R"({"SystemConfig": [{"gid": 1, "staReNeedMoney": 80}], "ItemConfig": [{"gid": 2, "price": 50}]})");
    ASSERT_NE(staminaRefillItem(), nullptr);
    EXPECT_EQ(staminaRefillPrice(), 50);
}

TEST_F(StaminaRefill, WithoutRowTwoTheGlobalParameterIsShown) {
    use(R"({"SystemConfig": [{"gid": 1, "staReNeedMoney": 80}], "ItemConfig": [{"gid": 3, "price": 30}]})");
    EXPECT_EQ(staminaRefillItem(), nullptr);
    EXPECT_EQ(staminaRefillPrice(), 80);
}

}  // namespace
