/*
 * Holds the game's shared state in one instance: addresses, configuration registry, players, fight
 * teams and network flags. Setup runs in order: initWithDic() reads the definition, then
 * initWithServerSelect() combines it with the chosen server's entry. updateGameConfig() loads the
 * registry asynchronously and onConfigLoaded() installs it or offers a retry. The player is saved
 * as enciphered AMF and read back by the reverse path, with an unreadable file moved aside.
 * Messages of every form become a request or toast for the installed presenter. Retained fields
 * are changed through setters that balance the reference counts.
 */
#include "app/GameData.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/DataManager.h"
#include "app/FightRoster.h"
#include "app/GameRemoteCallHost.h"
#include "app/ServerEmulation.h"
#include "data/ConfigPacket.h"
#include "data/PlayerHero.h"
#include "data/Equipment.h"
#include "data/GameConfig.h"
#include "data/PlayerModel.h"
#include "data/SystemConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Node.h"
#include "net/OrnAMFManager.h"
#include "net/QFResourceCenter.h"
#include "net/amf/OrnAMFCodec.h"
#include "platform/DeviceQueries.h"
#include "platform/HostBridge.h"
#include "platform/OrnWebview.h"
#include "platform/ZURManager.h"
#include "util/AudioManager.h"
#include "util/FileHelpers.h"
#include "util/I18nManager.h"
#include "util/Keys.h"
#include "util/Utilities.h"
#include "util/Xxtea.h"

namespace {

// Owned here, and created by the first getInstance() or by resetInstance(). The same object is
// installed as the ModelContext, so the two pointers must change together.
GameData* g_instance = nullptr;

void post(const char* name) {
    engine::NotificationCenter::getInstance().postNotification(name);
}

// Property-list values arrive as texts; numbers boxed by code are read too.
std::optional<std::string> textFor(const engine::Dictionary* dictionary, const char* key) {
    if (!dictionary) return std::nullopt;
    engine::Object* value = dictionary->objectForKey(key);
    if (!value) return std::nullopt;
    if (auto* text = dynamic_cast<engine::String*>(value)) return text->getString();
    if (auto* number = dynamic_cast<engine::Integer*>(value)) return std::to_string(number->getValue());
    if (auto* real = dynamic_cast<engine::Double*>(value)) return converDoubleToString(real->getValue());
    // Written as a digit so that intFor() reads a boxed flag as a number: true becomes "1" and
    // then 1.
    if (auto* flag = dynamic_cast<engine::Bool*>(value)) return std::string(flag->getValue() ? "1" : "0");
    // A value of any other class, such as a nested dictionary, counts as missing.
    return std::nullopt;
}

std::string textOr(const engine::Dictionary* dictionary, const char* key) {
    return textFor(dictionary, key).value_or(std::string());
}

// Goes through the text form, so the string "30" and a boxed 30 give the same result. Only a
// missing or unsupported value gives no number, which lets callers tell absence from zero.
std::optional<int> intFor(const engine::Dictionary* dictionary, const char* key) {
    auto text = textFor(dictionary, key);
    if (!text) return std::nullopt;
    return engine::parseLeadingInt(text->c_str());
}

void replaceRetainedPlayer(orn::PlayerModel*& field, orn::PlayerModel* value) {
    if (field == value) return;
    // Retaining before releasing keeps the new player alive even if the old one held the last
    // reference to it.
    if (value) value->asObject()->retain();
    if (field) field->asObject()->release();
    field = value;
}

std::string savePath() {
    const std::string& directory = ZURManager::getInstance()->getGameSavePath();
    // An empty result means there is no save directory; setAsideSaveFile() then does nothing.
    if (directory.empty()) return std::string();
    return directory + "/" + GameData::kSaveFileName;
}

}  // namespace

GameData* GameData::getInstance() {
    if (!g_instance) {
        g_instance = new GameData();
        ModelContext::install(g_instance);
    }
    return g_instance;
}

void GameData::resetInstance() {
    // The remote-call worker reads the network-error flag of this instance.
    orn::OrnAMFManager::shutdown();
    // The worker was stopped above, so nothing on its thread still uses this object when it goes.
    // The replacement starts bare: initialize() has to run again before it has a data manager.
    delete g_instance;
    g_instance = new GameData();
    ModelContext::install(g_instance);
}

