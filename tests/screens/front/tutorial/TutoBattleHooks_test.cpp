// The overlay's battle notifications against the real battle layer: with no battle each does
// nothing, outside its moment each is ignored, and with a battle each reaches its hook.
#include <gtest/gtest.h>

#include <string>

#include "app/GameData.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "data/Player.h"
#include "engine/platform/NotificationCenter.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"
#include "tests/support/BattleFixture.h"

namespace {

using testing_support::BattleFixture;

// The names that report a missing battle in the log. The names that start a demonstration, start
// the first fight or quit have conditions of their own and get separate tests.
constexpr const char* kBattleHooks[] = {"TUTO_SHOW_GAME_TIME", "TUTO_FIGHT_MOVE_ATTACK1", "TUTO_FIGHT_USE_SKILL",
                                        "TUTO_FIGHT_NPC_USE_SKILL", "TUTO_FIGHT_PLAYER_MOVE"};

void post(const char* name) {
    engine::NotificationCenter::getInstance().postNotification(name);
}

class TutoHooks : public BattleFixture {
protected:
    // The director is a single shared instance, so what an earlier test left in it is cleared
    // before the overlay is attached. The base set-up comes first because it provides the scene.
    void SetUp() override {
        BattleFixture::SetUp();
        director()->reset();
        overlay = TutoLayer::create(-1800000);
        scene()->addChild(overlay, 1800000);
        director()->setTutoLayer(overlay);
    }
    void TearDown() override {
        director()->reset();
        BattleFixture::TearDown();
    }
    static TutoHelper* director() { return TutoHelper::getInstance(); }
    // Starts a fight, makes the director the battle's tutorial and sets the stage last, so the
    // given stage is the one in force when the test posts its first notification.
    GameLayer* startLessonBattle(int stage) {
        setTeams({record(0, 10, 100, 0, 1000, 80)}, {record(1)});
        startFight(7);
        BattleTutorial::install(director());
        director()->stage = stage;
        return battle;
    }
    TutoLayer* overlay = nullptr;
};

TEST_F(TutoHooks, WithNoBattleEveryHookNameDoesNothing) {
    GameData* game = GameData::getInstance();
    ASSERT_EQ(game->battleLayer, nullptr);
    director()->stage = 210;
    // Set beforehand because the player-move hook clears this flag when it runs; a hook acting
    // without a battle would show up as false.
    director()->freezeMoveTimer = true;
    for (const char* name : kBattleHooks) {
        SCOPED_TRACE(name);
        post(name);
        EXPECT_TRUE(logs().mentions(std::string(name) + " with no battle running"));
    }
    EXPECT_TRUE(director()->freezeMoveTimer) << "the player-move hook left the flag alone";
}

// The demonstration needs both a running battle and an unfinished lesson. Stage 210 without a
// battle fails the first condition, a battle at the finished stage fails the second, and stage 500
// in that same battle meets both and sets the two flags.
TEST_F(TutoHooks, TheDemonstrationNameOutsideALessonsBattleSetsNoFlag) {
    for (int stage : {TutoHelper::kFinishedStep, 210}) {
        director()->stage = stage;
        post("TUTO_START_AI_MOVE");
        EXPECT_FALSE(director()->freezeMoveTimer) << stage;
        EXPECT_FALSE(director()->aiMoveRunning) << stage;
    }
    startLessonBattle(TutoHelper::kFinishedStep);
    post("TUTO_START_AI_MOVE");
    EXPECT_FALSE(director()->aiMoveRunning) << "a battle outside a lesson";
    director()->stage = 500;
    post("TUTO_START_AI_MOVE");
    EXPECT_TRUE(director()->freezeMoveTimer);
    EXPECT_TRUE(director()->aiMoveRunning);
}

// Each refusal breaks one condition and keeps the others: a step index other than 3, index 3 under
// stage 2000 instead of the fight lesson's, and the right step while a fight already runs. An
// unchanged host player shows that nothing was started.
TEST_F(TutoHooks, TheFirstFightStartsOnlyFromItsStep) {
    GameData* game = GameData::getInstance();
    game->fightRunning = false;
    director()->showTutoFight();
    orn::PlayerModel* host = game->getHostPlayer();
    for (int index : {1, 2, 4, 25}) {
        director()->stepIndex = index;
        post("TUTO_START_FIRST_FIGHT");
        EXPECT_FALSE(game->fightRunning) << index;
        EXPECT_EQ(game->getHostPlayer(), host) << index;
    }
    director()->stage = 2000;
    director()->stepIndex = 3;
    post("TUTO_START_FIRST_FIGHT");
    EXPECT_FALSE(game->fightRunning) << "another lesson's step 3";
    EXPECT_EQ(game->getHostPlayer(), host);

    director()->stage = 1;
    game->fightRunning = true;
    post("TUTO_START_FIRST_FIGHT");
    EXPECT_EQ(game->getHostPlayer(), host) << "a fight already runs";
    EXPECT_EQ(game->battleLayer, nullptr);
}

TEST_F(TutoHooks, TheQuitNameOutsideTheFightLessonIsIgnored) {
    GameData* game = GameData::getInstance();
    orn::Player* sandbox = director()->createPlayerTuto();
    game->setHostPlayer(sandbox);
    director()->stage = 5000;
    post("TUTO_QUIT_BATTLE");
    EXPECT_EQ(game->getHostPlayer(), sandbox);
}

TEST_F(TutoHooks, EachHookReachesItsBattleFunction) {
    GameLayer* layer = startLessonBattle(210);
    dropIn(30.0f);
    ASSERT_EQ(GameData::getInstance()->battleLayer, layer);
    director()->freezeMoveTimer = true;

    post("TUTO_FIGHT_MOVE_ATTACK1");
    EXPECT_NE(layer->tutoPathStep, 0) << "stage 210 has a scripted path";
    EXPECT_NE(layer->tutoPathClip(), nullptr);

    Hero* hero = layer->playerView()->getHero();
    // Emptied first, so that the full value afterwards can only come from the skill hook.
    hero->setCurSp(0);
    post("TUTO_FIGHT_USE_SKILL");
    EXPECT_EQ(hero->getCurSp(), hero->getTotalSp());
    EXPECT_EQ(layer->tutoPathStep, 0);

    // The skill hook has just set the path step back to 0, so the path is started again to give
    // the player-move hook something to remove.
    post("TUTO_FIGHT_MOVE_ATTACK1");
    ASSERT_NE(layer->tutoPathClip(), nullptr);
    post("TUTO_FIGHT_PLAYER_MOVE");
    EXPECT_FALSE(director()->freezeMoveTimer);
    EXPECT_EQ(layer->tutoPathClip(), nullptr);
}

}  // namespace
