/*
 * Runs start-up as a state machine: update calls step once a frame, step starts the work of the
 * current state, and callbacks move state_ on. The usual path fetches the definition (0 to 4),
 * selects a server and waits for resources (9 to 11), loads the configuration (13 to 18), logs in
 * (21, 22) and enters the game (32). A failed definition or version request is repeated, while a
 * login that finds no account leads to the chooser through 24. Both proxies serve several
 * requests, so replies are told apart by state_ and loginKind_.
 */
#include "screens/front/startup/InitViewController.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ProtectedCredential.h"
#include "data/DailyBonusIDConfig.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "platform/OrnGoldManager.h"
#include "platform/ZURManager.h"
#include "screens/front/startup/ChooseLoginView.h"
#include "screens/front/startup/GameDefinition.h"
#include "ui/kit/CustomerProgress.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/I18nManager.h"

namespace {

// Shared by all instances, so a new start-up screen goes on with the tips where the last one
// stopped unless resetTipCounter is called.
int g_tipCounter = 0;

constexpr const char* kDefinitionSource = "definition";
constexpr const char* kVersionSource = "version";
// step sets progressStep_ from 1 to 4, so the bar's scale runs from 0.2 to 0.8 during start-up.
constexpr float kProgressSteps = 5.0f;
constexpr float kBarWidth = 250.0f;
const engine::Color3B kStatusColour(159, 77, 40);
const engine::Color3B kTipColour(255, 199, 40);

GameData* game() {
    return GameData::getInstance();
}

// A missing dictionary, a missing key and a value that is no string all give an empty string.
std::string textOf(const engine::Dictionary* dict, const char* key) {
    auto* value = dict ? dynamic_cast<engine::String*>(dict->objectForKey(key)) : nullptr;
    return value ? value->getString() : std::string();
}

orn::Player* hostPlayer() {
    return dynamic_cast<orn::Player*>(game()->getHostPlayer());
}

orn::OrnASObject* textValue(const std::string& value) {
    return orn::OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

// Each non-null child of `list` as a daily-bonus row; null when there is none.
engine::Array* bonusList(orn::OrnASObject* list) {
    engine::Array* children = list ? list->getChildren() : nullptr;
    if (!children || children->count() == 0) return nullptr;
    engine::Array* rows = engine::Array::createWithCapacity(children->count());
    for (std::size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<orn::OrnASObject*>(children->objectAtIndex(i));
        // Null children are skipped, and so are those that yield no row. The result can therefore
        // be shorter than the list, or even empty, without being null.
        if (!child || child->getType() == orn::kTypeNull || child->getType() == orn::kTypeUndefined) continue;
        if (DailyBonusIDConfig* row = DailyBonusIDConfig::generateByAmf(child)) rows->addObject(row);
    }
    return rows;
}

void replaceList(engine::Array*& field, engine::Array* value) {
    // The new array is retained before the old one is released, so passing the array already held
    // does not destroy it in between. The field owns one reference, and null just clears it.
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

}  // namespace

const char* const InitViewController::kTips[kTipCount] = {
    "Recruit new Heroes with Hero Token",
    "You can Auto Battle in completed stages",
    "Challenge all players on the server in the Arena",
    "Mystery Chest contains items with extra experience upon combining",
    "Enhancing an item increases its attributes",
    "Challenges Bosses once you have joined a Guild",
};

int InitViewController::tipCounter() {
    return g_tipCounter;
}

void InitViewController::resetTipCounter() {
    g_tipCounter = 0;
}

InitViewController* InitViewController::current(const char* who) {
    // initScreen is set by the constructor and cleared by the destructor, so callers have to
    // expect null once start-up is over.
    auto* screen = dynamic_cast<InitViewController*>(game()->initScreen);
    if (!screen) engine::log(engine::LogLevel::Warning, "%s: no start-up screen", who);
    return screen;
}

InitViewController::InitViewController()
    : success_(this, &InitViewController::onSuccCallBack),
      failure_(this, &InitViewController::onFailCallBack) {
    game()->initScreen = this;
}

InitViewController::~InitViewController() {
    success_.setInvalid();
    failure_.setInvalid();
    // Clears only its own registration: if a newer screen has registered in the meantime, that
    // pointer stays.
    if (game()->initScreen == this) game()->initScreen = nullptr;
}

bool InitViewController::init() {
    if (!CustomerLayer::init()) return false;
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    const engine::Point centre(size.width / 2, size.height / 2);
    const char* background = isIphone5() ? "ui/loading/loading_bg-568h@2x.jpg" : "ui/loading/loading_bg.jpg";
    if (engine::Sprite* picture = engine::Sprite::create(background)) {
        picture->setPosition(centre);
        addChild(picture);
    }
    // The loading display sits in a layer of its own, so it can be hidden for the chooser while
    // the background and the logo stay.
    loadView_ = engine::Layer::create();
    addChild(loadView_, 1);
    if (engine::Sprite* logo = engine::Sprite::create("ui/loading/game_logo.png")) {
        logo->setAnchorPoint(engine::Point(0.5f, 1.0f));
        logo->setPosition(engine::Point(size.width / 2, size.height - 20));
        addChild(logo, 2);
    }
    engine::LabelTTF* version = engine::LabelTTF::create(kVersionText, "Arial", 8);
    version->setPosition(engine::Point(size.width - 40, 12));
    loadView_->addChild(version, 3);
    buildLoadView();
    scheduleUpdate();
    schedule(schedule_selector(InitViewController::changeTip), 5.0f);
    // Fills the tip label at once instead of leaving it empty until the timer first fires.
    changeTip(0);
    return true;
}

void InitViewController::buildLoadView() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    const int language = orn::I18nManager::instance()->getCurLanguage();
    const float statusSize = language == 0 ? 12.0f : language == 3 ? 14.0f : 16.0f;
    statusLabel_ = engine::LabelTTF::create("Server packs request", "Arial", statusSize,
                                            engine::Size(173, 20), engine::TextHAlignment::Center);
    statusLabel_->setColor(kStatusColour);
    statusLabel_->setPosition(engine::Point(size.width / 2, 118));
    loadView_->addChild(statusLabel_, 2);
    const struct {
        const char* file;
        engine::Point at;
    } pictures[] = {
        {"ui/loading/loadingDesc.png", engine::Point(size.width / 2, 150)},
        {"ui/loading/loadingTipBg.png", engine::Point(size.width / 2, 60)},
        {"ui/common/nowloading.png", engine::Point(size.width / 2, 118)},
    };
    for (const auto& entry : pictures) {
        engine::Sprite* picture = engine::Sprite::create(entry.file);
        if (!picture) continue;
        picture->setPosition(entry.at);
        loadView_->addChild(picture, 1);
    }
    tipLabel_ =
        engine::LabelTTF::create("", "Arial", 12, engine::Size(200, 32), engine::TextHAlignment::Center);
    tipLabel_->setColor(kTipColour);
    tipLabel_->setPosition(engine::Point(size.width / 2, 60));
    loadView_->addChild(tipLabel_, 2);
    if (engine::Sprite* back = engine::Sprite::create("ui/pbar/loading-back.png")) {
        back->setPosition(engine::Point(size.width / 2, 95));
        loadView_->addChild(back, 1);
    }
    progress_ = CustomerProgress::create();
    if (progress_ && progress_->initWithImageByName("ui/pbar/loading-body.png", kBarWidth)) {
        // The bar grows from its left end, centred over its back.
        const engine::Size body = progress_->getFullRect().size;
        progress_->setPosition(engine::Point((size.width - body.width) / 2, 95 - body.height / 2));
        progress_->setCurScale(0);
        loadView_->addChild(progress_, 2);
    } else {
        // Without its image the bar is given up, and start-up goes on, since update checks the
        // pointer.
        progress_ = nullptr;
    }
    loadingClip_ = nullptr;
    auto* stage =
        dynamic_cast<QFXMovieClipStage*>(QFResourceCenter::sharedInstance()->loadTaxAniNode("tools", false));
    QFXMovieClipInstance* clip = stage ? stage->createMovieClipInstanceByName("loading") : nullptr;
    // A missing clip costs just the animation. It is built last because this return leaves the
    // method.
    if (!clip) {
        engine::log(engine::LogLevel::Warning, "start-up: no \"loading\" clip in \"tools\"");
        return;
    }
    clip->setRepeat(-1);
    clip->setAccelerate(1.0f);
    clip->setScale(0.5f);
    clip->setPosition(engine::Point(size.width / 2, 160));
    loadView_->addChild(stage, 3);
    loadingClip_ = clip;
}

void InitViewController::changeTip(float) {
    // Counted up before use, so the first tip after a reset is the one at index 1. With six tips,
    // index 0 first appears at count 6.
    ++g_tipCounter;
    if (tipLabel_) tipLabel_->setString(kTips[g_tipCounter % kTipCount]);
}

void InitViewController::setStatus(const char* text) {
    if (statusLabel_) statusLabel_->setString(text);
}

void InitViewController::setState(int state) {
    // Setting the current state again does nothing, so the log gets one line per change and not
    // one per frame.
    if (state_ == state) return;
    state_ = state;
    engine::log(engine::LogLevel::Info, "start-up: state %d", state);
}

void InitViewController::update(float) {
    QFResourceCenter::s_isI5 = isIphone5();
    retain();  // entering the game removes this screen
    step();
    // step may have dropped the last outside reference to this screen, yet members are still read
    // here. The release therefore has to stay the last statement.
    if (progress_) progress_->setCurScale(static_cast<float>(progressStep_) / kProgressSteps);
    release();
}

// Handles one state per call. States 1, 14, 22 and 26 only wait for a callback or a button to move
// them on, while 10 and 18 look for their condition again each frame.
void InitViewController::step() {
    GameData* state = game();
    QFResourceCenter* centre = QFResourceCenter::sharedInstance();
    switch (state_) {
        case 0: {
            setStatus("Server packs request");
            progressStep_ = 1;
            std::string address = game_definition::definitionAddress();
            const std::string plain = "http://";
            // The address is split at its last slash, without a plain http prefix:
            // "host/a/b.plist" gives the base "host/a" and the name "b.plist". An https prefix
            // stays in the base. With no slash at all, the base is empty and the whole text is the
            // name.
            if (address.compare(0, plain.size(), plain) == 0) address.erase(0, plain.size());
            const std::size_t slash = address.rfind('/');
            const std::string base = slash == std::string::npos ? std::string() : address.substr(0, slash);
            const std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
            centre->init(base, engine::FileUtils::getInstance().getWritablePath());
            // The completion may run before the load returns: it sets 4 or 3 over this 1.
            setState(1);
            centre->loadResource(
                name, 1,
                [this](const std::string& path, int error, bool) { onGameDefineDownloaded(path, error); },
                this);
            break;
        }
        case 1:
            break;
        case 3:
            // Each failure goes back to 0, so the request is repeated until it succeeds. The
            // warning appears once per series of failures, because state 4 clears the flag.
            state->markNetworkFailure(kDefinitionSource);
            if (!definitionFailureLogged_)
                engine::log(engine::LogLevel::Warning,
                            "start-up: the game definition cannot be loaded; retrying");
            definitionFailureLogged_ = true;
            setState(0);
            break;
        case 4: {
            definitionFailureLogged_ = false;
            state->markNetworkRecovered(kDefinitionSource);
            engine::UserDefault& settings = engine::UserDefault::getInstance();
            // Read before the server is selected, because state 21 compares the stored key with
            // the id of the chosen server.
            storedUuid_ = settings.getStringForKey("PLAYER_UUID");
            storedServerKey_ = settings.getStringForKey("PLAYER_SERVER_KEY");
            // This leaves state 4 through serverSelect, which needs a dictionary as entry 0. The
            // check of the definition refuses a list without one.
            showServerList();
            break;
        }
        case 9:
            progressStep_ = 2;
            // The 4 is a state of the resource centre, not of this screen. If it has been reached
            // already, the polling in 10 is skipped.
            setState(centre->getState() == 4 ? 11 : 10);
            break;
        case 10:
            progressStep_ = 2;
            if (centre->getState() == 4) setState(11);
            break;
        case 11:
            setState(13);
            break;
        case 13:
            setStatus("Config pack loading");
            progressStep_ = 3;
            if (state->dataManager)
                state->dataManager->send("GameConfigAction.getConfigVersion", &success_, &failure_, nullptr,
                                         false, false, true);
            // The version reply is accepted only in state 14, where success leads to 15 and
            // failure to 16.
            setState(14);
            break;
        case 14:
            break;
        case 15:
            state->markNetworkRecovered(kVersionSource);
            setState(17);
            break;
        case 16:
            state->markNetworkFailure(kVersionSource);
            // Sends the version request again. The failure mark stays until 15 clears it under the
            // same source name.
            setState(13);
            break;
        case 17:
            setStatus("Config pack loading");
            progressStep_ = 3;
            state->updateGameConfig(false);
            setState(18);
            break;
        case 18:
            // Waits frame by frame for the registry, so the gold manager is initialised only once
            // the configuration is there. The state changes in the same pass, which keeps that to
            // a single call.
            if (!state->getConfigRegistry()) break;
            OrnGoldManager::getInstance()->initialize();
            setState(21);
            break;
        case 21:
            setStatus("User packs gain");
            progressStep_ = 4;
            // Picks the login route and leaves 21 by itself, for 22, 24 or 26, so one pass sends
            // one login request at most.
            getPlayerInfoFromServer();
            break;
        case 22:
            break;
        case 23:
            setState(32);
            break;
        case 24:
            setState(25);
            break;
        case 25:
            createChooseLoginView();
            break;
        case 26:
            break;
        case 30:
            setState(32);
            break;
        case 32:
            enterGame();
            break;
        default:
            break;
    }
}

void InitViewController::onGameDefineDownloaded(const std::string& path, int result) {
    engine::Dictionary* definition =
        result == 0 && !path.empty() ? game_definition::readChecked(path) : nullptr;
    // A failed download, an empty path and a refused file all end here, before anything is handed
    // to the game state.
    if (!definition) {
        setState(3);
        return;
    }
    GameData* state = game();
    state->initWithDic(definition);
    QFResourceCenter* centre = QFResourceCenter::sharedInstance();
    // The resource centre was first set up with the base of the definition's own address. It now
    // gets cdnUrl, which is read only after initWithDic has received the new definition.
    centre->init(state->cdnUrl, engine::FileUtils::getInstance().getWritablePath());
    QFResourceCenter::s_downloadAll = [] { return false; };
    centre->setState(1);
    setState(4);
}

engine::Dictionary* InitViewController::serverAt(int index) const {
    engine::Dictionary* definition = game()->gameDefinition;
    auto* list = definition ? dynamic_cast<engine::Array*>(definition->objectForKey("gameserver")) : nullptr;
    // A negative index has to be stopped before the cast below, which would turn it into a huge
    // position.
    if (!list || index < 0) return nullptr;
    return dynamic_cast<engine::Dictionary*>(list->objectAtIndex(static_cast<std::size_t>(index)));
}

std::string InitViewController::chosenServerText(const char* key) const {
    return textOf(game()->serverEntry, key);
}

void InitViewController::serverSelect(int index) {
    engine::Dictionary* server = serverAt(index);
    // An unknown index changes neither the state nor the selected server.
    if (!server) {
        engine::log(engine::LogLevel::Warning, "start-up: no server entry %d", index);
        return;
    }
    if (loadView_) loadView_->setVisible(true);
    // Done before state 9, because the later login steps read the id and status of the chosen
    // server from the game state.
    game()->initWithServerSelect(server);
    engine::log(engine::LogLevel::Info, "start-up: server entry %d", index);
    setState(9);
}

void InitViewController::showServerList() {
    // No list is shown: entry 0 is selected at once. Clearing the flag hides the server-list
    // button of a chooser created afterwards.
    serverListFlag_ = false;
    serverSelect(0);
}

void InitViewController::backToSerVerList() {
    if (loadView_) loadView_->setVisible(false);
    // The chooser goes first. serverSelect then shows the loading layer again and restarts from
    // state 9, so the configuration and login steps are run again too.
    removeChooser();
    showServerList();
}

void InitViewController::removeChooser() {
    if (!chooser_) return;
    chooser_->removeFromParentAndCleanup(true);
    // The pointer does not own the view, so it is cleared together with the removal and a second
    // call finds nothing to do.
    chooser_ = nullptr;
}

void InitViewController::createChooseLoginView() {
    if (loadView_) loadView_->setVisible(false);
    // Set before the chooser is built, so step does not build another one from state 25 on the
    // next frame.
    setState(26);
    removeChooser();
    chooser_ = ChooseLoginView::create(getTouchPriority() - 1000);
    if (!chooser_) return;
    addChild(chooser_, 10);
    engine::log(engine::LogLevel::Info, "start-up: login chooser");
    const engine::Dictionary* server = game()->serverEntry;
    auto* status = server ? dynamic_cast<engine::String*>(server->objectForKey("status")) : nullptr;
    // A status of "1" or more counts as open. "0", a missing status and a value that is no string
    // hide the new-player button.
    const bool open = status && status->intValue() >= 1;
    chooser_->setNewPlayerButtonVisible(open);
    chooser_->setBackButtonVisible(serverListFlag_);
    // Positions come after both visibility calls, since only visible buttons get a slot. An open
    // server without the list flag puts new player at 316 and user name at 260.
    chooser_->refreshPosition();
    chooser_->enterCreateView();
}

void InitViewController::getPlayerInfoFromServer() {
    const std::string serverKey = chosenServerText("id");
    // A stored login is used only on the server it was saved for: key "3" fits the id "3" but not
    // "5". The check for an empty id keeps a server without one from matching settings that hold
    // no key.
    if (!serverKey.empty() && serverKey == storedServerKey_) {
        // Set before the request, because login replies count only in 22 and because the call
        // below may itself move on to 24.
        setState(22);
        engine::log(engine::LogLevel::Info, "start-up: route automatic login");
        getPlayerInfoByUUID(storedUuid_);
    } else if (ZURManager::getInstance()->isThirdPartLogined(1)) {
        setState(22);
        engine::log(engine::LogLevel::Info, "start-up: route outside sign-in");
        getPlayerInfoByFaceBookId();
    } else {
        engine::log(engine::LogLevel::Info, "start-up: route login chooser");
        createChooseLoginView();
    }
}

void InitViewController::getPlayerInfoByUUID(const std::string& uuid) {
    removeChooser();
    auto* player = new orn::Player();
    player->autorelease();
    player->uuid = uuid;
    GameData* state = game();
    // This player carries just the stored uuid and stands in as host until the login reply brings
    // the full one.
    state->setHostPlayer(player);
    const std::string credential = ProtectedCredential::load();
    // Without a stored credential the Facebook route is tried next, and that one goes on to the
    // chooser when nobody is signed in.
    if (credential.empty()) {
        getPlayerInfoByFaceBookId();
        return;
    }
    state->autoLoginCredential = credential;
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(1);
    orn::appendAmfArgument(arguments, textValue(credential));
    // Tells onSuccCallBack which login the reply belongs to: 1 for the automatic one, 2 for
    // Facebook.
    loginKind_ = 1;
    if (state->dataManager)
        state->dataManager->send("PlayerAction.autoLogin", &success_, &failure_, arguments, false, false,
                                 true);
}

void InitViewController::getPlayerInfoByFaceBookId() {
    ZURManager* platform = ZURManager::getInstance();
    const std::string field0 =
        platform->isThirdPartLogined(1) ? platform->getThirdPartUserInfo(0, 1) : std::string();
    // Field 0 is required, and without it the chooser takes over. Field 1 is sent as it is, even
    // when empty.
    if (field0.empty()) {
        setState(24);
        return;
    }
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(2);
    orn::appendAmfArgument(arguments, textValue(field0));
    orn::appendAmfArgument(arguments, textValue(platform->getThirdPartUserInfo(1, 1)));
    loginKind_ = 2;
    GameData* state = game();
    if (state->dataManager)
        state->dataManager->send("PlayerAction.getPlayerByFacebook", &success_, &failure_, arguments, false,
                                 false, true);
}

void InitViewController::onPlayerInfoReadSucc(orn::OrnASObject* reply) {
    GameData* state = game();
    // Both lists are dropped before the reply is looked at, so rewards of an earlier login do not
    // survive a missing reply.
    replaceList(state->dayRewardList, nullptr);
    replaceList(state->otherDayRewardList, nullptr);
    if (!reply) return;
    // If no player can be built from the reply, the current host player stays.
    if (orn::Player* player = orn::Player::generateByAmf(reply->valueForKey("player")))
        state->setHostPlayer(player);
    replaceList(state->dayRewardList, bonusList(reply->valueForKey("rewardDailyBonusIDs")));
    replaceList(state->otherDayRewardList, bonusList(reply->valueForKey("otherDailyBonusIDs")));
}

void InitViewController::onSuccCallBack(orn::OrnASObject* payload, std::string) {
    GameData* state = game();
    // In 14 the reply is the configuration version, in 22 a login. In other states it is ignored,
    // so a late answer cannot move start-up.
    if (state_ == 14) {
        // A missing payload counts as version 0, and start-up still goes on.
        const int version = payload ? payload->getIntValue() : 0;
        engine::log(engine::LogLevel::Info, "version info %d", version);
        state->configVersion = version;
        setState(15);
        return;
    }
    if (state_ != 22) return;
    // Without a player there is nobody to enter the game with.
    if (!payload || !payload->valueForKey("player")) {
        engine::log(engine::LogLevel::Warning, "start-up: the login reply holds no player");
        setState(24);
        return;
    }
    if (loginKind_ == 1) {
        // The token is optional, and a reply without one leaves the current token in place. Unlike
        // the Facebook route, this one does not set storeLogin_.
        if (orn::OrnASObject* token = payload->valueForKey("sessionToken"))
            state->sessionToken = token->getStringValue();
        onPlayerInfoReadSucc(payload);
        setState(23);
    } else if (loginKind_ == 2) {
        loginPlayerSuccByFacebook(payload);
    }
}

void InitViewController::onFailCallBack(orn::GameError* error, std::string action) {
    if (state_ == 14) {
        setState(16);
        return;
    }
    if (state_ != 22) return;
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), error ? error->errorCode : 0);
    // The state stays 22 here, so start-up stands still behind the dialog, whose handler ends the
    // application. Other errors move on to the chooser.
    if (error && error->errorCode == 1) {
        game()->showCommonMessage(error->errorMessage, this,
                                  dialog_selector(InitViewController::menuCallback));
        return;
    }
    setState(24);
}

