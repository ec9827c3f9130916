#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "app/CommonMessagePresenter.h"
#include "app/cppCallback.h"
#include "data/ModelContext.h"

namespace engine {
class Array;
class Dictionary;
class Layer;
class Node;
}  // namespace engine
namespace orn {
class GameError;
class OrnASObject;
class PlayerModel;
}  // namespace orn

class DataManager;
class MainSceneHooks;
class SystemConfig;
class Equipment;
class PlayerHero;
class ChapterConfig;
class IndividualBattle;
class InitScreenRole;
class ChapterScreenRole;
class FightResultScreenRole;

// The process-wide game state: addresses of the game definition and the chosen server, the game clock,
// the configuration registry, the host player and its save file, the device id, the stamina reminder
// and the common message operations. Main thread only, except the network-error flag.
class GameData : public ModelContext {
public:
    static constexpr const char* kSaveFileName = "rilo3.bin";
    static constexpr int kReminderId = 8888;

    static GameData* getInstance();
    // A fresh instance with every field at its default (tests).
    static void resetInstance();

    // Creates the gateway and the remote-call client.
    void initialize();
    // The game definition (may be null): versions and codes always; with a dictionary, the resource
    // host, the store address, the environment and a positive request time-out.
    void initWithDic(engine::Dictionary* definition);
    // The chosen entry of the definition's "gameserver" list: server addresses and web pages.
    void initWithServerSelect(engine::Dictionary* server);
    // `serverUrl` without its last four characters; "" when it is shorter than that.
    std::string getServerURL() const;

    // Loads "amf/<configVersion>.amf" through the resource centre into the registry. A failure shows
    // "Network disconnect" with retry (button 1) or quit; the old registry stays until a load succeeds.
    void updateGameConfig(bool showWaiting);

    // The device clock plus the offset taken from the last reply's "systime".
    double now() const override;

    // The registry of the last decoded configuration packet (retained), or null.
    engine::Dictionary* getConfigRegistry() const override { return configRegistry; }
    // Replaces the registry, retaining the new one and releasing the old, and takes its
    // "SystemConfig" row 1 (the built-in defaults when it has none).
    void setConfigRegistry(engine::Dictionary* registry);
    // The stored counter "UNIDFORGAME" (1 on a fresh install) plus one, stored and flushed: 2, 3, ...
    int getUniId() override;
    orn::PlayerModel* getHostPlayer() const override { return hostPlayer; }
    bool currentCaveFight(CaveFight& fight) const override;

    // Replaces (retaining) the host player; whenever one is set, posts "PLAYER_INFO_CHANGE".
    void setHostPlayer(orn::PlayerModel* player);
    // Parks the real player (retained) while the tutorial plays with a sandbox one; null unparks.
    void setParkedPlayer(orn::PlayerModel* player);
    std::string getPlayerUUID() const;
    PlayerHero* getPlayerHeroById(int id) const;
    // 0 when the host player's best hero reaches "levelForBuildGuild", else that level.
    int canBuildGuild() const;
    // The stored "PLAYER_UUID" is not empty and is the host player's.
    bool isCurUserBind() const;
    // Host player's name, session token and the text, joined by ",".
    std::string generateAmazonUniqeString(const std::string& text) const;
    // Asked once from the platform and cached; "" from then on when the platform has none.
    std::string getDeviceID();

    // True when a host player exists and its name is not empty: only then does the gateway save.
    bool hasNamedHostPlayer() const;
    // Writes the host player's tree, enciphered, to "rilo3.bin" atomically; true when written. Nothing
    // is written while a player is parked or the host player is the tutorial's sandbox.
    bool savePlayerInfo();
    // The saved player (autoreleased), or null. A file that does not read as a player is renamed aside
    // ("rilo3.bin.bad.<seconds>") so that nothing overwrites the only copy.
    orn::PlayerModel* readPlayerInfo();

    // The stamina reminder (id 8888) for the moment the main hero's stamina is full, when the
    // configuration and the player allow it.
    void checkLocalNotification();
    void cancelLocalNotificationIfNeed();
    // The reminder, then the host ends the application.
    void exitGame();
    void showBGSound();
    // Every touch hold released, then the level-up popup (made by the factory) on the dialog layer.
    void showHeroLVUPView();

