/*
 * Builds the battle's quit and revive dialogs and turns their buttons into calls on the battle
 * layer. makeBattleDialog creates the one asked for and then fills it according to its mode, which
 * decides the texts, the buttons and what a press means. The quit dialog finds the battle as its
 * parent, while the revive dialog is handed the layer. Reviving with an item first goes through
 * the gateway: only a reply that holds a player stores that player and resumes the battle, and a
 * failure shows a message and leaves the dialog open.
 */
#include "battle/BattleDialogs.h"

#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "data/FacebookConfig.h"
#include "data/GameConfig.h"
#include "data/GameError.h"
#include "data/InifiniteCave.h"
#include "data/ItemConfig.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/SystemConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "ui/kit/CustomerScrollView.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "ui/kit/PictureHelpers.h"
#include "ui/kit/QFImageSprite.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr uint8_t kDimAlpha = 127;
constexpr const char* kOpenSound = "open.wav";
constexpr const char* kCloseSound = "close.wav";

// --- quit dialog ---
constexpr const char* kQuitBackground = "ui/dialog/dialog_common.jpg";
constexpr const char* kQuitTitle = "ui/dialog/title_menu.png";
constexpr const char* kRewardBackground = "ui/reward/reward_bg.jpg";
constexpr const char* kWideNormal = "ui/common/216X48_1.png";
constexpr const char* kWideSelected = "ui/common/216X48_2.png";
constexpr float kTitlePictureLift = 66;
// Both offsets are subtracted from the dialog's own touch priority, so they keep their distance
// whatever priority the caller chose. From -100 the menu gets -8101 and the drops list -8102.
constexpr int kQuitMenuPriorityOffset = 8001;
constexpr int kDropsPriorityOffset = 8002;
constexpr float kStackedPadding = 12;
constexpr float kSideBySidePadding = 20;
constexpr float kSideBySideDrop = 102;
const engine::Point kTitleOffset(-117, 61);
constexpr float kTitleWidth = 240;
constexpr float kSmallFont = 12;
const engine::Color3B kRed(255, 0, 0);
const engine::Size kDropsSize(250, 100);
const engine::Point kDropsOffset(-120, -65);
constexpr int kDropsZ = 100;
constexpr float kPictureSide = 50;
constexpr const char* kItemFrame = "ui/item/item_skill_back.png";
constexpr const char* kStar = "ui/hero/small_star.png";
constexpr const char* kGreyStar = "ui/item/item-gray-star.png";
const engine::Point kStarOffset(5, -12);
constexpr float kStarStep = 8;

// --- revive dialog ---
constexpr const char* kFreeBackground = "ui/dialog/dialog_relive.jpg";
constexpr const char* kItemBackground = "ui/dialog/dialog_ts.jpg";
constexpr float kBackgroundX = 160;
constexpr float kBackgroundTallY = 281;
constexpr float kBackgroundY = 237;
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonSelected = "ui/common/130X48_2.png";
constexpr const char* kButtonDisabled = "ui/common/130X48_3.png";
constexpr int kReliveMenuPriorityOffset = 128;
constexpr float kFreeMenuDrop = 125;
constexpr float kItemMenuDrop = 90;
constexpr float kMenuLift = 40;
const engine::Color3B kDarkRed(61, 6, 6);
const engine::Color3B kBrown(153, 70, 36);
const engine::Color3B kOrange(255, 130, 38);
constexpr const char* kDigitSheet = "ui/fight/img_num.png";
// The two lists are read in pairs, 1 to 29, 31 to 59 and so on, with each end below the next
// start. They must keep the same length and order.
const std::vector<int> kDigitStarts{1, 31, 60, 78, 87, 111, 129, 151, 173, 198, 219, 243, 264, 288};
const std::vector<int> kDigitEnds{29, 59, 76, 85, 109, 127, 149, 171, 196, 218, 241, 263, 286, 311};
constexpr float kFreeIconSide = 53;
constexpr float kItemIconSide = 55;
constexpr float kSmallText = 10;
constexpr const char* kFacebookPicture = "ui/others/fb_invite_bg.jpg";
constexpr int kFacebookMessageRow = 2;

