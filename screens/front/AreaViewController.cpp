/*
 * Shows its class name at height 300, once the base layer has initialised.
 */
#include "screens/front/AreaViewController.h"

#include "screens/PlaceholderLabel.h"

bool AreaViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "AreaViewController", 300);
    return true;
}
