/*
 * Labels the layer with its class name after the base init.
 */
#include "screens/guild/GuildViewController.h"

#include "screens/PlaceholderLabel.h"

bool GuildViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GuildViewController", 240);
    return true;
}
