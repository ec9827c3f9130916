#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "platform/ZURManager.h"

namespace Json {
class Value;
}

// Store and cross-promotion state kept in the enciphered JSON file "zurplayerinfo.data". Made, it
// registers itself as ZURManager's player info (and leaves it when destroyed).
class ZURPlayerInfo : public engine::Object, public ZURPlayerInfoHandler {
public:
    static constexpr const char* kFileName = "zurplayerinfo.data";

    ZURPlayerInfo();
    ~ZURPlayerInfo() override;

    virtual void saveObject() {}

    // False when the order is already listed.
    bool addOrder(const std::string& orderId);
    void addSkuToNeedChckApp(const std::string& sku, int amount);
    // Rewards every app to check that is installed now; true when gems were posted.
    bool checkNeedAddReward();
    // The rewarded SKUs, each followed by ";".
    std::string getSkuSuccGetRewardString() override;
    bool checkSKuInSuccGetReward(const std::string& sku) const;
    bool checkSkuInNeedCheckApp(const std::string& sku) const;

    // Puts the fields into the object and writes its styled text enciphered; false when not written.
    bool writeObject(Json::Value& json);
    // Reads the file (comments allowed) into the object and the fields; false for a missing or empty
    // file or a text that does not parse as an object, and the fields stay as they were.
    bool readObject(Json::Value& json);

    // ZURPlayerInfoHandler
    void recordDownOurApp(const std::string& sku, int amount) override { addSkuToNeedChckApp(sku, amount); }
    void checkNeedAddMoneyForInstallApp() override { checkNeedAddReward(); }

    int version = 0;
    int hideAd = 0;
    int totalBuyMoney = 0;
    int curMoney = 0;
    int maxScore = 0;
    int maxAche = 0;
    std::vector<std::string> orderList;
    std::map<std::string, int> rewardedApps;
    std::map<std::string, int> appsToCheck;
};
