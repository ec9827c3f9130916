/*
 * Shows just a placeholder label naming the screen; if base init fails, none is added.
 */
#include "screens/guild/GuildDungeonViewController.h"

#include "screens/PlaceholderLabel.h"

bool GuildDungeonViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GuildDungeonViewController", 240);
    return true;
}