    // --- the fight session: start requests, the battle put up through the main scene, end requests
    // and the result screens. The battle's fighters are made through the installed FightRoster.
    // A chapter fight: the chapter at that position of the area's list. A missing row sends nothing.
    void startFight(int areaId, int chapterIndex);
    void onStartPVESucc(orn::OrnASObject* reply);
    // Both teams are retained; nothing is sent (the online controller reports the result itself).
    void startOnlineFight(engine::Array* own, const std::string& key, engine::Array* enemy);
    void startGuildBossFight(const std::string& dungeonKey);
    // An endless-cave floor, then its waves: each call puts the wave from caveWaveStart up.
    void startInitTimeFight(int floorId);
    void nextInitTimeFight();
    // The battle ended (1 won, -1 lost): takes it down and, by fight mode, sends the end request.
    void quitChapter(int result, bool send);
    // "PlayerAction.getPlayer" unless there is no host player or the tutorial runs.
    void syncPlayerInfo();
    void syncTapJoyPlayerInfo();
    void submitPlayerHeroChangeReq(PlayerHero* hero);
    void onSuccCallBack(orn::OrnASObject* reply, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    // Network-error flag, kept per source ("definition", "version", "remote-call", ...): set while any
    // source is failing. The remote-call worker reads it from its own thread.
    void markNetworkFailure(const std::string& source);
    void markNetworkRecovered(const std::string& source);
    // Clears every source (the main scene's network-error dialog).
    void clearNetworkError();

    // Common messages, handed to the presenter.
    void setMessagePresenter(CommonMessagePresenter* presenter) { messagePresenter = presenter; }
    void showCommonMessage(const std::string& text);
    // A floating toast on the top layer; flag 0 draws it orange, anything else yellow. No dialog.
    void showCommonMessage(const std::string& text, int flag);
    // The dialog posts the notification named once it is closed.
    void showCommonMessage(const std::string& text, const std::string& notificationName);
    void showCommonMessage(const std::string& text, engine::Object* target, SEL_DialogHandler selector);
    void showCommonMessage(const std::string& title, const std::string& text, engine::Object* target,
                           SEL_DialogHandler selector);
    void showCommonMessage(const std::string& text, engine::Object* target, SEL_DialogHandler selector,
                           int style);
    void showCommonMessage(const std::string& title, const std::string& text, engine::Object* target,
                           SEL_DialogHandler selector, int style);
    void showCommonMessage(const std::string& text, std::function<void(int)> function, int style);
    // One OK whose press ends the application.
    void showCommonCloseMessage(const std::string& text);
    // Closes the web view, then a dialog above every screen on the window layer.
    void showNetWorkErrorCommonMessage(const std::string& title, const std::string& text,
                                       engine::Object* target, SEL_DialogHandler selector, int style);

    // Device and session.
    int networkState = 0;     // 1 on Wi-Fi: the bridge's last answer, refreshed by the main scene's tick
    bool tallScreen = false;  // set at launch for the 320 x 568 design with the "i5/" variants
    bool deviceIdUnavailable = false;
    std::string dataDirectory;
    float serverTimeOffset = 0.0f;
    std::string gameVersion;
    std::string gameBundle;
    std::string language;
    int platform = 0;
    int isTablet = 0;
    // Seconds a remote call may take to send or to answer.
    int requestTimeout = 30;
    int environment = 0;
    bool returnedFromBackground = false;
    std::atomic<bool> networkError{false};
    std::atomic<bool> networkErrorNoticed{false};
    bool tabSwitchLocked = false;
    bool backKeyEnabled = true;
    int chosenHeroKind = 0;
    bool enteredGame = false;
    int guildEventFlag = 0;
    int warnState = 0;
    std::string clientDownloadUrl;
    std::string sessionToken;
    // Never logged or shown.
    std::string autoLoginCredential;
    std::string deviceToken;
    bool inBattle = false;
    bool chatEnabled = false;

    // Addresses.
    std::string cdnUrl;
    std::string storeUrl;
    std::string serverUrl;
    std::string configUrl;
    std::string pkUrl;
    int pkPort = 0;
    std::string chatUrl;
    std::string webViewUrl;
    std::string payNotifyUrl;
    std::string manifestUrl;
    std::string announcementPage;
    std::string gachaAnnouncementPage;
    std::string pkAnnouncementPage;
    std::string worldIntroPage;
    std::string rulesIntroPage;
    std::string pkRulesIntroPage;
    std::string goldAnnouncementPage;
    std::string privacyPage;
    std::string inviteRulesPage;
    std::string guildBossRulesPage;
    std::string vipPage;
    std::string playerBattlePage;
    std::string guildBattlePage;
    engine::Dictionary* gameDefinition = nullptr;  // retained
    engine::Dictionary* serverEntry = nullptr;     // retained

    // Configuration.
    int configVersion = 0;
    int configChange = 0;
    engine::Dictionary* configRegistry = nullptr;  // retained
    SystemConfig* systemConfig = nullptr;          // held by the registry; null before the first load

    // Players and services.
    orn::PlayerModel* hostPlayer = nullptr;    // retained
    orn::PlayerModel* parkedPlayer = nullptr;  // retained
    DataManager* dataManager = nullptr;
    MainSceneHooks* mainScene = nullptr;
    engine::Node* windowLayer = nullptr;
    engine::Node* dialogLayer = nullptr;
    CommonMessagePresenter* messagePresenter = nullptr;  // not owned
    // Makes the level-up popup with the given touch priority (set by the popup's owner).
    std::function<engine::Node*(int touchPriority)> heroLevelUpViewFactory;
    int requestKind = 0;

    // Screens and hand-over values.
    InitScreenRole* initScreen = nullptr;
    ChapterScreenRole* chapterScreen = nullptr;
    FightResultScreenRole* fightResultScreen = nullptr;
    engine::Array* dayRewardList = nullptr;
    engine::Array* otherDayRewardList = nullptr;
    int newlyClearedAreaId = 0;
    bool heroChangePending = false;
    // Replaced (retaining) at the start of each equipment enhancement.
    void setEquipBeforeCombine(Equipment* equipment);
    Equipment* equipBeforeCombine = nullptr;  // retained

    // Fight session. The teams and the chapter are retained: replace them through these.
    void setFightTeams(engine::Array* own, engine::Array* enemy);
    void setCurrentChapter(ChapterConfig* chapter);
    bool fightRunning = false;
    int fightMode = 0;
    // The running battle's layer; its keyBackClicked takes the back key during a fight.
    engine::Layer* battleLayer = nullptr;
    engine::Array* ownFighters = nullptr;    // retained
    engine::Array* enemyFighters = nullptr;  // retained
    ChapterConfig* currentChapter = nullptr;  // retained
    std::string fightKey;
    std::string fightLog;
    std::string fightDetail;
    int fightResult = 0;
    std::string onlineFightKey;
    std::string guildBossKey;
    int guildBossStartHp = 0;
    int guildBossDamage = 0;
    int caveId = 0;
    int caveWaveStart = 0;
    int caveWaveSize = 0;
    float moveTimeBonus = 0.0f;
    int caveItemRandomKey = 0;
    PlayerHero* levelUpHero = nullptr;  // retained
    bool boardHold = false;
    std::string pvpOpponentName;
    IndividualBattle* currentPvpEvent = nullptr;
    // nextInitTimeFight calls since the instance was made.
    int caveWaveCalls = 0;

private:
    GameData() = default;
    ~GameData() override;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    void onConfigLoaded(bool showWaiting, const std::string& path, int status);
    void presentDialog(CommonDialogRequest request);
    void setAsideSaveFile(const std::string& path);
    // Retains the new value and releases the old.
    template <typename T>
    static void replaceRetained(T*& field, T* value) {
        if (field == value) return;
        if (value) value->retain();
        if (field) field->release();
        field = value;
    }
    void sendFightRequest(const char* action, orn::OrnASObject* arguments, bool first = false);
    void releaseTeams();
    // Builds the own team from the main hero; false (and the failure message) without one.
    bool buildOwnTeam();
    void enterBattle();
    void failFightStart(const char* why);
    void showFightResult(orn::OrnASObject* reply);
    void showGuildBossResult(orn::OrnASObject* reply);
    void showCaveResult(orn::OrnASObject* reply);

    callback_proxy<GameData> successProxy_{this, &GameData::onSuccCallBack};
    callback_proxy<GameData> failureProxy_{this, &GameData::onFailCallBack};
    // The chapter fight's area and chapter ids, for the finish events after the chapter is released.
    int fightAreaId_ = 0;
    int fightChapterId_ = 0;

    std::string deviceId_;
    std::mutex networkSourcesMutex_;
    std::set<std::string> failingNetworkSources_;
};
