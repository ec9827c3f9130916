/*
 * Lays out the main scene's top bar once in init and then keeps its pictures, labels and bars in
 * step with the host player. Full redraws go through refreshPlayer, run near the end of init and
 * again on each PLAYER_INFO_CHANGE notification; a one-second timer runs showHPRecover, which
 * redraws just the stamina and its countdown. Both read the hero afresh and share showStamina. A
 * label, bar or sprite is null when its creation failed, so uses are guarded. Touches on the head
 * go to the heroes tab, while the rest are left to the screens below.
 */
#include "screens/front/home/HeadViewController.h"

#include <string>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/HeroConfig.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/TextFormat.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "screens/front/home/PageContainer.h"
#include "ui/kit/CustomerProgress.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/QFImageSprite.h"
#include "util/Utilities.h"

namespace {

// Offsets from the visible area's top-left corner; the tall screen's bar sits 59 lower.
constexpr float kTallDrop = 59;
const char* const kTallTop = "ui/home/common_top.jpg";
const char* const kBackground = "ui/head/head_bg.jpg";
const engine::Point kHeadAt(8, -4);
constexpr int kHeadTag = 4, kHeadZ = 1;
const engine::Point kNameAt(172, -11);
const engine::Size kNameSize(90, 24);
constexpr float kNameFont = 16, kLongNameFont = 10;
// Compared with the name's size in bytes, not characters: four characters of three bytes each make
// 12 and already take the small font.
constexpr std::size_t kLongName = 10;
const engine::Color3B kNameColour(252, 226, 189);
const engine::Point kLevelAt(57, -90);
const engine::Size kLevelSize(26, 20);
constexpr float kLevelFont = 13;
const engine::Point kGemsAt(131, -40), kGoldAt(205, -40);
const engine::Size kMoneySize(42, 18);
constexpr float kMoneyFont = 10;
const engine::Color3B kGemsColour(74, 253, 255), kGoldColour(255, 240, 0);
const char* const kExpBar = "ui/head/exp_prog.jpg";
const engine::Point kExpBarAt(122, -81), kExpLabelAt(282, -79);
const char* const kStaminaBar = "ui/head/hp_prog.jpg";
const engine::Point kStaminaBarAt(122, -67), kStaminaLabelAt(282, -64);
const engine::Size kBarLabelSize(84, 20);
constexpr float kBarLabelFont = 12;
const char* const kCap = "ui/head/prog_top.png";
const engine::Point kLeftCapAt(120, -52), kRightCapAt(247, -52);
const engine::Point kCaptionAt(183, -13), kCountdownAt(205, -55);
constexpr float kCountdownFont = 10;
// The close button, from the visible area's bottom-left corner.
const char* const kCloseNormal = "ui/common/x.png";
const char* const kCloseSelected = "ui/common/x-2.png";
constexpr float kCloseX = 290, kCloseY = 400, kTallCloseY = 429.25f;

constexpr float kStaminaSeconds = 1.0f;
constexpr int kHeroesTab = 2, kHomeTab = 0;
constexpr int kRemindersTag = 1, kVipTag = 2;

GameData* game() {
    return GameData::getInstance();
}

// Creates an empty label, centred vertically in a fixed box, and hands it to the parent, which
// then holds it; the returned pointer is only borrowed. Null means that nothing was added, and
// callers must test for it.
engine::LabelTTF* addLabel(engine::Node* parent, const char* font, float size, const engine::Size& box,
                           engine::TextHAlignment alignment, const engine::Point& at) {
    engine::LabelTTF* label =
        engine::LabelTTF::create("", font, size, box, alignment, engine::TextVAlignment::Center);
    if (!label) return nullptr;
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

CustomerProgress* addBar(engine::Node* parent, const char* picture, const engine::Point& at) {
    CustomerProgress* bar = CustomerProgress::create();
    if (!bar || !bar->initWithImageByName(picture, HeadViewController::kBarWidth)) return nullptr;
    bar->setPosition(at);
    parent->addChild(bar);
    return bar;
}

// The fraction a bar shows; a maximum of 0 (nothing to gain) shows it full.
float fraction(int value, int maximum) {
    // 30 of 120 gives 0.25. The result is not clamped, so a value above its maximum gives more
    // than 1, as 130 of 120 does.
    return maximum <= 0 ? 1.0f : static_cast<float>(value) / static_cast<float>(maximum);
}

std::string pair(int a, int b) {
    return formatText("%d/%d", a, b);
}

bool touchInside(const engine::Node* node, const engine::Touch* touch) {
    const engine::Size& size = node->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(node->convertTouchToNodeSpace(touch));
}

PlayerHero* mainHero() {
    auto* player = dynamic_cast<orn::Player*>(game()->hostPlayer);
    return player ? player->getMainPlayerHero() : nullptr;
}

}  // namespace

HeadViewController::~HeadViewController() {
    // Takes back both registrations made in init; without this a later notification could be sent
    // to a destroyed object.
    engine::NotificationCenter::getInstance().removeAllObservers(this);
}

bool HeadViewController::init() {
    if (!CustomerLayer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const bool tall = game()->tallScreen;
    const engine::Point corner(origin.x, origin.y + visible.height);
    if (tall) {
        if (engine::Sprite* top = engine::Sprite::create(kTallTop)) {
            top->setAnchorPoint(engine::Point(0, 1));
            top->setPosition(corner);
            addChild(top);
        }
    }
    // Every place below is an offset from the bar's corner.
    const engine::Point bar(corner.x, corner.y - (tall ? kTallDrop : 0));
    // Turns an offset from the bar's top-left corner into a position in this layer. On a tall
    // screen the name, at -11, lands 59 + 11 = 70 below the top of the visible area.
    auto at = [&bar](const engine::Point& offset) {
        return engine::Point(bar.x + offset.x, bar.y + offset.y);
    };

    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setAnchorPoint(engine::Point(0, 1));
        background->setPosition(bar);
        addChild(background);
    }
    name_ = addLabel(this, FONT_ZH_USE, kNameFont, kNameSize, engine::TextHAlignment::Left, at(kNameAt));
    if (name_) name_->setColor(kNameColour);
    level_ =
        addLabel(this, FONT_NUM_USE, kLevelFont, kLevelSize, engine::TextHAlignment::Center, at(kLevelAt));
    gems_ = addLabel(this, FONT_NUM_USE, kMoneyFont, kMoneySize, engine::TextHAlignment::Center, at(kGemsAt));
    if (gems_) gems_->setColor(kGemsColour);
    gold_ = addLabel(this, FONT_NUM_USE, kMoneyFont, kMoneySize, engine::TextHAlignment::Center, at(kGoldAt));
    if (gold_) gold_->setColor(kGoldColour);

    expBar_ = addBar(this, kExpBar, at(kExpBarAt));
    expLabel_ = addLabel(this, FONT_NUM_USE_1, kBarLabelFont, kBarLabelSize, engine::TextHAlignment::Center,
                         at(kExpLabelAt));
    staminaBar_ = addBar(this, kStaminaBar, at(kStaminaBarAt));
    staminaLabel_ = addLabel(this, FONT_NUM_USE_1, kBarLabelFont, kBarLabelSize,
                             engine::TextHAlignment::Center, at(kStaminaLabelAt));
    // The right cap is the left one mirrored.
    for (bool right : {false, true}) {
        engine::Sprite* cap = engine::Sprite::create(kCap);
        if (!cap) continue;
        cap->setPosition(at(right ? kRightCapAt : kLeftCapAt));
        cap->setFlipX(right);
        addChild(cap);
    }
    caption_ = engine::LabelTTF::create("", FONT_ZH_USE, kCountdownFont);
    countdown_ = engine::LabelTTF::create("", FONT_NUM_USE, kCountdownFont);
    for (auto [label, offset] : {std::pair{caption_, kCaptionAt}, std::pair{countdown_, kCountdownAt}}) {
        if (!label) continue;
        label->setAnchorPoint(engine::Point(0, 1));
        label->setPosition(at(offset));
        addChild(label);
    }

    // Added to the layer itself rather than to a menu, so the engine's menu handling does not
    // drive it: ccTouchBegan gives it the pressed look by hand. It stays hidden until
    // showCloseBtn(true).
    close_ = engine::MenuItemImage::create(kCloseNormal, kCloseSelected);
    if (close_) {
        close_->setAnchorPoint(engine::Point(0, 1));
        close_->setPosition(origin.x + kCloseX, origin.y + (tall ? kTallCloseY : kCloseY));
        close_->setVisible(false);
        addChild(close_);
    }

    // Must follow the creation of the labels and bars: it skips those that are still null, and
    // they could then stay blank until the next notification.
    refreshPlayer();
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    center.addObserver(this, callfuncO_selector(HeadViewController::onPlayerInfoChange),
                       "PLAYER_INFO_CHANGE");
    center.addObserver(this, callfuncO_selector(HeadViewController::refreshNotice), "WARN_STATUS_NOTIFY");
    schedule(schedule_selector(HeadViewController::showHPRecover), kStaminaSeconds);
    return true;
}

void HeadViewController::onPlayerInfoChange(engine::Object*) {
    refreshPlayer();
}

void HeadViewController::refreshPlayer() {
    auto* player = dynamic_cast<orn::Player*>(game()->hostPlayer);
    if (!player) return;
    PlayerHero* hero = player->getMainPlayerHero();
    // Each step from hero to growth to kind may be missing; null is passed along so that the parts
    // which do not need it are still drawn.
    PlayerHeroConfig* growth = hero ? hero->getConfig() : nullptr;
    HeroConfig* kind = growth ? growth->getConfig() : nullptr;
    // 1.
    if (kind) {
        const std::string picture = kind->getHeadImage(0);
        // The head is created on the first refresh that finds a hero's configuration, since its
        // picture is not known before; later refreshes swap the image in the same sprite. If
        // creation fails, head_ stays null and the next refresh tries again.
        if (!head_) {
            head_ = QFImageSprite::create(picture, std::string(), nullptr);
            if (head_) {
                engine::Director* director = engine::Director::getInstance();
                const float drop = game()->tallScreen ? kTallDrop : 0;
                head_->setAnchorPoint(engine::Point(0, 1));
                head_->setPosition(
                    director->getVisibleOrigin().x + kHeadAt.x,
                    director->getVisibleOrigin().y + director->getVisibleSize().height - drop + kHeadAt.y);
                addChild(head_, kHeadZ, kHeadTag);
            }
        } else {
            head_->setImage(picture);
        }
    }
    // 2.
    if (name_) {
        name_->setString(player->name);
        name_->setFontSize(player->name.size() > kLongName ? kLongNameFont : kNameFont);
    }
    // 3.
    if (gems_) gems_->setString(converIntToString(player->money));
    if (gold_) gold_->setString(converIntToString(player->gold));
    // Without a main hero its values stay empty.
    if (!hero) {
        for (engine::LabelTTF* label : {level_, expLabel_, staminaLabel_})
            if (label) label->setString("");
        // Leaving here also keeps the code below from using a null hero. Name, gems and gold
        // belong to the player and have been set already.
        return;
    }
    if (level_) level_->setString(converIntToString(hero->level));
    // 4. and 6.
    showStamina(hero->stamine(), hero->maxStamine());
    // 5.
    if (growth && hero->level == growth->maxLv) {
        // At the level cap the label gives a fixed text and the bar is full, whatever experience
        // the hero holds.
        if (expLabel_) expLabel_->setString("MAX/MAX");
        if (expBar_) expBar_->setCurScale(1.0f);
    } else {
        const int maximum = hero->getMaxExp();
        if (expLabel_) expLabel_->setString(pair(hero->exp, maximum));
        if (expBar_) expBar_->setCurScale(fraction(hero->exp, maximum));
    }
}

void HeadViewController::showStamina(int current, int maximum) {
    if (staminaLabel_) staminaLabel_->setString(pair(current, maximum));
    if (staminaBar_) staminaBar_->setCurScale(fraction(current, maximum));
}

void HeadViewController::showHPRecover(float) {
    PlayerHero* hero = game()->hostPlayer ? mainHero() : nullptr;
    if (!hero) return;
    const int current = hero->stamine();
    const int maximum = hero->maxStamine();
    // At full stamina there is nothing to wait for, so caption and countdown are hidden; the
    // stamina label and bar are still redrawn below, so a point gained since the last tick shows
    // without a notification.
    const bool waiting = current != maximum;
    if (caption_) caption_->setVisible(waiting);
    if (countdown_) {
        countdown_->setVisible(waiting);
        const long seconds = hero->getStamineRecoverSeconds();
        // 125 seconds read 02:05. Minutes are not carried into hours: 3700 seconds read 61:40.
        countdown_->setString(formatText("%02li:%02li", seconds / 60, seconds % 60));
    }
    showStamina(current, maximum);
}

void HeadViewController::showCloseBtn(bool shown) {
    if (!close_) return;
    // ccTouchBegan may have left the button looking pressed, and since it does not claim that
    // touch, no end of it arrives here to undo this. Each show or hide therefore starts from the
    // normal look.
    close_->unselected();
    close_->setVisible(shown);
}

bool HeadViewController::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    // While tab switching is locked the bar takes no touch, so the head cannot change tabs.
    if (game()->tabSwitchLocked) return false;
    if (!CustomerLayer::ccTouchBegan(touch, event)) return false;
    if (head_ && touchInside(head_, touch)) {
        if (HelloWorld* scene = runningMainScene()) scene->tabBarChange(kHeroesTab);
        // Claimed even when no main scene is running, so a touch on the head does not go on to the
        // screens below.
        return true;
    }
    // The close button only shows itself pressed: the screen below takes the touch.
    if (close_ && close_->isVisible() && touchInside(close_, touch)) close_->selected();
    return false;
}

void HeadViewController::menuCallback(engine::Object* sender) {
    if (game()->tabSwitchLocked) return;
    playOpenSound();
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : -1;
    const char* page = tag == kRemindersTag ? "SystemTipsViewController"
                       : tag == kVipTag     ? "VipRuleViewController"
                                            : nullptr;
    if (!page) return;
    // The home tab is selected before the page is pushed; the push is still made when no main
    // scene is running.
    if (HelloWorld* scene = runningMainScene()) scene->tabBarChange(kHomeTab);
    pushOnPageContainer(page, true);
}
