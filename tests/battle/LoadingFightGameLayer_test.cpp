/*
 * Drives the loading screen from its resource check through the texture loads to the battle, with
 * the tutorial and the online controller replaced by fakes. Adding the screen to the scene starts
 * the work, so mode, teams and files have to be set before open(). From there the tests step
 * frames and read the phase: resources while files are missing, textures while they load, waiting
 * for the opponent in an online fight, then battle. GameData is shared by all tests, which is why
 * the fixture resets its fight state before and after each one.
 */
#include "battle/LoadingFightGameLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenRoles.h"
#include "battle/BattleOnlineController.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "data/Skill.h"
#include "engine/base/Array.h"
#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "tests/support/GlContext.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "util/CustomerRandom.h"

namespace {

using testing_support::DialogRecorder;

// Stands in for the tutorial with a single switch, inTuto. The other two calls do nothing, so
// opening a screen cannot start a lesson.
class FakeTutorial : public TutorialRole {
public:
    bool isInTuto() const override { return inTuto; }
    void checkTutoStage() override {}
    void setTutoLayer(engine::Node*) override {}
    bool inTuto = false;
};

// Stands in for the online controller. It counts the join message and the quit instead of carrying
// them out, and ready decides when the opponent counts as present.
class FakeOnline : public BattleOnlineController {
public:
    bool isOpponentReady() const override { return ready; }
    void sendIJoinGameSuccReq() override { ++joined; }
    void QuitFromFight() override { ++quits; }
    bool ready = false;
    int joined = 0;
    int quits = 0;
};

// A fighter with that clip and, when given, one skill card of that kind.
Hero* fighter(const std::string& clip, int skillKind = 0) {
    Hero* hero = Hero::create();
    hero->setAniName(clip);
    engine::Array* skills = engine::Array::create();
    // Kind 0 means no card. The hero still gets an empty list, since a new hero's list is null.
    if (skillKind) {
        Skill* card = Skill::create();
        card->configID = skillKind;
        card->gid = 1;
        card->level = 1;
        skills->addObject(card);
    }
    hero->setSkillList(skills);
    return hero;
}

engine::Array* team(std::initializer_list<Hero*> heroes) {
    engine::Array* list = engine::Array::create();
    for (Hero* hero : heroes) list->addObject(hero);
    return list;
}

// The loading screen over the screen harness on a GL context, the way the main scene puts it up.
class LoadingScreenTest : public testing_support::ScreenFixture {
protected:
    // The option is set in the constructor because SetUp hands over to ScreenFixture::SetUp at
    // once, and a later change would come after the harness has started.
    LoadingScreenTest() { options_.withGl = true; }

    void SetUp() override {
        ScreenFixture::SetUp();
        // Skill kind 2003 summons its soldier (effect 1830) and plays the packaged clip and sound.
        registry_.reset(testing_support::registryFromJson(R"({
            "SkillConfig": [{"gid": 2003, "effectes": ["1830"], "hasSkillAni": 1}],
            "SoldierConfig": [{"gid": 2003}]
        })"));
        GameData* game = GameData::getInstance();
        game->setConfigRegistry(registry_.get());
        // A screen opened while this is true does nothing at all, so a flag left over from an
        // earlier test would make every case here fail.
        game->fightRunning = false;
        game->fightMode = 0;
        setTutorialRole(&tutorial);
        BattleOnlineController::install(&online);
    }
    // The screen goes first, while the fakes it may call are still installed. They are then
    // uninstalled because they are members of the fixture and die with it, and the harness is
    // closed last.
    void TearDown() override {
        if (screen) screen->removeFromParentAndCleanup(true);
        // Tests that take the screen down for good set this to null themselves, so that it is not
        // removed a second time here.
        screen = nullptr;
        BattleOnlineController::install(nullptr);
        setTutorialRole(nullptr);
        GameData* game = GameData::getInstance();
        game->setFightTeams(nullptr, nullptr);
        game->fightRunning = false;
        ScreenFixture::TearDown();
    }

