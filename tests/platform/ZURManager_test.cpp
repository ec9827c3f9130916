/*
 * Checks that calls on the game's platform managers reach the host with the right method,
 * signature and arguments, and that the host's answers are read back correctly. The tests act on
 * the shared manager instances or on free vorn_ functions, and a fake host bridge records each
 * call with its arguments as text. Many operations go through one host method, thirdpartOpt, which
 * takes a number code and a text and returns a text; others have a method of their own. Replies
 * are scripted per code before the operation runs. Later tests cover launch, save directory, store
 * and player info handling, and the last one the fake's own script format.
 */
#include "platform/ZURManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "platform/HostBridge.h"
#include "tests/support/SaveDirFixture.h"

namespace {

using Call = FakeHostBridge::Call;
using Args = std::vector<std::string>;

class ZURManagerTest : public testing_support::SaveDirTest {
protected:
    ZURManager* zur() { return ZURManager::getInstance(); }
    // The single thirdpartOpt call an operation made, as (code, text).
    Args onlyOpt() {
        // The EXPECT macros only record a failure and carry on, and the ASSERT ones cannot be used
        // in a function that returns a value. The empty check below is therefore what keeps
        // calls[0] from reading past the end when nothing was sent.
        const auto calls = host->calls();
        EXPECT_EQ(calls.size(), 1u);
        if (calls.empty()) return {};
        EXPECT_EQ(calls[0].method, "thirdpartOpt");
        // JNI notation: an int and a String go in, a String comes back.
        EXPECT_EQ(calls[0].signature, "(ILjava/lang/String;)Ljava/lang/String;");
        return calls[0].arguments;
    }
};

TEST_F(ZURManagerTest, EveryOperationSendsItsCodeAndText) {
    // One operation and the code and text it must send. The store rows ignore the manager passed
    // to run and use the captured store pointer, since their operations belong to the other class
    // but end in the same host method.
    struct Case {
        const char* what;
        std::function<void(ZURManager*)> run;
        int code;
        const char* text;
    };
    ZURThirdPartyManager* store = ZURThirdPartyManager::getInstance();
    // Operations with several arguments pack them into the single text, each with its own
    // separator: '|' for dialogs, ':' for scores, ';' for image shares. An empty argument keeps
    // its place, so the dialog's third one shows up as "||". User info adds the item to 403, so
    // item 2 is sent as 405.
    const Case cases[] = {
        {"initBuyIAP", [&](ZURManager*) { store->initBuyIAP("k"); }, 0, "k"},
        {"loadProductInfo", [&](ZURManager*) { store->loadProductInfo("a,b"); }, 1, "a,b"},
        {"isIAPInitSUcc", [&](ZURManager*) { store->isIAPInitSUcc(); }, 2, ""},
        {"buyProduct", [&](ZURManager*) { store->buyProduct("sku1"); }, 3, "sku1"},
        {"getDeviceInfo", [](ZURManager* z) { z->getDeviceInfo(); }, 100, ""},
        {"getMacAddress", [](ZURManager* z) { z->getMacAddress(); }, 101, ""},
        {"getDeviceToken", [](ZURManager* z) { z->getDeviceToken(); }, 102, ""},
        {"showRate", [](ZURManager* z) { z->showRate("r"); }, 110, "r"},
        {"showNaviteDialog", [](ZURManager* z) { z->showNaviteDialog("t", "m", "", "ok", "no", "x"); }, 111,
         "t|m||ok|no|x"},
        {"openDownLoadClientWeb", [](ZURManager* z) { z->openDownLoadClientWeb("http://d"); }, 112,
         "http://d"},
        {"showSystemLoadingView", [](ZURManager* z) { z->showSystemLoadingView("T", "wait"); }, 113,
         "T|wait"},
        {"closeSystemLoadingView", [](ZURManager* z) { z->closeSystemLoadingView(); }, 114, ""},
        {"copyStringToClip", [](ZURManager* z) { z->copyStringToClip("c"); }, 115, "c"},
        {"customerSupport", [](ZURManager* z) { z->customerSupport("s"); }, 116, "s"},
        {"getPackageName", [](ZURManager* z) { z->getPackageName(); }, 117, ""},
        {"checkHasInstallAPP", [](ZURManager* z) { z->checkHasInstallAPP("com.x"); }, 118, "com.x"},
        {"getSystemBootSeconds", [](ZURManager* z) { z->getSystemBootSeconds(); }, 120, ""},
        {"showOffWall", [](ZURManager* z) { z->showOffWall(); }, 200, ""},
        {"showBannerAd", [](ZURManager* z) { z->showBannerAd(); }, 201, ""},
        {"showFullScreenAd", [](ZURManager* z) { z->showFullScreenAd(); }, 202, ""},
        {"hideBannerAd", [](ZURManager* z) { z->hideBannerAd(); }, 203, ""},
        {"curAdPlatform", [](ZURManager* z) { z->curAdPlatform(); }, 204, ""},
        {"showVidioAd", [](ZURManager* z) { z->showVidioAd(); }, 205, ""},
        {"openLeaderBoard", [](ZURManager* z) { z->openLeaderBoard("lb"); }, 300, "lb"},
        {"openGoogleArchDialog", [](ZURManager* z) { z->openGoogleArchDialog(); }, 301, ""},
        {"submitScore", [](ZURManager* z) { z->submitScore("lb", 10); }, 302, "lb:10"},
        {"archUnlockInGooglePlay", [](ZURManager* z) { z->archUnlockInGooglePlay("a1"); }, 303, "a1"},
        {"isGoogleServerLogined", [](ZURManager* z) { z->isGoogleServerLogined(); }, 310, ""},
        {"loginGoogleGameServer", [](ZURManager* z) { z->loginGoogleGameServer(); }, 311, ""},
        {"thirdPartAccess", [](ZURManager* z) { z->thirdPartAccess(1); }, 400, "1"},
        {"thirdPartLogout", [](ZURManager* z) { z->thirdPartLogout(1); }, 401, "1"},
        {"isThirdPartLogined", [](ZURManager* z) { z->isThirdPartLogined(1); }, 402, "1"},
        {"getThirdPartUserInfo 0", [](ZURManager* z) { z->getThirdPartUserInfo(0, 1); }, 403, "1"},
        {"getThirdPartUserInfo 2", [](ZURManager* z) { z->getThirdPartUserInfo(2, 1); }, 405, "1"},
        {"shareImageToThirdParty", [](ZURManager* z) { z->shareImageToThirdParty(1, "hi", "a.png"); }, 406,
         "1;hi;a.png"},
        {"getThirdPartAllFriends", [](ZURManager* z) { z->getThirdPartAllFriends(2); }, 407, "2"},
        {"setInviteToThirdPart", [](ZURManager* z) { z->setInviteToThirdPart(3); }, 408, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second row would see two recorded calls and onlyOpt() would fail.
        host->clearCalls();
        c.run(zur());
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        EXPECT_EQ(onlyOpt(), (Args{std::to_string(c.code), c.text}));
    }
}

TEST_F(ZURManagerTest, RepliesAreReadAsTextOrAsDecimalNumbers) {
    host->setOptReply(100, "Pixel 9 / 15");
    // Any reply the store accepts as ready is enough here: 3 counts as true, while the login query
    // below turns 2 into false. The two flags are not tested the same way.
    host->setOptReply(2, "3");
    host->setOptReply(118, "1");
    host->setOptReply(120, "86400");
    // Parsing takes the leading digits and stops at the first other character, so this reads as 2.
    host->setOptReply(204, "2abc");
    host->setOptReply(310, "true");  // not a number: reads 0
    host->setOptReply(402, "2");
    // Item 1 of the user info, 403 + 1.
    host->setOptReply(404, "extra");
    EXPECT_EQ(zur()->getDeviceInfo(), "Pixel 9 / 15");
    EXPECT_TRUE(ZURThirdPartyManager::getInstance()->isIAPInitSUcc());
    EXPECT_TRUE(zur()->checkHasInstallAPP("com.x"));
    EXPECT_EQ(zur()->getSystemBootSeconds(), 86400);
    EXPECT_EQ(zur()->curAdPlatform(), 2);
    EXPECT_FALSE(zur()->isGoogleServerLogined());
    EXPECT_FALSE(zur()->isThirdPartLogined(1));
    EXPECT_EQ(zur()->getThirdPartUserInfo(1, 1), "extra");
    EXPECT_EQ(zur()->getDeviceToken(), "");  // no scripted reply
}

TEST_F(ZURManagerTest, UserInfoItemsOutsideTheirCodesSendNothing) {
    // Item 3 would be code 406, the image share.
    EXPECT_EQ(zur()->getThirdPartUserInfo(3, 1), "");
    // Item -1 would be code 402, the login query, so the lower bound matters as much as the upper
    // one.
    EXPECT_EQ(zur()->getThirdPartUserInfo(-1, 1), "");
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(ZURManagerTest, MissingMethodsAnswerNothing) {
    host->removeMethod("thirdpartOpt");
    host->removeMethod("isWifi");
    host->removeMethod("quillfenLogEvent");
    // A reply is scripted on purpose: with the method gone it must not come through.
    host->setOptReply(100, "ignored");
    EXPECT_EQ(ZURThirdPartyManager::getInstance()->thirdPartOpt(100, ""), "");
    EXPECT_EQ(zur()->getDeviceInfo(), "");
    EXPECT_EQ(zur()->getNetStatus(), 0);
    zur()->logEvent("E");
    // The fake does not record calls to methods it lacks, so the log event leaves no trace either.
    EXPECT_TRUE(host->calls().empty());

    installHostBridge(nullptr);  // no host at all
    EXPECT_EQ(zur()->getMacAddress(), "");
    EXPECT_EQ(vorn_isWifi(), 0);
    // There is no result to compare; the test passes if the call returns without a host.
    vorn_exitCurGame();
}

TEST_F(ZURManagerTest, DirectCallsReachTheirMethods) {
    // Makes the fake answer 1, the value the getNetStatus row expects back.
    host->addMethod("isWifi", "1");
    struct Case {
        const char* what;
        std::function<void()> run;
        Call expected;
    };
    // Manager names and host names differ in places: showExtWebView ends in openExtWebUrl and
    // getNetStatus in isWifi. Cancelling and sending a notification share pushLocalNotify and the
    // number 8888; a cancel passes an empty text, 1 and a delay of 0, a send passes its text, 0
    // and the delay. A log event without a value still sends a second, empty text, because the
    // signature has two.
    const Case cases[] = {
        {"sendMessageToThirdPart",
         [&] { zur()->sendMessageToThirdPart(1, "a", "", "c"); },
         {"sendMessageToThirdPart",
          "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
          {"1", "a", "", "c"}}},
        {"exitCurGame", [&] { zur()->exitCurGame(); }, {"exitCurGame", "()V", {}}},
        {"showExtWebView",
         [&] { zur()->showExtWebView("http://x"); },
         {"openExtWebUrl", "(Ljava/lang/String;)V", {"http://x"}}},
        {"onPlayLoginSucc",
         [&] { zur()->onPlayLoginSucc("uuid-1"); },
         {"onPlayerLoginSucc", "(Ljava/lang/String;)V", {"uuid-1"}}},
        {"getNetStatus", [&] { EXPECT_EQ(zur()->getNetStatus(), 1); }, {"isWifi", "()I", {}}},
        {"logEvent",
         [&] { zur()->logEvent("STAGE_1_LEVEL_2_START"); },
         {"quillfenLogEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {"STAGE_1_LEVEL_2_START", ""}}},
        {"logEvent value",
         [&] { zur()->logEvent("E", "v"); },
         {"quillfenLogEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {"E", "v"}}},
        {"cancelLocalNotificationIfNeed",
         [&] { zur()->cancelLocalNotificationIfNeed(); },
         {"pushLocalNotify", "(Ljava/lang/String;III)V", {"", "1", "8888", "0"}}},
        {"sendLocalNotification",
         [&] { zur()->sendLocalNotification("full", 3600); },
         {"pushLocalNotify", "(Ljava/lang/String;III)V", {"full", "0", "8888", "3600"}}},
        {"restartCurGame", [] { vorn_restartCurGame(); }, {"restartCurGame", "()V", {}}},
        {"closeWebView", [] { vorn_closeWebView(4); }, {"closeWeb", "(I)V", {"4"}}},
        {"updateWebUrl",
         [] { vorn_updateWebUrl("u", 2); },
         {"updateWebUrl", "(Ljava/lang/String;I)V", {"u", "2"}}},
        {"showWebUrl",
         [] { vorn_showWebUrl("u", 1, 2, 3, 4, 5); },
         {"showWebUrl", "(Ljava/lang/String;IIIII)V", {"u", "1", "2", "3", "4", "5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->clearCalls();
        c.run();
        const auto calls = host->calls();
        // Must be an ASSERT, as the checks after it index the first call.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.expected.method);
        EXPECT_EQ(calls[0].signature, c.expected.signature);
        EXPECT_EQ(calls[0].arguments, c.expected.arguments);
    }

    // Null texts: sent as "" where the host expects a text, not sent where the call needs one.
    host->clearCalls();
    vorn_quillfenLogEvent(nullptr, nullptr);
    vorn_pushLocalNotify(nullptr, 0, 1, 2);
    vorn_updateWebUrl(nullptr, 1);
    vorn_showWebUrl(nullptr, 0, 0, 0, 0, 0);
    const auto calls = host->calls();
    // Only the log event got through, with both nulls turned into empty texts. The notification
    // and the two web calls were dropped before reaching the host.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, (Args{"", ""}));
}

TEST_F(ZURManagerTest, LaunchRecordsTheSavePathAndLogsIn) {
    // Starts from an empty path, so the one found afterwards must have been set by the launch.
    zur()->setGameSavePath("");
    zur()->onGameStart();
    auto& files = engine::FileUtils::getInstance();
    // The recorded path has no trailing slash while the writable path ends in one. Code that joins
    // file names to the recorded path has to add the separator itself.
    EXPECT_EQ(zur()->getGameSavePath() + "/", files.getWritablePath());
    const auto paths = files.getSearchPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), files.getWritablePath()), paths.end());
    // On Android an empty .nomedia file tells the media scanner to skip the directory. The launch
    // creates it under var.
    EXPECT_TRUE(std::filesystem::is_regular_file(data.file("var/.nomedia")));
    EXPECT_EQ(std::filesystem::file_size(data.file("var/.nomedia")), 0u);

    const auto logins = host->callsOf("onPlayerLoginSucc");
    ASSERT_EQ(logins.size(), 1u);
    // The launch logs in with an empty player id, and that still counts as a loaded player.
    EXPECT_EQ(logins[0].arguments, (Args{""}));
    EXPECT_TRUE(ZURIsPlayerLoadSucc());
    EXPECT_EQ(ZURGetPlayerId(), "");
}

// Setting the save path has a side effect on disk: leftover temporary files in the new directory
// and in its var subdirectory are deleted. The finished file next to them must survive, so the
// sweep has to tell rilo3.bin from rilo3.bin.tmp-0.
TEST_F(ZURManagerTest, RecordingAnotherSaveDirectorySweepsItsTemporaryFiles) {
    testing_support::TempDir saves;
    saves.write("rilo3.bin", "kept");
    saves.write("rilo3.bin.tmp-0", "killed");
    saves.write("var/pendingpurchases.json.tmp-0", "killed");
    zur()->setGameSavePath(saves.path());
    EXPECT_TRUE(std::filesystem::exists(saves.file("rilo3.bin")));
    EXPECT_FALSE(std::filesystem::exists(saves.file("rilo3.bin.tmp-0")));
    EXPECT_FALSE(std::filesystem::exists(saves.file("var/pendingpurchases.json.tmp-0")));
}

TEST_F(ZURManagerTest, StoreGlueFillsTheProductListBeforeLogin) {
    // Both setup callbacks append to one list, which is what lets the test check their order and
    // not just that they ran.
    struct Glue : ZURStoreGlue {
        std::vector<std::string> steps;
        void buildProductList(engine::Array* products) override {
            steps.push_back("products");
            products->addObject(engine::String::create("pelvard_60diamonds"));
        }
        void initializeGoldManager() override { steps.push_back("gold"); }
        void buyGold(const std::string& sku, bool flag) override {
            steps.push_back("buy " + sku + (flag ? " direct" : ""));
        }
    } glue;
    zur()->setStoreGlue(&glue);
    // Asks the glue for the products first and sets up the gold manager second, then logs the
    // player in once. A gold manager that reads the product list can rely on it being filled.
    zur()->generateData();
    EXPECT_EQ(glue.steps, (std::vector<std::string>{"products", "gold"}));
    EXPECT_EQ(zur()->getProductInfoList()->count(), 1u);
    EXPECT_EQ(host->callsOf("onPlayerLoginSucc").size(), 1u);
    zur()->buyGold("p", false);
    EXPECT_EQ(glue.steps.back(), "buy p");
    // Takes the product out again so that it does not stay in the manager's list.
    zur()->getProductInfoList()->removeAllObjects();
}

// Without a handler the three operations send nothing to the host, not even the store link, and
// each logs an error. With one set, the same calls go through.
TEST_F(ZURManagerTest, PlayerInfoOperationsOnlyLogWithoutIt) {
    logs().clear();
    EXPECT_EQ(zur()->getOurAppToShowInfo(), "");
    zur()->goToDownOurApps("sku", 5, "http://store");
    zur()->applicationWillEnterForeground();
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(logs().contains("error playerInfo is NULL getOurAppToShowInfo"));
    EXPECT_TRUE(logs().contains("error playerInfo is NULL goToDownOurApps"));
    // Returning to the foreground logs under the name of the handler method it would have called.
    EXPECT_TRUE(logs().contains("error playerInfo is NULL checkNeedAddMoneyForInstallApp"));

    // Supplies the reward text that becomes the argument of code 119 and notes the other two
    // callbacks in order.
    struct Info : ZURPlayerInfoHandler {
        std::vector<std::string> steps;
        std::string getSkuSuccGetRewardString() override { return "sku1,sku2"; }
        void recordDownOurApp(const std::string& sku, int amount) override {
            steps.push_back(sku + ":" + std::to_string(amount));
        }
        void checkNeedAddMoneyForInstallApp() override { steps.push_back("check"); }
    } info;
    zur()->setPlayerInfo(&info);
    host->setOptReply(119, "show this");
    EXPECT_EQ(zur()->getOurAppToShowInfo(), "show this");
    EXPECT_EQ(host->calls().back().arguments, (Args{"119", "sku1,sku2"}));
    // Records the app with the handler and also opens the link on the host; the steps checked at
    // the end hold "sku:5" for this call.
    zur()->goToDownOurApps("sku", 5, "http://store");
    EXPECT_EQ(host->calls().back().method, "openExtWebUrl");
    zur()->applicationWillEnterForeground();
    EXPECT_EQ(info.steps, (std::vector<std::string>{"sku:5", "check"}));
}

TEST(FakeHostScriptTest, ListsMethodsAndRepliesPerCode) {
    FakeHostBridge host;
    std::string error;
    // A script holds one entry per line: '#' starts a comment, "method" names a host method with
    // an optional reply, and "opt" ties a code to a reply text. The reply may itself contain
    // colons, as code 101 shows.
    ASSERT_TRUE(
        host.loadScript("# device\nmethod isWifi 1\nopt 101 02:00:00:00:00:00\nopt 117 com.quillfen.rilo\n"
                        "method closeWeb\n",
                        &error))
        << error;
    EXPECT_EQ(host.isWifi(), 1);
    EXPECT_EQ(host.thirdpartOpt(101, ""), std::optional<std::string>("02:00:00:00:00:00"));
    // An unscripted code gives an empty text inside a filled optional, which differs from the
    // empty optional of a missing answer.
    EXPECT_EQ(host.thirdpartOpt(999, ""), std::optional<std::string>(""));
    EXPECT_TRUE(host.closeWeb(1));
    EXPECT_FALSE(host.exitCurGame());
    // Counts isWifi, the two thirdpartOpt calls and closeWeb.
    EXPECT_EQ(host.calls().size(), 4u);  // the missing method is not recorded

    // A code that is not a number rejects the script, and the message names the script line at
    // fault.
    EXPECT_FALSE(host.loadScript("opt notanumber x\n", &error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
    // The error argument may be left out.
    EXPECT_FALSE(host.loadScript("bogus line\n"));
}

}  // namespace
