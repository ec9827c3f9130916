/*
 * Runs the game's root layer: it builds the fixed layers, swaps the start screen for the main
 * views, and routes notifications, tab changes, dialogs and the back key. init() wires everything
 * up and schedules tick(), which drives the periodic work. Until enteredGame is set, which
 * enterGame() does, tick() stops short of the home view, player sync and configuration checks.
 * Some handlers just set a flag, such as syncPending or backKeyPending, for a later tick to act
 * on. State shared with other code goes through GameData, and screens are driven through role
 * interfaces that may be absent.
 */
#include "app/HelloWorld.h"

#include <algorithm>
#include <vector>

#include "app/CommonMessagePresenter.h"
#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "data/IngotConfig.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/SystemConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/GL.h"
#include "engine/render/GLContext.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "net/OrnAMFManager.h"
#include "net/QFResourceCenter.h"
#include "platform/HostBridge.h"
#include "platform/OrnGoldManager.h"
#include "platform/OrnWebview.h"
#include "platform/ZURGoldManager.h"
#include "platform/ZURManager.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// Root layers: touch priority, z order.
constexpr int kTopLayerPriority = -100010000, kTopLayerZ = 100010000;
// Children of this layer stack by z: pages 300000, head and bottom bars 700000, windows 800000,
// battle loading 1200000, tutorial 1800000, animations 2199000, dialogs 2200000, waiting view
// 100000000, top layer 100010000. A new layer has to be fitted into this sequence.
constexpr int kWindowLayerPriority = -800000, kWindowLayerZ = 800000;
constexpr int kDialogLayerPriority = -2200000, kDialogLayerZ = 2200000;
// The other priority and z pairs are one number with opposite signs. Here the priority is 2000
// further down than -2199000, which puts it past the dialog layer's -2200000 although the z order
// stays below that layer's.
constexpr int kAnimationLayerPriority = -2201000, kAnimationLayerZ = 2199000;
// Start-up screen and tutorial overlay.
constexpr int kStartScreenPriority = -100000, kStartScreenZ = 100000;
constexpr int kTutoLayerPriority = -1800000, kTutoLayerZ = 1800000;
// enterGame.
constexpr int kHomePriority = -100000, kHomeZ = 100000;
constexpr int kHeadPriority = -700000, kHeadZ = 700000;
constexpr int kBottomPriority = -700000, kBottomZ = 700000;
constexpr int kPagesPriority = -300000, kPagesZ = 300000;
// Pages, windows and the rest.
constexpr int kPagePriority = -301000;
// 1000 beyond the window layer's own values; the activity screen is added as a child of that
// layer.
constexpr int kActivityPriority = -801000, kActivityZ = 801000;
constexpr int kWaitingPriority = -100000000, kWaitingZ = 100000000;
constexpr int kBattleLoadingPriority = -1200000, kBattleLoadingZ = 1200000;
constexpr int kQuitPromptZ = 100000000;
constexpr float kAreaWidth = 320, kAreaHeight = 480;
constexpr int kWebViewTag = 0;

// The countdown runs from 10 to 0 before it reloads, so samples are 11 counted ticks apart, for
// example on ticks 1, 12 and 23.
constexpr int kWifiPeriodTicks = 10;
// Counted in calls of checkConfigChange(), not in seconds; calls that return early for a dialog
// are left out.
constexpr int kStringsRequestCalls = 5001;
constexpr double kDay = 86400;

const char* const kFireTexture = "ui/fire.png";
const char* const kStartMusic = "gameinit.mp3";
const char* const kStringsFile = "var/i18/Localizable.strings";

struct Observed {
    const char* name;
    engine::SEL_CallFuncO handler;
};

// Handlers in this table ignore the object they are passed; the notification name alone tells them
// what to do.
const Observed kObserved[] = {
    {"NEED_DOWNLOAD_CLIENT_ERROR", callfuncO_selector(HelloWorld::download_newClient)},
    {"NOTIFIC_WAITING", callfuncO_selector(HelloWorld::network_ing)},
    {"NOTIFIC_CANCEL_WAITING", callfuncO_selector(HelloWorld::network_cancel)},
    {"SHOW_EQ_IN_MYITEM_VIEW", callfuncO_selector(HelloWorld::showEqView)},
    {"SHOW_ITEM_IN_MYITEM_VIEW", callfuncO_selector(HelloWorld::showItemView)},
    {"SHOW_SKILL_IN_MYITEM_VIEW", callfuncO_selector(HelloWorld::showSkillView)},
    {"SHOW_HOME_VIEW", callfuncO_selector(HelloWorld::showHomeView)},
    {"SHOW_AREA_VIEW", callfuncO_selector(HelloWorld::showAreaView)},
    {"SHOW_MONSTER_VIEW", callfuncO_selector(HelloWorld::showMonsterView)},
    {"SHOW_OTHER_VIEW", callfuncO_selector(HelloWorld::showOtherView)},
    {"SHOW_MY_ITEM_VIEW", callfuncO_selector(HelloWorld::showMyItemView)},
    {"GAME_RESTART_EVENT", callfuncO_selector(HelloWorld::reEnterGame)},
    {"SYNC_PLAYER_INFO", callfuncO_selector(HelloWorld::syncPlayerInfo)},
};
// Unlike the table above, these handlers read their payload: a String with the product id for the
// first, a Dictionary with an Integer "num" for the second.
const Observed kStoreObserved[] = {
    {"ZUR_BUY_GOLD_SUCC", callfuncO_selector(HelloWorld::buyGoldSucc)},
    {"nativeGetFreeGoldSucc", callfuncO_selector(HelloWorld::getFreeGoldSucc)},
};