    // Files the package holds (their content does not matter to the check).
    void provide(const std::vector<std::string>& names) {
        for (const std::string& name : names) package.write(name, "x");
    }
    // The clip is a path without its ending, and a fighter needs both the picture and the
    // animation file. The two backgrounds are written together so that the helper serves chapter
    // and online fights alike.
    void provideFightFiles(const std::string& clip) {
        provide({"var/chapter/1.jpg", "var/chapter/pk.jpg", clip + ".png", clip + ".ani"});
    }
    // When this returns, the files have already been checked: the phase is either resources, with
    // the question on screen, or textures.
    LoadingFightGameLayer* open() {
        screen = LoadingFightGameLayer::create(-1200000);
        if (screen) scene()->addChild(screen, 1200000);
        return screen;
    }
    // Frames until the texture cache's worker has decoded every request and the completions ran.
    void finishTextureLoads() {
        engine::TextureCache& cache = engine::TextureCache::getInstance();
        // The decoding runs on another thread while the completions run in frames, so the loop
        // yields most of the time and steps a frame every 64th turn, the first included. The upper
        // limit turns a load that never finishes into a failure instead of a hang.
        for (int spins = 0; spins < 1000000 && cache.pendingAsyncCount() > 0; ++spins) {
            std::this_thread::yield();
            if (spins % 64 == 0) step();
        }
        // A failed ASSERT leaves just this helper, not the test that called it. Callers that
        // cannot go on wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(cache.pendingAsyncCount(), 0u);
        step();
    }
    // The loads finished, then frames until the battle is there, at most `frames`.
    GameLayer* runUntilBattle(int frames = 10) {
        finishTextureLoads();
        // Stops as soon as the phase is reached. The result is null when the frames run out first,
        // so callers compare it with nullptr.
        for (int i = 0; i < frames && screen->getPhase() != LoadingFightGameLayer::kPhaseBattle; ++i) step();
        return GameLayer::current();
    }
    // An online fight whose files are all there, loaded up to the wait for the opponent.
    void openOnlineAndLoad() {
        provideFightFiles("var/hero/1001");
        GameData* game = GameData::getInstance();
        // Mode 1 is the online fight. It and the teams must be in place before open(), because the
        // screen reads them as it starts.
        game->fightMode = 1;
        game->setFightTeams(team({fighter("var/hero/1001")}), team({fighter("var/hero/1001")}));
        ASSERT_NE(open(), nullptr);
        finishTextureLoads();
        ASSERT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseWaitingOpponent);
    }
    std::string progressText() const {
        auto* label =
            dynamic_cast<engine::LabelTTF*>(screen->getChildByTag(LoadingFightGameLayer::kProgressTag));
        return label ? label->getString() : "<none>";
    }

    // Keeps the tables alive while GameData uses the plain pointer handed over in SetUp.
    engine::Retained<engine::Dictionary> registry_;
    FakeTutorial tutorial;
    FakeOnline online;
    LoadingFightGameLayer* screen = nullptr;
    DialogRecorder dialogs;
};

// The order is the background, then one team after the other, each fighter's clip before the files
// of its skills. The first team's card adds six names, which makes 1 + 2 + 6 for it and 4 for the
// second team: 13. The shared clip is not merged.
TEST_F(LoadingScreenTest, TheResourceListFollowsTheTeamsAndNamesSharedFilesTwice) {
    GameData::getInstance()->setFightTeams(team({fighter("var/hero/1001", 2003)}),
                                           team({fighter("var/hero/1001"), fighter("var/soldier/7")}));
    ASSERT_NE(open(), nullptr);
    const std::vector<std::string> expected = {
        "var/chapter/1.jpg",
        "var/hero/1001.png",
        "var/hero/1001.ani",
        "var/skill/image/2003_icon.png",
        "var/skill/text/name/3.png",
        "var/animation/soldier/ani/2003.png",
        "var/animation/soldier/ani/2003.ani",
        "var/skill/ani/2001.ani",
        "var/skill/mp3/2001.mp3",
        "var/hero/1001.png",
        "var/hero/1001.ani",
        "var/soldier/7.png",
        "var/soldier/7.ani",
    };
    EXPECT_EQ(screen->getResourceList(), expected);
    EXPECT_TRUE(GameData::getInstance()->fightRunning);
    EXPECT_TRUE(GameData::getInstance()->fightDetail.empty());
    EXPECT_EQ(progressText(), "更新资源中...(13/13)") << "each name is counted, twice when it comes twice";
}

