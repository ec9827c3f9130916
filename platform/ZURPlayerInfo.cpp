/*
 * Keeps the player's store state and settles rewards for apps the player was sent to install. An
 * app waits in appsToCheck until the host reports it installed, then moves to rewardedApps, which
 * bars it from being queued again, and the summed amount goes out as a notification. Saving goes
 * through saveObject, which does nothing here and is left to a subclass, while writeObject and
 * readObject carry the fields to and from the file.
 */
#include "platform/ZURPlayerInfo.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "util/FileHelpers.h"

namespace {

int intOf(const Json::Value& json, const char* key) {
    const Json::Value& value = json[key];
    return value.isInt() ? value.asInt() : 0;
}

// A name whose value is no int is kept with 0: {"a":5,"b":"x"} gives a=5 and b=0. In rewardedApps
// the name alone counts as rewarded.
std::map<std::string, int> mapOf(const Json::Value& json, const char* key) {
    std::map<std::string, int> out;
    const Json::Value& value = json[key];
    if (!value.isObject()) return out;
    for (const std::string& name : value.getMemberNames())
        out[name] = value[name].isInt() ? value[name].asInt() : 0;
    return out;
}

Json::Value jsonOf(const std::map<std::string, int>& map) {
    Json::Value out(Json::objectValue);
    for (const auto& entry : map) out[entry.first] = entry.second;
    return out;
}

}  // namespace

ZURPlayerInfo::ZURPlayerInfo() {
    ZURManager::getInstance()->setPlayerInfo(this);
}

ZURPlayerInfo::~ZURPlayerInfo() {
    // A newer object may have taken over the registration: with A made before B, destroying A
    // leaves B in place.
    if (ZURManager::getInstance()->getPlayerInfo() == this) ZURManager::getInstance()->setPlayerInfo(nullptr);
}

// Changes only the list in memory; the caller has to save.
bool ZURPlayerInfo::addOrder(const std::string& orderId) {
    if (std::find(orderList.begin(), orderList.end(), orderId) != orderList.end()) return false;
    orderList.push_back(orderId);
    return true;
}

void ZURPlayerInfo::addSkuToNeedChckApp(const std::string& sku, int amount) {
    if (checkSKuInSuccGetReward(sku)) {
        engine::log("already get reward %s", sku.c_str());
        return;
    }
    // A SKU already waiting gets the new amount instead of a second entry, so one install pays
    // once.
    appsToCheck[sku] = amount;
    saveObject();
}

bool ZURPlayerInfo::checkNeedAddReward() {
    if (appsToCheck.empty()) return false;
    int sum = 0;
    for (auto it = appsToCheck.begin(); it != appsToCheck.end();) {
        if (ZURManager::getInstance()->checkHasInstallAPP(it->first)) {
            rewardedApps[it->first] = it->second;
            sum += it->second;
            it = appsToCheck.erase(it);
        } else {
            ++it;
        }
    }
    if (sum <= 0) return false;
    // The maps have changed by now, so an observer that starts another check finds these apps gone
    // from the waiting list. With a=10 installed and b=20 not, 10 is posted and b stays waiting.
    engine::NotificationCenter::getInstance().postNotification("ZUR_GET_FREE_GOLD_SUCC",
                                                               engine::Integer::create(sum));
    saveObject();
    return true;
}

std::string ZURPlayerInfo::getSkuSuccGetRewardString() {
    std::string out;
    for (const auto& entry : rewardedApps) out += entry.first + ";";
    return out;
}

bool ZURPlayerInfo::checkSKuInSuccGetReward(const std::string& sku) const {
    return rewardedApps.count(sku) != 0;
}

bool ZURPlayerInfo::checkSkuInNeedCheckApp(const std::string& sku) const {
    return appsToCheck.count(sku) != 0;
}

// Members the given object holds under other names are kept and written too, so a caller can add
// its own before the call.
bool ZURPlayerInfo::writeObject(Json::Value& json) {
    json["succGetRewardAppSku"] = jsonOf(rewardedApps);
    json["needCheckAppSku"] = jsonOf(appsToCheck);
    json["hideAd"] = hideAd;
    json["totalBuyMoney"] = totalBuyMoney;
    json["curMoney"] = curMoney;
    json["version"] = version;
    json["maxScore"] = maxScore;
    json["maxAche"] = maxAche;
    Json::Value orders(Json::arrayValue);
    for (const std::string& order : orderList) orders.append(order);
    json["orderList"] = orders;
    return saveBteaFile(kFileName, json.toStyledString(), true);
}

bool ZURPlayerInfo::readObject(Json::Value& json) {
    const std::string text = readBteaFile(kFileName, true);
    if (text.empty()) return false;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value parsed;
    if (!engine::parseJsonText(builder, text, parsed) || !parsed.isObject()) return false;
    json = parsed;
    // From here on, a key absent from the file sets its field to 0 or empty instead of keeping the
    // old value.
    rewardedApps = mapOf(json, "succGetRewardAppSku");
    appsToCheck = mapOf(json, "needCheckAppSku");
    hideAd = intOf(json, "hideAd");
    totalBuyMoney = intOf(json, "totalBuyMoney");
    curMoney = intOf(json, "curMoney");
    version = intOf(json, "version");
    maxScore = intOf(json, "maxScore");
    maxAche = intOf(json, "maxAche");
    orderList.clear();
    for (const Json::Value& order : json["orderList"])
        if (order.isString()) orderList.push_back(order.asString());
    return true;
}