// Module state: kept for the process, like the texture cache that holds the picture.
engine::Texture2D* fireTexture = nullptr;  // retained
bool fireTextureChecked = false;           // a missing picture or context is logged once
// Lives outside the layer, so a new HelloWorld carries on counting where the last one stopped
// unless resetModuleState() runs.
int localizableCounter = 0;

// A null node and a screen without the role both give nullptr, so callers need just one test.
template <typename Role>
Role* roleOf(engine::Node* node) {
    return dynamic_cast<Role*>(node);
}

GameData* game() {
    return GameData::getInstance();
}

void showRequest(const CommonDialogRequest& request) {
    if (CommonMessagePresenter* presenter = game()->messagePresenter) {
        // The presenter is optional. Without one the request is logged and dropped, and its
        // selector is not called from here.
        presenter->showDialog(request);
        return;
    }
    engine::log(engine::LogLevel::Warning, "message with no presenter: %s", request.text.c_str());
}

void showTitledDialog(const char* titleKey, const char* titleDefault, const std::string& text,
                      HelloWorld* target, SEL_DialogHandler handler) {
    game()->showCommonMessage(getLocalizedString(titleKey, titleDefault), text, target, handler);
}

}  // namespace

engine::Scene* HelloWorld::scene() {
    engine::Scene* scene = engine::Scene::create();
    HelloWorld* layer = HelloWorld::create();
    // If the layer fails to initialize, the caller still gets a scene, but an empty one.
    if (layer) scene->addChild(layer);
    return scene;
}

