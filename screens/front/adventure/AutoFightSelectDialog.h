#pragma once

#include "app/CommonMessagePresenter.h"
#include "ui/kit/CustomerLayer.h"

// The choice before a cleared chapter's fight: Auto (0), Manual (1) or close (2), handed to the
// target's member; then the dialog goes. It plays no sound.
class AutoFightSelectDialog : public CustomerLayer {
public:
    static constexpr int kAutoTag = 0, kManualTag = 1, kCloseTag = 2;

    CUSTOMER_LAYER_CREATE(AutoFightSelectDialog)
    bool init() override;
    void initWithTarget(engine::Object* target, SEL_DialogHandler selector);
    void menuCallback(engine::Object* sender);

    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch*, engine::Event*) override {}
    void ccTouchCancelled(engine::Touch*, engine::Event*) override {}

private:
    engine::Object* target = nullptr;  // not retained
    SEL_DialogHandler selector = nullptr;
};
