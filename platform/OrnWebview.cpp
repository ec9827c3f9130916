/*
 * Passes web view requests to the host bridge, converting design rectangles to screen pixels on
 * the way, and keeps a visibility flag on the game's side.
 */
#include "platform/OrnWebview.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "platform/HostBridge.h"

OrnWebview* OrnWebview::getInstance() {
    static OrnWebview* instance = new OrnWebview();  // lives for the whole process
    return instance;
}

void OrnWebview::showWebView(const std::string& url, float x, float y, float width, float height, int tag) {
    // These defaults pass the rectangle on unscaled when there is no GL view. With left 10 and
    // scaleX 2, x 100 becomes 10 + 100 * 2 = 210, while a width of 100 becomes 200.
    float left = 0, bottom = 0, scaleX = 1, scaleY = 1;
    if (const engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        left = view->getViewPortRect().origin.x;
        bottom = view->getViewPortRect().origin.y;
        scaleX = view->getScaleX();
        scaleY = view->getScaleY();
    }
    vorn_showWebUrl(url.c_str(), static_cast<int>(left + x * scaleX), static_cast<int>(bottom + y * scaleY),
                    static_cast<int>(width * scaleX), static_cast<int>(height * scaleY), tag);
    visible_ = true;
}

void OrnWebview::removeWebView(int tag) {
    vorn_closeWebView(tag);
    visible_ = false;
}

void OrnWebview::updateURL(const std::string& url, int tag) {
    vorn_updateWebUrl(url.c_str(), tag);
}