HelloWorld* HelloWorld::create() {
    auto* layer = new HelloWorld();
    if (layer->init()) {
        // The new layer is handed to the autorelease pool, so a caller that neither adds nor
        // retains it loses it. A layer whose init() failed never reached the pool and is deleted
        // directly.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

HelloWorld::HelloWorld() = default;

HelloWorld::~HelloWorld() {
    // Observers and the timer go first, so neither a notification nor a tick can call into a layer
    // that is being torn down.
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    unschedule(schedule_selector(HelloWorld::tick));
    // Both proxies have this layer as their target, so they are invalidated before it is gone.
    successProxy.setInvalid();
    failureProxy.setInvalid();
    GameData* state = game();
    // GameData's pointers are cleared only while they still name this layer's objects; if a newer
    // main scene has already registered itself, its entries stay.
    if (state->mainScene == this) state->mainScene = nullptr;
    if (state->windowLayer == windowLayer) state->windowLayer = nullptr;
    if (state->dialogLayer == dialogLayer) state->dialogLayer = nullptr;
    // Balances the retain() in makeRetainedAt(). The other layers are held by their parent alone
    // and must not be released here.
    for (engine::Layer* held : {homeView, headView, bottomView, pageContainer})
        if (held) held->release();
}

void HelloWorld::resetModuleState() {
    // Gives back the reference taken in init(). With the pointer null, the next init() loads the
    // picture again.
    if (fireTexture) fireTexture->release();
    fireTexture = nullptr;
    fireTextureChecked = false;
    localizableCounter = 0;
}

bool HelloWorld::init() {
    // 1.
    if (!engine::Layer::init()) return false;
    setKeypadEnabled(true);
    currentTab = -1;
    // 2.
    game()->mainScene = this;
    // Runs after mainScene is set, so code reached from initialize() can already find this layer.
    managerInit();
    // 3.
    setTouchEnabled(true);
    // 4.
    addRootLayer(topLayer, "RiLoTopLayer", kTopLayerPriority, kTopLayerZ);
    addRootLayer(windowLayer, "WindowLayer", kWindowLayerPriority, kWindowLayerZ);
    addRootLayer(dialogLayer, "DialogLayer", kDialogLayerPriority, kDialogLayerZ);
    addRootLayer(animationLayer, "AnimationLayer", kAnimationLayerPriority, kAnimationLayerZ);
    // Published once both layers exist. Either may be null if its screen could not be created.
    game()->windowLayer = windowLayer;
    game()->dialogLayer = dialogLayer;
    // 5.
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    // Registered before startInit(), so a notification posted while the start screen is being
    // built already has its handler.
    for (const Observed& entry : kObserved) center.addObserver(this, entry.handler, entry.name);
    // 6.
    successProxy.target = this;
    successProxy.payloadHandler = &HelloWorld::onSuccCallBack;
    failureProxy.target = this;
    failureProxy.errorHandler = &HelloWorld::onFailCallBack;
    startInit();
    // 7.
    for (const Observed& entry : kStoreObserved) center.addObserver(this, entry.handler, entry.name);
    backKeyPending = false;
    // 8.
    if (!fireTexture) {
        fireTexture = engine::TextureCache::getInstance().addImage(kFireTexture);
        // The extra reference keeps the texture alive independently of the cache;
        // resetModuleState() is its counterpart.
        if (fireTexture) fireTexture->retain();
    }
    checkFireTexture("===========%d=======================GL_FALSE");
    return true;
}

void HelloWorld::managerInit() {
    game()->initialize();
    // Zero makes the first tick that reaches the network step sample at once.
    wifiCountdown = 0;
    schedule(schedule_selector(HelloWorld::tick), kTickSeconds);
}

void HelloWorld::startInit() {
    ZURManager::getInstance()->logEvent("LOADING_SCREEN");
    startScreen = createScreen("InitViewController", kStartScreenPriority);
    if (startScreen) addChild(startScreen, kStartScreenZ);
    riloAudio::AudioManager::getInstance()->playBackgroundMusic(kStartMusic, true);
    tutoLayer = createScreen("TutoLayer", kTutoLayerPriority);
    if (tutoLayer) addChild(tutoLayer, kTutoLayerZ);
    // tutoLayer is passed on even when its creation failed, so the role can receive nullptr here.
    if (TutorialRole* tutorial = tutorialRole()) tutorial->setTutoLayer(tutoLayer);
}

// Writes the member through the reference and takes no extra reference. A slot left null means
// creation failed, which is why users of these layers test them first.
void HelloWorld::addRootLayer(engine::Layer*& slot, const char* className, int priority, int zOrder) {
    slot = createScreen(className, priority);
    if (slot) addChild(slot, zOrder);
}

engine::Layer* HelloWorld::makeRetainedAt(const char* className, int priority, int zOrder) {
    engine::Layer* layer = createScreen(className, priority);
    if (!layer) return nullptr;
    // This reference, on top of the parent's, keeps the view alive if it is removed from the tree;
    // the destructor gives it back. Adding a caller means adding its slot to the release loop
    // there.
    layer->retain();
    layer->setPosition(0, 0);
    addChild(layer, zOrder);
    return layer;
}

void HelloWorld::enterGame() {
    GameData* state = game();
    state->showBGSound();
    if (startScreen) startScreen->removeFromParentAndCleanup(true);
    // The parent held the only reference this class relied on, so the pointer is dropped together
    // with the screen. A second call then skips the removal.
    startScreen = nullptr;
    // The null tests make enterGame() repeatable: existing views are kept, and just those that
    // could not be created earlier are tried again.
    if (!homeView) homeView = makeRetainedAt("HomeViewController", kHomePriority, kHomeZ);
    if (!headView) headView = makeRetainedAt("HeadViewController", kHeadPriority, kHeadZ);
    if (!bottomView) bottomView = makeRetainedAt("BottomView", kBottomPriority, kBottomZ);
    if (!pageContainer) pageContainer = makeRetainedAt("NormalView", kPagesPriority, kPagesZ);
    state->enteredGame = true;
    state->chatEnabled = true;
    if (TutorialRole* tutorial = tutorialRole()) tutorial->checkTutoStage();

    if (state->hostPlayer) {
        engine::UserDefault& settings = engine::UserDefault::getInstance();
        const double first = settings.getDoubleForKey("FIRST_ENTER_GAME", 0.0);
        const double now = state->now();
        // 0 is the default for a missing key and so marks a first entry. That entry stores its
        // time and logs no return event; later entries never overwrite it.
        if (first == 0) {
            settings.setDoubleForKey("FIRST_ENTER_GAME", now);
            settings.flush();
        } else {
            const double since = now - first;
            const char* event = nullptr;
            // Windows are measured in elapsed seconds, not calendar days, and exclude their lower
            // bound. At 100000 seconds, which is above 86400 and not above 172800, the event is
            // ReturnOnNextDay; at exactly 86400 there is none.
            if (since > kDay && since <= 2 * kDay)
                event = "ReturnOnNextDay";
            else if (since > 2 * kDay && since <= 3 * kDay)
                event = "ReturnOn3rdDay";
            else if (since > 3 * kDay && since <= 4 * kDay)
                event = "ReturnOn4thDay";
            // Nothing records that the event was sent, so every entry inside the same window logs
            // it again.
            if (event) ZURManager::getInstance()->logEvent(event);
        }
    }
    // Purchases confirmed while the game was closed are credited once a player exists.
    ZURGoldManager::getInstance()->checkNeedComitBuyIngot();
}

bool HelloWorld::battleRunning() const {
    return game()->inBattle;
}

void HelloWorld::checkFireTexture(const char* format) {
    // The format is filled with one int, the texture name, so it must contain exactly one matching
    // conversion. The picture acts as a probe: if GL no longer knows its name, the context's
    // objects are taken as lost.
    const bool haveContext = engine::GLContext::current() != nullptr;
    // getName() is asked only while a context is current. GL never gives the name 0 to a texture,
    // so 0 can stand for "nothing to check".
    const GLuint name = fireTexture && haveContext ? fireTexture->getName() : 0;
    if (!fireTexture || name == 0) {
        // Without the picture or a context there is nothing to check; restarting would loop.
        if (!fireTextureChecked)
            engine::log(engine::LogLevel::Warning, "%s: no texture to check the GL context with",
                        kFireTexture);
        fireTextureChecked = true;
        return;
    }
    if (glIsTexture(name) == GL_FALSE) {
        engine::log(engine::LogLevel::Error, format, static_cast<int>(name));
        // Other textures of that context would be gone as well, so the whole game is restarted
        // rather than this one picture reloaded.
        vorn_restartCurGame();
    }
}

void HelloWorld::tick(float dt) {
    GameData* state = game();
    ++tickCount;
    // 1.
    if (state->returnedFromBackground) {
        // Cleared before the check, so each return from the background is handled once.
        state->returnedFromBackground = false;
        if (fireTexture) checkFireTexture("tick=============%d=====================GL_FALSE");
    }
    // 2.
    if (state->dataManager) state->dataManager->tick(dt);
    // 4 before 3: a pending back key still answers while the network is down.
    if (backKeyPending) {
        // The handler resets backKeyPending on entry, so a press costs the steps below a single
        // tick.
        keyBackClickHandler();
        return;
    }
    // 3.
    if (state->networkError) {
        // While the error lasts, every tick ends here: the Wi-Fi sample, resource step, home view,
        // sync and configuration check wait. The data manager and the back key were served above
        // and keep working.
        state->networkErrorNoticed = true;
        return;
    }
    // 5.
    if (wifiCountdown < 1) {
        // Ticks that returned earlier do not count down, so the interval grows while the network
        // is down.
        wifiCountdown = kWifiPeriodTicks;
        state->networkState = vorn_isWifi();
    } else {
        --wifiCountdown;
    }
    // 6.
    orn::OrnAMFManager::instance()->managerReadyResource();
    // 7.
    if (!state->enteredGame) return;
    // The home view is shown only when no page and no window is open; a missing container counts
    // as empty. During a battle its visibility is left as it was.
    if (!battleRunning()) {
        if (auto* home = roleOf<HomeViewRole>(homeView)) {
            const bool empty = (!pageContainer || pageContainer->getChildrenCount() == 0) &&
                               (!windowLayer || windowLayer->getChildrenCount() == 0);
            if (empty)
                home->showHomeView();
            else
                home->hideHomeView();
        }
    }
    if (auto* home = roleOf<HomeViewRole>(homeView)) home->showGuildHDIcon(state->guildEventFlag > 0);
    if (syncPending) {
        engine::log(engine::LogLevel::Info, "need syncPlayerInfo");
        // Several notifications between two ticks collapse into one sync. Clearing the flag before
        // the call keeps a request raised during the sync for the next tick.
        syncPending = false;
        state->syncPlayerInfo();
    }
    checkConfigChange(false);
}

// --- tabs -----------------------------------------------------------------------------------------

void HelloWorld::tabBarChange(int tab) {
    GameData* state = game();
    // Under the lock the call does nothing at all, so callers cannot assume that the tab they
    // asked for is showing afterwards.
    if (state->tabSwitchLocked) return;
    // Touch holds are released before the layers are cleared, so none is left on a page that is
    // about to go.
    engine::Director::getInstance()->getTouchHolds()->releaseAll();
    removeAllAnimation();
    if (auto* head = roleOf<HeadViewRole>(headView)) head->showCloseBtn(false);
    if (auto* bottom = roleOf<BottomViewRole>(bottomView)) bottom->setTabBarSelect(tab);

    ScreenNavigation* navigation = screenNavigation();
    if (navigation) {
        if (pageContainer) navigation->clearAllChild(pageContainer);
        if (windowLayer) navigation->clearAllChild(windowLayer);
    }
    if (dialogLayer) dialogLayer->removeAllChildrenWithCleanup(true);
    // The page was a child of the container just cleared and is not retained here, so the pointer
    // must not outlive it.
    myItemView = nullptr;
    OrnWebview::getInstance()->removeWebView(kWebViewTag);

    currentTab = tab;
    switch (tab) {
        case 1:
            createAreaView();
            break;
        case 2:
            createHeroView();
            break;
        case 3:
            createMyItemView();
            break;
        case 4:
            createStoreView();
            break;
        case 5:
            createOtherView();
            break;
        default:
            break;
    }
    // The area page, tab 1, is the only one shown without the head bar. This runs after the
    // switch, so it applies even if no page could be created.
    if (headView) headView->setVisible(tab != 1);
}

void HelloWorld::pushPage(engine::Layer* page, bool animated) {
    ScreenNavigation* navigation = screenNavigation();
    // Accepting a null page lets callers pass the result of createScreen() straight in.
    if (!page || !pageContainer || !navigation) return;
    navigation->pushNormalLayer(pageContainer, page, animated);
}

void HelloWorld::createAreaView() {
    engine::Layer* page = createScreen("AreaViewController", kPagePriority);
    if (!page) return;
    page->setPosition(0, 0);
    page->setContentSize(engine::Size(kAreaWidth, kAreaHeight));
    pushPage(page, false);
}

void HelloWorld::createHeroView() {
    auto* player = dynamic_cast<orn::Player*>(game()->hostPlayer);
    PlayerHero* hero = player ? player->getMainPlayerHero() : nullptr;
    // tabBarChange() has already cleared the old page, so returning here leaves the tab empty, and
    // tick() brings back the home view if no window is open.
    if (!hero) {
        engine::log(engine::LogLevel::Warning, "hero page: no host player or main hero");
        return;
    }
    engine::Layer* page = createScreen("MyHeroViewController", kPagePriority);
    if (!page) return;
    // The hero is set before the page is pushed, so the page never appears without one.
    if (auto* role = roleOf<MyHeroViewRole>(page)) role->initHero(hero, 0);
    pushPage(page, false);
}

void HelloWorld::createMyItemView() {
    engine::Layer* page = createScreen("MyItemViewController", kPagePriority);
    if (!page) return;
    if (auto* role = roleOf<MyItemViewRole>(page)) role->tabBarChange(0);
    pushPage(page, false);
    // Set even if pushPage() dropped the page; getMyItemView() settles that by looking for it
    // among the container's children.
    myItemView = page;
}

void HelloWorld::createStoreView() {
    SystemConfig* config = game()->systemConfig;
    // Only an explicit 0 closes the store. Without a configuration the page opens.
    if (config && config->shopIsVisible == 0) {
        game()->showCommonMessage("封测期间宝石商店不能访问！");
        return;
    }
    pushPage(createScreen("BuyGoldViewController", kPagePriority), false);
}

void HelloWorld::createOtherView() {
    pushPage(createScreen("GameSetViewController", kPagePriority), false);
}

engine::Layer* HelloWorld::getMyItemView() const {
    if (!myItemView || !pageContainer) return nullptr;
    // The page can be freed behind us (a navigation pop under the tab lock): only a child counts.
    const auto& children = pageContainer->getChildren();
    // The stored pointer is compared with the live children and never read through, so a page that
    // was already freed is not dereferenced.
    return std::find(children.begin(), children.end(), myItemView) != children.end() ? myItemView : nullptr;
}

void HelloWorld::showHomeView(engine::Object*) {
    // Tab 0 has no page of its own. The switch just clears pages and windows, and the next tick
    // that finds both empty shows the home view.
    tabBarChange(0);
}
void HelloWorld::showAreaView(engine::Object*) {
    tabBarChange(1);
}
void HelloWorld::showMonsterView(engine::Object*) {
    tabBarChange(2);
}
void HelloWorld::showMyItemView(engine::Object*) {
    tabBarChange(3);
}
void HelloWorld::showOtherView(engine::Object*) {
    tabBarChange(5);
}

void HelloWorld::showEqView(engine::Object*) {
    tabBarChange(3);
    // The page is looked up again instead of assumed: creation may have failed, or the lock may
    // have blocked the switch. In the locked case a bag page that is already open still changes
    // its inner tab.
    if (auto* bag = roleOf<MyItemViewRole>(getMyItemView())) bag->tabBarChange(2);
}

void HelloWorld::showItemView(engine::Object*) {
    tabBarChange(3);
    if (auto* bag = roleOf<MyItemViewRole>(getMyItemView())) bag->tabBarChange(3);
}

void HelloWorld::showSkillView(engine::Object*) {
    tabBarChange(3);
    if (auto* bag = roleOf<MyItemViewRole>(getMyItemView())) bag->tabBarChange(1);
}

void HelloWorld::showDayrewared() {
    auto* player = dynamic_cast<orn::Player*>(game()->hostPlayer);
    // The reward page needs a player, a todayReward of 0 and a loaded list; if one is missing the
    // player goes to the home tab. Otherwise the page is pushed over the current one without
    // clearing it.
    if (!player || player->todayReward != 0 || !game()->dayRewardList) {
        tabBarChange(0);
        return;
    }
    pushPage(createScreen("DayRewardViewController", kPagePriority), true);
}

void HelloWorld::showGuildActivity() {
    // Has to come before the screen is added, because the tab change empties the window layer.
    tabBarChange(0);
    engine::Layer* screen = createScreen("GuildActivityViewController", kActivityPriority);
    if (screen && windowLayer) windowLayer->addChild(screen, kActivityZ);
}

// --- waiting view, battle loading, animations -----------------------------------------------------

void HelloWorld::network_ing(engine::Object*) {
    // One view serves all overlapping requests. They are not counted, so the first cancel removes
    // it however many waits were announced.
    if (waitingView) return;
    waitingView = createScreen("LoadingView", kWaitingPriority);
    if (waitingView) addChild(waitingView, kWaitingZ);
}

void HelloWorld::network_cancel(engine::Object*) {
    if (!waitingView) return;
    waitingView->removeFromParentAndCleanup(true);
    waitingView = nullptr;
}

void HelloWorld::enterMiniGame() {
    // With a fight already running no loading layer is created and the call falls back to the home
    // tab. The test after this block keeps a second call from stacking another layer.
    if (game()->fightRunning) {
        tabBarChange(0);
        return;
    }
    if (battleLoadingLayer) return;
    battleLoadingLayer = createScreen("LoadingFightGameLayer", kBattleLoadingPriority);
    if (battleLoadingLayer) addChild(battleLoadingLayer, kBattleLoadingZ);
}

void HelloWorld::quitMiniGame() {
    if (!battleLoadingLayer) return;
    battleLoadingLayer->removeFromParentAndCleanup(true);
    battleLoadingLayer = nullptr;
}

engine::Node* HelloWorld::showAnimation(const std::string& clipName, const std::string& packagePath,
                                        const engine::Point& position) {
    ScreenNavigation* navigation = screenNavigation();
    // Callers must expect nullptr when navigation or the animation layer is absent.
    if (!navigation || !animationLayer) return nullptr;
    return navigation->addMovieClip(animationLayer, clipName, packagePath, position);
}

engine::Node* HelloWorld::showAnimation(const std::string& clipName, const std::string& packagePath) {
    return showAnimation(clipName, packagePath, engine::Point(0, 0));
}

void HelloWorld::showAnimation(engine::Node* stage) {
    ScreenNavigation* navigation = screenNavigation();
    if (navigation && animationLayer && stage) navigation->addStage(animationLayer, stage);
}

void HelloWorld::removeAllAnimation() {
    ScreenNavigation* navigation = screenNavigation();
    if (navigation && animationLayer) navigation->cleanAll(animationLayer);
}

// --- configuration --------------------------------------------------------------------------------

bool HelloWorld::checkConfigChange(bool now) {
    GameData* state = game();
    if (!battleRunning()) {
        switch (state->configChange) {
            case 1:
                // Reset before the dialog opens, otherwise the next tick would open another one.
                // Returning true also leaves this call out of the strings counter.
                state->configChange = 0;
                showTitledDialog("SYS_SystemTipMsg", "系统提示",
                                 getLocalizedString("SYS_LatestResourcesForUpdate", "有最新的资源,点击更新"),
                                 this, dialog_selector(HelloWorld::updateNewConfigComfirm));
                return true;
            case 2:
                state->configChange = 0;
                showTitledDialog(
                    "SYS_SystemTipMsg", "系统提示",
                    getLocalizedString("SYS_LatestResourcesForUpdate2", "有最新的资源，点击重启更新"), this,
                    dialog_selector(HelloWorld::restartGameComfirm));
                return true;
            case 3:
                // -1 matches no case, so the dialog appears once while the value still differs
                // from the idle 0. Leaving by break lets the strings counter advance in this same
                // call.
                state->configChange = -1;
                showTitledDialog(
                    "SYS_SystemTipMsg", "系统提示",
                    getLocalizedString("SYS_LatestResourcesForUpdate2", "有最新的资源，点击重启更新"), this,
                    dialog_selector(HelloWorld::restartGameComfirm));
                break;
            default:
                break;
        }
    }
    ++localizableCounter;
    // Starting from 0, calls 1 to 5000 return here and call 5001 loads the file. With now set the
    // load happens at once, and either way the count starts over.
    if (localizableCounter < kStringsRequestCalls && !now) return false;
    // The completion callback is empty, so neither success nor failure of the load is noticed
    // here.
    QFResourceCenter::sharedInstance()->loadResource(
        kStringsFile, 2, [](const std::string&, int, bool) {}, nullptr);
    localizableCounter = 0;
    return false;
}

void HelloWorld::updateNewConfigComfirm(int) {
    game()->updateGameConfig(true);
}

void HelloWorld::restartGameComfirm(int) {
    engine::log(engine::LogLevel::Info, "restartGameComfirm exit");
    engine::Director::getInstance()->end();
}

// --- gateway hooks and their dialogs --------------------------------------------------------------

void HelloWorld::sessionTimeOut() {
    game()->showCommonMessage(getLocalizedString("GAME_SESSION_TIMEOUT", "认证失败，是否重新连接？"), this,
                              dialog_selector(HelloWorld::sessionValidateDialg));
}

void HelloWorld::systemMainTainning(const std::string& message) {
    // sessionValidateDialg() ignores the button index, so every answer to this message leads to
    // exitGame().
    game()->showCommonMessage(message, this, dialog_selector(HelloWorld::sessionValidateDialg));
}

void HelloWorld::playerDataNeedSync() {
    game()->showCommonMessage(getLocalizedString("PLAYER_DATA_NEDD_SYNC", "用户数据不同步，请重启进行同步！"),
                              this, dialog_selector(HelloWorld::playerDataDialogCallBack));
}

void HelloWorld::sessionValidateDialg(int) {
    ifExitClick(1);
}

void HelloWorld::playerDataDialogCallBack(int) {
    engine::Director* director = engine::Director::getInstance();
    // Rendering and music are stopped before the director is ended, and the restart is requested
    // last.
    director->stopAnimation();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
    director->end();
    vorn_restartCurGame();
}

void HelloWorld::download_newClient(engine::Object*) {
    showTitledDialog("SYS_SystemTipMsg", "系统提示",
                     getLocalizedString("SYS_LatestClientForUpdate", "请更新新的客户端"), this,
                     dialog_selector(HelloWorld::downLoadBtnCallBack));
}

void HelloWorld::downLoadBtnCallBack(int) {
    engine::log(engine::LogLevel::Info, "down new version 请更新新的客户端 exit");
    ZURManager::getInstance()->openDownLoadClientWeb(game()->clientDownloadUrl);
}

void HelloWorld::ifExitClick(int flag) {
    // Takes back the increment made when the quit prompt was opened. A flag of 0 stops there, so
    // the next back press prompts again.
    --quitPromptCount;
    if (flag != 0) game()->exitGame();
}

void HelloWorld::reEnterGame(engine::Object*) {
    vorn_restartCurGame();
}

void HelloWorld::syncPlayerInfo(engine::Object*) {
    engine::log(engine::LogLevel::Info, "get syncPlayerInfo notify");
    syncPending = true;
}

void HelloWorld::onSuccCallBack(orn::OrnASObject*, std::string) {}
void HelloWorld::onFailCallBack(orn::GameError*, std::string) {}

// --- back key -------------------------------------------------------------------------------------

void HelloWorld::keyBackClicked() {
    // Before the first configuration the built-in default (1) holds.
    SystemConfig* config = game()->systemConfig;
    if (!config || config->needBackKey == 1) {
        // The press is only recorded. tick() handles it, so closing screens happens at a fixed
        // point of the frame and not inside the key event; two presses before that tick count as
        // one.
        backKeyPending = true;
        return;
    }
    OrnWebview::getInstance()->removeWebView(kWebViewTag);
    ++quitPromptCount;
    // The first press raises the count from 0 to 1 and prompts. A second press while that prompt
    // is unanswered makes it 2 and exits without asking.
    if (quitPromptCount < 2)
        showQuitPrompt();
    else
        ifExitClick(1);
}

void HelloWorld::showQuitPrompt() {
    // Built by hand because the prompt needs an OK/Cancel style and its own z order. Callers raise
    // quitPromptCount first, and ifExitClick() lowers it when the prompt is answered.
    CommonDialogRequest request;
    request.text = getLocalizedString("GAME_QUIT_TIP", "您确定要退出游戏么？");
    request.target = this;
    request.selector = dialog_selector(HelloWorld::ifExitClick);
    request.style = COMMON_INFO_DIALOG_STYLE_OK_CANCEL;
    request.zOrder = kQuitPromptZ;
    showRequest(request);
}

void HelloWorld::closeTopChild(engine::Node* layer) {
    // The layer must have at least one child, since back() on an empty container is undefined;
    // both callers check the count. Screens known to the navigation are closed through it,
    // anything else is simply removed.
    engine::Node* top = layer->getChildren().back();
    ScreenNavigation* navigation = screenNavigation();
    if (navigation && navigation->isScreen(top))
        navigation->closeCurLayer(top);
    else
        top->removeFromParentAndCleanup(true);
}

void HelloWorld::keyBackClickHandler() {
    GameData* state = game();
    // 1.
    OrnWebview::getInstance()->removeWebView(kWebViewTag);
    // Reset ahead of all the returns below. If it stayed set, tick() would come back here every
    // time and never reach its later steps.
    backKeyPending = false;
    // 2.
    TutorialRole* tutorial = tutorialRole();
    // A running tutorial or an open waiting view swallows the press; it is not kept for later.
    if ((tutorial && tutorial->isInTuto()) || waitingView) return;
    // 3.
    if (battleRunning()) {
        // A battle takes the press even when there is no battle layer to pass it to, so dialogs
        // and windows are not touched meanwhile.
        if (state->battleLayer) state->battleLayer->keyBackClicked();
        return;
    }
    // 4.
    if (!state->backKeyEnabled) return;
    // 5.
    if (dialogLayer && dialogLayer->getChildrenCount() > 0) {
        // From here on one press closes one thing: each branch returns after acting. With a dialog
        // over a window, the first press closes the dialog and the second can reach the window.
        closeTopChild(dialogLayer);
        return;
    }
    // 6.
    if (OnlineBackKeyRole* online = onlineBackKeyRole())
        if (online->keyBackClick()) return;
    // 7.
    if (windowLayer && windowLayer->getChildrenCount() > 0) {
        // Reached only if the online role is absent or declined the key.
        closeTopChild(windowLayer);
        return;
    }
    // 8.
    if (state->fightResultScreen) {
        // The result screen goes before the chapter screen when both are set.
        state->fightResultScreen->removeFromView();
        return;
    }
    if (state->chapterScreen) {
        state->chapterScreen->backBtnPress();
        return;
    }
    // 9.
    if (pageContainer && pageContainer->getChildrenCount() > 0) {
        // The press is used up even without a navigation object, so an open page never leads to
        // the quit prompt.
        if (ScreenNavigation* navigation = screenNavigation()) navigation->closeCurLayer(pageContainer);
        return;
    }
    // 10.
    ++quitPromptCount;
    // Nothing was left to close. The count raised above is lowered again by ifExitClick().
    showQuitPrompt();
}

// --- store ----------------------------------------------------------------------------------------

void HelloWorld::buyGoldSucc(engine::Object* object) {
    auto* text = dynamic_cast<engine::String*>(object);
    // A payload of another type or an empty product id is ignored without a log entry.
    if (!text || text->getString().empty()) return;
    const std::string& productId = text->getString();
    // The credit carries the purchase the store glue kept for this product, oldest first.
    for (const PendingPurchase& purchase : ZURGoldManager::getInstance()->pendingPurchases()) {
        // Stops at the first match. With two pending purchases of the same product, one
        // notification handles the older and the next is needed for the other.
        if (purchase.productId != productId) continue;
        if (!OrnGoldManager::getInstance()->commitPendingPurchase(purchase))
            engine::log(engine::LogLevel::Warning, "product is NULL %s", productId.c_str());
        // Returns whether or not the commit succeeded, so a failure is logged and no later
        // purchase is tried in its place.
        return;
    }
    engine::log(engine::LogLevel::Warning, "no pending purchase for product %s: nothing sent",
                productId.c_str());
}

void HelloWorld::getFreeGoldSucc(engine::Object* object) {
    auto* info = dynamic_cast<engine::Dictionary*>(object);
    if (!info) return;
    auto* num = dynamic_cast<engine::Integer*>(info->objectForKey("num"));
    // A payload that is no Dictionary, or whose "num" is missing or no Integer, grants nothing.
    if (!num) return;
    OrnGoldManager::getInstance()->getFreeGold(num->getValue());
}

void HelloWorld::buyCallBack(engine::Object* result) {
    auto* dictionary = dynamic_cast<engine::Dictionary*>(result);
    if (!dictionary) return;
    auto* type = dynamic_cast<engine::Integer*>(dictionary->objectForKey("type"));
    if (!type) return;
    // Type 1 alone goes on to the purchase, and type 4 leaves a log line. Other values are dropped
    // silently.
    if (type->getValue() == 4) {
        engine::log(engine::LogLevel::Warning, "may be error");
        return;
    }
    if (type->getValue() != 1) return;
    auto* product = dynamic_cast<engine::String*>(dictionary->objectForKey("amaPID"));
    auto* data = dynamic_cast<engine::String*>(dictionary->objectForKey("purchaseData"));
    auto* signature = dynamic_cast<engine::String*>(dictionary->objectForKey("dataSignature"));
    if (!product) return;
    // The product id is matched against the packs currently on offer. A null list or an unknown id
    // both end at the warning below, and nothing is bought.
    if (engine::Array* packs = OrnGoldManager::getInstance()->getValidIngots()) {
        for (engine::Object* item : *packs) {
            auto* pack = dynamic_cast<IngotConfig*>(item);
            if (pack && pack->getProductID() == product->getString()) {
                // Purchase data and signature are optional here: a missing one is passed on as an
                // empty string, whereas a missing product id has already ended the call.
                OrnGoldManager::getInstance()->buyGoldAmazon(pack, data ? data->getString() : "",
                                                             signature ? signature->getString() : "");
                return;
            }
        }
    }
    engine::log(engine::LogLevel::Warning, "product is NULL %s", product->getCString());
}

void HelloWorld::dialogBtnClik(int index) {
    // Done for every answer, so choosing anything but 0 just clears the error and lets the game go
    // on, while 0 continues to the exit.
    game()->clearNetworkError();
    if (index == 0) {
        engine::log(engine::LogLevel::Info, "network error dialogBtnClik exit");
        ifExitClick(1);
    }
}
