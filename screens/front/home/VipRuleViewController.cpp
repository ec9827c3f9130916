/*
 * Builds a VIP page from a panel, a title, a line with the player's level and recharge, and a
 * native web view over a decorative frame. The nodes are placed from the centre of the visible
 * area or the panel's top edge, while the web view uses its own top-left coordinates. The web view
 * is not a child of this layer, so the close button has to remove it by tag before the layer
 * closes.
 */
#include "screens/front/home/VipRuleViewController.h"

#include "app/GameData.h"
#include "data/Player.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "platform/OrnWebview.h"
#include "screens/front/TimeQueryUrl.h"
#include "ui/kit/Fonts.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

const char* const kPanel = "ui/dialog/dialog_vip.png";
constexpr float kPanelAbove = 111, kTallPanelAbove = 96.25f;
const engine::Size kTitleSize(102, 22);
constexpr float kTitleFont = 16;
constexpr float kTitleBelowPanelTop = 22;
const engine::Color3B kTitleColour(255, 255, 0);
const char* const kFrame = "ui/reward/reward_bg.jpg";
const engine::Size kFrameSize(308, 256);
const char* const kCloseNormal = "ui/common/x.png";
const char* const kCloseSelected = "ui/common/x-2.png";
constexpr int kCloseTag = 0;
constexpr int kMenuPriorityOffset = 128;
const engine::Size kLineSize(320, 20);
constexpr float kLineFont = 14;
constexpr float kLineBelowTitle = 30;
// The web view, in its own coordinates (from the top left, not flipped).
constexpr float kWebX = 37, kWebY = 176, kTallWebY = 234.75f, kWebWidth = 246, kWebHeight = 196;
const char* const kTimeQuery = "?t=";
const char* const kCloseSound = "close.wav";

}  // namespace

bool VipRuleViewController::init() {
    if (!CustomerLayer::init()) return false;
    GameData* game = GameData::getInstance();
    const bool tall = game->tallScreen;
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const engine::Point centre(origin.x + visible.width / 2, origin.y + visible.height / 2);

    showBgColorLayer(0);
    engine::Sprite* panel = engine::Sprite::create(kPanel);
    const engine::Point panelAt(centre.x, centre.y + (tall ? kTallPanelAbove : kPanelAbove));
    // If the panel image cannot be loaded, its centre stands in for its top edge, so the title,
    // close button and text line still get a position.
    const float panelTop = panelAt.y + (panel ? panel->getContentSize().height / 2 : 0);
    if (panel) {
        panel->setPosition(panelAt);
        addChild(panel);
    }
    const std::string title = getLocalizedString("VIP_RULE_TIP", "VIP规则");
    if (engine::LabelTTF* label =
            engine::LabelTTF::create(title, FONT_ZH_USE, kTitleFont, kTitleSize,
                                     engine::TextHAlignment::Center, engine::TextVAlignment::Center)) {
        label->setColor(kTitleColour);
        label->setPosition(centre.x, panelTop - kTitleBelowPanelTop);
        addChild(label);
    }

    // The frame sits behind the web page, centred on it.
    const float webY = tall ? kTallWebY : kWebY;
    // Converts the web view's top-left coordinates to the scene's upward y so that the frame lines
    // up with it. On a 480-point-high area with origin 0, the centre is x 37 + 123 = 160 and y 480
    // - 176 - 98 = 206.
    const engine::Point webCentre(origin.x + kWebX + kWebWidth / 2,
                                  origin.y + visible.height - webY - kWebHeight / 2);
    if (engine::Sprite* frame = engine::Sprite::create(kFrame)) {
        const engine::Size size = frame->getContentSize();
        // Stretches the image to the fixed frame size, each axis on its own: an image 616 wide
        // gets an x scale of 0.5. An empty image keeps its scale, which avoids dividing by zero.
        if (size.width > 0 && size.height > 0) {
            frame->setScaleX(kFrameSize.width / size.width);
            frame->setScaleY(kFrameSize.height / size.height);
        }
        frame->setPosition(webCentre);
        addChild(frame);
    }

    if (engine::MenuItemImage* close = engine::MenuItemImage::create(
            kCloseNormal, kCloseSelected, this, menu_selector(VipRuleViewController::menuCallback))) {
        close->setTag(kCloseTag);
        const engine::Size size = close->getContentSize();
        // The button sits inside the panel's top right corner, moved in by half its own size.
        // Without a panel the right edge of the visible area is used instead.
        const float panelRight = centre.x + (panel ? panel->getContentSize().width / 2 : visible.width / 2);
        close->setPosition(panelRight - size.width / 2, panelTop - size.height / 2);
        engine::Menu* menu = engine::Menu::create(close, nullptr);
        menu->setPosition(0, 0);
        // The menu's priority is derived from the layer's own, 128 lower, so it keeps its distance
        // if the page is created at another priority.
        menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
        addChild(menu);
    }

    // A missing player shows as level 0 with 0 recharged. The format takes the level first and the
    // recharge second, so a translated text must keep that order.
    auto* player = dynamic_cast<orn::Player*>(game->hostPlayer);
    const std::string line = formatLocalized("VIP_USE_MSG", "您是VIP%d，已充值%d宝石",
                                             player ? player->vipLevel : 0, player ? player->recharge : 0);
    if (engine::LabelTTF* label =
            engine::LabelTTF::create(line, FONT_ZH_USE, kLineFont, kLineSize, engine::TextHAlignment::Center,
                                     engine::TextVAlignment::Center)) {
        label->setPosition(centre.x, panelTop - kTitleBelowPanelTop - kLineBelowTitle);
        addChild(label);
    }

    // Shown last, under the tag that menuCallback later uses to remove it.
    OrnWebview* web = OrnWebview::getInstance();
    web->showWebView(timeQueryUrl(game->vipPage, kTimeQuery), kWebX, webY, kWebWidth, kWebHeight,
                     kWebViewTag);
    web->setScrollEabled(true);
    return true;
}

// Ignores senders other than the close button. The web view is removed before closeCurLayer, while
// this page is still open; closing the layer alone is not relied on to take the native view away.
void VipRuleViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    riloAudio::AudioManager::getInstance()->playSound(kCloseSound);
    OrnWebview::getInstance()->removeWebView(kWebViewTag);
    closeCurLayer();
}