// A null list or an entry of another type counts as 0, so a gap in the data costs a number and not
// the dialog.
int intAt(engine::Array* list, unsigned index) {
    auto* value = list ? dynamic_cast<engine::Integer*>(list->objectAtIndex(index)) : nullptr;
    return value ? value->getValue() : 0;
}

// Same rule as intAt, with an empty text as the fallback.
std::string textAt(engine::Array* list, unsigned index) {
    auto* value = list ? dynamic_cast<engine::String*>(list->objectAtIndex(index)) : nullptr;
    return value ? value->getCString() : std::string();
}

engine::Sprite* pictureOr(const char* name) {
    engine::Sprite* sprite = engine::Sprite::create(name);
    return sprite ? sprite : engine::Sprite::create();  // the name is in the log; the dialog still works
}

// Must be added before the background, which would otherwise be darkened as well.
void addDim(engine::Layer* dialog) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    dialog->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha), win.width, win.height));
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

}  // namespace

// --- QuitMiniGameDialog ---

bool QuitMiniGameDialog::init() {
    if (!CustomerLayer::init()) return false;
    addDim(this);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Created here and not in initBG, which may only swap its texture; initBG therefore relies on
    // init having run.
    background_ = pictureOr(kQuitBackground);
    background_->setPosition(win.width / 2, win.height / 2);
    addChild(background_);
    mode_ = 0;
    return true;
}

