#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

class HeadViewController : public CustomerLayer, public HeadViewRole {
public:
    CUSTOMER_LAYER_CREATE(HeadViewController)
    bool init() override;
    void showCloseBtn(bool shown) override { closeShown_ = shown; }
    bool isCloseBtnShown() const { return closeShown_; }
    // The bar takes no touch.
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return false; }

private:
    bool closeShown_ = false;
};