GameData::~GameData() {
    // A reply parked for the fight session finds its proxies invalid.
    successProxy_.setInvalid();
    failureProxy_.setInvalid();
    setFightTeams(nullptr, nullptr);
    setCurrentChapter(nullptr);
    replaceRetained(levelUpHero, static_cast<PlayerHero*>(nullptr));
    // Drops a parked reply along with the manager; the proxies it may point to are members of this
    // object and outlive it here.
    delete dataManager;
    replaceRetained(configRegistry, static_cast<engine::Dictionary*>(nullptr));
    replaceRetained(gameDefinition, static_cast<engine::Dictionary*>(nullptr));
    replaceRetained(serverEntry, static_cast<engine::Dictionary*>(nullptr));
    replaceRetained(equipBeforeCombine, static_cast<Equipment*>(nullptr));
    replaceRetainedPlayer(hostPlayer, nullptr);
    replaceRetainedPlayer(parkedPlayer, nullptr);
}

void GameData::initialize() {
    // A repeated call keeps the manager with its parked reply, and does not install the emulated
    // actions a second time.
    if (!dataManager) {
        dataManager = new DataManager();
        emulation::install(*dataManager);
    }
    dataManager->initialize();
    orn::OrnAMFManager::setHost(std::make_shared<GameRemoteCallHost>());
    orn::OrnAMFManager::instance();
}

// ---- addresses ----

void GameData::initWithDic(engine::Dictionary* definition) {
    gameVersion = "1.7";
    gameBundle = "com.quillfen.Gloam";
    language = "en";
    platform = 100;
    isTablet = isIPad() ? 1 : 0;
    // Without a definition only the fixed values above are set, and the addresses stay as they
    // were.
    if (!definition) return;
    replaceRetained(gameDefinition, definition);
    cdnUrl = textOr(definition, "cdnurl");
    storeUrl = textOr(definition, "storeurl");
    environment = intFor(definition, "enviroment").value_or(0);
    const std::optional<int> timeout = intFor(definition, "timeout");
    // A timeout that is missing, zero or negative leaves requestTimeout at its earlier value.
    if (timeout && *timeout > 0) requestTimeout = *timeout;
}

void GameData::initWithServerSelect(engine::Dictionary* server) {
    if (!server) {
        engine::log(engine::LogLevel::Warning, "game data: no server entry chosen");
        return;
    }
    // Retained, unlike the definition's own reference, so a later definition cannot leave it dangling.
    replaceRetained(serverEntry, server);
    serverUrl = textOr(server, "url");
    configUrl = textOr(server, "configurl");
    pkUrl = textOr(server, "pkurl");
    pkPort = intFor(server, "pkport").value_or(0);
    chatUrl = textOr(server, "chaturl");
    webViewUrl = textOr(server, "webviewurl");
    // Unlike the addresses above, which become empty when their key is missing, this one keeps its
    // earlier value.
    if (auto pay = textFor(server, "payNotifyUrl")) payNotifyUrl = *pay;

    // Each page is the server's web address, a slash and a name from the definition: "base" and
    // "vip.html" give "base/vip.html". The names, like cdnUrl below, come from initWithDic(), so
    // it must have run first; otherwise each address ends at the slash. The key spellings must
    // match the definition's exactly, since a key that is not found counts as an empty name.
    const std::pair<std::string*, const char*> pages[] = {
        {&announcementPage, "annoucementurl"},
        {&gachaAnnouncementPage, "gachaAnnoucementurl"},
        {&pkAnnouncementPage, "pkAnnoucementurl"},
        {&worldIntroPage, "worldintrourl"},
        {&rulesIntroPage, "rulesinrourl"},
        {&pkRulesIntroPage, "pkrulesintrourl"},
        {&goldAnnouncementPage, "goldAnnoucementurl"},
        {&inviteRulesPage, "inviterulesurl"},
        {&guildBossRulesPage, "guildBossRulesurl"},
        {&vipPage, "vipUrl"},
        {&playerBattlePage, "playerBattleUrl"},
        {&guildBattlePage, "guildBattleUrl"},
    };
    for (const auto& page : pages) *page.first = webViewUrl + "/" + textOr(gameDefinition, page.second);
    if (auto privacy = textFor(gameDefinition, "privacyurl")) privacyPage = *privacy;
    manifestUrl = cdnUrl + "/md5.txt";
}

