/*
 * Carries store purchases from the host's billing to the point where the game server can credit
 * them. Requests go out through ZURThirdPartyManager, and the answers return as notifications
 * whose handlers check them and post "ZUR_" notifications for the game. A purchase is verified,
 * written to the pending file and only then announced. OrnGoldManager sends the credits and clears
 * an entry after its success. The pending file is the one record of open purchases, and each
 * operation reads it again instead of keeping a copy in memory.
 */
#include "platform/ZURGoldManager.h"

#include <json/json.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>

#include "app/GameData.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "platform/OrnGoldManager.h"
#include "platform/ZURManager.h"
#include "platform/ZURProductorInfo.h"
#include "util/Crypto.h"
#include "util/FileHelpers.h"
#include "util/I18nManager.h"
#include "util/Keys.h"

namespace {

constexpr const char* kPriceNotification = "nativeGetProductPriceSucc";
constexpr const char* kBuyNotification = "nativeCallBuyGold";
constexpr const char* kFreeGoldNotification = "nativeGetFreeGoldSucc";

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    // getline() yields no part after a final separator, so it is added here: "a:" gives "a" and
    // "", while an empty text gives no parts.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::string textOf(engine::Dictionary* dictionary, const char* key) {
    auto* value = dictionary ? dynamic_cast<engine::String*>(dictionary->objectForKey(key)) : nullptr;
    return value ? value->getString() : "";
}

// A missing or mistyped number reads as 0, so buyGoldSucc() ignores a notification without a
// proper "type".
int intOf(engine::Dictionary* dictionary, const char* key) {
    auto* value = dictionary ? dynamic_cast<engine::Integer*>(dictionary->objectForKey(key)) : nullptr;
    return value ? value->getValue() : 0;
}

bool parseJson(const std::string& text, Json::Value& out) {
    return engine::parseJsonText(Json::CharReaderBuilder(), text, out);
}

// The store glue of launch and purchases, always present in the library.
class StoreGlue : public ZURStoreGlue {
public:
    void buildProductList(engine::Array* products) override {
        // Emptied first so that building the list again does not double its products.
        products->removeAllObjects();
        ZURProductorInfo::buildProductList(products);
    }
    void initializeGoldManager() override { ZURGoldManager::getInstance()->initialize(); }
    void buyGold(const std::string& sku, bool) override { ZURGoldManager::getInstance()->buyGold(sku); }
};

}  // namespace

ZURStoreGlue* defaultStoreGlue() {
    static StoreGlue glue;
    return &glue;
}

ZURGoldManager* ZURGoldManager::getInstance() {
    static ZURGoldManager* instance = new ZURGoldManager();  // lives for the whole process
    // Repeated on each access, so the observers come back after the notification centre has
    // dropped them.
    instance->registerObservers();
    return instance;
}

void ZURGoldManager::registerObservers() {
    auto& center = engine::NotificationCenter::getInstance();
    // Adding the same registration twice keeps the first.
    center.addObserver(this, callfuncO_selector(ZURGoldManager::getProductPriceSucc), kPriceNotification);
    center.addObserver(this, callfuncO_selector(ZURGoldManager::buyGoldSucc), kBuyNotification);
    center.addObserver(this, callfuncO_selector(ZURGoldManager::getFreeGoldSucc), kFreeGoldNotification);
}

void ZURGoldManager::initialize() {
    // Billing is set up before the product query goes out.
    ZURThirdPartyManager::getInstance()->initBuyIAP(keys::storeSetupKey());
    loadProductInfo();
}

void ZURGoldManager::loadProductInfo() {
    std::string skus;
    if (engine::Array* products = ZURManager::getInstance()->getProductInfoList()) {
        for (engine::Object* item : *products) {
            auto* product = dynamic_cast<ZURProductorInfo*>(item);
            if (!product) continue;
            // The separator goes in front of each SKU but the first, giving "a;b". Without
            // products the query is still sent, with an empty text.
            if (!skus.empty()) skus += ";";
            skus += product->sku;
        }
    }
    ZURThirdPartyManager::getInstance()->loadProductInfo(skus);
}

