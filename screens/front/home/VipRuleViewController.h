#pragma once

#include "ui/kit/CustomerLayer.h"

// The VIP page: the player's VIP level and recharge over a web page of the VIP rules. No control of
// the game opens it.
class VipRuleViewController : public CustomerLayer {
public:
    // The native web view's tag (the main scene closes tag 0 on every tab change).
    static constexpr int kWebViewTag = 0;

    CUSTOMER_LAYER_CREATE(VipRuleViewController)
    bool init() override;
    // Tag 0: the close button.
    void menuCallback(engine::Object* sender);
};
