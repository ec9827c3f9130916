/*
 * Follows a gem purchase from the host's billing callback to the player's money. The callback's
 * data is checked, kept in a pending list and announced; checkNeedComitBuyIngot then sends the
 * first pending entry as a credit request. The emulated server raises the money when the request
 * is sent, and its reply, delivered by tick(), clears the entry and sends the next. Other tests
 * cover prices, free gems, the player info file and the direct credit that only test code
 * installs. The managers are singletons, so the fixture sets up and clears their state around each
 * test.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "data/IngotConfig.h"
#include "data/Player.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "platform/NativeCallbacks.h"
#include "platform/OrnGoldManager.h"
#include "platform/ZURGoldManager.h"
#include "platform/ZURManager.h"
#include "platform/ZURPlayerInfo.h"
#include "platform/ZURProductorInfo.h"
#include "tests/features/DirectCredit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/SaveDirFixture.h"
#include "tests/support/StoreKeys.h"
#include "util/FileHelpers.h"
#include "util/Keys.h"

namespace {

using testing_support::StoreKeys;
using Args = std::vector<std::string>;

// Keeps the notifications the store posts, with their objects as text.
class Heard : public engine::Object {
public:
    explicit Heard(std::vector<std::string> names) {
        for (const std::string& name : names)
            engine::NotificationCenter::getInstance().addObserver(this, callfuncO_selector(Heard::hear),
                                                                  name);
        names_ = names;
    }
    // The tests keep this object on the stack, so it must unregister before its memory goes away.
    ~Heard() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }
    // Adds one entry per notification, an empty text when the object is null or of another kind,
    // so the size of heard counts the notifications. The "detail " prefix tells the dictionary
    // form apart from the plain one.
    void hear(engine::Object* object) {
        std::string text;
        if (auto* s = dynamic_cast<engine::String*>(object)) text = s->getString();
        if (auto* i = dynamic_cast<engine::Integer*>(object)) text = std::to_string(i->getValue());
        if (auto* d = dynamic_cast<engine::Dictionary*>(object)) {
            auto* data = dynamic_cast<engine::String*>(d->objectForKey("purchaseData"));
            text = "detail " + (data ? data->getString() : std::string());
        }
        heard.push_back(text);
    }
    std::vector<std::string> heard;

private:
    std::vector<std::string> names_;
};

class StoreGlueTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        GameData::resetInstance();
        GameData::getInstance()->initialize();
        GameData::getInstance()->setMessagePresenter(&messages);
        // Must come before generateData, which sends the store's public key to the host.
        StoreKeys::store().installAsStoreKey();
        zur()->generateData();
        addPack(1, "1,pelvard_60diamonds", "pelvard_60diamonds", 60);
        addPack(2, "2,pelvard_190diamonds", "pelvard_190diamonds", 190);
        // Drops the calls made by the setup, so that a test counts only its own.
        host->clearCalls();
    }
    void TearDown() override {
        // The installed credit and the product list outlive a single test, so both are undone
        // here; otherwise the next test would start with them.
        testfeatures::removeDirectCredit();
        zur()->getProductInfoList()->removeAllObjects();
        GameData::resetInstance();
        SaveDirTest::TearDown();
    }

    ZURManager* zur() { return ZURManager::getInstance(); }
    ZURGoldManager* store() { return ZURGoldManager::getInstance(); }

    void addPack(int id, const std::string& productID, const std::string& sku, int count) {
        engine::Dictionary* registry = GameData::getInstance()->getConfigRegistry();
        // The first pack builds the registry with an empty IngotConfig table, and later packs join
        // that table.
        if (!registry) {
            registry = engine::Dictionary::create();
            registry->setObject(engine::Dictionary::create(), "IngotConfig");
            GameData::getInstance()->setConfigRegistry(registry);
        }
        auto* row = new IngotConfig();
        row->autorelease();
        row->id = id;
        // A pack has two ids: the credit request to the server carries productID, while the host's
        // billing knows the pack by its sku.
        row->productID = productID;
        row->anProductID = sku;
        row->count = count;
        static_cast<engine::Dictionary*>(registry->objectForKey("IngotConfig"))->setObject(row, id);
    }

    // What the host's billing hands back, delivered as the host does (next frame, main thread).
    void purchase(const std::string& pId, const std::string& data, const std::string& signature,
                  int type = 1) {
        nativeCallBuyGold(type, pId.c_str(), data.c_str(), signature.c_str());
        step();
    }
    // The signature covers the exact bytes of the JSON text, so the same string is both signed and
    // delivered.
    void signedPurchase(const std::string& order, const std::string& sku = "pelvard_60diamonds") {
        const std::string data = testing_support::purchaseJson(order, sku);
        purchase(sku, data, StoreKeys::store().sign(data));
    }
    std::vector<std::string> pendingOrders() {
        std::vector<std::string> out;
        for (const PendingPurchase& entry : store()->pendingPurchases()) out.push_back(entry.orderId);
        return out;
    }

    testing_support::MessageRecorder messages;
};

TEST_F(StoreGlueTest, LaunchSetsUpTheStoreAndAsksForTheEightPrices) {
    // This is the second run, as SetUp made the first. The count of 8 below therefore also shows
    // that the list does not grow when the store is set up again.
    zur()->generateData();
    const auto calls = host->callsOf("thirdpartOpt");
    ASSERT_GE(calls.size(), 2u);
    // The key goes to the host first, before the request for prices.
    EXPECT_EQ(calls[0].arguments, (Args{"0", StoreKeys::store().publicKeyBase64()}));
    EXPECT_EQ(calls[1].arguments[0], "1");
    EXPECT_EQ(calls[1].arguments[1],
              "pelvard_60diamonds;pelvard_190diamonds;pelvard_330diamonds;pelvard_700diamonds;"
              "pelvard_1900diamonds;pelvard_4000diamonds;pelvard_5800diamonds;pelvard_8400diamonds");
    EXPECT_EQ(zur()->getProductInfoList()->count(), 8u);
    ZURProductorInfo* last = ZURProductorInfo::getProductBySkuId("pelvard_8400diamonds");
    ASSERT_NE(last, nullptr);
    // The index starts at 0, so the eighth product has 7.
    EXPECT_EQ(last->index, 7);
    EXPECT_EQ(last->showItemGet(), "8400 Diamonds");
    EXPECT_EQ(ZURProductorInfo::getProductBySkuId("pelvard_1diamonds"), nullptr);
}

TEST_F(StoreGlueTest, PricesFillOnlyWellFormedPieces) {
    Heard heard({"ZUR_GET_PRICE_SUCC"});
    nativeGetProductPriceSucc("pelvard_60diamonds:$0.99;pelvard_190diamonds:$2.99;pelvard_330diamonds:$4:99");
    step();
    EXPECT_EQ(heard.heard.size(), 1u);
    EXPECT_TRUE(store()->pricesLoaded);
    EXPECT_EQ(ZURProductorInfo::getProductBySkuId("pelvard_60diamonds")->showPrice(), "$0.99");
    EXPECT_EQ(ZURProductorInfo::getProductBySkuId("pelvard_190diamonds")->showPrice(), "$2.99");
    EXPECT_EQ(ZURProductorInfo::getProductBySkuId("pelvard_330diamonds")->showPrice(), "???");
    EXPECT_EQ(ZURProductorInfo::getProductBySkuId("pelvard_8400diamonds")->showPrice(), "???");

    nativeGetProductPriceSucc("");
    step();
    // An empty reply still posts the notification, so a listener cannot take it as proof that
    // prices came.
    EXPECT_EQ(heard.heard.size(), 2u);
}

TEST_F(StoreGlueTest, ASignedPurchaseIsKeptPendingBeforeItIsAnnounced) {
    Heard heard({"ZUR_BUY_GOLD_SUCC_WITH_DETAIL", "ZUR_BUY_GOLD_SUCC"});
    const std::string data = testing_support::purchaseJson("GPA.1", "pelvard_60diamonds");
    purchase("pelvard_60diamonds", data, StoreKeys::store().sign(data));
    // One purchase is announced twice, and the order counts: first the dictionary with the
    // purchase data, then the sku alone.
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"detail " + data, "pelvard_60diamonds"}));
    EXPECT_EQ(pendingOrders(), (std::vector<std::string>{"GPA.1"}));
    EXPECT_TRUE(messages.dialogs.empty());

    // The same order announced again is kept once.
    purchase("pelvard_60diamonds", data, StoreKeys::store().sign(data));
    EXPECT_EQ(pendingOrders(), (std::vector<std::string>{"GPA.1"}));
}

TEST_F(StoreGlueTest, APurchaseFailingAnyCheckIsAnnouncedToNobodyAndShownAsFailed) {
    const std::string sku = "pelvard_60diamonds";
    const std::string good = testing_support::purchaseJson("GPA.2", sku);
    const std::string otherProduct = testing_support::purchaseJson("GPA.2", "pelvard_190diamonds");
    const std::string cancelled = testing_support::purchaseJson("GPA.2", sku, 1);
    const std::string noOrder = testing_support::purchaseJson("", sku);
    struct Case {
        const char* what;
        std::string pId;
        std::string data;
        std::string signature;
    };
    // The cases with wrong contents are signed correctly, so they must fail on the contents and
    // not on the signature. In the signature cases the data is good instead: "tampered" carries a
    // real signature, but one made over the data plus "x".
    const Case cases[] = {
        {"pId and productId differ", sku, otherProduct, StoreKeys::store().sign(otherProduct)},
        {"cancelled", sku, cancelled, StoreKeys::store().sign(cancelled)},
        {"no order id", sku, noOrder, StoreKeys::store().sign(noOrder)},
        {"tampered signature", sku, good, StoreKeys::store().sign(good + "x")},
        {"signed by another key", sku, good, StoreKeys::other().sign(good)},
        {"no signature", sku, good, ""},
        {"data is not JSON", sku, "{orderId", StoreKeys::store().sign("{orderId")},
        {"unknown product", "pelvard_1diamonds", good, StoreKeys::store().sign(good)},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so that an announcement cannot be blamed on the wrong one.
        Heard heard({"ZUR_BUY_GOLD_SUCC_WITH_DETAIL", "ZUR_BUY_GOLD_SUCC"});
        messages.clear();
        purchase(c.pId, c.data, c.signature);
        EXPECT_TRUE(heard.heard.empty()) << c.what;
        EXPECT_EQ(messages.dialogTexts(), (std::vector<std::string>{"购买失败！"})) << c.what;
        EXPECT_TRUE(pendingOrders().empty()) << c.what;
    }
    // Only purchases (type 1) are handled at all.
    Heard heard({"ZUR_BUY_GOLD_SUCC"});
    messages.clear();
    // The purchase itself is valid and only the type is 2. It is passed over silently, with no
    // announcement and no failure dialog.
    purchase(sku, good, StoreKeys::store().sign(good), 2);
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(StoreGlueTest, FreeGemsAreAnnouncedAndRequestedWithTheirCountFirst) {
    Heard heard({"ZUR_GET_FREE_GOLD_SUCC"});
    nativeGetFreeGoldSucc(30, "offer");
    step();
    // The store posts the bare count here, whereas the callback's own notification carries a
    // dictionary with "num" and "info".
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"30"}));

    testing_support::RequestRecorder recorder(*GameData::getInstance()->dataManager);
    OrnGoldManager::getInstance()->getFreeGold(30);
    ASSERT_EQ(recorder.requests().size(), 1u);
    const auto& request = recorder.requests()[0];
    EXPECT_EQ(request.action, "ShopAction.getFreeIngotForAmazon");
    engine::Array* args = request.arguments->getChildren();
    ASSERT_EQ(args->count(), 3u);
    auto arg = [&](std::size_t i) { return static_cast<orn::OrnASObject*>(args->objectAtIndex(i)); };
    // The count must travel as an AMF integer, not as text.
    EXPECT_EQ(arg(0)->getType(), orn::kTypeInteger);
    EXPECT_EQ(arg(0)->getIntValue(), 30);
    EXPECT_EQ(arg(1)->getType(), orn::kTypeString);
    EXPECT_EQ(arg(2)->getType(), orn::kTypeString);
    // The last argument has to contain the second one somewhere inside it.
    EXPECT_NE(arg(2)->getStringValue().find(arg(1)->getStringValue()), std::string::npos);
}

TEST_F(StoreGlueTest, ThePendingCreditCarriesTheDataAndSignatureOneAtATime) {
    signedPurchase("GPA.3");
    signedPurchase("GPA.4", "pelvard_190diamonds");
    testing_support::RequestRecorder recorder(*GameData::getInstance()->dataManager);
    store()->checkNeedComitBuyIngot();
    // Two purchases are pending but a single request goes out, for the older one. The next waits
    // until the first is answered.
    ASSERT_EQ(recorder.requests().size(), 1u);
    const auto& request = recorder.requests()[0];
    EXPECT_EQ(request.action, "ShopAction.buyIngotForAmazon");
    engine::Array* args = request.arguments->getChildren();
    ASSERT_EQ(args->count(), 6u);
    auto arg = [&](std::size_t i) {
        return static_cast<orn::OrnASObject*>(args->objectAtIndex(i))->getStringValue();
    };
    const std::string data = testing_support::purchaseJson("GPA.3", "pelvard_60diamonds");
    EXPECT_EQ(arg(0), "1,pelvard_60diamonds");
    // The server checks the signature against this text, so it must arrive byte for byte as it was
    // signed.
    EXPECT_EQ(arg(3), data);
    EXPECT_EQ(arg(4), StoreKeys::store().sign(data));
    EXPECT_EQ(arg(5), "QUASTEL_");
}

// Credits answered by the emulated server, delivered on the gateway's next tick.
class StoreCreditTest : public StoreGlueTest {
protected:
    void SetUp() override {
        StoreGlueTest::SetUp();
        player_.reset(new orn::Player());
        // The handle has taken its own reference, so this gives up the one from new and leaves the
        // handle as owner.
        player_->release();
        player_->uuid = "host";
        player_->name = "Ayla";
        // The starting sum for the checks below: 5 + 60 = 65 after the small pack, and 65 + 190 =
        // 255 after the larger one.
        player_->money = 5;
        GameData::getInstance()->setHostPlayer(player_.get());
    }
    void tick() { GameData::getInstance()->dataManager->tick(0.1f); }

    // Members are destroyed after TearDown, so the player is still alive while GameData, which was
    // given a plain pointer to it, is reset.
    engine::Retained<orn::Player> player_;
};

TEST_F(StoreCreditTest, ACreditRaisesMoneyByThePackAndClearsItsEntryAndARepeatCreditsNothing) {
    signedPurchase("GPA.10");
    ASSERT_EQ(pendingOrders(), (std::vector<std::string>{"GPA.10"}));
    // A copy, because the reply removes the entry from the list and the retry below needs its data
    // again.
    const PendingPurchase entry = store()->pendingPurchases()[0];
    store()->checkNeedComitBuyIngot();
    // The entry stays until the reply arrives.
    EXPECT_EQ(pendingOrders(), (std::vector<std::string>{"GPA.10"}));
    tick();
    EXPECT_EQ(player_->money, 65);
    EXPECT_TRUE(pendingOrders().empty());
    EXPECT_EQ(messages.toasts.size(), 1u);

    // The same order sent again (a retry whose first reply was lost) is answered and credits nothing.
    ASSERT_TRUE(OrnGoldManager::getInstance()->commitPendingPurchase(entry));
    tick();
    // A second credit would have made it 125. The repeat also counts as a success for the client,
    // so no failure dialog appears.
    EXPECT_EQ(player_->money, 65);
    EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(StoreCreditTest, ACreditWithABadSignatureIsRefusedAndShownAsFailed) {
    const std::string data = testing_support::purchaseJson("GPA.12", "pelvard_60diamonds");
    // These entries go straight to commitPendingPurchase and so skip the checks made on a billing
    // callback; the refusal has to come from the server's side. The first signature was made over
    // the data with a blank added, the second entry has neither data nor signature.
    for (const PendingPurchase& forged :
         {PendingPurchase{"GPA.12", "pelvard_60diamonds", data, StoreKeys::store().sign(data + " ")},
          PendingPurchase{"GPA.12", "pelvard_60diamonds", "", ""}}) {
        messages.clear();
        ASSERT_TRUE(OrnGoldManager::getInstance()->commitPendingPurchase(forged));
        tick();
        EXPECT_EQ(player_->money, 5);
        EXPECT_EQ(messages.dialogTexts(), (std::vector<std::string>{"购买失败！"}));
    }
}

TEST_F(StoreCreditTest, ACreditLostToASecondSendInTheSameTickIsSentAgain) {
    signedPurchase("GPA.13");
    store()->checkNeedComitBuyIngot();
    // Another request in the same tick replaces the parked credit reply.
    GameData::getInstance()->dataManager->send("GameConfigAction.getConfigVersion", nullptr, nullptr, nullptr,
                                               false, false, false);
    tick();
    // The server credited the order, but its reply never came: the entry stays.
    EXPECT_EQ(player_->money, 65);
    // Keeping the entry is what makes the loss recoverable: the client cannot know that the server
    // has already credited it, so it must ask again.
    EXPECT_EQ(pendingOrders(), (std::vector<std::string>{"GPA.13"}));

    // The retry clears the entry without crediting the order twice.
    store()->checkNeedComitBuyIngot();
    tick();
    // The server recognizes the order, so the money stays at 65 instead of rising to 125, yet its
    // answer still clears the entry.
    EXPECT_EQ(player_->money, 65);
    EXPECT_TRUE(pendingOrders().empty());
}

TEST_F(StoreCreditTest, PendingCreditsGoOneAfterAnother) {
    signedPurchase("GPA.14");
    signedPurchase("GPA.15", "pelvard_190diamonds");
    store()->checkNeedComitBuyIngot();
    // The money has risen before any tick, since the server credits on sending. Only the reply
    // waits for tick().
    EXPECT_EQ(player_->money, 65);
    tick();
    // The first reply cleared its entry and sent the next credit, which waits for its own reply.
    EXPECT_EQ(player_->money, 255);
    EXPECT_EQ(pendingOrders(), (std::vector<std::string>{"GPA.15"}));
    // Delivers the second reply, which clears the last entry and leaves the money as it was.
    tick();
    EXPECT_EQ(player_->money, 255);
    EXPECT_TRUE(pendingOrders().empty());
}

TEST_F(StoreGlueTest, AnUnreadablePendingFileIsSetAsideNotOverwritten) {
    std::filesystem::create_directories(data.file("var"));
    { std::ofstream(data.file(ZURGoldManager::kPendingFile)) << "[{broken"; }
    // Reading the list is what sets the broken file aside, so this has to run before the directory
    // is searched.
    EXPECT_TRUE(store()->pendingPurchases().empty());
    // Only the start of the name is compared, because a suffix that varies follows ".bad.".
    bool asideFound = false;
    for (const auto& entry : std::filesystem::directory_iterator(data.file("var")))
        asideFound = asideFound || entry.path().filename().string().find("pendingingots.json.bad.") == 0;
    EXPECT_TRUE(asideFound);
}

TEST_F(StoreGlueTest, TheDirectCreditExistsOnlyWhereTheTestFeaturesInstallIt) {
    Heard heard({"ZUR_BUY_GOLD_SUCC"});
    zur()->buyGold("pelvard_60diamonds", true);
    EXPECT_TRUE(heard.heard.empty());
    const auto calls = host->callsOf("thirdpartOpt");
    ASSERT_EQ(calls.size(), 1u);
    // With nothing installed, the purchase goes to the host as a normal billing request even
    // though the flag is true.
    EXPECT_EQ(calls[0].arguments, (Args{"3", "pelvard_60diamonds"}));

    testfeatures::installDirectCredit();
    zur()->buyGold("pelvard_60diamonds", true);
    // Now the sale is announced at once, without a step(), and the host gets no second request.
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"pelvard_60diamonds"}));
    EXPECT_EQ(host->callsOf("thirdpartOpt").size(), 1u);
}

bool fileContains(const char* path, const std::string& needle) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep C++ from reading this line as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and would seem not to hold the text, so an empty
    // result fails the test.
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes.find(needle) != std::string::npos;
}

TEST(StoreBinaries, NeitherTheLibraryNorTheHostHoldsTheDirectCredit) {
    // The search finds it where it is linked: in this test program.
    EXPECT_TRUE(fileContains("/proc/self/exe", "installDirectCredit"));
    for (const char* path : {RILO_LIBRARY_FILE, RILO_HOST_PROGRAM})
        EXPECT_FALSE(fileContains(path, "installDirectCredit")) << path;
}

TEST_F(StoreGlueTest, PlayerInfoFileRoundTripsAndReadsComments) {
    ZURPlayerInfo info;
    // Constructing the object is enough to make it the manager's current player info.
    EXPECT_EQ(zur()->getPlayerInfo(), &info);
    EXPECT_TRUE(info.addOrder("A"));
    EXPECT_FALSE(info.addOrder("A"));
    info.rewardedApps["app.one"] = 5;
    info.addSkuToNeedChckApp("app.one", 9);  // already rewarded: only logged
    EXPECT_FALSE(info.checkSkuInNeedCheckApp("app.one"));
    info.addSkuToNeedChckApp("app.two", 7);
    info.maxScore = 42;
    Json::Value written;
    // Fills the JSON value and also saves the file, which the second object reads back below.
    ASSERT_TRUE(info.writeObject(written));
    EXPECT_EQ(info.getSkuSuccGetRewardString(), "app.one;");

    ZURPlayerInfo other;
    Json::Value read;
    // The JSON value passed in is empty, so what arrives in the object must come from the file.
    ASSERT_TRUE(other.readObject(read));
    EXPECT_EQ(other.maxScore, 42);
    EXPECT_EQ(other.orderList, (std::vector<std::string>{"A"}));
    EXPECT_EQ(other.appsToCheck.at("app.two"), 7);

    // An installed app pays its amount once.
    Heard heard({"ZUR_GET_FREE_GOLD_SUCC"});
    // With this reply the host reports the app as installed.
    host->setOptReply(118, "1");
    // app.two was waiting with an amount of 7. Paying it marks the app as rewarded, so the second
    // call below finds nothing left to pay and returns false.
    EXPECT_TRUE(other.checkNeedAddReward());
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"7"}));
    EXPECT_TRUE(other.checkSKuInSuccGetReward("app.two"));
    EXPECT_FALSE(other.checkNeedAddReward());

    ASSERT_TRUE(
        saveBteaFile(ZURPlayerInfo::kFileName, "// saved by hand\n{\"maxScore\": 3 /* best */}", true));
    // Both comment styles must get through the reader. The score drops from 42 to 3, so the file
    // replaces the value in memory even when it is lower.
    ASSERT_TRUE(other.readObject(read));
    EXPECT_EQ(other.maxScore, 3);
    ASSERT_TRUE(saveBteaFile(ZURPlayerInfo::kFileName, "{\"maxScore\": ", true));
    // The object breaks off after the colon. A failed read returns false and leaves the score from
    // the last good file in place.
    EXPECT_FALSE(other.readObject(read));
    EXPECT_EQ(other.maxScore, 3);
    // Nesting past the JSON reader's limit is refused like any malformed file, not thrown.
    ASSERT_TRUE(saveBteaFile(ZURPlayerInfo::kFileName, "{\"maxScore\": " + std::string(2000, '['), true));
    EXPECT_FALSE(other.readObject(read));
    EXPECT_EQ(other.maxScore, 3);
}

}  // namespace
