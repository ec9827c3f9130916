/*
 * Shows its class name at height 240, once the base layer has initialised.
 */
#include "screens/collection/mail/SystemTipsViewController.h"

#include "screens/PlaceholderLabel.h"

bool SystemTipsViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "SystemTipsViewController", 240);
    return true;
}
