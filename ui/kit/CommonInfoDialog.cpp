/*
 * Builds a message box and delivers its one press to whoever asked for it. The init variants
 * record a handler, a notification name or the quit flag, and all end in the five-argument
 * initDialog, which stores target and style and builds the contents. A button goes through
 * menuCallback, which turns its tag into 1 or 0, to btnPress, which calls the handler, posts the
 * notification, removes the dialog and may end the application. The scroll view and the menu
 * derive their touch priorities from the dialog's while it is being built.
 */
#include "ui/kit/CommonInfoDialog.h"

#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "platform/OrnWebview.h"
#include "ui/kit/CustomerScrollView.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr const char* kDefaultTitle = "Message";
constexpr float kTallShift = 44;
constexpr uint8_t kDimAlpha = 127;
constexpr const char* kBackground = "ui/dialog/dialog_common.jpg";
const engine::Point kBackgroundAt(160, 240);
const engine::Point kBackgroundAtTall(160, 284);
constexpr float kMessageFontSize = 12;
const engine::Color3B kMessageColour(153, 70, 36);
constexpr float kMessageWidth = 240;
const engine::Point kScrollOffset(-120, -35);
constexpr int kScrollZOrder = 100;
// This and the menu's offset are subtracted from the dialog's priority: at 0 the scroll view gets
// -500 and the menu -128.
constexpr int kScrollPriorityOffset = 500;
const engine::Point kLabelOffset(0, 24);
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonSelected = "ui/common/130X48_2.png";
constexpr float kButtonLift = 25;
constexpr float kButtonSpacing = 60;
constexpr int kMenuPriorityOffset = 128;
constexpr const char* kOpenSound = "open.wav";
constexpr const char* kCloseSound = "close.wav";

}  // namespace

CommonInfoDialog::~CommonInfoDialog() {
    // Gives back the reference taken in initDialog.
    if (target_) target_->release();
}

void CommonInfoDialog::initDialog(const std::string& title, const std::string& text, engine::Object* target,
                                  SEL_DialogHandler selector, int style) {
    (void)title;  // never shown
    // Retained before the old target is released, so passing the same object again cannot drop its
    // last reference in between.
    if (target) target->retain();
    if (target_) target_->release();
    target_ = target;
    selector_ = selector;
    style_ = style;
    build(text);
}

void CommonInfoDialog::initDialog(const std::string& text, engine::Object* target,
                                  SEL_DialogHandler selector) {
    initDialog(kDefaultTitle, text, target, selector, COMMON_INFO_DIALOG_STYLE_OK);
}

void CommonInfoDialog::initDialog(const std::string& title, const std::string& text, engine::Object* target,
                                  SEL_DialogHandler selector) {
    initDialog(title, text, target, selector, COMMON_INFO_DIALOG_STYLE_OK);
}

void CommonInfoDialog::initDialog(const std::string& text, engine::Object* target, SEL_DialogHandler selector,
                                  int style) {
    initDialog(kDefaultTitle, text, target, selector, style);
}

void CommonInfoDialog::initDialog(const std::string& text, std::function<void(int)> function, int style) {
    // With target and selector null, btnPress falls through to this function.
    callback_ = std::move(function);
    initDialog(kDefaultTitle, text, nullptr, nullptr, style);
}

void CommonInfoDialog::initDialog(const std::string& text, const std::string& notificationName, int style) {
    // No target and no function are set here, so a press only posts this name; the listener does
    // not learn which button it was.
    notificationName_ = notificationName;
    initDialog(kDefaultTitle, text, nullptr, nullptr, style);
}

void CommonInfoDialog::initWithCloseMessage(const std::string& text) {
    quitOnClose_ = 1;
    initDialog(kDefaultTitle, text, nullptr, nullptr, COMMON_INFO_DIALOG_STYLE_OK);
}

void CommonInfoDialog::initWithRequest(const CommonDialogRequest& request) {
    // A request may fill both kinds of handler; btnPress then prefers target and selector, and
    // calls the function only when one of those two is null.
    callback_ = request.function;
    notificationName_ = request.notificationName;
    quitOnClose_ = request.quitOnClose ? 1 : 0;
    initDialog(request.title, request.text, request.target, request.selector, request.style);
}

