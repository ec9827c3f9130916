/*
 * Exercises the game's view singleton together with the managers for windows, dialogs and sound.
 * The fixture gives the view a fresh root layer, and tests that need the window, dialog and top
 * layers call initGame first to build them there. The tests then act through notifications, the
 * back key, ticks and direct manager calls, and read the results from the scene tree and from the
 * calls recorded by the host. State lives in singletons, so the teardown has to destroy them
 * before the next test starts.
 */
#include "ui/kit/GameView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "ui/kit/AudioManager.h"
#include "ui/kit/CustomerAdView.h"
#include "ui/kit/DialogLayer.h"
#include "ui/kit/DialogManager.h"
#include "ui/kit/MenuItemSingleImage.h"
#include "ui/kit/NodeLoaderRegistry.h"
#include "ui/kit/TopLayer.h"
#include "ui/kit/WindowLayer.h"
#include "ui/kit/WindowManager.h"

namespace {

using Args = std::vector<std::string>;

// Counts the calls it receives: initSucc when the manager has put it on screen, keyBackClicked
// when the back key is passed to it.
class ProbeWindow : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(ProbeWindow)
    void initSucc() override { ++initSuccCalls; }
    void keyBackClicked() override { ++backs; }
    int initSuccCalls = 0;
    int backs = 0;
};

class GameViewTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        root = engine::Layer::create();
        scene()->addChild(root);
        view()->setRootNode(root);
    }
    void TearDown() override {
        // Showing a native dialog pauses the director and a test may end in that state, so the
        // pause is lifted before anything is torn down.
        director()->resume();
        WindowManager::Destory();
        DialogManager::Destory();
        AudioManager::Destroy();
        GameView::destroyInstance();
        NodeLoaderRegistry::getInstance().clear();
        SaveDirTest::TearDown();
    }
    GameView* view() const { return GameView::getInstance(); }
    engine::Node* windows() const { return view()->getWindowLayer(); }
    // Bypasses the window manager, so a test can choose z-order and touch priority independently
    // of each other.
    ProbeWindow* addWindowAt(int z, int priority) {
        ProbeWindow* window = ProbeWindow::create(priority);
        windows()->addChild(window, z);
        return window;
    }
    std::vector<std::string> nativeDialogs() const {
        std::vector<std::string> texts;
        // Only calls whose first argument is "111" count as dialogs. Their second argument joins
        // title, message, button texts and the notification to post with "|".
        for (const auto& call : host->callsOf("thirdpartOpt"))
            if (!call.arguments.empty() && call.arguments[0] == "111") texts.push_back(call.arguments.at(1));
        return texts;
    }
    std::vector<std::string> loggedEvents() const {
        std::vector<std::string> names;
        for (const auto& call : host->callsOf("quillfenLogEvent")) names.push_back(call.arguments.front());
        return names;
    }

    engine::Layer* root = nullptr;
};

}  // namespace

TEST_F(GameViewTest, InitGameAddsTheThreeLayersLogsTheStartAndRegistersTheLoaders) {
    view()->initGame();
    auto* windowLayer = dynamic_cast<WindowLayer*>(view()->getWindowLayer());
    auto* dialogLayer = dynamic_cast<DialogLayer*>(view()->getDialogLayer());
    TopLayer* top = view()->getTopLayer();
    ASSERT_TRUE(windowLayer && dialogLayer && top);
    EXPECT_EQ(windowLayer->getParent(), root);
    // For all three layers the touch priority is the z-order negated, so the layer drawn on top
    // has the lowest number.
    EXPECT_EQ(windowLayer->getZOrder(), 800000);
    EXPECT_EQ(windowLayer->getTouchPriority(), -800000);
    EXPECT_EQ(dialogLayer->getZOrder(), 2200000);
    EXPECT_EQ(dialogLayer->getTouchPriority(), -2200000);
    EXPECT_EQ(top->getZOrder(), 100010000);
    EXPECT_EQ(top->getTouchPriority(), -100010000);
    EXPECT_EQ(loggedEvents(), (Args{"APP_START"}));

    NodeLoaderRegistry& loaders = NodeLoaderRegistry::getInstance();
    EXPECT_EQ(loaders.size(), 5u);
    for (const char* name : {"CustomerSprite", "MenuItemSingleImage", "MenuItemImageLabelFnt",
                             "MenuItemImageLabel", "CustomerSpriteBar"})
        EXPECT_TRUE(loaders.hasLoader(name)) << name;
    EXPECT_NE(dynamic_cast<MenuItemSingleImage*>(loaders.createNode("MenuItemSingleImage")), nullptr);
    EXPECT_EQ(loaders.createNode("Unknown"), nullptr);
}

