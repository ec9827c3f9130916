#pragma once

#include "ui/kit/CustomerLayer.h"

// The large bulletin page: the announcement page in the native web view with only a close button;
// closing it hands over to the daily-reward page (or the home tab).
class BulletinViewController : public CustomerLayer {
public:
    static constexpr int kCloseTag = 0;

    CUSTOMER_LAYER_CREATE(BulletinViewController)
    bool init() override;

    // The back key of the navigation stack closes it like its button.
    void closeCurLayer() override;
    void menuCallback(engine::Object* sender);
};
