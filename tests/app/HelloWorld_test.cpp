// The main scene booted by the real launch through the start-up screen, on placeholder pages: root
// layers, the tick, tabs, the back key, the gateway's dialogs, the store handlers and the faults it
// guards against.
#include "app/HelloWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/Player.h"
#include "data/SystemConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/GLContext.h"
#include "engine/render/TextureCache.h"
#include "platform/ZURGoldManager.h"
#include "screens/collection/MyItemViewController.h"
#include "screens/front/BottomView.h"
#include "screens/front/HeadViewController.h"
#include "screens/front/HomeViewController.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/StoreKeys.h"
#include "ui/kit/CustomerLayer.h"

namespace {

using testing_support::MainSceneFixture;
using testing_support::ReplyInjector;

GameData* game() {
    return GameData::getInstance();
}

// Matches whole strings, not substrings. std::count returns a signed difference, and the cast lets
// callers compare it with 0u and 1u without mixing signs.
size_t countOf(const std::vector<std::string>& actions, const std::string& action) {
    return static_cast<size_t>(std::count(actions.begin(), actions.end(), action));
}

// Adds shorthand over the launch fixture. Tests that need the finished game call enter() first.
// Those about the state before entry skip it and look at the scene the launch left. Subclasses
// vary the launch by handing an Options value to the second constructor.
class MainSceneTest : public MainSceneFixture {
protected:
    // Must be spelled out: declaring the Options constructor suppresses the implicit default one,
    // which the plain TEST_F cases need.
    MainSceneTest() = default;
    explicit MainSceneTest(Options options) : MainSceneFixture(options) {}

