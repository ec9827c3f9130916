/*
 * Shows a small dialog over a half-transparent black layer and reports which of its three buttons
 * was pressed. init builds the picture and the buttons, initWithTarget stores who is to be told,
 * and menuCallback passes the button's tag to that object's member and then removes the dialog.
 * The creator therefore calls initWithTarget after create; until then a press only closes the
 * dialog.
 */
#include "screens/front/adventure/AutoFightSelectDialog.h"

#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/I18nManager.h"

namespace {

constexpr uint8_t kDimAlpha = 127;
const char* const kBackground = "ui/dialog/dialog_common.jpg";
const char* const kButtonImage = "ui/common/216X48_1.png";
const char* const kCloseImage = "ui/common/x.png";
const char* const kClosePressed = "ui/common/x-2.png";
constexpr float kButtonOffsetY = 20;
constexpr float kCloseInsetX = 13, kCloseInsetY = 14;
constexpr int kMenuZ = 10;
constexpr int kMenuPriorityOffset = 128;

}  // namespace

bool AutoFightSelectDialog::init() {
    if (!CustomerLayer::init()) return false;
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha));
    dim->setPosition(engine::Point(0, 0));
    addChild(dim);

    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const engine::Point centre(origin.x + visible.width / 2, origin.y + visible.height / 2);
    // Stays zero when the background picture can't be loaded; the close button is then placed 13
    // left of and 14 below the centre instead of near the picture's top right corner.
    engine::Size box;
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(centre);
        addChild(background);
        box = background->getContentSize();
    }

    engine::Menu* menu = engine::Menu::create();
    // A button whose creation failed is skipped, so the others still work.
    auto addButton = [&](engine::MenuItem* item, int tag, const engine::Point& at) {
        if (!item) return;
        item->setTag(tag);
        item->setPosition(at);
        menu->addChild(item);
    };
    addButton(
        MenuItemImageLabel1::create(getLocalizedString("UI:Button:AUTOFIGHT", "Auto").c_str(), kButtonImage,
                                    kButtonImage, this, menu_selector(AutoFightSelectDialog::menuCallback)),
        kAutoTag, centre + engine::Point(0, kButtonOffsetY));
    addButton(MenuItemImageLabel1::create(getLocalizedString("UI:Button:HUMANFIGHT", "Manual").c_str(),
                                          kButtonImage, kButtonImage, this,
                                          menu_selector(AutoFightSelectDialog::menuCallback)),
              kManualTag, centre + engine::Point(0, -kButtonOffsetY));
    addButton(engine::MenuItemImage::create(kCloseImage, kClosePressed, this,
                                            menu_selector(AutoFightSelectDialog::menuCallback)),
              kCloseTag, centre + engine::Point(box.width / 2 - kCloseInsetX, box.height / 2 - kCloseInsetY));
    menu->setPosition(engine::Point(0, 0));
    // The menu takes a number 128 below the layer's own, which puts its buttons ahead of the layer
    // for touches.
    menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
    addChild(menu, kMenuZ);
    return true;
}

void AutoFightSelectDialog::initWithTarget(engine::Object* owner, SEL_DialogHandler handler) {
    target = owner;
    selector = handler;
}

void AutoFightSelectDialog::menuCallback(engine::Object* sender) {
    // The handler may drop the dialog from its parent, so this reference keeps it alive until the
    // removal below has run.
    engine::Retained<AutoFightSelectDialog> self(this);
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : -1;
    // A sender that is not a node gives -1, which matches no button and only closes the dialog.
    if ((tag == kAutoTag || tag == kManualTag || tag == kCloseTag) && target && selector)
        (target->*selector)(tag);
    removeFromParentAndCleanup(true);
}
