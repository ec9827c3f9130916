/*
 * Draws the tab bar from one picture that holds a band for each highlighted tab, and turns a touch
 * on the bar into a tab change. The strip's texture rectangle is the only record of the selection:
 * setTabBarSelect moves it and getSelectedTab reads it back. Drawing and touch tests share
 * stripBottom, so the bar and its touch area move up together on a tall screen.
 */
#include "screens/front/home/BottomView.h"

#include <algorithm>
#include <cmath>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/scene/Sprite.h"
#include "screens/front/home/PageContainer.h"

namespace {

const char* const kTallBottom = "var/home/common_bottom.jpg";
const char* const kStrip = "ui/segment/seg.jpg";
constexpr float kTallStripY = 29.5f;
// Touches: strictly between the bar's bottom and 64 above it.
constexpr float kTouchBandHeight = 64;
constexpr float kTabWidth = 53;
constexpr int kLastTab = 5;

float stripBottom() {
    return GameData::getInstance()->tallScreen ? kTallStripY : 0;
}

}  // namespace

bool BottomView::init() {
    if (!CustomerLayer::init()) return false;
    const engine::Point origin = engine::Director::getInstance()->getVisibleOrigin();
    if (GameData::getInstance()->tallScreen) {
        if (engine::Sprite* bottom = engine::Sprite::create(kTallBottom)) {
            bottom->setAnchorPoint(engine::Point(0, 0));
            bottom->setPosition(origin);
            addChild(bottom);
        }
    }
    strip_ = engine::Sprite::create(kStrip);
    if (strip_) {
        strip_->setAnchorPoint(engine::Point(0, 0));
        strip_->setPosition(origin.x, origin.y + stripBottom());
        addChild(strip_);
    }
    setTabBarSelect(0);
    return true;
}

void BottomView::setTabBarSelect(int tab) {
    // Tab 3 shows the band that starts at 3 * 63.5 = 190.5; getSelectedTab divides that by 63.5
    // and rounds to get 3 back.
    if (strip_) strip_->setTextureRect(engine::Rect(0, tab * kBandHeight, kBandWidth, kBandHeight));
}

int BottomView::getSelectedTab() const {
    if (!strip_) return -1;
    return static_cast<int>(std::lround(strip_->getTextureRect().origin.y / kBandHeight));
}

engine::Point BottomView::tabCentre(int tab) {
    const engine::Point origin = engine::Director::getInstance()->getVisibleOrigin();
    return engine::Point(origin.x + kTabWidth * (static_cast<float>(tab) + 0.5f),
                         origin.y + stripBottom() + kTouchBandHeight / 2);
}

bool BottomView::inBar(float y) const {
    const float above = y - engine::Director::getInstance()->getVisibleOrigin().y - stripBottom();
    return above > 0 && above < kTouchBandHeight;
}

bool BottomView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return CustomerLayer::ccTouchBegan(touch, event) && inBar(touch->getLocation().y);
}

void BottomView::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    playOpenSound();
    const engine::Point at = touch->getLocation();
    if (!inBar(at.y)) return;
    // Six tabs of 53 cover 318 of the strip's 320 points, so a touch at x = 319 gives 319 / 53 = 6
    // and is held to tab 5. The highlight is not changed here; the main scene is handed the tab.
    const int tab = std::min(static_cast<int>(at.x / kTabWidth), kLastTab);
    if (HelloWorld* scene = runningMainScene()) scene->tabBarChange(tab);
}