    // The start-up screen logs in on the fresh data directory and enters the game.
    void enter() { ASSERT_TRUE(bootToEntry()); }
    std::vector<std::string> dialogTexts() const { return dialogs.texts(); }
    // Counts by method name alone, whatever the arguments. The boot makes host calls of its own,
    // so tests of a method that may already have run take a reading first and compare against it.
    size_t bridgeCalls(const std::string& method) const { return host->callsOf(method).size(); }
    // The cast gives access to the layer stack and clearAllChild(), and yields null if the
    // container were some other type or not there yet.
    CustomerLayer* pages() const { return dynamic_cast<CustomerLayer*>(mainScene()->getPageContainer()); }
};

// Runs without enter(), so the start-up screen is still attached and the home, head and bottom
// views are not looked for.
TEST_F(MainSceneTest, RootLayersStartScreenAndOverlayAtTheirPlaces) {
    HelloWorld* scene = mainScene();
    ASSERT_NE(scene, nullptr);
    struct Expected {
        engine::Layer* layer;
        int priority, z;
    };
    // Priority is the negated z for five of the six layers. The animation layer breaks the mirror:
    // its priority -2201000 lies beyond the dialog layer's -2200000, while its z 2199000 stays
    // below the dialog layer's 2200000. Changing one of its two numbers to match the other would
    // alter either its touch order or its drawing order against dialogs.
    for (const Expected& e : {Expected{scene->getTopLayer(), -100010000, 100010000},
                              Expected{scene->getWindowLayer(), -800000, 800000},
                              Expected{scene->getDialogLayer(), -2200000, 2200000},
                              Expected{scene->getAnimationLayer(), -2201000, 2199000},
                              Expected{scene->getStartScreen(), -100000, 100000},
                              Expected{scene->getTutoLayer(), -1800000, 1800000}}) {
        // Fatal on null, because the next lines dereference the layer.
        ASSERT_NE(e.layer, nullptr);
        EXPECT_EQ(e.layer->getParent(), scene);
        EXPECT_EQ(e.layer->getTouchPriority(), e.priority);
        EXPECT_EQ(e.layer->getZOrder(), e.z);
    }
    // The tutorial layer is attached from the start but hidden, so its high z covers nothing yet.
    EXPECT_FALSE(scene->getTutoLayer()->isVisible());
    // TutoHelper and GameData keep pointers to the scene's own layers rather than layers of their
    // own. These copies have to be cleared when the scene goes, which the test of the destroyed
    // scene checks.
    EXPECT_EQ(TutoHelper::getInstance()->getTutoLayer(), scene->getTutoLayer());
    EXPECT_EQ(game()->windowLayer, scene->getWindowLayer());
    EXPECT_EQ(game()->dialogLayer, scene->getDialogLayer());
    auto events = host->callsOf("quillfenLogEvent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().arguments.front(), "LOADING_SCREEN");
    auto audio = engine::AudioEngine::getInstance().logLines();
    // The command must open the line (position 0), while the file name and the loop mark may stand
    // anywhere after it. Other audio lines may surround it, and the whole log is printed on
    // failure.
    EXPECT_TRUE(std::any_of(audio.begin(), audio.end(), [](const std::string& line) {
        return line.find("playBackgroundMusic") == 0 &&
               line.find("sounds/gameinit.mp3") != std::string::npos &&
               line.find("loop") != std::string::npos;
    })) << ::testing::PrintToString(audio);
}

TEST_F(MainSceneTest, TheStartUpScreenDeliversTheVersionLogsInAndTheGameIsEntered) {
    // Six frames are too few for the login to finish, so the checks below see the state before
    // entry: version 0 and the start-up screen still up.
    frames(6);
    EXPECT_FALSE(game()->enteredGame) << "the start-up screen has not logged in yet";
    EXPECT_EQ(game()->configVersion, 0);
    EXPECT_NE(mainScene()->getStartScreen(), nullptr);
    ASSERT_TRUE(bootToEntry());
    // The version moves from 0 to the number that also names the packet file amf/1100003.amf,
    // which NotEnteredTest deletes to keep the game from being entered.
    EXPECT_EQ(game()->configVersion, 1100003);
    ASSERT_NE(game()->getHostPlayer(), nullptr) << "the account created on the fresh data directory";
    EXPECT_TRUE(game()->chatEnabled);
    EXPECT_EQ(TutoHelper::getInstance()->stage, TutoHelper::kFinishedStep);
    HelloWorld* scene = mainScene();
    // Entry drops the start-up screen and clears the scene's pointer to it, so later code can use
    // null as the sign that it is gone.
    EXPECT_EQ(scene->getStartScreen(), nullptr);
    struct Expected {
        engine::Layer* layer;
        int priority, z;
    };
    // Here priority and z do mirror each other. The page container at 300000 lies over the home
    // view at 100000 but under the head and bottom bars at 700000, so an open page covers the town
    // and leaves the bars on top.
    for (const Expected& e :
         {Expected{scene->getHomeView(), -100000, 100000}, Expected{scene->getHeadView(), -700000, 700000},
          Expected{scene->getBottomView(), -700000, 700000},
          Expected{scene->getPageContainer(), -300000, 300000}}) {
        ASSERT_NE(e.layer, nullptr);
        EXPECT_EQ(e.layer->getTouchPriority(), e.priority);
        EXPECT_EQ(e.layer->getZOrder(), e.z);
        EXPECT_EQ(e.layer->getPosition(), engine::Point(0, 0));
    }
}

// Asks fall on ticks 1 and 12: one at once, ten ticks of silence, then the next. The launch alone
// is enough, so the question does not depend on having entered the game.
TEST_F(MainSceneTest, WifiIsAskedOnTheFirstTickThenEveryEleventh) {
    ticks(1);
    EXPECT_EQ(bridgeCalls("isWifi"), 1u);
    ticks(10);
    EXPECT_EQ(bridgeCalls("isWifi"), 1u);
    ticks(1);
    EXPECT_EQ(bridgeCalls("isWifi"), 2u);
    EXPECT_EQ(game()->networkState, 1);
}

TEST_F(MainSceneTest, HomeTownShowsOverEmptyLayersAndHidesUnderAPage) {
    enter();
    auto* home = dynamic_cast<HomeViewController*>(mainScene()->getHomeView());
    // Visibility is read after a tick here and after the tab change below, since the scene
    // compares its layers with the home view while ticking.
    ticks(1);
    EXPECT_GT(home->showCount(), 0);
    EXPECT_TRUE(home->isVisible());
    // Tab 5 puts a page into the container, which is what makes the home view give way.
    mainScene()->tabBarChange(5);
    ticks(1);
    EXPECT_GT(home->hideCount(), 0);
    EXPECT_FALSE(home->isVisible());
}

TEST_F(MainSceneTest, SyncPlayerInfoAsksOnceOnTheNextTickAndOnlyWithAPlayer) {
    enter();
    testing_support::RequestRecorder requests(*game()->dataManager);
    // Recounts on each call, because the recorder's list keeps growing while the test runs.
    auto syncs = [&] {
        const std::vector<std::string> actions = requests.actions();
        return std::count(actions.begin(), actions.end(), "PlayerAction.getPlayer");
    };
    // Takes away the account that the boot logged in, to reach the branch without a player.
    game()->setHostPlayer(nullptr);
    engine::NotificationCenter::getInstance().postNotification("SYNC_PLAYER_INFO");
    ticks(2);
    EXPECT_EQ(syncs(), 0) << "no host player: nothing to sync";
    // The log line shows that the sync path was reached, so the zero above comes from the missing
    // player and not from a lost notification.
    EXPECT_TRUE(logs().mentions("need syncPlayerInfo"));

    game()->setHostPlayer(orn::Player::createPlayer("Ayla", 1));
    engine::NotificationCenter::getInstance().postNotification("SYNC_PLAYER_INFO");
    // Posting the notification just marks the need. A handler that sent the request itself would
    // already show 1 here.
    EXPECT_EQ(syncs(), 0) << "the ask goes out from the tick";
    ticks(1);
    EXPECT_EQ(syncs(), 1);
    // The mark is used up by the first request, so three further ticks add nothing.
    ticks(3);
    EXPECT_EQ(syncs(), 1) << "once";
}

TEST_F(MainSceneTest, NetworkErrorStopsTheTickButAPendingBackKeyStillRuns) {
    enter();
    game()->networkError = true;
    // A baseline is needed because the boot has already asked. Twelve ticks are longer than the
    // eleven-tick period, so a running tick would have raised the count at least once.
    const size_t wifi = bridgeCalls("isWifi");
    ticks(12);
    EXPECT_EQ(bridgeCalls("isWifi"), wifi);
    EXPECT_TRUE(game()->networkErrorNoticed);
    // With needBackKey at 1 a key press is parked until the next tick. With 0 it acts at once,
    // which would not show whether the halted tick still looks at parked keys.
    game()->systemConfig->needBackKey = 1;
    touches.backKey();
    EXPECT_TRUE(mainScene()->isBackKeyPending());
    ticks(1);
    EXPECT_FALSE(mainScene()->isBackKeyPending());
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"您确定要退出游戏么？"});
}