std::string GameData::getServerURL() const {
    // Cuts the last four characters, so "abcdefgh" gives "abcd". Shorter text returns early
    // because the unsigned size minus 4 would wrap round to a huge count.
    if (serverUrl.size() < 4) return std::string();
    return serverUrl.substr(0, serverUrl.size() - 4);
}

// ---- configuration ----

void GameData::updateGameConfig(bool showWaiting) {
    char name[32];
    // Version 12 gives "amf/12.amf". Even the longest int, 11 characters with its sign, needs 20
    // bytes with the terminator, so the buffer suffices.
    std::snprintf(name, sizeof name, "amf/%d.amf", configVersion);
    if (showWaiting) post("NOTIFIC_WAITING");
    // The load may finish after resetInstance(), so the callback looks the instance up again
    // instead of capturing this.
    QFResourceCenter::sharedInstance()->loadResource(
        name, 1,
        [showWaiting](const std::string& path, int status, bool) {
            GameData::getInstance()->onConfigLoaded(showWaiting, path, status);
        },
        nullptr);
}

namespace {

// The registry of a configuration file (autoreleased), or null with the reason logged.
engine::Dictionary* registryFromFile(const std::string& path, int status) {
    // Each failing branch leaves body null and sets a reason, so there is one log line and one
    // null return at the end.
    std::string error;
    orn::OrnASObject* body = nullptr;
    if (status != 0) {
        error = "the resource centre gave error " + std::to_string(status);
    } else if (path.empty()) {
        error = "the file was not found";
    } else if (auto bytes = engine::FileUtils::getInstance().getFileData(path)) {
        // decode() reports its own failure through error. A body that decodes to something other
        // than an object is turned into null and joins the same failure path.
        body = ConfigPacket::decode(std::string(bytes->begin(), bytes->end()), keys::configKey(), &error);
        if (body && body->getType() != orn::kTypeObject) {
            error = "its body is not an object";
            body = nullptr;
        }
    } else {
        error = "the file cannot be read";
    }
    engine::Dictionary* registry = body ? GameConfig::createGameConfig(body) : nullptr;
    // Set only when the body was good, so it does not overwrite the reason of an earlier failure.
    if (body && !registry) error = "the registry cannot be built";
    if (!registry) engine::log(engine::LogLevel::Error, "configuration %s: %s", path.c_str(), error.c_str());
    return registry;
}

}  // namespace