TEST_F(GameViewTest, WithoutARootNodeNothingIsAdded) {
    view()->setRootNode(nullptr);
    view()->initGameLayers();
    EXPECT_EQ(view()->getWindowLayer(), nullptr);
    // The old root is checked as well, to show that the layers were not added to it after the view
    // had lost it.
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_TRUE(logs().mentions("no root node"));
}

TEST_F(GameViewTest, QuitConfirmationEndsTheGameOnZeroAndResumesOtherwise) {
    view()->initGame();
    auto& centre = engine::NotificationCenter::getInstance();
    director()->pause();
    // The number sent along is the choice made in the dialog: 1 resumes the game and leaves it
    // running, 0 asks the host to end it.
    centre.postNotification("QUIT_GAME_CONFIRM", engine::Integer::create(1));
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(host->callsOf("exitCurGame").empty());
    centre.postNotification("QUIT_GAME_CONFIRM", engine::Integer::create(0));
    EXPECT_EQ(host->callsOf("exitCurGame").size(), 1u);

    director()->pause();
    centre.postNotification("NAVITE_DIALOG_CALLBACK");
    EXPECT_FALSE(director()->isPaused());
    centre.postNotification("NOTIFIC_WAITING");
    EXPECT_TRUE(view()->isWaiting());
    centre.postNotification("NOTIFIC_CANCEL_WAITING");
    EXPECT_FALSE(view()->isWaiting());
}

TEST_F(GameViewTest, BackKeyGoesToTheTopmostDialogThenWindowThenTheQuitDialog) {
    view()->initGame();
    // No window or dialog is open yet, so the key falls through to the native quit dialog. The
    // director is resumed afterwards because native dialogs are ignored while it is paused.
    view()->keyBackClicked();
    ASSERT_EQ(nativeDialogs().size(), 1u);
    EXPECT_EQ(nativeDialogs()[0], "Hint|Are you sure to quit|Quit|Back||QUIT_GAME_CONFIRM");
    director()->resume();

    ProbeWindow* lower = addWindowAt(1000, -801000);
    ProbeWindow* upper = addWindowAt(2000, -802000);
    view()->keyBackClicked();
    EXPECT_EQ(upper->backs, 1);
    EXPECT_EQ(lower->backs, 0);
    // The dialog layer is asked before the window layer, so the upper window's count stays at 1
    // even though it is still open.
    ProbeWindow* dialog = ProbeWindow::create(-2201000);
    view()->getDialogLayer()->addChild(dialog);
    view()->keyBackClicked();
    EXPECT_EQ(dialog->backs, 1);
    EXPECT_EQ(upper->backs, 1);
    EXPECT_EQ(nativeDialogs().size(), 1u);
}

TEST_F(GameViewTest, TickTurnsFreeGoldIntoAToastAnEventAndAPlayerInfoChange) {
    view()->initGame();
    testing_support::NotificationRecorder posts({"PLAYER_INFO_CHANGE"});
    // Left on the view for the next tick to pick up. The tick sets it back to 0, so the same gold
    // is not announced twice.
    view()->pendingFreeGold = 25;
    view()->tick(0.1f);
    step();
    EXPECT_NE(testing_support::findLabelWithText(view()->getTopLayer(), "Get 25 Gold"), nullptr);
    EXPECT_EQ(loggedEvents().back(), "OFFERWALL_25_COINS");
    EXPECT_EQ(posts.count("PLAYER_INFO_CHANGE"), 1u);
    EXPECT_EQ(view()->pendingFreeGold, 0);
    // An id that matches no product is still cleared and still posts a change, which takes the
    // count from 1 to 2.
    view()->pendingProductId = "unknown.sku";
    view()->tick(0.1f);
    EXPECT_TRUE(view()->pendingProductId.empty());
    EXPECT_EQ(posts.count("PLAYER_INFO_CHANGE"), 2u);
}