// Mode 0 is the plain menu with a title picture and stacked buttons. The other modes show the
// reward background, a text title and the drops: 3 announces what was won and has a single button,
// 2 offers a revive as its second button, and the rest offer to go on fighting. Meant to be called
// once per dialog, since each call adds another menu.
void QuitMiniGameDialog::initBG(int mode, engine::Dictionary* drops) {
    mode_ = mode;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (mode == 0) {
        engine::Sprite* title = pictureOr(kQuitTitle);
        title->setPosition(win.width / 2, win.height / 2 + kTitlePictureLift);
        addChild(title);
    } else if (engine::Texture2D* reward = engine::TextureCache::getInstance().addImage(kRewardBackground)) {
        // The sprite would keep the old picture's rectangle, so it is set again to the new
        // texture's full size. If the reward picture cannot be loaded, the quit background stays
        // and the dialog is still completed.
        background_->setTexture(reward);
        const engine::Size size = reward->getContentSize();
        background_->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    }

    const std::string leave = mode == 3 ? getLocalizedString("UI:Button:BTN_YES", "OK")
                                        : getLocalizedString("UI:Button:QUIT_SCENE", "Quit");
    MenuItemImageLabel1* leaveItem = MenuItemImageLabel1::create(
        leave.c_str(), kWideNormal, kWideSelected, this, menu_selector(QuitMiniGameDialog::quitCallBack));
    leaveItem->setTag(kLeaveTag);
    menu_ = engine::Menu::create(leaveItem, nullptr);
    // With mode 3 there is nothing to return to, so the only button is the one that closes the
    // dialog.
    if (mode != 3) {
        const std::string stay = mode == 2 ? getLocalizedString("UI:Button:RELIVE", "Revive")
                                           : getLocalizedString("UI:Button:CONTINUE_BATTLE", "Return");
        MenuItemImageLabel1* stayItem = MenuItemImageLabel1::create(
            stay.c_str(), kWideNormal, kWideSelected, this, menu_selector(QuitMiniGameDialog::cancelCallBack));
        stayItem->setTag(kStayTag);
        menu_->addChild(stayItem);
    }
    addChild(menu_);
    menu_->setTouchPriority(getTouchPriority() - kQuitMenuPriorityOffset);

    // The plain menu ends here; it has neither a text title nor drops, even if some were passed
    // in.
    if (mode == 0) {
        menu_->setPosition(win.width / 2, win.height / 2);
        menu_->alignItemsVerticallyWithPadding(kStackedPadding);
        return;
    }
    menu_->setPosition(win.width / 2, win.height / 2 - kSideBySideDrop);
    menu_->alignItemsHorizontallyWithPadding(kSideBySidePadding);
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    // The title and the drops are placed from the centre of the visible area, whereas the menu and
    // background use the window size.
    const engine::Point centre = director->getVisibleOrigin() + engine::Point(visible.width / 2, visible.height / 2);
    const std::string titleText =
        mode == 3 ? getLocalizedString("QUIT_CONFIRM_DIALOG_TITLE1", "恭喜您将获得以下物品")
                  : getLocalizedString("QUIT_CONFIRM_DIALOG_TITLE", "现在退出您将失去以下物品");
    engine::LabelTTF* title =
        engine::LabelTTF::create(titleText, FONT_ZH_USE, kSmallFont, engine::Size(kTitleWidth, 0),
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    // Anchored at its top left corner, so the offset fixes where the text begins whatever its
    // length.
    title->setAnchorPoint(engine::Point(0, 1));
    title->setPosition(centre + kTitleOffset);
    title->setColor(kRed);
    addChild(title);
    if (drops && drops->count() > 0) addDrops(drops);
}

// Shows the drops as a scrolling grid. generateDropShowInfo fills four arrays in parallel, and
// index i describes the same item in each of them. When it yields no icons, no scroll view is
// made.
void QuitMiniGameDialog::addDrops(engine::Dictionary* drops) {
    engine::Array* icons = engine::Array::create();
    engine::Array* names = engine::Array::create();
    engine::Array* stars = engine::Array::create();
    engine::Array* maxStars = engine::Array::create();
    InifiniteCave::generateDropShowInfo(drops, icons, names, stars, maxStars);
    const unsigned count = icons->count();
    if (count == 0) return;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Point centre = director->getVisibleOrigin() + engine::Point(visible.width / 2, visible.height / 2);

    dropsView_ = CustomerScrollView::create(kDropsSize, nullptr);
    dropsView_->setAnchorPoint(engine::Point(0, 0));
    dropsView_->setPosition(centre + kDropsOffset);
    addChild(dropsView_, kDropsZ);
    dropsView_->setTouchPriority(getTouchPriority() - kDropsPriorityOffset);
    dropsView_->setDirection(engine::ScrollViewDirection::Vertical);
    dropsContent_ = dropsView_->getContainer();

    // Rounds up so that a part-filled last row gets its full height: with four items to a row,
    // five items would need (5 + 3) / 4 = 2 rows.
    const unsigned rows = (count + kItemsPerRow - 1) / kItemsPerRow;
    const float height = rows * kItemHeight;
    for (unsigned i = 0; i < count; ++i) {
        engine::Node* item = engine::Node::create();
        item->setContentSize(engine::Size(kPictureSide, kPictureSide));
        item->setAnchorPoint(engine::Point(0, 1));
        // y grows upwards, so the first row hangs from the top of the content and each further row
        // lies one kItemHeight lower. This matches the item's anchor at its top left.
        item->setPosition((i % kItemsPerRow) * kItemWidth, height - (i / kItemsPerRow) * kItemHeight);
        item->setTag(static_cast<int>(i));
        const engine::Point middle(kPictureSide / 2, kPictureSide / 2);
        QFImageSprite* frame = QFImageSprite::create(kItemFrame, kPictureSide, kPictureSide);
        QFImageSprite* picture = QFImageSprite::create(textAt(icons, i), kPictureSide, kPictureSide);
        // The frame is added first so that the picture lies over it. Either may be null, and the
        // item is then shown without it.
        for (QFImageSprite* sprite : {frame, picture}) {
            if (!sprite) continue;
            sprite->setPosition(middle);
            item->addChild(sprite);
        }
        engine::LabelTTF* name = engine::LabelTTF::create(textAt(names, i), FONT_ZH_USE, kSmallFont,
                                                          engine::Size(kPictureSide, 0),
                                                          engine::TextHAlignment::Center,
                                                          engine::TextVAlignment::Top);
        // Anchored at its top edge and placed at y 0, so the name hangs below the picture.
        name->setAnchorPoint(engine::Point(0.5f, 1));
        name->setPosition(kPictureSide / 2, 0);
        name->setColor(kRed);
        item->addChild(name);
        const int lit = intAt(stars, i);
        const int most = intAt(maxStars, i);
        // With 2 lit out of 5, stars 0 and 1 are bright and 2 to 4 grey. A maximum of 0 draws
        // none, and a lit count above the maximum adds no extra stars.
        for (int j = 0; j < most; ++j) {
            engine::Sprite* star = pictureOr(j < lit ? kStar : kGreyStar);
            const engine::Size size = star->getContentSize();
            // pictureOr returns an empty sprite when the file is missing, and its zero size must
            // not be divided by. Otherwise each star is scaled to 8 by 8.
            if (size.width > 0 && size.height > 0) {
                star->setScaleX(kStarStep / size.width);
                star->setScaleY(kStarStep / size.height);
            }
            // The column starts at (30, 13), which is the middle (25, 25) plus the offset, and
            // goes down 8 for each star.
            star->setPosition(middle + kStarOffset + engine::Point(0, -kStarStep * j));
            item->addChild(star);
        }
        dropsContent_->addChild(item);
    }
    dropsView_->setContentSize(engine::Size(kDropsSize.width, height));
    // Lines up the top of the content with the top of the 100 high view, so the first row is seen
    // first. A content height of 240 gives an offset of -140, and a height of 60 gives +40.
    dropsView_->setContentOffset(engine::Point(0, kDropsSize.height - height));
}

// Null unless the dialog is a direct child of the battle layer; the button handlers then do
// nothing beyond their sound.
GameLayer* QuitMiniGameDialog::battle() const {
    return dynamic_cast<GameLayer*>(getParent());
}

void QuitMiniGameDialog::quitCallBack(engine::Object*) {
    // Closing the dialog can drop its last reference while this handler is still running, so it is
    // held until the return.
    engine::Retained<QuitMiniGameDialog> keep(this);
    playSound(kOpenSound);
    // Mode 3 only informs, so the dialog removes itself and the battle is not told. In the other
    // modes closing is left to the layer.
    if (mode_ == 3) {
        removeFromParentAndCleanup(true);
        return;
    }
    if (GameLayer* layer = battle()) layer->quitDialog(1);
}

void QuitMiniGameDialog::cancelCallBack(engine::Object*) {
    engine::Retained<QuitMiniGameDialog> keep(this);
    playSound(kCloseSound);
    if (mode_ == 3) return;
    // The layer receives 1 for leaving, 2 for reviving and 0 for going on; the first comes from
    // quitCallBack, the other two from here.
    if (GameLayer* layer = battle()) layer->quitDialog(mode_ == 2 ? 2 : 0);
}

void QuitMiniGameDialog::testCallBack(engine::Object*) {
    playSound(kOpenSound);
    // Goes to GameData directly, without passing through the layer's quitDialog.
    GameData::getInstance()->quitChapter(1, true);
}

bool QuitMiniGameDialog::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return CustomerLayer::ccTouchBegan(touch, event);
}

