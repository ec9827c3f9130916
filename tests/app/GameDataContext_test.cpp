/*
 * Checks that the game state singleton answers as the current model context, so configuration
 * lookups reach the registry set on it, and that card ids go on counting after the settings store
 * is reread. The singleton is process-wide, so both tests reset it before use and the fixture
 * resets it again ahead of the base teardown.
 */
#include <gtest/gtest.h>

#include "app/GameData.h"
#include "data/GameConfig.h"
#include "data/ModelContext.h"
#include "engine/base/Dictionary.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/SaveDirFixture.h"

namespace {

class GameDataContextTest : public testing_support::SaveDirTest {
protected:
    void TearDown() override {
        GameData::resetInstance();
        SaveDirTest::TearDown();
    }
};

TEST_F(GameDataContextTest, TheGameStateIsTheModelContext) {
    GameData::resetInstance();
    GameData* game = GameData::getInstance();
    EXPECT_EQ(ModelContext::current(), game);
    EXPECT_EQ(GameConfig::getConfig("HeroConfig"), nullptr);

    engine::Dictionary* registry = engine::Dictionary::create();
    engine::Dictionary* heroes = engine::Dictionary::create();
    registry->setObject(heroes, "HeroConfig");
    game->setConfigRegistry(registry);
    // References still waiting in the pool would inflate the count, so the pool is drained before
    // retainCount is read.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(registry->retainCount(), 1u);  // held by the game state alone
    EXPECT_EQ(GameConfig::getConfig("HeroConfig"), heroes);
    // Clearing the registry must make lookups return null again, not the last section found.
    game->setConfigRegistry(nullptr);
    EXPECT_EQ(GameConfig::getConfig("HeroConfig"), nullptr);
}

TEST_F(GameDataContextTest, CardIdsCountUpFromTwoAndSurviveARestart) {
    GameData::resetInstance();
    EXPECT_EQ(GameData::getInstance()->getUniId(), 2);
    EXPECT_EQ(GameData::getInstance()->getUniId(), 3);
    engine::UserDefault::resetInstance();  // the store is read again from its file
    EXPECT_EQ(GameData::getInstance()->getUniId(), 4);
}

}  // namespace