TEST_F(GameViewTest, RestartReplacesTheSceneAtTheNextFrame) {
    view()->initGame();
    engine::Scene* old = scene();
    // Keeps the old scene readable after it is replaced. It also keeps its address from being
    // reused by the new scene, which would spoil the final comparison.
    engine::Retained<engine::Scene> keep(old);
    GameView* before = view();
    before->restartGame();
    // Still alive after its own call: only the scene's children went.
    EXPECT_EQ(old->getChildrenCount(), 0u);
    EXPECT_EQ(before->getRootNode(), root);
    // The restart only schedules the new scene; the old one remains current until frames are
    // stepped.
    EXPECT_EQ(scene(), old);
    step(2);
    EXPECT_NE(scene(), old);
}

TEST_F(GameViewTest, WindowOrderAndPriorityRules) {
    view()->initGame();
    WindowManager* windowsManager = WindowManager::getInstance();
    addWindowAt(3000, -801000);
    addWindowAt(3500, -802000);
    // The expected values are the next whole thousand past the furthest window: 3500 gives 4000
    // and 9000 gives 10000. Priorities go the other way, -900000 to -901000 and -801500 to
    // -802000.
    EXPECT_EQ(windowsManager->getCurWindowZOrder(), 4000);
    // Emptied between cases, because windows left from the last one would still count.
    windows()->removeAllChildrenWithCleanup(true);
    addWindowAt(2500, -801000);
    addWindowAt(9000, -801000);
    EXPECT_EQ(windowsManager->getCurWindowZOrder(), 10000);
    windows()->removeAllChildrenWithCleanup(true);

    addWindowAt(1000, -900000);
    EXPECT_EQ(windowsManager->getCurWindowPriority(), -901000);
    windows()->removeAllChildrenWithCleanup(true);
    addWindowAt(1000, -801500);
    EXPECT_EQ(windowsManager->getCurWindowPriority(), -802000);
}

TEST_F(GameViewTest, QueuedWindowWaitsForAnEmptyWindowLayer) {
    view()->initGame();
    WindowManager* manager = WindowManager::getInstance();
    ProbeWindow* open = addWindowAt(1000, -801000);
    ProbeWindow* queued = ProbeWindow::create(0);
    manager->addWindowToSeq(queued);
    // The layer still holds a window, so this tick must leave the queue as it is.
    manager->tick();
    EXPECT_EQ(queued->getParent(), nullptr);
    EXPECT_EQ(manager->queuedCount(), 1u);

    open->removeFromParentAndCleanup(true);
    manager->tick();
    EXPECT_EQ(queued->getParent(), windows());
    EXPECT_EQ(manager->queuedCount(), 0u);
    EXPECT_EQ(queued->initSuccCalls, 1);
    // Created with priority 0, the window is given its place by the manager: 1000 below the
    // layer's own -800000, and z-order 1000 as the first window.
    EXPECT_EQ(queued->getTouchPriority(), -801000);
    EXPECT_EQ(queued->getZOrder(), 1000);
    EXPECT_EQ(queued->getDimLayer(), nullptr);
    // The window starts below its final place and slides up to 0, which 30 frames are enough for.
    EXPECT_LT(queued->getPosition().y, 0);
    step(30);
    EXPECT_EQ(queued->getPosition().y, 0);
}

TEST_F(GameViewTest, CustomerAdNeedsExactlyFourFields) {
    view()->initGame();
    WindowManager* manager = WindowManager::getInstance();
    // Three fields, one too few: the ad is refused and no window is added.
    EXPECT_FALSE(manager->showCustomerAd("name;2;http://127.0.0.1:1/ad.png"));
    EXPECT_EQ(windows()->getChildrenCount(), 0u);
    // The ad view names its image after the first field plus ".jpg", so the file is written under
    // that name before the ad is shown.
    data.write("name.jpg", "");
    EXPECT_TRUE(manager->showCustomerAd("name;2;http://127.0.0.1:1/ad.png;extra"));
    ASSERT_EQ(windows()->getChildrenCount(), 1u);
    auto* ad = dynamic_cast<CustomerAdView*>(windows()->getChildren().front());
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->getImageFileName(), "name.jpg");
    EXPECT_EQ(ad->getTouchPriority(), -801000);
}

