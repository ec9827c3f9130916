#pragma once

#include "ui/kit/CustomerLayer.h"

// The waiting view the main scene shows while a request is under way: the looping "waiting" clip of
// the "tools" package in the middle of the window. While it is shown it swallows every touch, so
// nothing below it can be touched, clip or no clip.
class LoadingView : public CustomerLayer {
public:
    // Its place in the main scene.
    static constexpr int kTouchPriority = -100000000;
    static constexpr int kZOrder = 100000000;
    static constexpr const char* kWaitingTag = "VIEW_WAITING";

    CUSTOMER_LAYER_CREATE(LoadingView)
    bool init() override;
};