TEST_F(MainSceneTest, BackKeyTwiceShowsTheQuitPromptThenLeaves) {
    enter();
    // The precondition for leaving out ticks(): with needBackKey at 0 both key presses below are
    // handled inside backKey() itself.
    ASSERT_EQ(game()->systemConfig->needBackKey, 0);
    touches.backKey();
    auto shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "您确定要退出游戏么？");
    EXPECT_EQ(shown[0].style, 2);
    EXPECT_EQ(shown[0].zOrder, 100000000);
    EXPECT_EQ(bridgeCalls("exitCurGame"), 0u);
    // The prompt is still open, so the second press counts as the answer and leaves without a
    // button being pressed.
    touches.backKey();
    EXPECT_EQ(bridgeCalls("exitCurGame"), 1u);
}

TEST_F(MainSceneTest, QuitPromptOkLeavesTheGame) {
    enter();
    touches.backKey();
    // The arguments are the dialog's index and the button's index; 1 is the button that confirms.
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_EQ(bridgeCalls("exitCurGame"), 1u);
    // The open-prompt count has to return to 0 when the button closes the dialog, not just when
    // the game ends.
    EXPECT_EQ(mainScene()->getQuitPromptCount(), 0);
}

// Launches with needBackKey at 1, so tests built on it must run a tick after a key press before
// they check its effect.
class PendingBackKeyTest : public MainSceneTest {
protected:
    PendingBackKeyTest() : MainSceneTest(withBackKey()) {}
    // Static because it runs while the base class is being constructed, before the object has any
    // usable members.
    static Options withBackKey() {
        Options options;
        options.needBackKey = 1;
        return options;
    }
};

// No configuration packet: the start-up placeholder never enters the game.
class NotEnteredTest : public MainSceneTest {
protected:
    NotEnteredTest() : MainSceneTest(noKey()) {}
    static Options noKey() {
        Options options;
        options.installKey = false;
        return options;
    }
    // The file has to be gone before the launch reads it. std::filesystem::remove returns false
    // for a file that is not there instead of throwing.
    void beforeLaunch() override { std::filesystem::remove(data.file("amf/1100003.amf")); }
};

TEST_F(NotEnteredTest, BeforeEntryTheBackKeyWaitsForTheTickAndTheTutorialSwallowsIt) {
    touches.backKey();
    EXPECT_TRUE(mainScene()->isBackKeyPending()) << "the built-in needBackKey is 1";
    ticks(2);
    EXPECT_FALSE(game()->enteredGame);
    // The tick uses the key up even though no prompt follows. Left parked, it would fire after
    // entry, long after the player pressed it.
    EXPECT_FALSE(mainScene()->isBackKeyPending());
    const auto texts = dialogTexts();
    // Looks for the prompt text alone instead of asking for an empty list, since other dialogs may
    // be up before entry.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "您确定要退出游戏么？"), 0);
}

// The waiting view is opened and closed by notifications. While it is up, the tick handles the
// parked key without opening the quit prompt behind it.
TEST_F(PendingBackKeyTest, UnderTheWaitingViewTheKeyDoesNothing) {
    enter();
    engine::NotificationCenter::getInstance().postNotification("NOTIFIC_WAITING");
    ASSERT_NE(mainScene()->getWaitingView(), nullptr);
    touches.backKey();
    ticks(1);
    EXPECT_TRUE(dialogTexts().empty());
    engine::NotificationCenter::getInstance().postNotification("NOTIFIC_CANCEL_WAITING");
    EXPECT_EQ(mainScene()->getWaitingView(), nullptr);
}

