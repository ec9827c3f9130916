/*
 * Fills the layer with its class name once the base init succeeds.
 */
#include "screens/guild/GuildBossResultViewController.h"

#include "screens/PlaceholderLabel.h"

bool GuildBossResultViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GuildBossResultViewController", 300);
    return true;
}
