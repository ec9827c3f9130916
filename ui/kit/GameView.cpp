/*
 * Puts the window, dialog and top layers on a root node and ties the native bridge's notifications
 * to the director and back to the bridge. setRootNode has to come before initGame, which adds the
 * layers and then registers the listeners. After that tick reports pending gold and purchases and
 * drives WindowManager, while the back key goes to the topmost dialog, else the topmost window,
 * else a quit prompt. The layer pointers do not own anything: they hold as long as the layers stay
 * in the scene, and restartGame clears them.
 */
#include "ui/kit/GameView.h"

#include "app/HelloWorld.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "platform/ZURManager.h"
#include "platform/ZURProductorInfo.h"
#include "ui/kit/CustomerSprite.h"
#include "ui/kit/DialogLayer.h"
#include "ui/kit/DialogManager.h"
#include "ui/kit/MenuItemImageLabel.h"
#include "ui/kit/MenuItemImageLabelFnt.h"
#include "ui/kit/MenuItemSingleImage.h"
#include "ui/kit/NodeLoaderRegistry.h"
#include "ui/kit/TopLayer.h"
#include "ui/kit/WindowLayer.h"
#include "ui/kit/WindowManager.h"
#include "util/I18nManager.h"

std::string FILE_SEARCH_PATH;

namespace {

GameView* g_instance = nullptr;

constexpr const char* kLayoutFolder = "ccbi/";
constexpr const char* kWaiting = "NOTIFIC_WAITING";
constexpr const char* kCancelWaiting = "NOTIFIC_CANCEL_WAITING";
constexpr const char* kThirdPartLogin = "THIRD_PART_LOGIN_SUCC";
constexpr const char* kPlayServerLogin = "GOOGLE_PLAY_SERVER_LOGIN_SUCC";
constexpr const char* kQuitGame = "QUIT_GAME";
constexpr const char* kQuitGameConfirm = "QUIT_GAME_CONFIRM";
constexpr const char* kNativeDialog = "NAVITE_DIALOG_CALLBACK";
constexpr const char* kPlayerInfoChange = "PLAYER_INFO_CHANGE";
constexpr int kThirdPartKinds[] = {1, 2};

// The destructor unregisters by this list, so it must name the same events as regeditListeners;
// one left out here would stay registered for a view that is gone.
const char* const kListened[] = {kWaiting,  kCancelWaiting,   kThirdPartLogin, kPlayServerLogin,
                                 kQuitGame, kQuitGameConfirm, kNativeDialog};

// The topmost layer child of a root layer, or null.
engine::Layer* topmostLayer(engine::Node* parent) {
    if (!parent) return nullptr;
    engine::Layer* top = nullptr;
    int topZ = 0;
    for (engine::Node* child : parent->getChildren()) {
        auto* layer = dynamic_cast<engine::Layer*>(child);
        // Children that are not layers are skipped. With >= the later of two equal z-orders wins,
        // so orders 0, 3, 3 give the third child; the test for a null top lets the first layer in
        // even when its z-order is negative.
        if (layer && (!top || layer->getZOrder() >= topZ)) {
            top = layer;
            topZ = layer->getZOrder();
        }
    }
    return top;
}

}  // namespace

GameView* GameView::getInstance() {
    if (!g_instance) g_instance = new GameView();
    return g_instance;
}

// The global is cleared before the release, so code that runs during destruction cannot get the
// dying view from getInstance.
void GameView::destroyInstance() {
    GameView* view = g_instance;
    g_instance = nullptr;
    if (view) view->release();
}

GameView::~GameView() {
    if (listening_)
        for (const char* name : kListened)
            engine::NotificationCenter::getInstance().removeObserver(this, name);
}

void GameView::setSearchPath() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath(kLayoutFolder);
    if (!FILE_SEARCH_PATH.empty()) files.addSearchPath(FILE_SEARCH_PATH);
}

void GameView::regeditCustomerNodeLoader() {
    NodeLoaderRegistry& loaders = NodeLoaderRegistry::getInstance();
    loaders.registerLoader("CustomerSprite", [] { return CustomerSprite::create(); });
    loaders.registerLoader("MenuItemSingleImage", [] { return MenuItemSingleImage::create(); });
    loaders.registerLoader("MenuItemImageLabelFnt", [] { return MenuItemImageLabelFnt::create(); });
    loaders.registerLoader("MenuItemImageLabel", [] { return MenuItemImageLabel::create(); });
    loaders.registerLoader("CustomerSpriteBar", [] { return CustomerSpriteBar::create(); });
}

// Without a root node it returns before touching search paths or loaders, and the three layer
// pointers stay as they were.
void GameView::initGameLayers() {
    if (!rootNode_) {
        engine::log(engine::LogLevel::Warning, "GameView: no root node; no layers added");
        return;
    }
    setSearchPath();
    regeditCustomerNodeLoader();
    // Each layer's touch priority is its z-order negated, for example 2200000 and -2200000 for
    // dialogs, so the layer drawn on top is also the first to be offered a touch. Change the two
    // numbers of a pair together.
    WindowLayer* windows = WindowLayer::create(kWindowPriority);
    DialogLayer* dialogs = DialogLayer::create(kDialogPriority);
    TopLayer* top = TopLayer::create(kTopPriority);
    rootNode_->addChild(windows, kWindowZOrder);
    rootNode_->addChild(dialogs, kDialogZOrder);
    rootNode_->addChild(top, kTopZOrder);
    // From here on the root node keeps the layers alive; these are plain pointers that hold only
    // while the layers remain its children.
    windowLayer_ = windows;
    dialogLayer_ = dialogs;
    topLayer_ = top;
}

