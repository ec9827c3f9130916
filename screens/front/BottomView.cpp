/*
 * Turns a tap in the bottom band into a tab change on the main scene and shows the selected tab's
 * number. The tap itself leaves the number alone; it changes when setTabBarSelect is called.
 */
#include "screens/front/BottomView.h"

#include <algorithm>
#include <string>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/core/Touch.h"
#include "screens/PlaceholderLabel.h"
#include "ui/kit/Fonts.h"

bool BottomView::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "BottomView", 20);
    tabLabel_ = engine::LabelTTF::create("tab -", FONT_ZH_USE, 14);
    if (tabLabel_) {
        tabLabel_->setPosition(280, 40);
        addChild(tabLabel_);
    }
    return true;
}

void BottomView::setTabBarSelect(int tab) {
    selected_ = tab;
    if (tabLabel_) tabLabel_->setString("tab " + std::to_string(tab));
}

bool BottomView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    // The base handler runs first, even for touches above the band.
    return CustomerLayer::ccTouchBegan(touch, event) && touch->getLocation().y < kBandHeight;
}

void BottomView::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Point at = touch->getLocation();
    if (at.y >= kBandHeight) return;
    // Tabs are 53 wide: x 120 gives tab 2, while x 320 would give 6 and is capped at 5.
    const int tab = std::min(static_cast<int>(at.x / kTabWidth), 5);
    if (auto* scene = dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene)) scene->tabBarChange(tab);
}