void GameData::onConfigLoaded(bool showWaiting, const std::string& path, int status) {
    // Posted before the result is looked at, so the waiting view is closed on success and failure
    // alike, and only if this load opened it.
    if (showWaiting) post("NOTIFIC_CANCEL_WAITING");
    engine::Dictionary* registry = registryFromFile(path, status);
    if (registry) {
        setConfigRegistry(registry);
        return;
    }
    showCommonMessage(
        "Network disconnect",
        [showWaiting](int button) {
            // OK starts the load again with the same waiting choice, so a further failure comes
            // back to this dialog. Cancel delivers 0 and ends the director.
            if (button == 1)
                GameData::getInstance()->updateGameConfig(showWaiting);
            else
                engine::Director::getInstance()->end();
        },
        COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
}

void GameData::setConfigRegistry(engine::Dictionary* registry) {
    replaceRetained(configRegistry, registry);
    // Refreshed with each registry, so that it does not keep pointing at a row of the previous
    // one. A null registry clears it, and canBuildGuild() then asks SystemConfig::current()
    // itself.
    systemConfig = registry ? SystemConfig::current() : nullptr;
}

// Local time corrected to the server's: 1000 with an offset of 5 gives 1005. Until a reply has
// brought a systime, the offset keeps its initial value.
double GameData::now() const {
    return secondNow() + static_cast<double>(serverTimeOffset);
}

int GameData::getUniId() {
    auto& settings = engine::UserDefault::getInstance();
    // The stored value is the last number given out. With nothing stored the default is 1, so the
    // first call returns 2 and the next one 3. The flush writes the number before it is used, so
    // that a restart does not hand it out again.
    const int stored = settings.getIntegerForKey("UNIDFORGAME", 1);
    settings.setIntegerForKey("UNIDFORGAME", stored + 1);
    settings.flush();
    return stored + 1;
}

bool GameData::currentCaveFight(CaveFight& fight) const {
    // False leaves the caller's struct untouched. Only a running fight in mode 4 fills it.
    if (!fightRunning || fightMode != 4) return false;
    fight.caveId = caveId;
    fight.waveStart = caveWaveStart;
    fight.waveSize = caveWaveSize;
    fight.itemRandomKey = caveItemRandomKey;
    FightRoster* roster = fightRoster();
    // Without a roster HP cannot be read, so the enemies count as 0 alive.
    fight.aliveEnemies = roster ? roster->livingCount(enemyFighters) : 0;
    return true;
}

// ---- players ----

void GameData::setHostPlayer(orn::PlayerModel* player) {
    replaceRetainedPlayer(hostPlayer, player);
    // Posts even when the same player is set again, which lets a caller announce changes made
    // inside the player. Clearing the player posts nothing.
    if (hostPlayer) post("PLAYER_INFO_CHANGE");
}

void GameData::setParkedPlayer(orn::PlayerModel* player) {
    replaceRetainedPlayer(parkedPlayer, player);
}

void GameData::setEquipBeforeCombine(Equipment* equipment) {
    replaceRetained(equipBeforeCombine, equipment);
}

std::string GameData::getPlayerUUID() const {
    return hostPlayer ? hostPlayer->getUuid() : std::string();
}

PlayerHero* GameData::getPlayerHeroById(int id) const {
    return hostPlayer ? hostPlayer->getPlayerHeroById(id) : nullptr;
}

// Answers 0 when a guild may be built, otherwise the hero level that is needed. With 20 required,
// a best hero of level 18 gives 20 and one of level 20 gives 0. Without a host player the answer
// is the required level.
int GameData::canBuildGuild() const {
    const SystemConfig* config = systemConfig ? systemConfig : SystemConfig::current();
    const int required = config->levelForBuildGuild;
    if (hostPlayer && hostPlayer->getMaxHeroLevel() >= required) return 0;
    return required;
}

bool GameData::isCurUserBind() const {
    const std::string bound = engine::UserDefault::getInstance().getStringForKey("PLAYER_UUID");
    // The non-empty test matters: without it, an unset key would match a player whose uuid is
    // empty.
    return !bound.empty() && hostPlayer && bound == hostPlayer->getUuid();
}

std::string GameData::generateAmazonUniqeString(const std::string& text) const {
    const std::string name = hostPlayer ? hostPlayer->getPlayerName() : std::string();
    return name + "," + sessionToken + "," + text;
}

std::string GameData::getDeviceID() {
    if (deviceIdUnavailable) return std::string();
    // The platform is asked once. A found id is cached, and an empty answer sets the flag so that
    // later calls return at once.
    if (deviceId_.empty()) deviceId_ = uniqueDeviceIdentifier();
    if (deviceId_.empty()) deviceIdUnavailable = true;
    return deviceId_;
}

// ---- save file ----

bool GameData::hasNamedHostPlayer() const {
    return hostPlayer && !hostPlayer->getPlayerName().empty();
}

bool GameData::savePlayerInfo() {
    if (!hostPlayer) return false;
    // The tutorial's sandbox must never replace the real save.
    if (parkedPlayer || hostPlayer->isSandbox()) return false;
    // The whole player is encoded before the file is touched, so a failure up to the write leaves
    // the old save as it is.
    orn::OrnASObject* tree = hostPlayer->generateASObject();
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!tree || !codec->inputASObject(tree)) {
        engine::log(engine::LogLevel::Error, "save: the player cannot be written as AMF; the old save stays");
        return false;
    }
    // The cipher works in place, so it gets a copy and the codec's own buffer stays unchanged. The
    // order is encode, then encipher; readPlayerInfo() undoes the two in reverse.
    std::vector<unsigned char> bytes(codec->data(), codec->data() + codec->length());
    oldbtea(bytes.data(), bytes.size(), true);
    if (!quillfen_SaveFile(kSaveFileName, bytes.data(), bytes.size())) {
        engine::log(engine::LogLevel::Error, "save: %s could not be written; the old save stays",
                    kSaveFileName);
        return false;
    }
    return true;
}