void InitViewController::loginPlayerSucc(orn::OrnASObject* reply, bool storeLogin) {
    // Decides whether enterGame writes this login to the settings. State 30 leads to 32 just as 23
    // does.
    storeLogin_ = storeLogin;
    onPlayerInfoReadSucc(reply);
    setState(30);
}

void InitViewController::loginPlayerSuccByFacebook(orn::OrnASObject* reply) {
    GameData* state = game();
    if (reply) {
        if (orn::OrnASObject* token = reply->valueForKey("sessionToken"))
            state->sessionToken = token->getStringValue();
        // The reply's password becomes the credential that commitPlayerInfoToServer stores and
        // that the next start sends for the automatic login.
        if (orn::OrnASObject* password = reply->valueForKey("password"))
            state->autoLoginCredential = password->getStringValue();
    }
    storeLogin_ = true;
    onPlayerInfoReadSucc(reply);
    setState(23);
}

void InitViewController::createPlayerSucc() {
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    // These settings belong to the device, so they are zeroed and flushed to keep values of an
    // earlier player from carrying over to the new one.
    settings.setDoubleForKey("FIRST_ENTER_GAME", 0.0);
    settings.setIntegerForKey("StartPvpSession", 0);
    for (const char* key : {"TUTO_TECH_KEY_1", "TUTO_TECH_KEY_2", "TUTO_TECH_KEY_3", "TUTO_TECH_KEY_4"})
        settings.setIntegerForKey(key, 0);
    settings.flush();
    ZURManager::getInstance()->logEvent("PLAYER_START_TUTORIAL");
    storeLogin_ = true;
    setState(30);
}