TEST_F(LoadingScreenTest, AllFilesPresentLoadsTheTexturesAndBuildsTheBattleSeededFromTheClock) {
    provideFightFiles("var/hero/1001");
    GameData* game = GameData::getInstance();
    game->setFightTeams(team({fighter("var/hero/1001")}), team({fighter("var/hero/1001")}));
    // Text left from an earlier fight, which opening the screen has to clear.
    game->fightDetail = "old;";
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(game->fightDetail.empty());
    EXPECT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseTextures);
    // 5 + 1 + 2 = 8: the two fighters share one clip and are still counted separately, so the
    // number loaded must reach 8 as well before the battle can follow.
    EXPECT_EQ(screen->getTexturesToLoad(), 8) << "five battle pictures, the background and two fighters";
    EXPECT_EQ(screen->getTexturesLoaded(), 0) << "texture loads complete later, never inside the call";
    EXPECT_TRUE(dialogs.shown().empty());

    // The comparison needs int(now) to be the same here and where the generator is seeded. The
    // clock value is cut to whole seconds before it becomes unsigned.
    const uint32_t seed = static_cast<uint32_t>(static_cast<int>(game->now()));
    GameLayer* battle = runUntilBattle();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(screen->getTexturesLoaded(), 8);
    EXPECT_EQ(battle->getParent(), screen);
    EXPECT_EQ(screen->getChildrenCount(), 1u) << "the loading pictures are gone";
    // 1000 below the -1200000 given to the screen in open().
    EXPECT_EQ(battle->getTouchPriority(), -1201000);
    EXPECT_EQ(game->battleLayer, battle);
    ASSERT_NE(battle->random(), nullptr);
    // The generator has drawn the first board since its seed: replay from int(now) until it matches.
    CustomerRandom replay;
    // How many numbers the first board takes is not fixed, so a second generator is advanced from
    // the expected seed until both states agree. If the seed is wrong, the limit of 100000 draws
    // ends the search and the check below fails.
    replay.seed = seed;
    int draws = 0;
    while (replay.seed != battle->random()->seed && draws < 100000) {
        replay.rand_int();
        ++draws;
    }
    EXPECT_EQ(replay.seed, battle->random()->seed) << "seeded with int(now) = " << seed;
}

// Loads already handed to the worker cannot be called back, so their completions still reach a
// screen that has left the scene. They may count, but must not start a battle.
TEST_F(LoadingScreenTest, AScreenTakenDownWhileItsTexturesLoadBuildsNoBattle) {
    provideFightFiles("var/hero/1001");
    GameData* game = GameData::getInstance();
    game->setFightTeams(team({fighter("var/hero/1001")}), team({fighter("var/hero/1001")}));
    ASSERT_NE(open(), nullptr);
    // Holds the screen after it leaves its parent, so that the late completions and the checks
    // below still have an object to work on.
    engine::Retained<LoadingFightGameLayer> kept(screen);
    screen->removeFromParentAndCleanup(true);
    finishTextureLoads();
    EXPECT_EQ(kept->getTexturesLoaded(), kept->getTexturesToLoad()) << "every load still answers";
    EXPECT_NE(kept->getPhase(), LoadingFightGameLayer::kPhaseBattle);
    EXPECT_EQ(game->battleLayer, nullptr);
    screen = nullptr;
}

TEST_F(LoadingScreenTest, AMissingFileAsksOnceOkAsksAgainAndCancelLeavesTheFight) {
    provideFightFiles("var/hero/1001");
    GameData* game = GameData::getInstance();
    testing_support::RequestRecorder requests(*game->dataManager);
    // Only the second team's clip is missing; a single absent fighter is enough to stop before the
    // textures.
    game->setFightTeams(team({fighter("var/hero/1001")}), team({fighter("var/hero/missing")}));
    game->fightKey = "key-1";
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseResources);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "部分下载资源失败，是否重新下载？");
    EXPECT_EQ(dialogs.shown()[0].style, 2);
    EXPECT_TRUE(screen->isRetryDialogShown());
    // Reports a second failure while the question is still open. It must not put another one on
    // top.
    screen->downloadSucc(false);
    EXPECT_EQ(dialogs.shown().size(), 1u) << "never twice at once";

    // OK: the same list again; still missing, so the question comes back.
    ASSERT_TRUE(dialogs.press(0, 1));
    step();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseResources);

    // The file arrives: OK now goes on to the textures.
    provide({"var/hero/missing.png", "var/hero/missing.ani"});
    ASSERT_TRUE(dialogs.press(0, 1));
    step();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseTextures);
    EXPECT_NE(runUntilBattle(), nullptr);
}