orn::PlayerModel* GameData::readPlayerInfo() {
    std::size_t length = 0;
    std::unique_ptr<unsigned char[]> bytes(quillfen_ReadFile(kSaveFileName, &length));
    // Null stands for several cases: no file, an empty file, no reader, or a save that does not
    // decode. Only the last one moves the file.
    if (!bytes || length == 0) return nullptr;
    // Checked before decoding, because a null player further down moves the file aside, and
    // without a reader that would happen to a good save too.
    if (!orn::PlayerModel::hasSaveReader()) {
        engine::log(engine::LogLevel::Error, "save: no player reader; %s left as it is", kSaveFileName);
        return nullptr;
    }
    bteaLocal(bytes.get(), length);
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    orn::OrnASObject* tree = nullptr;
    // The codec takes a 32-bit length. A longer file is not decoded in part; its tree stays null.
    if (length <= UINT32_MAX && codec->appendBytes(bytes.get(), static_cast<uint32_t>(length)))
        tree = codec->getASObject();
    orn::PlayerModel* player = orn::PlayerModel::fromSaveTree(tree);
    // Moving the file keeps its bytes, which the next savePlayerInfo() would otherwise overwrite
    // under the same name.
    if (!player) setAsideSaveFile(savePath());
    return player;
}

void GameData::setAsideSaveFile(const std::string& path) {
    if (path.empty()) return;
    const std::string base = path + ".bad." + std::to_string(static_cast<long long>(secondNow()));
    std::string aside = base;
    // Tries names until one cannot be opened: at second 1000 that is ".bad.1000", then
    // ".bad.1000.1", then ".bad.1000.2". On POSIX systems rename() replaces an existing target
    // silently, so a taken name would lose an earlier copy.
    for (int n = 1; std::FILE* existing = std::fopen(aside.c_str(), "rb"); ++n) {
        std::fclose(existing);
        aside = base + "." + std::to_string(n);
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        engine::log(engine::LogLevel::Error, "save: %s does not read as a player and cannot be set aside",
                    path.c_str());
        return;
    }
    // File lookups may be cached, so they are dropped once the file has moved.
    engine::FileUtils::getInstance().purgeCachedEntries();
    engine::log(engine::LogLevel::Warning, "save: %s does not read as a player; kept as %s", path.c_str(),
                aside.c_str());
}

// ---- reminder, exit, sound, level-up ----

void GameData::checkLocalNotification() {
    if (!systemConfig || systemConfig->needLocalNotification != 1 || !hostPlayer) return;
    // The lowest bit of the option turns the reminder off: 3 has it set and stops here, while 2
    // goes on.
    if (hostPlayer->getNotifyOption() & 1) return;
    const std::optional<int> seconds = hostPlayer->mainHeroStaminaFullSeconds();
    // No value, or nothing left to wait for, means there is no moment to remind at.
    if (!seconds || *seconds <= 0) return;
    const std::string text = getLocalizedString("GCM:STAMINA:FULL", "Your stamina has been restored!");
    engine::log(engine::LogLevel::Info, "needTime %d message %s", *seconds, text.c_str());
    // A second argument of 0 schedules and 1 cancels. Both calls use kReminderId, which is how
    // cancelLocalNotificationIfNeed() reaches this reminder.
    vorn_pushLocalNotify(text.c_str(), 0, kReminderId, *seconds);
}

void GameData::cancelLocalNotificationIfNeed() {
    vorn_pushLocalNotify("", 1, kReminderId, 0);
}

void GameData::exitGame() {
    // Scheduled before the exit call, after which this code may not run again.
    checkLocalNotification();
    vorn_exitCurGame();
}

void GameData::showBGSound() {
    riloAudio::AudioManager::getInstance()->playBackgroundMusic("gameinit.mp3");
}

void GameData::showHeroLVUPView() {
    // Whatever held touches off (a level-up animation among them) ends here.
    engine::Director::getInstance()->getTouchHolds()->releaseAll();
    // Touches were released above, so input comes back even when no popup can be shown.
    if (!heroLevelUpViewFactory || !dialogLayer) {
        engine::log(engine::LogLevel::Warning, "game data: no level-up popup to show");
        return;
    }
    if (engine::Node* view = heroLevelUpViewFactory(CommonDialogRequest::kDialogPriority))
        dialogLayer->addChild(view);
}

// ---- network-error flag ----

void GameData::markNetworkFailure(const std::string& source) {
    // Failures are kept by source name, and the flag stays up while any source is listed. If A and
    // B fail and A recovers, it stays; when B recovers too, it drops. Repeated failures of one
    // source need only one recovery. The lock keeps the set and the flags in step when several
    // threads report.
    std::lock_guard<std::mutex> lock(networkSourcesMutex_);
    failingNetworkSources_.insert(source);
    networkError.store(true);
}