TEST_F(GameViewTest, NativeDialogsPauseAndAreIgnoredWhilePaused) {
    view()->initGame();
    DialogManager* dialogs = DialogManager::getInstance();
    dialogs->showNetWorkError(false, 3);
    EXPECT_TRUE(director()->isPaused());
    ASSERT_EQ(nativeDialogs().size(), 1u);
    EXPECT_EQ(nativeDialogs()[0],
              "Connection failed,code:3|Unable to connect with the server|Retry|Quit||RECONNECT_EVENT");
    // All three requests come while the first dialog still has the game paused, so none reaches
    // the host and the count stays at 1.
    dialogs->showSessionTimeout();
    dialogs->showConfirmQuitDialog();
    dialogs->showNetWorkError(true, 4);
    EXPECT_EQ(nativeDialogs().size(), 1u);

    director()->resume();
    // With true as the first argument the dialog offers a single Restart button and posts
    // GAME_RESTART_EVENT, instead of offering Retry and Quit.
    dialogs->showNetWorkError(true, 4);
    EXPECT_EQ(
        nativeDialogs().back(),
        "Connection failed,code:4|Unable to connect with the server,\nPlease restart the game|Restart|||"
        "GAME_RESTART_EVENT");
    director()->resume();
    dialogs->showMessageFromServer("Maintenance", 0, 2);
    EXPECT_EQ(nativeDialogs().back(), "Hint|Maintenance|Quit|||QUIT_GAME");
}

TEST_F(GameViewTest, AudioSwitchesAndSoundsThatPlayOnce) {
    AudioManager* audio = AudioManager::getInstance();
    EXPECT_TRUE(audio->isAllowMusic());
    audio->playBackgroundMusic("theme.mp3");
    audio->setAllowMusic(false);
    // The switch is stored as text under "Music" and also stops the music that is playing.
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey("Music"), "0");
    EXPECT_FALSE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());

    testing_support::SoundRecorder sounds;
    audio->playSoundWithDelay("hit.wav", 0.2f);
    audio->playSoundWithDelay("hit.wav", 0.6f);
    auto played = [&] {
        std::size_t n = 0;
        // playSoundWithDelay puts "sounds/" in front of the name, while playSound1 further down
        // uses the path as given.
        for (const std::string& name : sounds.effects()) n += name == "sounds/hit.wav";
        return n;
    };
    // The counts fit 60 frames a second. The 0.2 s sound is due at frame 12, between 11 and 13
    // steps, and the 0.6 s one at frame 36, between 35 and 38. The 120 frames after that show that
    // neither repeats.
    step(11);
    EXPECT_EQ(played(), 0u);
    step(2);
    EXPECT_EQ(played(), 1u);
    step(22);
    EXPECT_EQ(played(), 1u);
    step(3);
    EXPECT_EQ(played(), 2u);
    step(120);
    EXPECT_EQ(played(), 2u);

    audio->playSound1("effects/ding.wav");
    EXPECT_EQ(sounds.effects().back(), "effects/ding.wav");
    audio->setAllowSoundEffect(false);
    EXPECT_EQ(audio->playSound1("effects/ding.wav"), 0u);
    // Two delayed hits and the first ding. The call made with effects switched off returns 0 and
    // adds nothing.
    EXPECT_EQ(sounds.effects().size(), 3u);
    EXPECT_FLOAT_EQ(audio->getMusicDuration(), 108.0f);
}

TEST_F(GameViewTest, TopLayerToastsSitAboveTheCentreAndCanBeCleared) {
    view()->initGame();
    TopLayer* top = view()->getTopLayer();
    top->addShowPiao("one", 1);
    top->addShowPiao("two", 0);
    top->addShowPiao("three", 1);
    step();
    const char* texts[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        engine::Node* label = testing_support::findLabelWithText(top, texts[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->getPosition().x, 160, 0.01);
        // Starting from the centre at 240, each toast sits 20 above the one before: 240, 260, 280.
        // The second argument of addShowPiao, 1 or 0, makes no difference to this.
        EXPECT_NEAR(label->getPosition().y, 240 + 20 * i, 1.5);
    }
    // Clears toasts that are still on screen at once, with no further frame needed.
    top->removeUnuserLayer();
    EXPECT_EQ(top->getChildrenCount(), 0u);
}
