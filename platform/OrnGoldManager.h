#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/base/Object.h"

class IngotConfig;
struct PendingPurchase;
namespace engine {
class Array;
}

// Sends the store's credit requests to the game server through the gateway and reports the outcome.
class OrnGoldManager : public engine::Object {
public:
    static OrnGoldManager* getInstance();

    void initialize() {}
    // "ShopAction.getFreeIngotForAmazon": n, the now text and the player's purchase text of it.
    void getFreeGold(int n);
    // "ShopAction.buyIngotForAmazon" for the pack, with the store's purchase data and signature.
    void buyGoldAmazon(IngotConfig* row, const std::string& purchaseData, const std::string& dataSignature);
    // The same request with its first three arguments only.
    void buyGoldAmazon(IngotConfig* row);
    // "ShopAction.buyIngot" with the two texts.
    void buyGold(const std::string& a, const std::string& b);
    // Every "IngotConfig" row, in table order; empty without the table.
    engine::Array* getValidIngots();

    // Sends the credit of a pending purchase; false when no pack of the tables has its product id.
    bool commitPendingPurchase(const PendingPurchase& purchase);

    void onSuccess(orn::OrnASObject* payload, std::string action);
    void onFailure(orn::GameError* error, std::string action);

private:
    OrnGoldManager();
    ~OrnGoldManager() override;
    void send(const char* action, orn::OrnASObject* arguments);

    callback_proxy<OrnGoldManager> success_;
    callback_proxy<OrnGoldManager> failure_;
    bool freeGems_ = false;
    // The order whose credit was sent last; its pending entry goes when the credit succeeds.
    std::string sentOrderId_;
};
