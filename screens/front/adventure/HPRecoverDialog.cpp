/*
 * Lets the player pick one of two recovery items and passes the decision to a handler set through
 * initWithTarget. init builds the picture, frame, items and buttons. A touch on an icon changes
 * the selected item and moves the frame, after which changeBtnState shows OK or Buy by the number
 * held. A button press goes through menuCallback to confirmbtnPress or closeBtnPress, which take
 * the dialog off its parent. The owner has to call initWithTarget before a button is pressed, as
 * without a target the choice reaches nobody.
 */
#include "screens/front/adventure/HPRecoverDialog.h"

#include "data/ItemConfig.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "engine/core/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "ui/kit/QFImageSprite.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// Laid out on 320 x 480; the whole dialog stands 44 points higher on the tall screen.
constexpr float kTallShift = 44;
constexpr uint8_t kDimAlpha = 127;
const char* const kBackground = "ui/dialog/dialog_hp.jpg";
// Positions from here on are top-left corners, since nodes are anchored at (0, 1).
const engine::Point kBackgroundAt(53, 364);
const char* const kTitle = "ui/dialog/title_ts.png";
const engine::Point kTitleAt(96, 372);
const char* const kFrame = "ui/map/item_sel1.png";
const engine::Point kFirstFrameAt(95, 266), kSecondFrameAt(166, 266);
const engine::Point kFirstNameAt(100, 201), kSecondNameAt(171, 201);
constexpr float kNameFontSize = 8;
const engine::Color3B kNameColour(255, 255, 35);
const engine::Point kFirstIconAt(98, 262), kSecondIconAt(170, 262);
const char* const kButtonNormal = "ui/common/130X48_1.png";
const char* const kButtonPressed = "ui/common/130X48_2.png";
const char* const kButtonDisabled = "ui/common/130X48_3.png";
const engine::Point kCancelAt(162, 147), kConfirmAt(51, 147);
constexpr int kMenuZ = 10;
constexpr int kMenuPriorityOffset = 128;
const char* const kOpenSound = "open.wav";
const char* const kCloseSound = "close.wav";

engine::Point topLeft() {
    return engine::Point(0, 1);
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

}  // namespace

bool HPRecoverDialog::init() {
    if (!CustomerLayer::init()) return false;
    // 1.
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha));
    // The layer moves up by 44 and the dim moves down by 44 inside it, so the dim stays at screen
    // height 0 while the rest is raised.
    if (isIphone5()) {
        setPosition(engine::Point(0, kTallShift));
        dim->setPosition(engine::Point(0, -kTallShift));
    }
    addChild(dim);
    // 2.
    auto place = [this](engine::Node* node, const engine::Point& at, int z) {
        node->setAnchorPoint(topLeft());
        node->setPosition(at);
        addChild(node, z);
    };
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) place(background, kBackgroundAt, 0);
    if (engine::Sprite* title = engine::Sprite::create(kTitle)) place(title, kTitleAt, 0);
    // The frame starts on the first item to agree with the initial value of selectedItemId.
    selectionFrame = engine::Sprite::create(kFrame);
    if (selectionFrame) place(selectionFrame, kFirstFrameAt, 0);
    // 3 and 4. An item without its row has neither name nor icon and cannot be chosen.
    struct ItemPlace {
        int id;
        engine::Point nameAt, iconAt;
        engine::Sprite** icon;
    };
    // Each entry carries the address of its icon member, so the loop can fill in the right one. A
    // member left null makes ccTouchEnded pass over that item.
    const ItemPlace items[] = {{kFirstItem, kFirstNameAt, kFirstIconAt, &firstItemIcon},
                               {kSecondItem, kSecondNameAt, kSecondIconAt, &secondItemIcon}};
    for (const ItemPlace& item : items) {
        auto* row = configRow<ItemConfig>("ItemConfig", item.id);
        if (!row) continue;
        engine::LabelTTF* name = engine::LabelTTF::create(row->getName(), FONT_ZH_USE, kNameFontSize);
        name->setColor(kNameColour);
        name->setTag(kNameTag);
        place(name, item.nameAt, 1);
        QFImageSprite* icon = QFImageSprite::create(row->getIcon(), 0, 0);
        if (!icon) continue;
        place(icon, item.iconAt, 0);
        *item.icon = icon;
    }
    // 5.
    engine::Menu* menu = engine::Menu::create();
    // Returns null when the image button cannot be made, which is why okButton and buyButton are
    // tested before use. OK and Buy share one position, so they must not be visible together.
    auto button = [&](const char* key, const char* text, const char* disabled, int tag) {
        MenuItemImageLabel1* item =
            MenuItemImageLabel1::create(getLocalizedString(key, text).c_str(), kButtonNormal, kButtonPressed,
                                        disabled, this, menu_selector(HPRecoverDialog::menuCallback));
        if (!item) return item;
        item->setAnchorPoint(topLeft());
        item->setPosition(tag == kCancelTag ? kCancelAt : kConfirmAt);
        item->setTag(tag);
        menu->addChild(item);
        return item;
    };
    button("UI:Button:BTN-CANCEL-1", "Cancel", nullptr, kCancelTag);
    okButton = button("UI:Button:BTN_YES", "OK", kButtonDisabled, kOkTag);
    buyButton = button("UI:Button:B_ANDUSE", "Buy", kButtonDisabled, kBuyTag);
    // Hidden until changeBtnState, called at the end of init, decides between the two buttons by
    // the stock.
    if (buyButton) buyButton->setVisible(false);
    menu->setPosition(engine::Point(0, 0));
    menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
    addChild(menu, kMenuZ);
    // 6.
    changeBtnState();
    return true;
}