void CommonInfoDialog::build(const std::string& text) {
    // The contents are made once. A later init still replaces target, selector and style, but the
    // message and the buttons on show stay until initBaseStyle is called.
    if (built_) return;
    built_ = true;
    message_ = text;
    const bool tall = isIphone5();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (tall) setPosition(getPositionX(), getPositionY() + kTallShift);

    engine::LayerColor* dim =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha), win.width, win.height);
    // Cancels the shift given to the whole dialog on a tall screen, so the dimming keeps its place
    // while the box moves up.
    dim->setPosition(0, tall ? -kTallShift : 0);
    addChild(dim);

    engine::Sprite* background = engine::Sprite::create(kBackground);
    if (!background) background = engine::Sprite::create();  // the name is in the log; the box still works
    const engine::Point at = tall ? kBackgroundAtTall : kBackgroundAt;
    background->setPosition(at);
    addChild(background);

    // Height 0 leaves the label as tall as its wrapped text, and that height decides below whether
    // the message has to scroll.
    messageLabel_ =
        engine::LabelTTF::create(text, FONT_ZH_USE, kMessageFontSize, engine::Size(kMessageWidth, 0),
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    messageLabel_->setColor(kMessageColour);
    const float labelHeight = messageLabel_->getContentSize().height;
    if (labelHeight > kMessageMaxHeight) {
        CustomerScrollView* scroll =
            CustomerScrollView::create(engine::Size(kMessageWidth, kMessageMaxHeight), nullptr);
        scroll->setAnchorPoint(engine::Point(0, 0));
        // On the normal screen the view covers x 40 to 280 and y 205 to 281: 160 - 120 = 40 and
        // 240 - 35 = 205, then 240 wide and 76 high.
        scroll->setPosition(at + kScrollOffset);
        addChild(scroll, kScrollZOrder);
        scroll->setTouchPriority(getTouchPriority() - kScrollPriorityOffset);
        scroll->setDirection(engine::ScrollViewDirection::Vertical);
        messageLabel_->setAnchorPoint(engine::Point(0, 0));
        messageLabel_->setPosition(0, 0);
        scroll->addChild(messageLabel_);
        scroll->setContentSize(engine::Size(kMessageWidth, labelHeight));
        // Starts at the first line. A label 100 high gives 76 - 100 = -24, which lowers the
        // content until its top meets the top of the view.
        scroll->setContentOffset(engine::Point(0, kMessageMaxHeight - labelHeight));
    } else {
        messageLabel_->setPosition(at + kLabelOffset);
        addChild(messageLabel_);
    }

    // The buttons sit 25 above the picture's lower edge: a picture 200 high centred at 240 gives
    // 240 - 100 + 25 = 165.
    const float buttonY = at.y - background->getContentSize().height * 0.5f + kButtonLift;
    const std::string ok = getLocalizedString("UI:Button:BTN_YES", "OK");
    const std::string cancel = getLocalizedString("UI:Button:BTN-CANCEL-1", "Cancel");
    auto button = [&](const std::string& label, float x, int tag) {
        MenuItemImageLabel1* item =
            MenuItemImageLabel1::create(label.c_str(), kButtonNormal, kButtonSelected, this,
                                        menu_selector(CommonInfoDialog::menuCallback));
        item->setPosition(x, buttonY);
        item->setTag(tag);
        return item;
    };
    // All three are created, at x 100, 160 and 220, and initBaseStyle then picks which ones show.
    // The left and centre OK differ only in place and tag.
    okLeftItem_ = button(ok, at.x - kButtonSpacing, kLeftOkTag);
    okCentreItem_ = button(ok, at.x, kCentreOkTag);
    cancelItem_ = button(cancel, at.x + kButtonSpacing, kRightTag);
    engine::Menu* menu = engine::Menu::create(okLeftItem_, okCentreItem_, cancelItem_, nullptr);
    menu->setPosition(0, 0);
    addChild(menu);
    menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);

    // Has to follow the creation of the buttons, because it returns at once while they are null.
    initBaseStyle();

    // No native view may cover the dialog; its flag comes back with the press.
    OrnWebview* web = OrnWebview::getInstance();
    // Read before hiding, otherwise the value put back by btnPress would be the hidden state set
    // here.
    webViewWasVisible_ = web->isVisible();
    web->setVisible(false);
    web->removeWebView(0);
}

void CommonInfoDialog::setContentAlign(engine::TextHAlignment alignment) {
    // Has no effect before an init call, when there is no label yet.
    if (messageLabel_) messageLabel_->setHorizontalAlignment(alignment);
}

void CommonInfoDialog::initBaseStyle() {
    if (!okCentreItem_) return;
    messageLabel_->setVisible(true);
    const bool pair =
        style_ == COMMON_INFO_DIALOG_STYLE_OK_CANCEL || style_ == COMMON_INFO_DIALOG_STYLE_OK_BACK;
    okLeftItem_->setVisible(pair);
    cancelItem_->setVisible(pair);
    okCentreItem_->setVisible(!pair);
    if (style_ == COMMON_INFO_DIALOG_STYLE_OK_BACK)
        cancelItem_->setString(getLocalizedString("UI:Button:BTN_BACK", "Back"));
}

void CommonInfoDialog::menuCallback(engine::Object* sender) {
    // btnPress takes the dialog off its parent, which may drop the last other reference while this
    // method is still running.
    engine::Retained<CommonInfoDialog> keep(this);
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node counts as the right button and so delivers 0.
    const int tag = node ? node->getTag() : kRightTag;
    riloAudio::AudioManager* audio = riloAudio::AudioManager::getInstance();
    if (tag == kLeftOkTag || tag == kCentreOkTag) {
        audio->playSound(kOpenSound);
        btnPress(1);
    } else {
        // Here the sound follows the handler, while for OK it comes first.
        btnPress(0);
        audio->playSound(kCloseSound);
    }
}

void CommonInfoDialog::btnPress(int result) {
    if (pressed_) return;
    // Set before the handler runs, so a press triggered from inside it cannot deliver a second
    // result.
    pressed_ = true;
    // The handler may empty the layer that holds the dialog.
    engine::Retained<CommonInfoDialog> keep(this);
    // A handler that calls an init again makes the dialog release target_, and the object must
    // outlive its own running method.
    engine::Retained<engine::Object> keepTarget(target_);
    // Put back before the handler, so whatever the handler decides about the web view stands.
    OrnWebview::getInstance()->setVisible(webViewWasVisible_);
    if (target_ && selector_)
        (target_->*selector_)(result);
    else if (callback_) {
        // A copy is called, because the handler may assign a new callback_ and would otherwise
        // destroy the function being executed.
        const std::function<void(int)> callback = callback_;
        callback(result);
    }
    if (!notificationName_.empty()) {
        const std::string name = notificationName_;
        // Emptied before posting, so a listener that comes back to this dialog finds nothing left
        // to post.
        notificationName_.clear();
        engine::NotificationCenter::getInstance().postNotification(name);
    }
    // Comes after both deliveries; the reference held above keeps this call and the quit check
    // valid even if the handler already removed the dialog.
    removeFromParentAndCleanup(true);
    if (quitOnClose_ == 1) engine::Director::getInstance()->end();
}
