/*
 * Turns the game's requests for host services into numbered calls. Many methods pack their
 * arguments into one text and send it with a code through opt() and thirdPartOpt(); numeric
 * answers come back as text and go through replyNumber. Others call a host function of their own.
 * Launch runs through onGameStart, which records the save path before the product list is filled.
 * Install rewards need a registered player info and purchases need the store glue; the manager
 * holds both as raw pointers and deletes neither.
 */
#include "platform/ZURManager.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "platform/HostBridge.h"
#include "util/FileHelpers.h"

namespace {

// Replies carry numbers as decimal text; anything else reads 0, as the host expects.
int replyNumber(const std::string& reply) {
    // atoi stops at the first character that is no digit, so "1\n" still reads 1, and the empty
    // reply of a host without the method reads 0.
    return std::atoi(reply.c_str());
}

std::string decimal(int value) {
    return std::to_string(value);
}

// Scheduling and cancelling share this id, so a cancel names the same notification that
// sendLocalNotification asked for.
constexpr int kLocalNotificationId = 8888;

}  // namespace

// ---- ZURThirdPartyManager

ZURThirdPartyManager* ZURThirdPartyManager::getInstance() {
    static ZURThirdPartyManager instance;
    return &instance;
}

std::string ZURThirdPartyManager::thirdPartOpt(int code, const std::string& text) {
    return vorn_thirdpartOpt(code, text.c_str());
}

void ZURThirdPartyManager::initBuyIAP(const std::string& text) {
    thirdPartOpt(0, text);
}
void ZURThirdPartyManager::loadProductInfo(const std::string& text) {
    thirdPartOpt(1, text);
}
// Any nonzero reply counts as ready here, while the yes/no queries of ZURManager accept 1 alone: a
// reply of "2" is true here but false in checkHasInstallAPP.
bool ZURThirdPartyManager::isIAPInitSUcc() {
    return replyNumber(thirdPartOpt(2, "")) != 0;
}
void ZURThirdPartyManager::buyProduct(const std::string& sku) {
    thirdPartOpt(3, sku);
}

// ---- ZURManager

ZURManager::ZURManager() : productList_(engine::Array::create()) {}

ZURManager* ZURManager::getInstance() {
    // Never deleted, so a ZURPlayerInfo destroyed late in the program's exit can still unregister
    // through it.
    static ZURManager* instance = new ZURManager();  // lives for the whole process
    return instance;
}

std::string ZURManager::opt(int code, const std::string& text) {
    return ZURThirdPartyManager::getInstance()->thirdPartOpt(code, text);
}

void ZURManager::onGameStart() {
    initGameSavePathInfo();
    generateData();
}

// Strips trailing slashes but keeps a lone root: "/save//" becomes "/save", and "/" stays "/".
void ZURManager::setGameSavePath(const std::string& path) {
    gameSavePath_ = path;
    while (gameSavePath_.size() > 1 && gameSavePath_.back() == '/') gameSavePath_.pop_back();
    // Killed saves leave temporary files behind; the writable directory was swept when it was set.
    if (gameSavePath_.empty()) return;
    const std::string directory = gameSavePath_.back() == '/' ? gameSavePath_ : gameSavePath_ + "/";
    if (directory != engine::FileUtils::getInstance().getWritablePath())
        engine::FileUtils::removeStaleTemporaryFiles(directory);
}

void ZURManager::initGameSavePathInfo() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    setGameSavePath(files.getWritablePath());
    files.addSearchPath(files.getWritablePath());
    if (!quillfen_SaveFile("var/.nomedia", "", 0)) {
        engine::log(engine::LogLevel::Warning, "initGameSavePathInfo: could not write var/.nomedia");
    }
}

void ZURManager::generateData() {
    if (storeGlue_) {
        storeGlue_->buildProductList(productList_.get());
        storeGlue_->initializeGoldManager();
    }
    if (ZURIsPlayerLoadSucc()) onPlayLoginSucc(ZURGetPlayerId());
}

// The return to the foreground is when apps the player left to install are looked for, the second
// half of goToDownOurApps.
void ZURManager::applicationWillEnterForeground() {
    checkNeedAddMoneyForInstallApp();
}

std::string ZURManager::getDeviceInfo() {
    return opt(100);
}
std::string ZURManager::getMacAddress() {
    return opt(101);
}
std::string ZURManager::getDeviceToken() {
    return opt(102);
}
void ZURManager::showRate(const std::string& text) {
    opt(110, text);
}

// Six fields always give five separators: with an empty c the text reads "a|b||d|e|f", so a field
// is known by its place.
void ZURManager::showNaviteDialog(const std::string& a, const std::string& b, const std::string& c,
                                  const std::string& d, const std::string& e, const std::string& f) {
    opt(111, a + "|" + b + "|" + c + "|" + d + "|" + e + "|" + f);
}

void ZURManager::openDownLoadClientWeb(const std::string& url) {
    opt(112, url);
}
void ZURManager::showSystemLoadingView(const std::string& title, const std::string& text) {
    opt(113, title + "|" + text);
}
void ZURManager::closeSystemLoadingView() {
    opt(114);
}
void ZURManager::copyStringToClip(const std::string& text) {
    opt(115, text);
}
void ZURManager::customerSupport(const std::string& text) {
    opt(116, text);
}
std::string ZURManager::getPackageName() {
    return opt(117);
}
bool ZURManager::checkHasInstallAPP(const std::string& packageName) {
    return replyNumber(opt(118, packageName)) == 1;
}

