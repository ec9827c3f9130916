/*
 * Shows its class name at height 300, once the base layer has initialised.
 */
#include "screens/collection/DayRewardViewController.h"

#include "screens/PlaceholderLabel.h"

bool DayRewardViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "DayRewardViewController", 300);
    return true;
}
