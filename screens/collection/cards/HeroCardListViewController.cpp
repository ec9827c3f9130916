/*
 * Shows its class name at height 240. A tab change is only written to the info log, so the display
 * stays the same.
 */
#include "screens/collection/cards/HeroCardListViewController.h"

#include "engine/base/Log.h"
#include "screens/PlaceholderLabel.h"

bool HeroCardListViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "HeroCardListViewController", 240);
    return true;
}

void HeroCardListViewController::tabBarChange(int tab) {
    engine::log(engine::LogLevel::Info, "HeroCardListViewController: tabBarChange(%d)", tab);
}