// Walks down the chain one stage at a time: dialog layer, fight result, page stack, quit prompt.
// Each stage must leave nothing behind, or the next key press would be spent on the leftover.
TEST_F(PendingBackKeyTest, TheChainClosesTheTopmostThingFirst) {
    enter();
    HelloWorld* scene = mainScene();
    // A plain child of the dialog layer is removed.
    auto* plain = engine::Node::create();
    // A bare Node has no layer stack to close, so it takes the branch that removes the child
    // itself.
    scene->getDialogLayer()->addChild(plain);
    touches.backKey();
    ticks(1);
    EXPECT_EQ(scene->getDialogLayer()->getChildrenCount(), 0u);
    // A screen on the dialog layer closes itself.
    auto* dialogScreen = CustomerLayer::createWithPriority<CustomerLayer>(-2201000);
    auto* inner = CustomerLayer::createWithPriority<CustomerLayer>(-2202000);
    scene->getDialogLayer()->addChild(dialogScreen);
    // With a layer on its stack the screen closes that layer first and stays where it is, unlike
    // the plain node above.
    dialogScreen->pushNormalLayer(inner, false);
    touches.backKey();
    ticks(1);
    EXPECT_TRUE(dialogScreen->getLayerStack().empty()) << "closeCurLayer reached the screen";
    // The key emptied the screen's stack but left the screen on the dialog layer. It is removed by
    // hand so that the next key gets past this layer.
    dialogScreen->removeFromParentAndCleanup(true);
    // An open fight result leaves with its sound and its notification.
    engine::Layer* result = createScreen("FightResultViewController", -301000);
    scene->addChild(result);
    // Confirms that GameData knows the screen, since the key is expected to close it through that
    // pointer and clear it.
    ASSERT_NE(game()->fightResultScreen, nullptr);
    // Both recorders start here, after the earlier closings, so the counts below belong to the
    // fight result.
    testing_support::NotificationRecorder posts({"PLAYER_FIGHT_WIN_WITH_NPC"});
    testing_support::SoundRecorder sounds;
    touches.backKey();
    ticks(1);
    EXPECT_EQ(game()->fightResultScreen, nullptr);
    EXPECT_EQ(posts.count("PLAYER_FIGHT_WIN_WITH_NPC"), 1u);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    // A stacked page is popped.
    scene->tabBarChange(5);
    ASSERT_EQ(pages()->getLayerStack().size(), 1u);
    touches.backKey();
    ticks(1);
    // The pop is given 30 frames to finish before the container is expected to be empty.
    frames(30);
    EXPECT_EQ(scene->getPageContainer()->getChildrenCount(), 0u);
    // Nothing left: the quit prompt.
    touches.backKey();
    ticks(1);
    // Comparing the whole list shows that none of the earlier key presses left a quit prompt open
    // as well.
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"您确定要退出游戏么？"});
}

TEST_F(MainSceneTest, TabOnePushesTheWorldMapAndHidesTheHeadBar) {
    enter();
    HelloWorld* scene = mainScene();
    // The hold lasts ten seconds and no frames run before the check, so it cannot have expired by
    // itself; the tab change must have released it.
    engine::Director::getInstance()->getTouchHolds()->hold(nullptr, 10.0f, "test");
    ASSERT_FALSE(testing_support::touchDispatchOn());
    scene->tabBarChange(1);
    EXPECT_TRUE(testing_support::touchDispatchOn()) << "every hold is released";
    ASSERT_EQ(pages()->getLayerStack().size(), 1u);
    engine::Layer* area = pages()->getLayerStack().front();
    // One thousand beyond the container's own -300000, which places the page ahead of its
    // container.
    EXPECT_EQ(area->getTouchPriority(), -301000);
    EXPECT_EQ(area->getPosition(), engine::Point(0, 0));
    EXPECT_EQ(area->getContentSize(), engine::Size(320, 480));
    EXPECT_FALSE(scene->getHeadView()->isVisible());
    EXPECT_EQ(dynamic_cast<BottomView*>(scene->getBottomView())->selectedTab(), 1);
    // Tab 0 has no page of its own: it empties the container and brings back the head bar that tab
    // 1 hid.
    scene->tabBarChange(0);
    EXPECT_TRUE(scene->getHeadView()->isVisible());
    EXPECT_EQ(scene->getPageContainer()->getChildrenCount(), 0u);
}