// --- ReliveDialog ---

ReliveDialog::ReliveDialog()
    : successProxy_(this, &ReliveDialog::onSuccCallBack), failureProxy_(this, &ReliveDialog::onFailCallBack) {}

// A useItem request may still be waiting for its reply when the dialog goes. Invalidating the
// proxies expires their tokens, so the late reply is not delivered to a destroyed object.
ReliveDialog::~ReliveDialog() {
    successProxy_.setInvalid();
    failureProxy_.setInvalid();
}

// Mode 2 is the free revive, which shows the level up to which it is free. Mode 1 uses the revive
// item and also shows its price, and any other mode shows only the number owned. The menu is built
// on the touch priority, which must be set before this call.
void ReliveDialog::initWithTarget(GameLayer* layer, int mode) {
    layer_ = layer;
    mode_ = mode;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    engine::Sprite* background = pictureOr(mode == 2 ? kFreeBackground : kItemBackground);
    // This position is fixed while the items below follow h / 2, so the taller screen needs its
    // own value, 44 higher.
    background->setPosition(kBackgroundX, isIphone5() ? kBackgroundTallY : kBackgroundY);
    addChild(background);

    const std::string confirm = mode == 1 ? getLocalizedString("UI:Button:B_ANDUSE", "OK")
                                          : getLocalizedString("UI:Button:SURE2USE", "OK");
    const std::string cancel = getLocalizedString("UI:Button:BTN-CANCEL-1", "Cancel");
    MenuItemImageLabel1* confirmItem = MenuItemImageLabel1::create(
        confirm.c_str(), kButtonNormal, kButtonSelected, this, menu_selector(ReliveDialog::menuCallback));
    confirmItem->setTag(kConfirmTag);
    MenuItemImageLabel1* cancelItem =
        MenuItemImageLabel1::create(cancel.c_str(), kButtonNormal, kButtonSelected, kButtonDisabled, this,
                                    menu_selector(ReliveDialog::menuCallback));
    cancelItem->setTag(kCancelTag);
    menu_ = engine::Menu::create(confirmItem, cancelItem, nullptr);
    addChild(menu_);
    menu_->setTouchPriority(getTouchPriority() - kReliveMenuPriorityOffset);
    const int language = orn::I18nManager::instance()->getCurLanguage();
    menu_->alignItemsHorizontallyWithPadding(language == 0 || language == 10 ? 20 : 10);
    // The lift is part of both cases: the free menu ends up 85 below the centre and the item menu
    // 50.
    menu_->setPosition(w / 2, h / 2 - (mode == 2 ? kFreeMenuDrop : kItemMenuDrop) + kMenuLift);

    const SystemConfig* config = SystemConfig::current();
    // Without a system config the free level counts as 0 and the invitation further down is left
    // out.
    const int freeLevel = config ? config->freeReliveLevel : 0;
    ItemConfig* item = configRow<ItemConfig>("ItemConfig", kReviveItem);
    // A missing item row leaves the name and icon empty and the price 0, but the dialog still
    // opens with working buttons.
    const std::string itemName = item ? item->getName() : std::string();
    orn::Player* host = ModelContext::hostPlayer();
    if (mode == 2) {
        if (QFImageSprite* icon = QFImageSprite::create(item ? item->getIcon() : std::string(), kFreeIconSide,
                                                        kFreeIconSide)) {
            icon->setPosition(w / 2, h / 2 + 7);
            addChild(icon);
        }
        if (engine::Sprite* level = getFightNumberImage(freeLevel, kDigitStarts, kDigitEnds, kDigitSheet)) {
            // Next to the upper text of the picture; the languages' texts differ in length.
            level->setPosition(w / 2 + (language == 0 || language == 10 ? 30 : 50), h / 2 + 60);
            addChild(level);
        }
        engine::LabelTTF* name = engine::LabelTTF::create(itemName, FONT_ZH_USE, kSmallFont);
        name->setPosition(w / 2, h / 2 - 37);
        name->setColor(kDarkRed);
        addChild(name);
    } else {
        engine::LabelTTF* question = engine::LabelTTF::create(
            getLocalizedString("IfUseItemForRelive", "是否使用道具复活？"), FONT_ZH_USE, kSmallFont);
        question->setPosition(w / 2, h / 2 + 41);
        question->setColor(kDarkRed);
        addChild(question);
        if (QFImageSprite* icon = QFImageSprite::create(item ? item->getIcon() : std::string(), kItemIconSide,
                                                        kItemIconSide)) {
            icon->setPosition(w / 2 - 48, h / 2 - 1);
            addChild(icon);
        }
        // Adds one left-aligned line, centred on its y, and returns the label so that a value can
        // be placed right behind it by its width.
        auto line = [&](const std::string& text, const char* font, const engine::Color3B& colour, float x,
                        float y) {
            engine::LabelTTF* label = engine::LabelTTF::create(text, font, kSmallText);
            label->setAnchorPoint(engine::Point(0, 0.5f));
            label->setPosition(x, y);
            label->setColor(colour);
            addChild(label);
            return label;
        };
        const float x = w / 2 - 15;
        line(itemName, FONT_ZH_USE, kBrown, x, h / 2 + 15);
        engine::LabelTTF* owned = line(getLocalizedString("ItemCount", "持有数:"), FONT_ZH_USE, kOrange, x, h / 2);
        // Starts where the caption ends, so translations of any length fit. On a window 320 wide x
        // is 145, and a caption 40 wide puts the count at 185. With no host player the count shown
        // is 0.
        line(std::to_string(host ? host->getItemCountByTid(kReviveItem) : 0), FONT_NUM_USE, kBrown,
             x + owned->getContentSize().width, h / 2);
        if (mode == 1) {
            engine::LabelTTF* cost =
                line(getLocalizedString("NeedMoney", "价格:"), FONT_ZH_USE, kOrange, x, h / 2 - 15);
            line(formatLocalized("HowMuchGem", "%d个宝石", item ? item->price : 0), FONT_ZH_USE, kBrown,
                 x + cost->getContentSize().width, h / 2 - 15);
        }
    }

    // The invitation needs the config switch, a known player and a best hero strictly above the
    // free level: with a free level of 10, a hero at 10 does not show it and one at 11 does. It is
    // a picture with a text, not a menu item.
    if (config && config->facebookEnable == 1 && host && host->getMaxHeroLevel() > freeLevel) {
        engine::Sprite* invite = pictureOr(kFacebookPicture);
        invite->setPosition(160, 117);
        invite->setTag(kFacebookTag);
        addChild(invite);
        auto* row = configRow<FacebookConfig>("FacebookConfig", kFacebookMessageRow);
        engine::LabelTTF* message =
            engine::LabelTTF::create(row ? row->getMessage() : std::string(), FONT_ZH_USE, 14,
                                     engine::Size(176, 0), engine::TextHAlignment::Center,
                                     engine::TextVAlignment::Center);
        message->setPosition(175, 117);
        message->setColor(engine::Color3B(0, 0, 0));
        addChild(message);
    }
}

