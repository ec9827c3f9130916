#pragma once

#include <string>

#include "ui/kit/CustomerLayer.h"

// A modal frame around a web page in the native web view. The opener creates it at its own priority
// minus 1000, adds it as its child at z 1000 and calls initWithUrl. Only the close button closes the
// web view; a dialog removed by other means leaves it open. Every touch stops at the dialog.
class WebViewDialog : public CustomerLayer {
public:
    static constexpr int kCloseTag = 0;

    CUSTOMER_LAYER_CREATE(WebViewDialog)
    bool init() override;

    // Shows the address with "?t=" and the time.
    void initWithUrl(const std::string& address);
    void menuCallback(engine::Object* sender);
};
