#pragma once

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Sprite;
}

// The tab bar: six tabs (0 home, 1 world map, 2 heroes, 3 bag, 4 gem store, 5 settings) drawn as one
// band of the segment strip, the band of the highlighted tab.
class BottomView : public CustomerLayer, public BottomViewRole {
public:
    static constexpr float kBandHeight = 63.5f;
    static constexpr float kBandWidth = 320;

    CUSTOMER_LAYER_CREATE(BottomView)
    bool init() override;
    void setTabBarSelect(int tab) override;
    // The middle of tab `tab`'s part of the bar, in design points.
    static engine::Point tabCentre(int tab);
    // Taken when it begins in the bar; one that ends there too picks the tab under it.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    engine::Sprite* getStrip() const { return strip_; }
    // The tab whose band the strip shows; -1 without the strip.
    int getSelectedTab() const;

private:
    // The bar's band from its bottom, relative to the visible area.
    bool inBar(float y) const;

    engine::Sprite* strip_ = nullptr;  // held by the tree
};
