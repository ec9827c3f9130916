/*
 * Shows and hides the home view and records the guild icon's state, counting each request so a
 * caller can tell repeated calls from a single one.
 */
#include "screens/front/HomeViewController.h"

#include "screens/PlaceholderLabel.h"

bool HomeViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "HomeViewController", 240);
    return true;
}

void HomeViewController::showHomeView() {
    ++showCount_;
    setVisible(true);
}

void HomeViewController::hideHomeView() {
    ++hideCount_;
    setVisible(false);
}

void HomeViewController::showGuildHDIcon(bool shown) {
    ++guildIconCount_;
    guildIconShown_ = shown;
}