TEST_F(MainSceneTest, EveryTabChangeEmptiesTheLayersAndNothingChangesUnderTheLock) {
    enter();
    HelloWorld* scene = mainScene();
    // Fills the window layer, dialog layer and animation layer and shows the close button first,
    // so that the single tab change below has something to clear in each place.
    scene->getWindowLayer()->addChild(engine::Node::create());
    scene->getDialogLayer()->addChild(engine::Node::create());
    dynamic_cast<HeadViewController*>(scene->getHeadView())->showCloseBtn(true);
    ASSERT_NE(scene->showAnimation("fight.icon", "animation/tools/battleicon"), nullptr);
    ASSERT_GT(scene->getAnimationLayer()->getChildrenCount(), 0u);
    scene->tabBarChange(5);
    EXPECT_EQ(scene->getAnimationLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(scene->getWindowLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(scene->getDialogLayer()->getChildrenCount(), 0u);
    EXPECT_FALSE(dynamic_cast<HeadViewController*>(scene->getHeadView())->isCloseBtnShown());
    EXPECT_EQ(scene->getCurrentTab(), 5);
    // Under the lock tabBarChange() changes nothing. The visible head bar is a second proof,
    // because tab 1 would have hidden it.
    game()->tabSwitchLocked = true;
    scene->tabBarChange(1);
    EXPECT_EQ(scene->getCurrentTab(), 5);
    EXPECT_TRUE(scene->getHeadView()->isVisible());
}

// The tab change goes ahead but no page is built without a player. The container stays empty and
// the log gives the reason.
TEST_F(MainSceneTest, HeroTabWithoutAPlayerLeavesTheContainerEmpty) {
    enter();
    game()->setHostPlayer(nullptr);
    mainScene()->tabBarChange(2);
    EXPECT_EQ(mainScene()->getPageContainer()->getChildrenCount(), 0u);
    EXPECT_TRUE(logs().mentions("hero page: no host player or main hero"));
}

class ClosedShopTest : public MainSceneTest {
protected:
    ClosedShopTest() : MainSceneTest(closed()) {}
    static Options closed() {
        Options options;
        options.shopIsVisible = 0;
        return options;
    }
};

// With shopIsVisible at 0 the tab shows a message in place of a page, so nothing is pushed into
// the container.
TEST_F(ClosedShopTest, TheGemStoreTabShowsTheClosedMessage) {
    enter();
    mainScene()->tabBarChange(4);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"封测期间宝石商店不能访问！"});
    EXPECT_EQ(mainScene()->getPageContainer()->getChildrenCount(), 0u);
}

TEST_F(MainSceneTest, SkillNotificationOpensTheBagOnItsSkillTab) {
    enter();
    engine::NotificationCenter::getInstance().postNotification("SHOW_SKILL_IN_MYITEM_VIEW");
    // Both the tab change and the choice of the inner tab happen inside the post, with no tick in
    // between. The bag must therefore exist before its inner tab is set.
    EXPECT_EQ(mainScene()->getCurrentTab(), 3);
    auto* bag = dynamic_cast<MyItemViewController*>(mainScene()->getMyItemView());
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->selectedTab(), 1);
}

TEST_F(MainSceneTest, ABagPageFreedUnderTheTabLockIsNeverReached) {
    enter();
    mainScene()->tabBarChange(3);
    ASSERT_NE(mainScene()->getMyItemView(), nullptr);
    // The lock comes before the page is freed, so the notification below cannot build a new bag by
    // changing tabs and has to cope with none.
    game()->tabSwitchLocked = true;
    pages()->clearAllChild();
    // Removal may leave the page alive in the autorelease pool. Draining it makes sure the page is
    // really gone before the scene's pointer is checked.
    drainPool();
    EXPECT_EQ(mainScene()->getMyItemView(), nullptr);
    // The handler finds the tab locked and no bag, and must do without both. Using a stale pointer
    // here would touch freed memory.
    engine::NotificationCenter::getInstance().postNotification("SHOW_EQ_IN_MYITEM_VIEW");
    EXPECT_EQ(mainScene()->getCurrentTab(), 3);
}

TEST_F(MainSceneTest, TheTabBarTakesOnlyItsBand) {
    enter();
    tap(190, 30);
    EXPECT_EQ(mainScene()->getCurrentTab(), 3);
    tap(300, 30);
    EXPECT_EQ(mainScene()->getCurrentTab(), 5);
    // Far above the band that the two taps at y 30 hit, so the tab stays at 5.
    tap(10, 200);
    EXPECT_EQ(mainScene()->getCurrentTab(), 5);
}

TEST_F(MainSceneTest, BattleLoadingLayerComesAndGoes) {
    enter();
    HelloWorld* scene = mainScene();
    scene->enterMiniGame();
    engine::Layer* loading = scene->getBattleLoadingLayer();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTouchPriority(), -1200000);
    EXPECT_EQ(loading->getZOrder(), 1200000);
    scene->quitMiniGame();
    EXPECT_EQ(scene->getBattleLoadingLayer(), nullptr);
    // With a fight running, enterMiniGame() makes no loading layer and goes to tab 0 instead. Tab
    // 5 is chosen first so that the move to 0 can be seen.
    game()->fightRunning = true;
    scene->tabBarChange(5);
    scene->enterMiniGame();
    EXPECT_EQ(scene->getBattleLoadingLayer(), nullptr);
    EXPECT_EQ(scene->getCurrentTab(), 0);
}

// One row: the value put into configChange, the dialog text it brings up, the value left behind
// and what checkConfigChange() returns.
struct ConfigCase {
    int change;
    const char* text;
    int after;
    bool returns;
};