void ReliveDialog::menuCallback(engine::Object* sender) {
    // relive may remove the dialog from the layer, so it is held until the handler has returned.
    engine::Retained<ReliveDialog> keep(this);
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node counts as cancel, so an item is never spent on an unclear press.
    const int tag = node ? node->getTag() : kCancelTag;
    playSound(kOpenSound);
    if (tag != kConfirmTag) {
        if (layer_) layer_->relive(false);
        return;
    }
    // The free revive uses no item and therefore resumes the battle at once, without a request.
    if (mode_ == 2) {
        if (layer_) layer_->relive(true);
        return;
    }
    DataManager* gateway = GameData::getInstance()->dataManager;
    // With no gateway nothing is sent and the dialog stays open, so cancelling is still possible.
    if (!gateway) return;
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(3);
    // The arguments are read by position: the revive item's id, then 1, then the dialog's mode. In
    // mode 1 the list is the id, 1, 1.
    for (int value : {kReviveItem, 1, mode_})
        orn::appendAmfArgument(arguments, orn::OrnASObject::objectWithInt(value));
    // The battle is not resumed here but in onSuccCallBack, so a refused request cannot revive
    // anyone. The proxies are members, which ties their validity to the dialog's life.
    gateway->send("ItemAction.useItem", &successProxy_, &failureProxy_, arguments, false, true, true);
}

