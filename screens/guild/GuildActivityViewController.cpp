/*
 * Shows the class name as a placeholder, provided the base layer initialises.
 */
#include "screens/guild/GuildActivityViewController.h"

#include "screens/PlaceholderLabel.h"

bool GuildActivityViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GuildActivityViewController", 300);
    return true;
}
