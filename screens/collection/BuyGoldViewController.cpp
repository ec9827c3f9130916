/*
 * Shows its class name at height 300, once the base layer has initialised.
 */
#include "screens/collection/BuyGoldViewController.h"

#include "screens/PlaceholderLabel.h"

bool BuyGoldViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "BuyGoldViewController", 300);
    return true;
}
