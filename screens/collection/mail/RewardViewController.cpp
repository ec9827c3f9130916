/*
 * Shows its class name at height 240, once the base layer has initialised.
 */
#include "screens/collection/mail/RewardViewController.h"

#include "screens/PlaceholderLabel.h"

bool RewardViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "RewardViewController", 240);
    return true;
}