// The owner is kept as a plain pointer, so it has to outlive the dialog. notifyOnClose is left as
// it was, false by default, and closing is then silent.
void HPRecoverDialog::initWithTarget(engine::Object* owner, SEL_ItemHandler handler) {
    target = owner;
    selector = handler;
}

// With notify true, cancelling also calls the handler, with -1 as its second argument.
void HPRecoverDialog::initWithTarget(engine::Object* owner, SEL_ItemHandler handler, bool notify) {
    initWithTarget(owner, handler);
    notifyOnClose = notify;
}

// Runs once from init and again after a touch on an icon, so the sound marks both opening and
// choosing. Without a host player the count is 0 and Buy is shown.
void HPRecoverDialog::changeBtnState() {
    playSound(kOpenSound);
    orn::Player* host = ModelContext::hostPlayer();
    const int held = host ? host->getItemCountByTid(selectedItemId) : 0;
    if (okButton) okButton->setVisible(held >= 1);
    if (buyButton) buyButton->setVisible(held < 1);
}

// Serves both OK and Buy. The stock is counted again here instead of trusting the visible button:
// with 3 held the handler gets 0 (use), with none held it gets 1 (buy and use).
void HPRecoverDialog::confirmbtnPress() {
    // Removal from the parent may drop the last reference, so this one keeps the object alive
    // until the method returns.
    engine::Retained<HPRecoverDialog> self(this);
    playSound(kOpenSound);
    orn::Player* host = ModelContext::hostPlayer();
    const int held = host ? host->getItemCountByTid(selectedItemId) : 0;
    // The handler runs while the dialog is still on its parent; removal comes after it.
    if (target && selector) (target->*selector)(selectedItemId, held < 1 ? 1 : 0);
    removeFromParentAndCleanup(true);
}

void HPRecoverDialog::closeBtnPress() {
    engine::Retained<HPRecoverDialog> self(this);
    playSound(kCloseSound);
    if (notifyOnClose && target && selector) (target->*selector)(selectedItemId, -1);
    removeFromParentAndCleanup(true);
}

// A sender that is null or not a node gives tag -1, which matches no button and is ignored.
void HPRecoverDialog::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : -1;
    if (tag == kCancelTag)
        closeBtnPress();
    else if (tag == kOkTag || tag == kBuyTag)
        confirmbtnPress();
}

// Button 1 counts as a confirmation; other values do nothing.
void HPRecoverDialog::dialogBtnClik(int button) {
    if (button == 1) confirmbtnPress();
}

void HPRecoverDialog::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    engine::Point at = touch->getLocation();
    // The icon boxes are in the layer's coordinates and the layer stands 44 higher on the tall
    // screen, so the shift is taken off first: a touch at y 300 is tested as 256.
    if (isIphone5()) at.y -= kTallShift;
    if (firstItemIcon && firstItemIcon->isVisible() && firstItemIcon->boundingBox().containsPoint(at)) {
        selectedItemId = kFirstItem;
        if (selectionFrame) selectionFrame->setPosition(kFirstFrameAt);
    } else if (secondItemIcon && secondItemIcon->isVisible() &&
               secondItemIcon->boundingBox().containsPoint(at)) {
        selectedItemId = kSecondItem;
        if (selectionFrame) selectionFrame->setPosition(kSecondFrameAt);
    } else {
        // A touch beside both icons keeps the selection, plays no sound and leaves the dialog
        // open.
        return;
    }
    changeBtnState();
}
