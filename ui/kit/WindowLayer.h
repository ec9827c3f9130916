#pragma once

#include "ui/kit/CustomerLayer.h"

// The root layer of full-screen windows. It only holds others: registered, it never claims a touch, so a
// tap where none of its children lies reaches the screens below.
class WindowLayer : public CustomerLayer {
public:
    // Its place in the main scene.
    static constexpr int kTouchPriority = -800000;
    static constexpr int kZOrder = 800000;

    CUSTOMER_LAYER_CREATE(WindowLayer)
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
};
