/*
 * Sets a hook on ZURManager that posts ZUR_BUY_GOLD_SUCC with the sku as its payload, so listeners
 * get that notification whenever the hook runs, until it is cleared.
 */
#include "tests/features/DirectCredit.h"

#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "platform/ZURManager.h"

namespace testfeatures {

void installDirectCredit() {
    ZURManager::getInstance()->setDirectCreditHook([](const std::string& sku) {
        engine::NotificationCenter::getInstance().postNotification("ZUR_BUY_GOLD_SUCC",
                                                                   engine::String::create(sku));
    });
}

void removeDirectCredit() {
    ZURManager::getInstance()->setDirectCreditHook(nullptr);
}

}  // namespace testfeatures
