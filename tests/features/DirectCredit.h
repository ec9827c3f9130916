#pragma once

// The store's direct credit, for test programs only: once installed, ZURManager::buyGold(sku, true)
// posts "ZUR_BUY_GOLD_SUCC" with the SKU at once, without the store or any purchase. The library and
// the desktop host never link this.
namespace testfeatures {

void installDirectCredit();
void removeDirectCredit();

}  // namespace testfeatures
