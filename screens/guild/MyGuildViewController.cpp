/*
 * Shows its class name, or fails if the base init fails.
 */
#include "screens/guild/MyGuildViewController.h"

#include "screens/PlaceholderLabel.h"

bool MyGuildViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "MyGuildViewController", 240);
    return true;
}