// The flag makes a second call do nothing, and it tells the destructor that there are observers to
// remove.
void GameView::regeditListeners() {
    if (listening_) return;
    listening_ = true;
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    centre.addObserver(this, callfuncO_selector(GameView::onWaiting), kWaiting);
    centre.addObserver(this, callfuncO_selector(GameView::onCancelWaiting), kCancelWaiting);
    centre.addObserver(this, callfuncO_selector(GameView::onThirdPartLogin), kThirdPartLogin);
    centre.addObserver(this, callfuncO_selector(GameView::onPlayServerLogin), kPlayServerLogin);
    centre.addObserver(this, callfuncO_selector(GameView::onQuitGame), kQuitGame);
    centre.addObserver(this, callfuncO_selector(GameView::onQuitGameConfirm), kQuitGameConfirm);
    centre.addObserver(this, callfuncO_selector(GameView::onNativeDialog), kNativeDialog);
}

void GameView::initGame() {
    initGameLayers();
    regeditListeners();
    ZURManager::getInstance()->logEvent("APP_START");
}

void GameView::onWaiting(engine::Object*) {
    ZURManager::getInstance()->showSystemLoadingView("", getLocalizedString("LOADING", "LOADING..."));
    waiting_ = true;
}

void GameView::onCancelWaiting(engine::Object*) {
    waiting_ = false;
    ZURManager::getInstance()->closeSystemLoadingView();
}

// The notification's object is not consulted. Each kind is checked with the bridge instead, so
// user info is requested for every kind in the list that is logged in, which can be more than one.
void GameView::onThirdPartLogin(engine::Object*) {
    ZURManager* bridge = ZURManager::getInstance();
    for (int kind : kThirdPartKinds)
        if (bridge->isThirdPartLogined(kind)) bridge->getThirdPartUserInfo(0, kind);
}

void GameView::onPlayServerLogin(engine::Object*) {}

void GameView::onQuitGame(engine::Object*) {
    ZURManager::getInstance()->exitCurGame();
}

// Only an integer object holding 0 leaves the game. A null object, one of another type or any
// other number counts as "stay" and resumes the director that DialogManager paused for the
// question.
void GameView::onQuitGameConfirm(engine::Object* object) {
    auto* answer = dynamic_cast<engine::Integer*>(object);
    if (answer && answer->getValue() == 0)
        ZURManager::getInstance()->exitCurGame();
    else
        engine::Director::getInstance()->resume();
}

// Undoes the pause made by DialogManager::show; without it the game would stay frozen after a
// plain message is answered.
void GameView::onNativeDialog(engine::Object*) {
    engine::Director::getInstance()->resume();
}

// The two public pending fields are set from outside and used up here, each once. A gold amount of
// 5 is logged as "OFFERWALL_05_COINS" and 120 as "OFFERWALL_120_COINS", as %02d pads but does not
// cut.
void GameView::tick(float) {
    if (pendingFreeGold > 0) {
        const int gold = pendingFreeGold;
        if (topLayer_) topLayer_->addShowPiao(formatLocalized("GET_FREE_GOLD_NUM", "Get %d Gold", gold), 1);
        ZURManager::getInstance()->logEvent(engine::formatString("OFFERWALL_%02d_COINS", gold));
        // Reset before the notification goes out, so an amount set by one of its observers
        // survives until the next tick.
        pendingFreeGold = 0;
        engine::NotificationCenter::getInstance().postNotification(kPlayerInfoChange);
    }
    if (!pendingProductId.empty()) {
        // An unknown product id is merely not logged; it is still cleared, and observers are still
        // told to refresh.
        if (ZURProductorInfo* product = ZURProductorInfo::getProductBySkuId(pendingProductId))
            ZURManager::getInstance()->logEvent(engine::formatString("PURCHASE_ITEM_%02d", product->index));
        pendingProductId.clear();
        engine::NotificationCenter::getInstance().postNotification(kPlayerInfoChange);
    }
    WindowManager::getInstance()->tick();
}

// Dialogs are asked first because they lie above the windows. The top layer takes no part, so
// whatever it shows does not hold back the quit prompt.
void GameView::keyBackClicked() {
    engine::Layer* target = topmostLayer(dialogLayer_);
    if (!target) target = topmostLayer(windowLayer_);
    if (target)
        target->keyBackClicked();
    else
        DialogManager::getInstance()->showConfirmQuitDialog();
}

// Works in two steps: the scene is emptied at once, while freeing this view and building the new
// scene wait in the main thread queue.
void GameView::restartGame() {
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
        running->removeAllChildrenWithCleanup(true);
    // The removal may already have freed the layers. With null pointers, tick and keyBackClicked
    // pass over them if they run before the queued step.
    windowLayer_ = dialogLayer_ = nullptr;
    topLayer_ = nullptr;
    // Not inside this call: whoever called it (a handler of this view) is still running.
    GameView* self = this;
    engine::MainThreadQueue::shared().post([self] {
        // The view may have been destroyed or replaced while the step was queued, so self is only
        // compared, not dereferenced, and a different instance is left alone.
        if (g_instance == self) destroyInstance();
        engine::Director* director = engine::Director::getInstance();
        // The purge comes before HelloWorld::scene() is evaluated, so the new scene loads its
        // resources after the caches were emptied and loses none of them.
        director->purgeCachedData();
        director->replaceScene(HelloWorld::scene());
    });
}