// A chapter fight is given up by storing result -1 and sending its completion. An online fight
// goes through the controller's quit, which then takes care of telling the server.
TEST_F(LoadingScreenTest, CancelLeavesAChapterFightAsLostAndGivesUpAnOnlineOne) {
    GameData* game = GameData::getInstance();
    testing_support::RequestRecorder requests(*game->dataManager);
    game->setFightTeams(team({fighter("var/hero/missing")}), team({fighter("var/hero/missing")}));
    game->fightKey = "key-1";
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(dialogs.press(0, 0));
    step();
    // This also lets the second half of the test open a new screen without resetting the flag by
    // hand.
    EXPECT_FALSE(game->fightRunning);
    EXPECT_EQ(game->fightResult, -1);
    ASSERT_EQ(requests.actions(), std::vector<std::string>{"FightAction.fightCompleted"});
    EXPECT_EQ(online.quits, 0);

    screen->removeFromParentAndCleanup(true);
    game->setFightTeams(team({fighter("var/hero/missing")}), team({fighter("var/hero/missing")}));
    game->fightMode = 1;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(dialogs.press(0, 0));
    step();
    EXPECT_EQ(online.quits, 1);
    // The one request is still the one from the chapter fight above.
    EXPECT_EQ(requests.actions().size(), 1u) << "an online fight sends nothing itself";
}

// Three ways past the wait in one test: the opponent turns up later, it was there before loading
// ended, or the tutorial plays. The join count runs on through them: 1, then 2, then still 2.
TEST_F(LoadingScreenTest, AnOnlineFightWaitsForTheOpponentUnlessItIsReadyOrTheTutorialPlays) {
    ASSERT_NO_FATAL_FAILURE(openOnlineAndLoad());
    GameData* game = GameData::getInstance();
    EXPECT_EQ(online.joined, 1);
    // Many more frames than loading needs, so a battle that started without the opponent would be
    // there by now.
    step(30);
    EXPECT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseWaitingOpponent) << "no opponent yet";
    EXPECT_EQ(GameLayer::current(), nullptr);
    bool waitingShown = false;
    // The label is looked for by its text among the screen's children, since the progress tag
    // belongs to another label.
    for (engine::Node* child : screen->getChildren())
        if (auto* label = dynamic_cast<engine::LabelTTF*>(child))
            waitingShown = waitingShown || label->getString() == "等待对手中......";
    EXPECT_TRUE(waitingShown);
    online.ready = true;
    // The screen asks for the opponent as frames pass, so one frame after the change is enough.
    step();
    EXPECT_NE(GameLayer::current(), nullptr);
    EXPECT_EQ(online.joined, 1);

    // Ready before loading ends: the battle follows the last texture at once.
    screen->removeFromParentAndCleanup(true);
    // The battle before left the fight marked as running, and a new screen would then do nothing.
    game->fightRunning = false;
    game->setFightTeams(team({fighter("var/hero/1001")}), team({fighter("var/hero/1001")}));
    ASSERT_NE(open(), nullptr);
    finishTextureLoads();
    EXPECT_EQ(screen->getTexturesLoaded(), screen->getTexturesToLoad());
    EXPECT_EQ(screen->getPhase(), LoadingFightGameLayer::kPhaseBattle);
    // The join message is sent even when the opponent is already there.
    EXPECT_EQ(online.joined, 2);

    // The tutorial's lesson: no wait, no join message.
    screen->removeFromParentAndCleanup(true);
    game->fightRunning = false;
    // With the opponent absent again, the tutorial alone can be what lets the battle start.
    online.ready = false;
    tutorial.inTuto = true;
    game->setFightTeams(team({fighter("var/hero/1001")}), team({fighter("var/hero/1001")}));
    ASSERT_NE(open(), nullptr);
    EXPECT_NE(runUntilBattle(), nullptr);
    EXPECT_EQ(online.joined, 2);
}

