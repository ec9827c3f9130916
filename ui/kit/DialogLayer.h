#pragma once

#include "ui/kit/CustomerLayer.h"

// The root layer of dialogs (the common message box among them). It only holds others: registered, it never
// claims a touch, so a tap where none of its children lies reaches the screens below.
class DialogLayer : public CustomerLayer {
public:
    // Its place in the main scene.
    static constexpr int kTouchPriority = -2200000;
    static constexpr int kZOrder = 2200000;

    CUSTOMER_LAYER_CREATE(DialogLayer)
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
};
