/*
 * Builds a dimmed, framed panel, opens a web address in the native web view placed inside it, and
 * takes both down when the close button is tapped.
 */
#include "screens/front/adventure/WebViewDialog.h"

#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "util/AudioManager.h"

namespace {

constexpr float kFrameY = -100, kFrameTallY = -188;
constexpr float kCloseX = 284;
constexpr const char* kQuery = "?t=";
constexpr float kWebX = 37, kWebY = 138, kWebTallY = 211.5f, kWebWidth = 246, kWebHeight = 238;

}  // namespace

bool WebViewDialog::init() {
    if (!CustomerLayer::init()) return false;
    page_layout::addDimLayer(this, 0);
    page_layout::addWebPanel(this, isIphone5() ? kFrameTallY : kFrameY, kCloseX, this,
                             menu_selector(WebViewDialog::menuCallback));
    return true;
}

void WebViewDialog::initWithUrl(const std::string& address) {
    page_layout::showWebPage(
        address, kQuery, engine::Rect(kWebX, isIphone5() ? kWebTallY : kWebY, kWebWidth, kWebHeight), true);
}

void WebViewDialog::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    // Removing the dialog from its parent can drop the last reference to it, so this one keeps it
    // alive until the method returns.
    engine::Retained<WebViewDialog> keep(this);
    riloAudio::AudioManager::getInstance()->playSound("close.wav");
    page_layout::closeWebView();
    removeFromParentAndCleanup(true);
}
