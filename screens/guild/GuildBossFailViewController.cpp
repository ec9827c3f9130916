/*
 * Shows only its class name; a failed base init stops it first.
 */
#include "screens/guild/GuildBossFailViewController.h"

#include "screens/PlaceholderLabel.h"

bool GuildBossFailViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "GuildBossFailViewController", 300);
    return true;
}