// The request carries the SKUs already rewarded, for example "a;b;" for two apps. Without player
// info no host call is made.
std::string ZURManager::getOurAppToShowInfo() {
    if (!playerInfo_) {
        engine::log("error playerInfo is NULL getOurAppToShowInfo");
        return "";
    }
    return opt(119, playerInfo_->getSkuSuccGetRewardString());
}

int ZURManager::getSystemBootSeconds() {
    return replyNumber(opt(120));
}

void ZURManager::showOffWall() {
    opt(200);
}
void ZURManager::showBannerAd() {
    opt(201);
}
void ZURManager::showFullScreenAd() {
    opt(202);
}
void ZURManager::hideBannerAd() {
    opt(203);
}
int ZURManager::curAdPlatform() {
    return replyNumber(opt(204));
}
void ZURManager::showVidioAd() {
    opt(205);
}

void ZURManager::openLeaderBoard(const std::string& id) {
    opt(300, id);
}
void ZURManager::openGoogleArchDialog() {
    opt(301);
}
// "top" with 1500 goes out as "top:1500". The score itself holds no ':', so the last colon is the
// one that divides the two.
void ZURManager::submitScore(const std::string& id, int score) {
    opt(302, id + ":" + decimal(score));
}
void ZURManager::archUnlockInGooglePlay(const std::string& id) {
    opt(303, id);
}
bool ZURManager::isGoogleServerLogined() {
    return replyNumber(opt(310)) == 1;
}
void ZURManager::loginGoogleGameServer() {
    opt(311);
}

void ZURManager::thirdPartAccess(int type) {
    opt(400, decimal(type));
}
void ZURManager::thirdPartLogout(int type) {
    opt(401, decimal(type));
}
bool ZURManager::isThirdPartLogined(int type) {
    return replyNumber(opt(402, decimal(type))) == 1;
}

// The item picks the code and the account type travels as the text: item 1 with type 2 sends code
// 404 and "2".
std::string ZURManager::getThirdPartUserInfo(int item, int type) {
    // Items past 2 would land on the codes of other operations (406 shares an image).
    if (item < 0 || item > 2) return "";
    return opt(403 + item, decimal(type));
}

void ZURManager::shareImageToThirdParty(int type, const std::string& text, const std::string& image) {
    opt(406, decimal(type) + ";" + text + ";" + image);
}
void ZURManager::getThirdPartAllFriends(int type) {
    opt(407, decimal(type));
}
void ZURManager::setInviteToThirdPart(int type) {
    opt(408, decimal(type));
}

void ZURManager::sendMessageToThirdPart(int type, const std::string& a, const std::string& b,
                                        const std::string& c) {
    vorn_sendMessageToThirdPart(type, a.c_str(), b.c_str(), c.c_str());
}

void ZURManager::exitCurGame() {
    vorn_exitCurGame();
}
void ZURManager::showExtWebView(const std::string& url) {
    vorn_openExtWebUrl(url.c_str());
}
void ZURManager::onPlayLoginSucc(const std::string& playerId) {
    vorn_onPlayerLoginSucc(playerId.c_str());
}
int ZURManager::getNetStatus() {
    return vorn_isWifi();
}
void ZURManager::logEvent(const std::string& name, const std::string& value) {
    vorn_quillfenLogEvent(name.c_str(), value.c_str());
}
void ZURManager::logEvent(const std::string& name) {
    logEvent(name, "");
}

// The second argument is 1 for a cancel, where sendLocalNotification passes 0 along with its text
// and delay.
void ZURManager::cancelLocalNotificationIfNeed() {
    vorn_pushLocalNotify("", 1, kLocalNotificationId, 0);
}

void ZURManager::sendLocalNotification(const std::string& text, int seconds) {
    vorn_pushLocalNotify(text.c_str(), 0, kLocalNotificationId, seconds);
}

// The app is recorded before the page opens, because the player may leave at once and the check on
// return looks only at recorded apps. Without player info nothing is recorded and the page does
// not open.
void ZURManager::goToDownOurApps(const std::string& sku, int amount, const std::string& url) {
    if (!playerInfo_) {
        engine::log("error playerInfo is NULL goToDownOurApps");
        return;
    }
    playerInfo_->recordDownOurApp(sku, amount);
    showExtWebView(url);
}

void ZURManager::checkNeedAddMoneyForInstallApp() {
    if (!playerInfo_) {
        engine::log("error playerInfo is NULL checkNeedAddMoneyForInstallApp");
        return;
    }
    playerInfo_->checkNeedAddMoneyForInstallApp();
}

// The flag never reaches the store. With a hook installed the credit replaces the purchase;
// otherwise the glue is called with false, after a warning if the flag was set.
void ZURManager::buyGold(const std::string& sku, bool flag) {
    if (flag) {
        if (directCreditHook_) {
            directCreditHook_(sku);
            return;
        }
        engine::log(engine::LogLevel::Warning,
                    "buyGold: no direct credit in this build; buying through the store");
    }
    storeGlue_->buyGold(sku, false);
}

bool ZURIsPlayerLoadSucc() {
    return true;
}
std::string ZURGetPlayerId() {
    return "";
}