// The reply has to contain a whole player. If none can be read from it, a message is shown and the
// battle stays as it is, with the dialog still open.
void ReliveDialog::onSuccCallBack(orn::OrnASObject* reply, std::string) {
    orn::Player* player = orn::Player::generateByAmf(reply);
    if (!player) {
        engine::log(engine::LogLevel::Warning, "revive: the item reply holds no player");
        GameData::getInstance()->showCommonMessage(DataManager::kUnknownError, 1);
        return;
    }
    // The new player is stored before the battle resumes, so whatever the layer reads from the
    // host player already reflects the used item.
    GameData::getInstance()->setHostPlayer(player);
    if (layer_) layer_->relive(true);
}

// Shows the error's own message, or the general one when there is no error object. The dialog is
// left open, so the player can confirm again or cancel.
void ReliveDialog::onFailCallBack(orn::GameError* error, std::string) {
    GameData::getInstance()->showCommonMessage(
        error ? error->errorMessage : std::string(DataManager::kUnknownError), 1);
}

bool ReliveDialog::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return CustomerLayer::ccTouchBegan(touch, event);
}

// --- the battle's factory ---

engine::Node* makeBattleDialog(GameLayer* layer, const BattleDialogRequest& request) {
    if (request.kind == BattleDialogKind::Relive) {
        // The touch priority goes in at creation because the filling step derives the menu's
        // priority from it. When creation fails, the caller gets null.
        ReliveDialog* dialog = ReliveDialog::create(request.touchPriority);
        if (dialog) dialog->initWithTarget(layer, request.mode);
        return dialog;
    }
    QuitMiniGameDialog* dialog = QuitMiniGameDialog::create(request.touchPriority);
    // The layer is not passed on here: the quit dialog looks for it as its parent, so the returned
    // node has to be added directly to the battle layer.
    if (dialog) dialog->initBG(request.mode, request.drops);
    return dialog;
}