void InitViewController::commitPlayerInfoToServer() {
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    // Nothing is sent to the server here: the login goes into the local settings. State 4 reads
    // the server key and the uuid back at the next start.
    settings.setStringForKey("PLAYER_SERVER_KEY", chosenServerText("id"));
    settings.setStringForKey("PLAYER_SERVER_NAME", chosenServerText("name"));
    orn::PlayerModel* player = game()->getHostPlayer();
    settings.setStringForKey("PLAYER_UUID", player ? player->getUuid() : std::string());
    // Has to stay last, because the strings set above depend on its flush.
    ProtectedCredential::store(game()->autoLoginCredential);  // flushes
}

void InitViewController::enterGame() {
    if (entered_) return;
    GameData* state = game();
    orn::Player* player = hostPlayer();
    // Without a usable player the chooser is opened again. entered_ is still false at this point,
    // so a later login can try once more.
    if (!player) {
        engine::log(engine::LogLevel::Warning, "start-up: no host player to enter the game with");
        setState(24);
        return;
    }
    if (storeLogin_) {
        const std::string token = ZURManager::getInstance()->getDeviceToken();
        // An empty answer keeps the device token already held.
        if (!token.empty()) state->deviceToken = token;
        // The token is sent only when it differs from the one in the player's record. The call has
        // no callbacks, so entering does not wait for an answer.
        if (!state->deviceToken.empty() && player->cDeviceToken != state->deviceToken && state->dataManager) {
            orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(1);
            orn::appendAmfArgument(arguments, textValue(state->deviceToken));
            state->dataManager->send("PlayerAction.regeditToken", nullptr, nullptr, arguments, false, true,
                                     true);
        }
        commitPlayerInfoToServer();
    }
    entered_ = true;
    if (loadView_) loadView_->setVisible(false);
    // Stops further steps, so state 32 is not run again while the game takes over.
    unscheduleUpdate();
    ZURManager::getInstance()->onPlayLoginSucc(player->getUuid());
    engine::log(engine::LogLevel::Info, "start-up: entering the game");
    // Comes last, because entering the game removes this screen.
    if (auto* scene = dynamic_cast<HelloWorld*>(state->mainScene)) scene->enterGame();
}

