/*
 * Prices a stamina refill from its item row, falling back to the global parameters without one.
 */
#include "data/StaminaRefill.h"

#include "data/ItemConfig.h"
#include "data/SystemConfig.h"

namespace {
constexpr int kRefillItem = 2;
}

ItemConfig* staminaRefillItem() {
    return configRow<ItemConfig>("ItemConfig", kRefillItem);
}

int staminaRefillPrice() {
    if (ItemConfig* row = staminaRefillItem()) return row->price;
    return SystemConfig::current()->staReNeedMoney;
}