class ConfigChangeTest : public MainSceneTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigChangeTest, ShowsItsDialogOnce) {
    const ConfigCase& c = GetParam();
    enter();
    game()->configChange = c.change;
    EXPECT_EQ(mainScene()->checkConfigChange(false), c.returns);
    EXPECT_EQ(game()->configChange, c.after);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{c.text});
    // The tick runs the same check, so the value left behind, 0 or -1, has to be one that opens no
    // dialog. Otherwise the text would appear again.
    ticks(3);
    EXPECT_EQ(dialogTexts().size(), 1u) << "shown once";
}

// Values 1 and 2 reset to 0 and return true, while 3 shows the same text as 2 but leaves -1 and
// returns false. The texts are compared byte for byte: the first has an ASCII comma, the others a
// full-width one.
INSTANTIATE_TEST_SUITE_P(Values, ConfigChangeTest,
                         ::testing::Values(ConfigCase{1, "有最新的资源,点击更新", 0, true},
                                           ConfigCase{2, "有最新的资源，点击重启更新", 0, true},
                                           ConfigCase{3, "有最新的资源，点击重启更新", -1, false}));

TEST_F(MainSceneTest, TheRestartButtonReachesTheEndHook) {
    enter();
    testing_support::EndHookRecorder ends;
    game()->configChange = 2;
    // The dialog comes from the tick this time, not from a direct call to checkConfigChange().
    ticks(1);
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);
    EXPECT_EQ(ends.calls(), 1);
}

TEST_F(MainSceneTest, InABattleNoDialogButTheStringsCountGoesOn) {
    enter();
    game()->inBattle = true;
    game()->configChange = 1;
    EXPECT_FALSE(mainScene()->checkConfigChange(false));
    EXPECT_TRUE(dialogTexts().empty());
    // The value stays at 1 during a battle, so the change is put off and not lost. The false
    // return matches that nothing was shown.
    EXPECT_EQ(game()->configChange, 1);
}

TEST_F(MainSceneTest, InjectedErrorRepliesShowTheMainScenesDialogs) {
    enter();
    ReplyInjector injector(*game()->dataManager);
    injector.deliver("PlayerAction.any", ReplyInjector::errorReply(64));
    // Code 67 displays the text carried by the reply, while 64 and 66 have fixed texts. The
    // dialogs are listed in the order the replies were delivered.
    injector.deliver("PlayerAction.any", ReplyInjector::errorReply(67, "维护"));
    injector.deliver("PlayerAction.any", ReplyInjector::errorReply(66));
    EXPECT_EQ(dialogTexts(), (std::vector<std::string>{"认证失败，是否重新连接？", "维护",
                                                       "用户数据不同步，请重启进行同步！"}));
    // Index 0 is the dialog for code 64, the first one delivered.
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_EQ(bridgeCalls("exitCurGame"), 1u) << "64 offers to reconnect but leaves";
}

TEST_F(MainSceneTest, TheDataOutOfStepButtonEndsAndRestarts) {
    enter();
    testing_support::EndHookRecorder ends;
    ReplyInjector injector(*game()->dataManager);
    injector.deliver("PlayerAction.any", ReplyInjector::errorReply(66));
    // The button stops the director, pauses the music and asks the host for a restart at once. The
    // end hook is checked after one more frame.
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(bridgeCalls("restartCurGame"), 1u);
    auto audio = engine::AudioEngine::getInstance().logLines();
    EXPECT_EQ(audio.back(), "pauseBackgroundMusic");
    frames(1);
    EXPECT_EQ(ends.calls(), 1);
}

TEST_F(MainSceneTest, ANewClientDialogOpensTheDownloadAddress) {
    enter();
    // Builds the reply by hand: the integer needDownLoad set to 1 asks for the dialog, and
    // downloadUrl is the address its button passes on.
    orn::OrnASObject* reply = orn::OrnASObject::objectWithoutClassName(2);
    reply->appendChild(orn::OrnASObject::objectWithKeyAndValues<int>("needDownLoad", 1, orn::kTypeInteger));
    reply->appendChild(
        orn::OrnASObject::objectWithKeyAndValueForString("downloadUrl", "http://example.invalid/new"));
    ReplyInjector injector(*game()->dataManager);
    injector.deliver("PlayerAction.any", reply);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"请更新新的客户端"});
    ASSERT_TRUE(dialogs.press(0, 1));
    auto opts = host->callsOf("thirdpartOpt");
    ASSERT_FALSE(opts.empty());
    // The address must reach the host unchanged, as the second argument.
    EXPECT_EQ(opts.back().arguments, (std::vector<std::string>{"112", "http://example.invalid/new"}));
}

