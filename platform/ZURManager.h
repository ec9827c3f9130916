#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/base/Array.h"
#include "engine/base/Object.h"

// What the publisher state (the store glue's player info) does for the bridge. It registers itself
// with ZURManager when it is made; until then the operations that need it only log.
class ZURPlayerInfoHandler {
public:
    virtual ~ZURPlayerInfoHandler() = default;
    virtual std::string getSkuSuccGetRewardString() = 0;
    // Remembers an app the player went to install, for the later install check.
    virtual void recordDownOurApp(const std::string& sku, int amount) = 0;
    virtual void checkNeedAddMoneyForInstallApp() = 0;
};

// The store glue's part of launch and of purchases.
class ZURStoreGlue {
public:
    virtual ~ZURStoreGlue() = default;
    // Fills the product list at launch.
    virtual void buildProductList(engine::Array* products) = 0;
    // ZURGoldManager::getInstance()->initialize().
    virtual void initializeGoldManager() = 0;
    virtual void buyGold(const std::string& sku, bool flag) = 0;
};

// The library's own store glue (the product list, the gold manager, the store's purchase road).
ZURStoreGlue* defaultStoreGlue();

// The multiplexed call for the store's codes 0-3.
class ZURThirdPartyManager {
public:
    static ZURThirdPartyManager* getInstance();

    // The host's reply to the code and text; "" when the host lacks the method.
    std::string thirdPartOpt(int code, const std::string& text);

    void initBuyIAP(const std::string& text);
    void loadProductInfo(const std::string& text);
    bool isIAPInitSUcc();
    void buyProduct(const std::string& sku);
};

// Facade of the publisher's services on the host. Texts joined with "|", ";" or ":" are not escaped:
// the host's formats have no escape.
class ZURManager : public engine::Object {
public:
    static ZURManager* getInstance();

    // Launch and lifecycle.
    void onGameStart();
    void initGameSavePathInfo();
    void generateData();
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground();
    bool init() { return true; }

    // The writable directory recorded at launch, without a trailing '/'; "" before launch.
    const std::string& getGameSavePath() const { return gameSavePath_; }
    void setGameSavePath(const std::string& path);

    void setPlayerInfo(ZURPlayerInfoHandler* playerInfo) { playerInfo_ = playerInfo; }
    ZURPlayerInfoHandler* getPlayerInfo() const { return playerInfo_; }
    // Null puts the library's own glue back.
    void setStoreGlue(ZURStoreGlue* glue) { storeGlue_ = glue ? glue : defaultStoreGlue(); }
    // The direct credit of buyGold(sku, true), which only test programs install; without it the flag
    // is ignored and the purchase goes through the store.
    using DirectCreditHook = std::function<void(const std::string& sku)>;
    void setDirectCreditHook(DirectCreditHook hook) { directCreditHook_ = std::move(hook); }
    engine::Array* getProductInfoList() const { return productList_.get(); }

    // Device and app (codes 100-120).
    std::string getDeviceInfo();
    std::string getMacAddress();
    std::string getDeviceToken();
    void showRate(const std::string& text);
    void showNaviteDialog(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, const std::string& e, const std::string& f);
    void openDownLoadClientWeb(const std::string& url);
    void showSystemLoadingView(const std::string& title, const std::string& text);
    void closeSystemLoadingView();
    void copyStringToClip(const std::string& text);
    void customerSupport(const std::string& text);
    std::string getPackageName();
    bool checkHasInstallAPP(const std::string& packageName);
    std::string getOurAppToShowInfo();
    int getSystemBootSeconds();

    // Ads (200-205).
    void showOffWall();
    void showBannerAd();
    void showFullScreenAd();
    void hideBannerAd();
    int curAdPlatform();
    void showVidioAd();

    // Leaderboards and achievements (300-311).
    void openLeaderBoard(const std::string& id);
    void openGoogleArchDialog();
    void submitScore(const std::string& id, int score);
    void archUnlockInGooglePlay(const std::string& id);
    bool isGoogleServerLogined();
    void loginGoogleGameServer();

    // Outside accounts (400-408).
    void thirdPartAccess(int type);
    void thirdPartLogout(int type);
    bool isThirdPartLogined(int type);
    // Item 0, 1 or 2 of the signed-in user's information; "" for any other item.
    std::string getThirdPartUserInfo(int item, int type);
    void shareImageToThirdParty(int type, const std::string& text, const std::string& image);
    void getThirdPartAllFriends(int type);
    void setInviteToThirdPart(int type);

    // Direct calls.
    void sendMessageToThirdPart(int type, const std::string& a, const std::string& b, const std::string& c);
    void exitCurGame();
    void showExtWebView(const std::string& url);
    void onPlayLoginSucc(const std::string& playerId);
    int getNetStatus();
    void logEvent(const std::string& name, const std::string& value);
    void logEvent(const std::string& name);
    void cancelLocalNotificationIfNeed();
    void sendLocalNotification(const std::string& text, int seconds);
    void goToDownOurApps(const std::string& sku, int amount, const std::string& url);
    void checkNeedAddMoneyForInstallApp();
    void buyGold(const std::string& sku, bool flag);

private:
    ZURManager();
    std::string opt(int code, const std::string& text = std::string());

    std::string gameSavePath_;
    ZURPlayerInfoHandler* playerInfo_ = nullptr;
    ZURStoreGlue* storeGlue_ = defaultStoreGlue();
    DirectCreditHook directCreditHook_;
    engine::Retained<engine::Array> productList_;
};

// The publisher's player account is not used: loading always succeeds, with no id.
bool ZURIsPlayerLoadSucc();
std::string ZURGetPlayerId();
