/*
 * Shows its class name at height 240, once the base layer has initialised.
 */
#include "screens/collection/cards/CardMenuViewController.h"

#include "screens/PlaceholderLabel.h"

bool CardMenuViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "CardMenuViewController", 240);
    return true;
}