TEST_F(MainSceneTest, EveryObservedNotificationReachesItsHandler) {
    enter();
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    HelloWorld* scene = mainScene();
    // Checks registration alone, including names whose handlers are not set off below.
    for (const char* name :
         {"NEED_DOWNLOAD_CLIENT_ERROR", "NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING", "SHOW_EQ_IN_MYITEM_VIEW",
          "SHOW_ITEM_IN_MYITEM_VIEW", "SHOW_SKILL_IN_MYITEM_VIEW", "SHOW_HOME_VIEW", "SHOW_AREA_VIEW",
          "SHOW_MONSTER_VIEW", "SHOW_OTHER_VIEW", "SHOW_MY_ITEM_VIEW", "GAME_RESTART_EVENT",
          "SYNC_PLAYER_INFO", "ZUR_BUY_GOLD_SUCC", "nativeGetFreeGoldSucc"})
        EXPECT_TRUE(center.hasObserver(scene, name)) << name;
    struct Case {
        const char* name;
        int tab;
    };
    // Neighbouring rows expect different tabs, so a handler that did nothing would leave the
    // previous tab and fail. That is why the two rows that lead to tab 3 are kept apart.
    for (const Case& c :
         {Case{"SHOW_AREA_VIEW", 1}, Case{"SHOW_MONSTER_VIEW", 2}, Case{"SHOW_MY_ITEM_VIEW", 3},
          Case{"SHOW_OTHER_VIEW", 5}, Case{"SHOW_HOME_VIEW", 0}, Case{"SHOW_ITEM_IN_MYITEM_VIEW", 3}}) {
        center.postNotification(c.name);
        EXPECT_EQ(scene->getCurrentTab(), c.tab) << c.name;
    }
    center.postNotification("GAME_RESTART_EVENT");
    EXPECT_EQ(bridgeCalls("restartCurGame"), 1u);
}

// since is the age in seconds of the stored first entry; a null event means that nothing may be
// logged.
struct ReturnCase {
    double since;
    const char* event;
};

class ReturnDayTest : public MainSceneTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnDayTest, LogsTheReturnDay) {
    enter();
    // enterGame only looks at the stored time with a host player; run it again with one.
    game()->setHostPlayer(orn::Player::createPlayer("Ayla", 1));
    engine::UserDefault::getInstance().setDoubleForKey("FIRST_ENTER_GAME", game()->now() - GetParam().since);
    // The boot has logged events already, so the test looks for exactly one more and not for a
    // total.
    const size_t before = bridgeCalls("quillfenLogEvent");
    mainScene()->enterGame();
    auto events = host->callsOf("quillfenLogEvent");
    if (GetParam().event) {
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back().arguments.front(), GetParam().event);
    } else {
        EXPECT_EQ(events.size(), before);
    }
}

// A day is 86400 seconds. Exactly one day logs nothing and one second more logs the next-day
// event. The fourth-day event covers more than three days (259200) up to and including four
// (345600), and 345601 is outside again.
INSTANTIATE_TEST_SUITE_P(Days, ReturnDayTest,
                         ::testing::Values(ReturnCase{86400, nullptr}, ReturnCase{86401, "ReturnOnNextDay"},
                                           ReturnCase{259201, "ReturnOn4thDay"},
                                           ReturnCase{345600, "ReturnOn4thDay"},
                                           ReturnCase{345601, nullptr}));

TEST_F(MainSceneTest, FirstEntryStoresNow) {
    enter();
    game()->setHostPlayer(orn::Player::createPlayer("Ayla", 1));
    // A stored 0 stands for no first entry yet, so enterGame() writes the current time instead of
    // working out a return day. The check allows one second of drift.
    engine::UserDefault::getInstance().setDoubleForKey("FIRST_ENTER_GAME", 0);
    mainScene()->enterGame();
    EXPECT_NEAR(engine::UserDefault::getInstance().getDoubleForKey("FIRST_ENTER_GAME"), game()->now(), 1.0);
}

TEST_F(MainSceneTest, APurchaseWithoutAPendingEntrySendsNothing) {
    enter();
    testing_support::RequestRecorder requests(*game()->dataManager);
    // The notification carries just the product name. The purchase data has to come from the
    // stored entry, and without one there is nothing to send.
    engine::NotificationCenter::getInstance().postNotification("ZUR_BUY_GOLD_SUCC",
                                                               engine::String::create("gems.small"));
    ticks(1);
    EXPECT_EQ(countOf(requests.actions(), "ShopAction.buyIngotForAmazon"), 0u);
    EXPECT_TRUE(logs().mentions("no pending purchase for product gems.small"));
}

