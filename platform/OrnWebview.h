#pragma once

#include <string>

#include "engine/base/Object.h"

// The host's native web view laid over the game. Rectangles are given in design points and handed to
// the host in screen pixels (the vertical axis is not flipped).
class OrnWebview : public engine::Object {
public:
    static OrnWebview* getInstance();
    bool init() { return true; }

    void showWebView(const std::string& url, float x, float y, float width, float height, int tag);
    void removeWebView(int tag);
    void updateURL(const std::string& url, int tag);
    // Only the flag: the native view itself is not shown or hidden.
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    void setScrollEabled(bool /*enabled*/) {}

private:
    OrnWebview() = default;
    bool visible_ = false;
};
