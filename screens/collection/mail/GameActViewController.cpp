/*
 * Shows its class name at height 240, once the base layer has initialised.
 */
#include "screens/collection/mail/GameActViewController.h"

#include "screens/PlaceholderLabel.h"

bool GameActViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GameActViewController", 240);
    return true;
}