void ZURGoldManager::buyGold(const std::string& sku) {
    ZURThirdPartyManager::getInstance()->buyProduct(sku);
}

// Expects text such as "a:1.99;b:2.99". A piece that does not split into exactly two parts is
// skipped, so a price containing ":" is not taken over.
void ZURGoldManager::getProductPriceSucc(engine::Object* prices) {
    auto* text = dynamic_cast<engine::String*>(prices);
    const std::string value = text ? text->getCString() : "";
    if (!value.empty()) {
        for (const std::string& piece : split(value, ';')) {
            const std::vector<std::string> parts = split(piece, ':');
            if (parts.size() != 2) continue;
            // Set by the first well-formed piece, even when its SKU matches no product.
            pricesLoaded = true;
            if (ZURProductorInfo* product = ZURProductorInfo::getProductBySkuId(parts[0]))
                product->price = parts[1];
        }
    }
    // Posted for an empty or unusable answer too, so listeners must not take it as proof that
    // prices arrived; pricesLoaded tells that.
    engine::NotificationCenter::getInstance().postNotification("ZUR_GET_PRICE_SUCC");
}

void ZURGoldManager::rejectPurchase(const char* reason) {
    engine::log(engine::LogLevel::Warning, "store purchase refused: %s", reason);
    GameData::getInstance()->showCommonMessage(getLocalizedString("SHOP_BuyFailedMsg", "购买失败！"));
}

// A chain of checks that ends at the first failure, before anything is stored or announced. A type
// other than 1 is dropped silently, while later failures show the user a message through
// rejectPurchase().
void ZURGoldManager::buyGoldSucc(engine::Object* purchase) {
    auto* dictionary = dynamic_cast<engine::Dictionary*>(purchase);
    if (!dictionary || intOf(dictionary, "type") != 1) return;
    const std::string pId = textOf(dictionary, "pId");
    ZURProductorInfo* product = ZURProductorInfo::getProductBySkuId(pId);
    if (!product) return rejectPurchase("no such product");

    const std::string purchaseData = textOf(dictionary, "purchaseData");
    const std::string dataSignature = textOf(dictionary, "dataSignature");
    Json::Value data;
    if (!parseJson(purchaseData, data) || !data.isObject())
        return rejectPurchase("purchase data is not JSON");
    // A missing id passes the isString() test through its "" default; the lookup then gives a null
    // value, whose asString() is "". Missing and mistyped ids therefore both end up empty and are
    // refused below.
    const std::string orderId = data.get("orderId", "").isString() ? data["orderId"].asString() : "";
    const std::string productId = data.get("productId", "").isString() ? data["productId"].asString() : "";
    const Json::Value& state = data["purchaseState"];
    // A missing purchaseState is null, which isIntegral() rejects, so it is not mistaken for the
    // accepted 0.
    if (!state.isIntegral() || state.asInt64() != 0) return rejectPurchase("not purchased");
    // The host's pId and the productId inside the purchase data must both name the product found,
    // so data of one product is not announced as another's.
    if (orderId.empty() || productId.empty() || productId != product->sku || pId != product->sku)
        return rejectPurchase("order or product does not match");
    // The signature is checked against the text exactly as received. The same text is stored and
    // passed on, because JSON written out again could differ in its bytes.
    if (!verifyStorePurchase(purchaseData, dataSignature)) return rejectPurchase("bad store signature");

    // Kept before anyone hears of it, so a credit that never arrives is sent again later.
    if (!saveBuyIngotInfo(PendingPurchase{orderId, productId, purchaseData, dataSignature}))
        engine::log(engine::LogLevel::Warning, "store purchase could not be kept as pending");

    // Reached even when the entry could not be saved; the purchase is still announced, but cannot
    // be sent again from the file.
    auto* detail = engine::Dictionary::create();
    detail->setObject(engine::String::create(productId), "productId");
    detail->setObject(engine::String::create(purchaseData), "purchaseData");
    detail->setObject(engine::String::create(dataSignature), "dataSignature");
    auto& center = engine::NotificationCenter::getInstance();
    center.postNotification("ZUR_BUY_GOLD_SUCC_WITH_DETAIL", detail);
    center.postNotification("ZUR_BUY_GOLD_SUCC", engine::String::create(productId));
}

