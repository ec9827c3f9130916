#pragma once

#include <string>
#include <vector>

#include "engine/base/Object.h"

// A store purchase that passed every check and waits for the game server to credit it.
struct PendingPurchase {
    std::string orderId;
    std::string productId;
    std::string purchaseData;
    std::string dataSignature;
};

// Asks the host's billing for prices and purchases and turns its answers into notifications. Checked
// purchases are kept in a file of the save directory until their credit succeeds, so a credit lost to
// a failed request, a replaced reply or a closed game is sent again.
class ZURGoldManager : public engine::Object {
public:
    static constexpr const char* kPendingFile = "var/pendingingots.json";

    // Made on first use; (re)registers its three observers whenever the centre has lost them.
    static ZURGoldManager* getInstance();

    // Bridge code 0 with the store setup key, then loadProductInfo().
    void initialize();
    // Bridge code 1 with the SKUs of the product list joined by ";".
    void loadProductInfo();
    // Bridge code 3 with the SKU.
    void buyGold(const std::string& sku);

    // Handlers of "nativeGetProductPriceSucc", "nativeCallBuyGold" and "nativeGetFreeGoldSucc".
    void getProductPriceSucc(engine::Object* prices);
    void buyGoldSucc(engine::Object* purchase);
    void getFreeGoldSucc(engine::Object* info);

    // Adds the purchase to the pending file (once per order id); false when the file cannot be written.
    bool saveBuyIngotInfo(const PendingPurchase& purchase);
    // Sends the credit of the oldest pending purchase; the next one goes after its reply.
    void checkNeedComitBuyIngot();
    // Drops the order from the pending file.
    void clearBuyIngotInfo(const std::string& orderId);
    // The pending file's entries in the order they were stored; a file that does not read is set aside.
    std::vector<PendingPurchase> pendingPurchases() const;

    bool pricesLoaded = false;

private:
    ZURGoldManager() = default;
    void registerObservers();
    void rejectPurchase(const char* reason);
    bool writePending(const std::vector<PendingPurchase>& entries) const;
};