void InitViewController::menuCallback(int) {
    engine::log(engine::LogLevel::Info, "uuid获取用户数据失败 exit");
    // Ends the application whichever dialog button was pressed, as the index is not looked at.
    engine::Director::getInstance()->end();
}

// ---- Reached by nothing ----

void InitViewController::initTpView() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    (void)size;
    engine::MenuItemImage* button =
        engine::MenuItemImage::create("ui/common/216X48_1.png", "ui/common/216X48_2.png", this,
                                      menu_selector(InitViewController::tp_menuCallback));
    if (!button) return;
    button->setTag(1);
    button->setPosition(engine::Point(160, 100));
    engine::LabelTTF* label =
        engine::LabelTTF::create(getLocalizedString("UI:Button:ENTER_GAME", "进入游戏"), "Arial", 14);
    // The label is a child of the button, so half the button's size puts it in the middle.
    label->setPosition(
        engine::Point(button->getContentSize().width / 2, button->getContentSize().height / 2));
    button->addChild(label);
    engine::Menu* menu = engine::Menu::createWithItem(button);
    menu->setPosition(engine::Point(0, 0));
    menu->setTouchPriority(getTouchPriority() - 128);
    menu->setTag(1);
    addChild(menu, 20);
}

void InitViewController::tp_menuCallback(engine::Object* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) (void)node->getTag();
}