TEST_F(MainSceneTest, AConfirmedPurchaseSendsItsStoredDataAndTheCreditClearsIt) {
    enter();
    game()->setHostPlayer(orn::Player::createPlayer("Ayla", 1));
    // The test's own key is installed before it signs the purchase, so that signature and key
    // belong together.
    testing_support::StoreKeys::store().installAsStoreKey();
    const std::string data = testing_support::purchaseJson("order-1", kGemPackProduct);
    const std::string signature = testing_support::StoreKeys::store().sign(data);
    ZURGoldManager* store = ZURGoldManager::getInstance();
    // The entry has to be stored before the notification is posted, because the handler looks it
    // up by product.
    ASSERT_TRUE(store->saveBuyIngotInfo({"order-1", kGemPackProduct, data, signature}));
    testing_support::RequestRecorder requests(*game()->dataManager);
    engine::NotificationCenter::getInstance().postNotification("ZUR_BUY_GOLD_SUCC",
                                                               engine::String::create(kGemPackProduct));
    // The request goes out within the post, with no tick needed, unlike the player sync.
    ASSERT_EQ(countOf(requests.actions(), "ShopAction.buyIngotForAmazon"), 1u);
    engine::Array* values = requests.requests().back().arguments->getChildren();
    // Fatal, because indexes 3 and 4 are read and cast without a check below.
    ASSERT_GE(values->count(), 5u);
    // The signature covers the exact bytes of the data, so both must arrive exactly as stored.
    EXPECT_EQ(static_cast<orn::OrnASObject*>(values->objectAtIndex(3))->getStringValue(), data);
    EXPECT_EQ(static_cast<orn::OrnASObject*>(values->objectAtIndex(4))->getStringValue(), signature);
    // The entry is expected to be gone after the tick that brings the credit, so a purchase is not
    // forgotten before the server has answered.
    ticks(1);
    EXPECT_TRUE(store->pendingPurchases().empty()) << "the emulated credit clears the entry";
}

TEST_F(MainSceneTest, FreeGoldWithoutANumberDoesNothing) {
    enter();
    testing_support::RequestRecorder requests(*game()->dataManager);
    // An empty dictionary has no amount under any key, so the handler must stop before it builds a
    // request.
    engine::NotificationCenter::getInstance().postNotification("nativeGetFreeGoldSucc",
                                                               engine::Dictionary::create());
    ticks(1);
    EXPECT_EQ(countOf(requests.actions(), "ShopAction.getFreeIngotForAmazon"), 0u);
}

TEST_F(MainSceneTest, AfterTheSceneIsDestroyedAParkedCode66TouchesNothing) {
    enter();
    // The gateway outlives the scene, so its pointer is taken now and used after the director is
    // reset.
    DataManager* gateway = game()->dataManager;
    gateway->parkReply("PlayerAction.any", ReplyInjector::errorReply(66), nullptr, nullptr, false);
    // Resetting the director lets go of the scene, and draining the pool ends the last pending
    // references. Only then can the cleared GameData pointers be checked.
    engine::Director::resetInstance();
    drainPool();
    EXPECT_EQ(game()->mainScene, nullptr);
    EXPECT_EQ(game()->windowLayer, nullptr);
    EXPECT_EQ(game()->dialogLayer, nullptr);
    // Delivers the reply that was parked while the scene was alive; the injected one below arrives
    // when it is already gone. Both have to find no main scene to call.
    gateway->tick(0.1f);
    ReplyInjector injector(*gateway);
    injector.deliver("PlayerAction.any", ReplyInjector::errorReply(66));
    EXPECT_EQ(bridgeCalls("restartCurGame"), 0u);
    EXPECT_FALSE(gateway->hasParkedReply());
}

// Launches with withGl set, because the test deletes a real texture name through GL.
class FireTextureTest : public MainSceneTest {
protected:
    FireTextureTest() : MainSceneTest(withGl()) {}
    static Options withGl() {
        Options options;
        options.withGl = true;
        return options;
    }
};

TEST_F(FireTextureTest, ATextureDeletedBehindTheCacheRestartsAfterTheForeground) {
    enter();
    engine::Texture2D* fire = engine::TextureCache::getInstance().addImage("ui/fire.png");
    ASSERT_NE(fire, nullptr);
    GLuint name = fire->getName();
    ASSERT_NE(name, 0u);
    // GL forgets the name but the cache still holds the Texture2D that carries it. That is the
    // state a lost context leaves behind.
    glDeleteTextures(1, &name);
    ticks(2);
    EXPECT_EQ(bridgeCalls("restartCurGame"), 0u) << "only a return from the background checks";
    app().enterBackground();
    app().enterForeground();
    // Coming back to the foreground arms the check and the next tick carries it out, so one tick
    // is enough for the restart.
    ticks(1);
    EXPECT_EQ(bridgeCalls("restartCurGame"), 1u);
    EXPECT_TRUE(logs().mentions("=====================GL_FALSE"));
}

// Removes the picture before the launch, so the cache has no texture to test. That must not be
// mistaken for a lost context, or the game would restart after each return from the background.
class NoFireTextureTest : public MainSceneTest {
protected:
    void beforeLaunch() override { std::filesystem::remove(data.file("ui/fire.png")); }
};

TEST_F(NoFireTextureTest, AMissingPictureIsLoggedOnceAndNeverRestarts) {
    enter();
    app().enterBackground();
    app().enterForeground();
    ticks(2);
    EXPECT_EQ(bridgeCalls("restartCurGame"), 0u);
    EXPECT_TRUE(logs().mentions("ui/fire.png: no texture to check the GL context with"));
}

}  // namespace
