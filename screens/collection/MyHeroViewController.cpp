/*
 * Shows its class name at height 300; initHero only stores its arguments and leaves the display
 * unchanged.
 */
#include "screens/collection/MyHeroViewController.h"

#include "screens/PlaceholderLabel.h"

bool MyHeroViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "MyHeroViewController", 300);
    return true;
}

void MyHeroViewController::initHero(PlayerHero* hero, int mode) {
    hero_ = hero;
    mode_ = mode;
}