// An object that is not a dictionary, or one without "num", is reported as 0.
void ZURGoldManager::getFreeGoldSucc(engine::Object* info) {
    auto* dictionary = dynamic_cast<engine::Dictionary*>(info);
    engine::NotificationCenter::getInstance().postNotification(
        "ZUR_GET_FREE_GOLD_SUCC", engine::Integer::create(intOf(dictionary, "num")));
}

std::vector<PendingPurchase> ZURGoldManager::pendingPurchases() const {
    std::vector<PendingPurchase> entries;
    const std::string text = readBteaFile(kPendingFile, false);
    // Empty text counts as nothing pending and sets no file aside.
    if (text.empty()) return entries;
    Json::Value list;
    if (!parseJson(text, list) || !list.isArray()) {
        // Kept aside rather than overwritten: it may be the only record of a paid purchase.
        const std::string base = ZURManager::getInstance()->getGameSavePath() + "/" + kPendingFile;
        // The time in seconds keeps earlier copies apart, as in
        // "pendingingots.json.bad.1700000000". After the rename the next save starts a new file.
        const std::string aside = base + ".bad." + std::to_string(static_cast<long long>(std::time(nullptr)));
        std::rename(base.c_str(), aside.c_str());
        engine::log(engine::LogLevel::Warning, "pending purchases unreadable; kept aside");
        return entries;
    }
    for (const Json::Value& item : list) {
        if (!item.isObject()) continue;
        PendingPurchase entry{item.get("orderId", "").asString(), item.get("productId", "").asString(),
                              item.get("purchaseData", "").asString(),
                              item.get("dataSignature", "").asString()};
        // Entries are found and cleared by order id, so one without an id could never be removed
        // and is left out.
        if (!entry.orderId.empty()) entries.push_back(entry);
    }
    return entries;
}

bool ZURGoldManager::writePending(const std::vector<PendingPurchase>& entries) const {
    // Made an array from the start so that an empty list is written as "[]". A default value would
    // be written as null, which pendingPurchases() would set aside as unreadable.
    Json::Value list(Json::arrayValue);
    for (const PendingPurchase& entry : entries) {
        Json::Value item(Json::objectValue);
        item["orderId"] = entry.orderId;
        item["productId"] = entry.productId;
        item["purchaseData"] = entry.purchaseData;
        item["dataSignature"] = entry.dataSignature;
        list.append(item);
    }
    return saveBteaFile(kPendingFile, Json::writeString(Json::StreamWriterBuilder(), list), false);
}

// An order already stored counts as success and keeps its first entry, so a purchase reported
// twice is credited from one entry. New ones go to the end, which keeps the oldest first.
bool ZURGoldManager::saveBuyIngotInfo(const PendingPurchase& purchase) {
    std::vector<PendingPurchase> entries = pendingPurchases();
    for (const PendingPurchase& entry : entries)
        if (entry.orderId == purchase.orderId) return true;
    entries.push_back(purchase);
    return writePending(entries);
}

void ZURGoldManager::clearBuyIngotInfo(const std::string& orderId) {
    std::vector<PendingPurchase> entries = pendingPurchases();
    std::vector<PendingPurchase> kept;
    for (const PendingPurchase& entry : entries)
        if (entry.orderId != orderId) kept.push_back(entry);
    // The sizes differ only when an entry was dropped, so an unknown order id causes no write.
    if (kept.size() != entries.size() && !writePending(kept))
        engine::log(engine::LogLevel::Warning, "pending purchases could not be rewritten");
}

// An entry whose product matches no row returns false and is passed over, so it does not block
// those behind it. With A unknown and B known, B is sent and the loop ends; onSuccess() calls this
// again once B is cleared.
void ZURGoldManager::checkNeedComitBuyIngot() {
    // The gateway answers one request a tick, so one credit at a time; the oldest the tables can price.
    for (const PendingPurchase& entry : pendingPurchases())
        if (OrnGoldManager::getInstance()->commitPendingPurchase(entry)) return;
}
