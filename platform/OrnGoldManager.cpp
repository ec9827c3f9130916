/*
 * Builds the shop requests as AMF argument arrays, sends them through the gateway and handles the
 * replies. All requests share one pair of callback proxies, so freeGems_ and sentOrderId_ are set
 * before send() to tell onSuccess() what was asked last. A successful reply updates the player and
 * shows a message. If it belongs to a stored purchase, it also clears that entry and starts the
 * next credit, so pending purchases are worked off one reply at a time.
 */
#include "platform/OrnGoldManager.h"

#include <json/json.h>

#include <cstdio>
#include <memory>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "data/GameConfig.h"
#include "data/IngotConfig.h"
#include "data/PlayerModel.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"
#include "platform/ZURGoldManager.h"
#include "util/I18nManager.h"

using orn::OrnASObject;

namespace {

OrnASObject* text(const std::string& value) {
    return OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

// "%lf" prints six decimals, so 1700000000.5 becomes "1700000000.500000". Callers make this text
// once per request, so that the time sent and the string derived from it agree.
std::string nowText() {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", GameData::getInstance()->now());
    return buffer;
}

// Gives "" for text that is not JSON, for JSON that is not an object and for an orderId that is
// missing or not a string. isObject() comes first because jsoncpp does not allow a lookup by name
// on a number, text or array.
std::string orderIdOf(const std::string& purchaseData) {
    Json::Value data;
    if (!engine::parseJsonText(Json::CharReaderBuilder(), purchaseData, data) || !data.isObject() ||
        !data["orderId"].isString())
        return "";
    return data["orderId"].asString();
}

}  // namespace

OrnGoldManager::OrnGoldManager()
    : success_(this, &OrnGoldManager::onSuccess), failure_(this, &OrnGoldManager::onFailure) {}

OrnGoldManager::~OrnGoldManager() {
    // Both proxies hold a pointer to this object, so they are invalidated before it goes away.
    success_.setInvalid();
    failure_.setInvalid();
}

OrnGoldManager* OrnGoldManager::getInstance() {
    static OrnGoldManager* instance = new OrnGoldManager();  // lives for the whole process
    return instance;
}

// Without a gateway the request is dropped with a warning, and the user sees no message from here.
void OrnGoldManager::send(const char* action, OrnASObject* arguments) {
    DataManager* gateway = GameData::getInstance()->dataManager;
    if (!gateway) {
        engine::log(engine::LogLevel::Warning, "%s: no gateway", action);
        return;
    }
    gateway->send(action, &success_, &failure_, arguments, false, true, true);
}

void OrnGoldManager::getFreeGold(int n) {
    const std::string now = nowText();
    OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(3);
    orn::appendAmfArgument(arguments, OrnASObject::objectWithInt(n));
    orn::appendAmfArgument(arguments, text(now));
    orn::appendAmfArgument(arguments, text(GameData::getInstance()->generateAmazonUniqeString(now)));
    freeGems_ = true;
    // With no order id, onSuccess() stops after the message and leaves the pending purchases
    // alone.
    sentOrderId_.clear();
    send("ShopAction.getFreeIngotForAmazon", arguments);
}

// The order of the arguments is part of the request: product id, time, derived string, purchase
// data, signature, fixed text. The derived string is made from time and product id joined by a
// comma, for example "1700000000.500000,pack1". A null row sends nothing.
void OrnGoldManager::buyGoldAmazon(IngotConfig* row, const std::string& purchaseData,
                                   const std::string& dataSignature) {
    if (!row) return;
    const std::string now = nowText();
    OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(6);
    orn::appendAmfArgument(arguments, text(row->productID));
    orn::appendAmfArgument(arguments, text(now));
    orn::appendAmfArgument(
        arguments, text(GameData::getInstance()->generateAmazonUniqeString(now + "," + row->productID)));
    orn::appendAmfArgument(arguments, text(purchaseData));
    orn::appendAmfArgument(arguments, text(dataSignature));
    orn::appendAmfArgument(arguments, text("QUASTEL_"));
    freeGems_ = false;
    // Links the reply to its pending entry. When the data holds no order id this is "", and a
    // success then clears no entry.
    sentOrderId_ = orderIdOf(purchaseData);
    send("ShopAction.buyIngotForAmazon", arguments);
}

void OrnGoldManager::buyGoldAmazon(IngotConfig* row) {
    if (!row) return;
    const std::string now = nowText();
    OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(3);
    orn::appendAmfArgument(arguments, text(row->productID));
    orn::appendAmfArgument(arguments, text(now));
    orn::appendAmfArgument(
        arguments, text(GameData::getInstance()->generateAmazonUniqeString(now + "," + row->productID)));
    freeGems_ = false;
    sentOrderId_.clear();
    send("ShopAction.buyIngotForAmazon", arguments);
}

void OrnGoldManager::buyGold(const std::string& a, const std::string& b) {
    OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(2);
    orn::appendAmfArgument(arguments, text(a));
    orn::appendAmfArgument(arguments, text(b));
    sentOrderId_.clear();
    send("ShopAction.buyIngot", arguments);
}

// Keys that are not engine strings and rows of another type are skipped, so the result holds
// IngotConfig rows only.
engine::Array* OrnGoldManager::getValidIngots() {
    engine::Array* rows = engine::Array::create();
    if (engine::Dictionary* table = GameConfig::getConfig("IngotConfig")) {
        engine::Array* keys = table->allKeys();
        for (engine::Object* key : *keys) {
            auto* name = dynamic_cast<engine::String*>(key);
            if (!name) continue;
            if (auto* row = dynamic_cast<IngotConfig*>(table->objectForKey(name->getString())))
                rows->addObject(row);
        }
    }
    return rows;
}

// True means that the request was passed on, not that the server credited it; the entry leaves the
// pending file only in onSuccess().
bool OrnGoldManager::commitPendingPurchase(const PendingPurchase& purchase) {
    engine::Array* rows = getValidIngots();
    for (engine::Object* item : *rows) {
        // The static_cast relies on getValidIngots() having filtered the rows by type.
        auto* row = static_cast<IngotConfig*>(item);
        if (row->getProductID() != purchase.productId) continue;
        buyGoldAmazon(row, purchase.purchaseData, purchase.dataSignature);
        return true;
    }
    engine::log(engine::LogLevel::Warning, "pending purchase of an unknown pack kept for later");
    return false;
}

void OrnGoldManager::onSuccess(OrnASObject* payload, std::string) {
    OrnASObject* tree = payload ? payload->valueForKey("player") : nullptr;
    if (!tree) return;
    GameData* gameData = GameData::getInstance();
    // When the tree gives no model, the current player stays in place, but the success message is
    // still shown.
    if (orn::PlayerModel* player = orn::PlayerModel::fromSaveTree(tree)) gameData->setHostPlayer(player);
    if (freeGems_)
        gameData->showCommonMessage(getLocalizedString("GET_FREE_GEMS_SUCCESS", "Earned Successfully！"), 0);
    else
        gameData->showCommonMessage(getLocalizedString("SHOP_BuySuccMsg", "购买成功！"), 0);

    if (sentOrderId_.empty()) return;
    // Copied and cleared first, because checkNeedComitBuyIngot() below can send the next credit
    // and set sentOrderId_ again.
    const std::string credited = sentOrderId_;
    sentOrderId_.clear();
    ZURGoldManager* store = ZURGoldManager::getInstance();
    // With A and B pending and A credited, A is removed and the check then sends B. If the file
    // could not be rewritten, A would still be the oldest entry and would be sent again after each
    // success, so the loop below stops there.
    store->clearBuyIngotInfo(credited);
    // The next credit goes only now: the gateway would have dropped a second reply of the same tick.
    for (const PendingPurchase& entry : store->pendingPurchases())
        if (entry.orderId == credited) return;  // not cleared; the next check sends it again
    store->checkNeedComitBuyIngot();
}

// Does not start another credit itself, so a failing request is not repeated in a loop.
void OrnGoldManager::onFailure(orn::GameError*, std::string) {
    // The pending entry stays; the next check sends it again.
    sentOrderId_.clear();
    GameData::getInstance()->showCommonMessage(getLocalizedString("SHOP_BuyFailedMsg", "购买失败！"));
}