TEST_F(LoadingScreenTest, GoingToTheBackgroundGivesUpOnlyAnOnlineFightOutsideTheTutorial) {
    GameData* game = GameData::getInstance();
    struct Case {
        int mode;
        bool inTuto;
        int quits;
    };
    // Mode 1 outside the tutorial is the one combination that quits. The tutorial case keeps mode
    // 1, so it shows that inTuto, not the mode, prevents the quit.
    for (const Case& c : {Case{1, false, 1}, Case{1, true, 0}, Case{0, false, 0}, Case{4, false, 0}}) {
        online.quits = 0;
        tutorial.inTuto = c.inTuto;
        game->fightMode = c.mode;
        game->fightRunning = false;
        ASSERT_NE(open(), nullptr);
        // The observers run inside this call, so the count can be read straight after it. The name
        // has to match letter for letter, as that is how an observer is found.
        engine::NotificationCenter::getInstance().postNotification("APPLICATION_ENTER_BACKGROUP");
        EXPECT_EQ(online.quits, c.quits) << "mode " << c.mode << (c.inTuto ? " in the tutorial" : "");
        screen->removeFromParentAndCleanup(true);
        screen = nullptr;
    }
    engine::NotificationCenter::getInstance().postNotification("APPLICATION_ENTER_BACKGROUP");
    EXPECT_EQ(online.quits, 0) << "a screen that has gone observes nothing";
}

// Guards a running fight against a second screen: no pictures, no resource list, and the fight's
// recorded detail stays as it was.
TEST_F(LoadingScreenTest, WithAFightAlreadyRunningTheScreenDoesNothingMore) {
    GameData* game = GameData::getInstance();
    game->fightRunning = true;
    game->fightDetail = "kept;";
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(screen->getChildrenCount(), 0u);
    EXPECT_TRUE(screen->getResourceList().empty());
    EXPECT_EQ(game->fightDetail, "kept;");
    // Shows that nothing was merely put off to a later frame.
    step(10);
    EXPECT_EQ(GameLayer::current(), nullptr);
}

TEST_F(LoadingScreenTest, TheDrawnScreenShowsItsPicturesWhileItWaitsForTheOpponent) {
    ASSERT_NO_FATAL_FAILURE(openOnlineAndLoad());
    step();
    testing_support::PixelGrid frame = testing_support::readFramebuffer();
    ASSERT_EQ(frame.width, 640);
    // Takes scene points, 320 by 480 with y upwards, and reads a frame of twice that size whose
    // rows run downwards. Point (5, 5) is column 10 and row 960 - 10 - 1 = 949.
    auto pixel = [&](float x, float y) {
        return frame.at(static_cast<int>(x * 2), 960 - static_cast<int>(y * 2) - 1);
    };
    // Allows 8 steps in each colour channel, so small differences from picture decoding or
    // blending do not fail the test.
    auto near = [](testing_support::Rgba c, int r, int g, int b) {
        return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
    };
    // The package's placeholder colours: the window background, the game picture and the tip box.
    EXPECT_TRUE(near(pixel(5, 5), 0x3C, 0x28, 0x5A)) << pixel(5, 5);
    EXPECT_TRUE(near(pixel(40, 330), 0x8C, 0x5A, 0x28)) << pixel(40, 330);
    EXPECT_TRUE(near(pixel(60, 120), 0x1E, 0x1E, 0x1E)) << pixel(60, 120);
    // The progress text is drawn over the game picture at the centre.
    int textPixels = 0;
    // Samples 120 by 8 points around the centre and counts those that differ from the picture
    // behind. More than 20 of the 960 must, which shows that text is drawn without depending on
    // the shape of its letters.
    for (int x = 100; x < 220; ++x)
        for (int y = 236; y < 244; ++y)
            if (!near(pixel(static_cast<float>(x), static_cast<float>(y)), 0x8C, 0x5A, 0x28)) ++textPixels;
    EXPECT_GT(textPixels, 20);
}

}  // namespace