void GameData::markNetworkRecovered(const std::string& source) {
    std::lock_guard<std::mutex> lock(networkSourcesMutex_);
    failingNetworkSources_.erase(source);
    if (failingNetworkSources_.empty()) {
        networkError.store(false);
        // The noticed mark falls with the flag, so the next outage counts as a new one.
        networkErrorNoticed.store(false);
    }
}

void GameData::clearNetworkError() {
    // Forgets the failing sources as well as the flags; a name left in the set would keep a later
    // recovery of another source from lowering the flag.
    std::lock_guard<std::mutex> lock(networkSourcesMutex_);
    failingNetworkSources_.clear();
    networkError.store(false);
    networkErrorNoticed.store(false);
}

// ---- messages ----

void GameData::presentDialog(CommonDialogRequest request) {
    // Without a presenter the text is only logged: no button is pressed, so the request's handler
    // does not run and its notification is not posted.
    if (messagePresenter)
        messagePresenter->showDialog(request);
    else
        engine::log(engine::LogLevel::Info, "message: %s", request.text.c_str());
}

void GameData::showCommonMessage(const std::string& text) {
    showCommonMessage(std::string(), text, nullptr, nullptr, COMMON_INFO_DIALOG_STYLE_OK);
}

// The int overload makes a toast, not a dialog. A literal 0 as second argument lands here, because
// an exact int match beats a conversion to a string.
void GameData::showCommonMessage(const std::string& text, int flag) {
    if (messagePresenter)
        messagePresenter->showToast(text, flag);
    else
        engine::log(engine::LogLevel::Info, "toast: %s", text.c_str());
}

void GameData::showCommonMessage(const std::string& text, const std::string& notificationName) {
    CommonDialogRequest request;
    request.text = text;
    request.notificationName = notificationName;
    presentDialog(std::move(request));
}

void GameData::showCommonMessage(const std::string& text, engine::Object* target,
                                 SEL_DialogHandler selector) {
    showCommonMessage(std::string(), text, target, selector, COMMON_INFO_DIALOG_STYLE_OK);
}

void GameData::showCommonMessage(const std::string& title, const std::string& text, engine::Object* target,
                                 SEL_DialogHandler selector) {
    showCommonMessage(title, text, target, selector, COMMON_INFO_DIALOG_STYLE_OK);
}

void GameData::showCommonMessage(const std::string& text, engine::Object* target, SEL_DialogHandler selector,
                                 int style) {
    showCommonMessage(std::string(), text, target, selector, style);
}

void GameData::showCommonMessage(const std::string& title, const std::string& text, engine::Object* target,
                                 SEL_DialogHandler selector, int style) {
    // The forms with a target end here. The function member stays empty, which keeps to the rule
    // of at most one handler; the form that takes a function leaves target and selector null in
    // turn.
    CommonDialogRequest request;
    request.title = title;
    request.text = text;
    request.target = target;
    request.selector = selector;
    request.style = style;
    presentDialog(std::move(request));
}

void GameData::showCommonMessage(const std::string& text, std::function<void(int)> function, int style) {
    CommonDialogRequest request;
    request.text = text;
    request.function = std::move(function);
    request.style = style;
    presentDialog(std::move(request));
}

void GameData::showCommonCloseMessage(const std::string& text) {
    CommonDialogRequest request;
    request.text = text;
    request.quitOnClose = true;
    presentDialog(std::move(request));
}

void GameData::showNetWorkErrorCommonMessage(const std::string& title, const std::string& text,
                                             engine::Object* target, SEL_DialogHandler selector, int style) {
    OrnWebview::getInstance()->removeWebView(0);
    CommonDialogRequest request;
    request.title = title;
    request.text = text;
    request.target = target;
    request.selector = selector;
    request.style = style;
    // Three settings set this dialog apart from ordinary ones: priority -100001000 against
    // -2201000, the window layer instead of the dialog layer, and z-order 100001000 against 0.
    request.touchPriority = CommonDialogRequest::kNetworkErrorPriority;
    request.layer = CommonDialogRequest::Layer::Window;
    request.zOrder = CommonDialogRequest::kNetworkErrorZOrder;
    presentDialog(std::move(request));
}