void InitViewController::tp_loginResult() {
    if (engine::Node* menu = getChildByTag(1)) menu->setVisible(false);
    if (loadView_) {
        loadView_->removeAllChildrenWithCleanup(true);
        // Assigns the label, bar and clip pointers anew, since the nodes they pointed to have just
        // been removed.
        buildLoadView();
    }
}

void InitViewController::getPlatformUUID() {
    setState(6);
}

void InitViewController::menuCallback1(int button) {
    if (button == 1) {
        // Button 1 returns to 4, where the stored login is read and the server selected again.
        // Other buttons end the application.
        setState(4);
        return;
    }
    engine::log(engine::LogLevel::Info, "get playerInfo from gamecenter error, exit");
    engine::Director::getInstance()->end();
}

engine::Dictionary* InitViewController::getHotServer() const {
    engine::Dictionary* definition = game()->gameDefinition;
    auto* list = definition ? dynamic_cast<engine::Array*>(definition->objectForKey("gameserver")) : nullptr;
    if (!list) return nullptr;
    if (list->count() > 1) {
        // The first entry with a positive status wins: for 0, 2, 1 that is the second. If there is
        // none, or just one entry in the list, entry 0 is returned.
        for (std::size_t i = 0; i < list->count(); ++i) {
            auto* entry = dynamic_cast<engine::Dictionary*>(list->objectAtIndex(i));
            auto* status = entry ? dynamic_cast<engine::String*>(entry->objectForKey("status")) : nullptr;
            if (status && status->intValue() > 0) return entry;
        }
    }
    return serverAt(0);
}

void InitViewController::onGameDefineResourceLoadSucc(const std::string& fileName) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string directory = files.getWritablePath();
    // Drops a trailing slash so the joined path gets exactly one: "data/" and "data" both lead to
    // "data/name".
    if (!directory.empty() && directory.back() == '/') directory.pop_back();
    const std::string path = directory + "/" + fileName;
    engine::Dictionary* definition = files.isFileExist(path) ? game_definition::readChecked(path) : nullptr;
    // A file that does not exist and one that is refused take the same way back through state 3.
    if (!definition) {
        setState(3);
        return;
    }
    game()->initWithDic(definition);
    setState(4);
}
