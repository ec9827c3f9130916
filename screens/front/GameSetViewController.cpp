/*
 * Shows nothing but its placeholder name, once the base layer has initialised.
 */
#include "screens/front/GameSetViewController.h"

#include "screens/PlaceholderLabel.h"

bool GameSetViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GameSetViewController", 300);
    return true;
}
