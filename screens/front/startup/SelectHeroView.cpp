/*
 * Lets the player pick a starting hero and shows its level-1 figures against the best in the whole
 * table. init gathers the rows, lays out the heads, works out the maxima and builds the panel
 * before it shows the first hero; that order matters, since initShowHero reads what the earlier
 * steps fill. A touch on an unlocked head leads back to initShowHero, which stores selectedIndex_
 * and refreshes the panel, marker and clip. Confirm reads that index, notes the hero in GameData
 * and passes its name to the form. heroList_, heads_ and headPositions_ share one index.
 */
#include "screens/front/startup/SelectHeroView.h"

#include <algorithm>

#include "app/GameData.h"
#include "data/GameConfig.h"
#include "data/HeroConfig.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/TextFormat.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "platform/DeviceQueries.h"
#include "screens/front/startup/LoadingInputView.h"
#include "screens/front/startup/LoginPictures.h"
#include "ui/kit/ScrollTextView.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/AudioManager.h"
#include "util/Utilities.h"

namespace {

// The head grid.
constexpr int kWorldCount = 3;
// Indexed by world - 1. The gaps of 50 and 45 exceed the 40 of a head, so the touch squares of two
// lines don't meet.
constexpr float kLineY[kWorldCount] = {412, 362, 317};
constexpr float kTallLineShift = 88;
constexpr float kFirstHeadX = 60;
// Wider than kHeadSize: neighbours at x 60 and 105 cover 40 to 80 and 85 to 125, so a touch hits
// at most one.
constexpr float kHeadStep = 45;
constexpr const char* kLock = "ui/hero/equip-lock2.png";
constexpr float kLockSize = 16;
constexpr int kHeadZ = 2;
constexpr int kLockZ = 3;
// The marker and the selection clip.
constexpr const char* kMarker = "ui/loading/heroSelected.png";
constexpr float kMarkerSize = 42;
constexpr int kMarkerZ = 4;
constexpr const char* kEffectPackage = "animation/tools/equipEffect";
constexpr const char* kEffectClip = "selectEffect";
constexpr int kEffectZ = 800;
constexpr float kEffectScale = 1.2f;
// The panel of the shown hero (320 x 480; 44 higher on the tall screen).
constexpr float kTallPanelShift = 44;
constexpr const char* kBackground = "ui/loading/load_background.jpg";
const engine::Point kNameAt(160, 286);
constexpr float kNameFontSize = 16;
const engine::Point kElementAt(70, 286);
const engine::Point kAttackPatternAt(250, 286);
const engine::Point kDescriptionAt(30, 234);  // its lower-left corner
constexpr int kDescriptionWidth = 260;
constexpr int kDescriptionHeight = 36;
constexpr float kDescriptionFontSize = 11;
const engine::Color3B kDescriptionColour(255, 247, 231);
constexpr float kFirstValueY = 220;
constexpr float kValueStep = 17;
constexpr float kValueLabelX = 52;
constexpr float kValueFontSize = 12;
constexpr const char* kBar = "ui/loading/progressAtt.png";
// Left end of the bars, which are anchored there and shrink towards it.
constexpr float kBarX = 80;
constexpr float kGradeX = 262;
// The element icons of "attr" 0 to 4 and the attack pictures of "cType" 1 to 4.
constexpr int kElementCount = 5;
constexpr const char* kAttackPatterns[4] = {"ui/loading/attackSeq1.png", "ui/loading/attackSeq2.png",
                                            "ui/loading/attackSeq3.png", "ui/loading/attackSeq1.png"};
// Buttons, in a menu at the screen's priority minus 128.
constexpr const char* kConfirmPicture = "ui/loading/heroSelectSure.png";
constexpr const char* kBackPicture = "ui/loading/heroSelectBack.png";
const engine::Point kConfirmAt(230, 50);
const engine::Point kBackAt(90, 50);
// Lower numbers get touches first, so the buttons are asked before the heads, and the form, at
// minus 1000, before both.
constexpr int kMenuPriorityOffset = 128;
constexpr int kFormPriorityOffset = 1000;
constexpr int kFormZ = 1000;
constexpr const char* kHideNotification = "TUTO_HIDE_HERO_ATTRIBUTE";

// Null means the sprite couldn't be made and nothing was added; callers must check before they
// scale or anchor it.
engine::Sprite* pictureAt(engine::Node* parent, const std::string& file, const engine::Point& at, int z) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

// Puts `file` where `slot` stands (or at `at` when there is none); keeps the old picture when the
// file is missing and answers false.
bool replacePicture(engine::Sprite*& slot, engine::Node* parent, const std::string& file,
                    const engine::Point& at, int z) {
    // Checked before anything is touched, so a missing file leaves the slot and the picture on
    // show as they were.
    if (engine::FileUtils::getInstance().fullPathForFilename(file).empty()) return false;
    engine::Sprite* next = engine::Sprite::create(file);
    if (!next) return false;
    // Anchor and position are read from the old sprite before it's removed, as removal may free
    // it. With a filled slot `at` is ignored.
    next->setAnchorPoint(slot ? slot->getAnchorPoint() : engine::Point(0.5f, 0.5f));
    next->setPosition(slot ? slot->getPosition() : at);
    if (slot) slot->removeFromParentAndCleanup(true);
    parent->addChild(next, z);
    slot = next;
    return true;
}

}  // namespace

// Ends the notification subscription and gives back the two references taken with retain. The
// checks cover an init that failed early and a form that was never made.
SelectHeroView::~SelectHeroView() {
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    if (form_) form_->release();
    if (heroList_) heroList_->release();
}

// Insertion sort by orderIndex: a row goes in front of the first placed row with a greater value,
// so with 2 and 5 placed, a 3 lands at index 1 and another 5 at the end. Without the table the
// list comes back empty, not null.
engine::Array* SelectHeroView::getHeroListByWorld(int world) {
    engine::Array* list = engine::Array::create();
    engine::Dictionary* rows = GameConfig::getConfig("PlayerHeroConfig");
    if (!rows) return list;
    for (const auto& entry : *rows) {
        auto* row = dynamic_cast<PlayerHeroConfig*>(entry.second);
        // Rows of another type or without a HeroConfig are dropped here, which is why later code
        // uses getConfig() of a listed row unchecked.
        HeroConfig* kind = row ? row->getConfig() : nullptr;
        if (!kind || kind->world != world) continue;
        std::size_t at = 0;
        while (at < list->count()) {
            auto* placed = static_cast<PlayerHeroConfig*>(list->objectAtIndex(at));
            if (placed->getConfig()->orderIndex > kind->orderIndex) break;
            ++at;
        }
        list->insertObject(row, at);
    }
    return list;
}

// The argument 1 is the level. An unknown `value` gives 0.
int SelectHeroView::valueOf(const PlayerHeroConfig* row, int value) {
    switch (value) {
        case kMaxHp:
            return row->getMaxHp(1);
        case kMaxSp:
            return row->getMaxSp(1);
        case kAttack1:
            return row->getAttack1(1);
        case kAttack2:
            return row->getAttack2(1);
        case kAttack3:
            return row->getAttack3(1);
        case kDefence:
            return row->getDefence(1);
        case kAgility:
            return row->getAgility(1);
        case kDexterity:
            return row->getDexterity(1);
        default:
            return 0;
    }
}

// Turns growth figures into the number in the grade picture's name. Health above 5 is brought down
// by 5, so 8 gives 3 while 4 stays 4; agility and dexterity go through `wide`; the others are used
// as they are.
int SelectHeroView::gradeOf(const PlayerHeroConfig* row, int value) {
    // Moves 6 to 10 onto 1 to 5 and caps anything higher: 7 gives 2, 12 gives 5.
    auto wide = [](int growth) { return growth > 10 ? 5 : growth - 5; };
    switch (value) {
        case kMaxHp:
            return row->hPGR > 5 ? row->hPGR - 5 : row->hPGR;
        case kMaxSp:
            return row->sPGR;
        case kAttack1:
            return row->directGR;
        case kAttack2:
            return row->shootGR;
        case kAttack3:
            return row->magicGR;
        case kDefence:
            return row->dEFGR;
        case kAgility:
            return wide(row->aGIGR);
        case kDexterity:
            return wide(row->dEXGR);
        default:
            return 0;
    }
}

// False only when the base layer fails; an empty hero list still leaves a built screen, with no
// hero shown.
bool SelectHeroView::init() {
    if (!CustomerLayer::init()) return false;
    heroList_ = engine::Array::create();
    // The list is kept beyond this call, so it needs its own reference, which the destructor gives
    // back.
    heroList_->retain();
    // Appending world by world makes index 0 the lowest orderIndex of the first world that has
    // heroes.
    for (int world = 1; world <= kWorldCount; ++world)
        heroList_->addObjectsFromArray(getHeroListByWorld(world));
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* background =
            pictureAt(this, kBackground, engine::Point(window.width / 2, window.height / 2), 0))
        scaleNodeToSize(background, window.width, window.height);
    buildHeads();
    computeMaxima();
    buildPanel();
    // Lets a notification close the screen. The destructor must unregister, or a later post would
    // call a dead object.
    engine::NotificationCenter::getInstance().addObserver(
        this, callfuncO_selector(SelectHeroView::removeThisView), kHideNotification);
    if (heroList_->count() > 0)
        initShowHero(0);
    else
        engine::log(engine::LogLevel::Warning, "hero choice: no starting heroes");
    return true;
}

// Adds one entry to heads_ and headPositions_ for each row of heroList_, even where the picture is
// missing, so one index serves all three.
void SelectHeroView::buildHeads() {
    const float shift = isIphone5() ? kTallLineShift : 0;
    for (std::size_t i = 0; i < heroList_->count(); ++i) {
        auto* row = static_cast<PlayerHeroConfig*>(heroList_->objectAtIndex(i));
        HeroConfig* kind = row->getConfig();
        // Its line is its world; its place the count of earlier heads of that world.
        int k = 0;
        // The third head of world 2 counts two of its own world before it and stands at x 60 + 45
        // * 2 = 150, y 362, or y 450 on the tall screen.
        for (std::size_t j = 0; j < i; ++j)
            if (static_cast<PlayerHeroConfig*>(heroList_->objectAtIndex(j))->getConfig()->world ==
                kind->world)
                ++k;
        const engine::Point at(kFirstHeadX + kHeadStep * static_cast<float>(k),
                               kLineY[kind->world - 1] + shift);
        headPositions_.push_back(at);
        // A hero with any other value gets the gray picture and a lock; ccTouchEnded tests the
        // same field.
        const bool selectable = row->select == 1;
        engine::Sprite* head =
            pictureAt(this, selectable ? kind->getHeadImage(0) : kind->getGrayHeadImage(0), at, kHeadZ);
        if (head) scaleNodeToSize(head, kHeadSize, kHeadSize);
        heads_.push_back(head);
        if (!selectable) {
            // (40 - 16) / 2 = 12: moved right and down by this much, the lock's edges meet the
            // head's lower right corner.
            const float corner = (kHeadSize - kLockSize) / 2;
            if (engine::Sprite* lock = pictureAt(this, kLock, at + engine::Point(corner, -corner), kLockZ))
                scaleNodeToSize(lock, kLockSize, kLockSize);
        }
    }
}

// Runs over the full table, not just heroList_, so rows without a head here count towards the
// bars' full length too. Must come before showValues, which divides by these maxima.
void SelectHeroView::computeMaxima() {
    maxima_.fill(0);
    engine::Dictionary* rows = GameConfig::getConfig("PlayerHeroConfig");
    if (!rows) return;
    for (const auto& entry : *rows) {
        auto* row = dynamic_cast<PlayerHeroConfig*>(entry.second);
        if (!row) continue;
        for (int value = 0; value < kValueCount; ++value)
            maxima_[value] = std::max(maxima_[value], static_cast<float>(valueOf(row, value)));
    }
}

// Creates the labels, bars and buttons once with placeholder content, which initShowHero and
// showValues then replace. It must run before either, as both use the labels unchecked.
void SelectHeroView::buildPanel() {
    const float shift = isIphone5() ? kTallPanelShift : 0;
    const engine::Point up(0, shift);
    nameLabel_ = engine::LabelTTF::create("", "Arial", kNameFontSize);
    nameLabel_->setPosition(kNameAt + up);
    addChild(nameLabel_, kHeadZ);
    description_ = ScrollTextView::create(getTouchPriority() + 1);
    // Below the screen's own priority: its touches must not hide the heads' touches.
    description_->initWithString("", kDescriptionColour, kDescriptionFontSize, kDescriptionWidth,
                                 kDescriptionHeight);
    description_->setPosition(kDescriptionAt + up);
    addChild(description_, kHeadZ);
    for (int value = 0; value < kValueCount; ++value) {
        // Rows go down from 220 in steps of 17: value 3 sits at 169, or at 213 on the tall screen.
        const float y = kFirstValueY - kValueStep * static_cast<float>(value) + shift;
        valueLabels_[value] = engine::LabelTTF::create("0", "Arial", kValueFontSize);
        valueLabels_[value]->setPosition(engine::Point(kValueLabelX, y));
        addChild(valueLabels_[value], kHeadZ);
        // The anchor at the left middle makes scaling in x shorten the bar from its right end.
        if ((bars_[value] = pictureAt(this, kBar, engine::Point(kBarX, y), kHeadZ)))
            bars_[value]->setAnchorPoint(engine::Point(0, 0.5f));
        grades_[value] = nullptr;
    }
    engine::MenuItemImage* confirm = engine::MenuItemImage::create(
        kConfirmPicture, kConfirmPicture, this, menu_selector(SelectHeroView::menuCallback));
    engine::MenuItemImage* back = engine::MenuItemImage::create(kBackPicture, kBackPicture, this,
                                                                menu_selector(SelectHeroView::menuCallback));
    engine::Menu* menu = engine::Menu::create();
    if (confirm) {
        confirm->setTag(kConfirmTag);
        confirm->setPosition(kConfirmAt + up);
        menu->addChild(confirm);
    }
    if (back) {
        back->setTag(kBackTag);
        back->setPosition(kBackAt + up);
        back->setEnabled(false);
        menu->addChild(back);
    }
    confirm_ = confirm;
    back_ = back;
    // With the menu at the origin, the items' positions are plain layer coordinates.
    menu->setPosition(engine::Point(0, 0));
    menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
    addChild(menu, kHeadZ);
}

// Null for a negative index or before init has made the list. Without the sign check the cast
// would turn -1 into a huge unsigned index.
PlayerHeroConfig* SelectHeroView::rowAt(int index) const {
    if (!heroList_ || index < 0) return nullptr;
    return static_cast<PlayerHeroConfig*>(heroList_->objectAtIndex(static_cast<std::size_t>(index)));
}

engine::Sprite* SelectHeroView::getHead(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < heads_.size() ? heads_[index] : nullptr;
}

engine::Point SelectHeroView::getHeadPosition(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < headPositions_.size() ? headPositions_[index]
                                                                                 : engine::Point();
}

engine::MenuItem* SelectHeroView::getButton(int tag) const {
    return tag == kConfirmTag ? confirm_ : tag == kBackTag ? back_ : nullptr;
}

// Shows hero `index` and makes it the one Confirm uses. The row is checked before the first write,
// so a refused index changes nothing. `select` isn't tested here but in ccTouchEnded.
void SelectHeroView::initShowHero(int index) {
    PlayerHeroConfig* row = rowAt(index);
    HeroConfig* kind = row ? row->getConfig() : nullptr;
    if (!kind) {
        engine::log(engine::LogLevel::Warning, "hero choice: no hero %d", index);
        return;
    }
    const float shift = isIphone5() ? kTallPanelShift : 0;
    // 1. Name and description.
    selectedIndex_ = index;
    nameLabel_->setString(kind->getName());
    description_->setString(kind->getDescription());
    // 2. The element.
    if (kind->attr >= 0 && kind->attr < kElementCount)
        replacePicture(elementIcon_, this, HeroConfig::getAttributeImage(kind->attr),
                       kElementAt + engine::Point(0, shift), kHeadZ);
    // 3. The values.
    showValues(row);
    // 4. The marker and the clip at the head.
    const engine::Point head = getHeadPosition(index);
    // Made at the first show and only moved afterwards; while the picture is missing, each show
    // tries again.
    if (!marker_ && (marker_ = pictureAt(this, kMarker, head, kMarkerZ)))
        scaleNodeToSize(marker_, kMarkerSize, kMarkerSize);
    if (marker_) marker_->setPosition(head);
    showEffect(head);
    // 5. The attack pattern.
    if (kind->cType >= 1 && kind->cType <= 4)
        replacePicture(attackPattern_, this, kAttackPatterns[kind->cType - 1],
                       kAttackPatternAt + engine::Point(0, shift), kHeadZ);
}

// A bar's scale is the value's share of the table maximum: 150 of 200 gives 0.75.
void SelectHeroView::showValues(const PlayerHeroConfig* row) {
    for (int value = 0; value < kValueCount; ++value) {
        const int shown = valueOf(row, value);
        valueLabels_[value]->setString(converIntToString(shown));
        // A maximum of 0 leaves the bar empty.
        const float maximum = maxima_[value];
        // The test avoids a division by zero, and the clamp keeps a negative value from flipping
        // the bar.
        const float fraction =
            maximum > 0 ? std::clamp(static_cast<float>(shown) / maximum, 0.0f, 1.0f) : 0.0f;
        if (bars_[value]) bars_[value]->setScaleX(fraction);
        const int grade = gradeOf(row, value);
        const std::string file = formatText("ui/loading/att%d.png", grade);
        // Read from the label, so the grade lines up on both screen heights without working out
        // the shift again.
        const float y = valueLabels_[value]->getPositionY();
        // After a failed replacement the slot still holds the former hero's grade, so it's hidden
        // rather than shown for the wrong hero. The next success puts a new sprite there.
        if (!replacePicture(grades_[value], this, file, engine::Point(kGradeX, y), kHeadZ)) {
            engine::log(engine::LogLevel::Info, "hero choice: no grade picture %s", file.c_str());
            if (grades_[value]) grades_[value]->setVisible(false);
        } else {
            grades_[value]->setVisible(true);
        }
    }
}

// Replaces the clip instance at each call, while the stage that makes the instances is loaded once
// and kept. If the package can't be loaded, the screen works on without a clip and the next call
// tries again.
void SelectHeroView::showEffect(const engine::Point& at) {
    if (effect_) {
        effect_->removeSelf();
        // Cleared at once, because the early return below would otherwise leave a pointer to a
        // removed clip.
        effect_ = nullptr;
    }
    if (!effectStage_) {
        effectStage_ = dynamic_cast<QFXMovieClipStage*>(
            QFResourceCenter::sharedInstance()->loadQfxAniNode(kEffectPackage, true));
        if (!effectStage_) {
            engine::log(engine::LogLevel::Warning, "hero choice: no clip package %s", kEffectPackage);
            return;
        }
        addChild(effectStage_, kEffectZ);
    }
    effect_ = effectStage_->createMovieClipInstanceByName(kEffectClip);
    if (!effect_) return;
    effect_->setRepeat(-1);
    effect_->setScale(kEffectScale);
    effect_->setPosition(at);
}

// Looks for the row whose id equals the main hero's configID. With no player, no hero or no match,
// the hero already on show stays, and the buttons are disabled all the same.
void SelectHeroView::initShowHeroForTuto() {
    auto* player = dynamic_cast<orn::Player*>(GameData::getInstance()->getHostPlayer());
    PlayerHero* hero = player ? player->getMainPlayerHero() : nullptr;
    int found = -1;
    for (std::size_t i = 0; hero && i < heroList_->count(); ++i)
        if (static_cast<PlayerHeroConfig*>(heroList_->objectAtIndex(i))->id == hero->configID)
            found = static_cast<int>(i);
    if (found >= 0)
        initShowHero(found);
    else
        engine::log(engine::LogLevel::Warning, "hero choice: the main hero is no starting hero");
    if (confirm_) confirm_->setEnabled(false);
    if (back_) back_->setEnabled(false);
}

// Tests the touch against squares around the stored positions, not the sprites, so a hero whose
// picture is missing can still be picked. For the head at (60, 412) that's x 40 to 80 and y 392 to
// 432, edges included.
void SelectHeroView::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Point at = convertTouchToNodeSpace(touch);
    const float half = kHeadSize / 2;
    for (std::size_t i = 0; i < headPositions_.size(); ++i) {
        const engine::Point& head = headPositions_[i];
        if (at.x < head.x - half || at.x > head.x + half || at.y < head.y - half || at.y > head.y + half)
            continue;
        PlayerHeroConfig* row = rowAt(static_cast<int>(i));
        // A locked head uses up the touch: nothing changes and no other head is tried.
        if (row && row->select == 1) initShowHero(static_cast<int>(i));
        return;
    }
}

// Both buttons land here and are told apart by tag. A sender that isn't a Node counts as tag 0 and
// only plays the sound.
void SelectHeroView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : 0;
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
    if (tag == kBackTag) {
        // Removal may destroy this screen, so no member may be used after it.
        removeFromParentAndCleanup(true);
        return;
    }
    if (tag != kConfirmTag) return;
    PlayerHeroConfig* row = rowAt(selectedIndex_);
    HeroConfig* kind = row ? row->getConfig() : nullptr;
    if (!kind) return;
    // Written at each confirmation before the form is asked to create the player, so a changed
    // choice replaces the earlier one.
    GameData::getInstance()->chosenHeroKind = row->id;
    if (!form_) {
        LoadingInputView* form = LoadingInputView::create(getTouchPriority() - kFormPriorityOffset);
        // form_ stays null on failure, so the next confirmation starts over with a new form.
        if (!form || !form->initWithType(LoadingInputView::kCreateMode)) return;
        form->setVisible(false);
        addChild(form, kFormZ);
        // Held by a reference of its own besides being a child, so form_ stays valid even if the
        // form leaves this layer; the destructor releases it.
        form->retain();
        form_ = form;
    }
    form_->createPlayer(kind->getName());
}

void SelectHeroView::removeThisView(engine::Object*) {
    removeFromParentAndCleanup(true);
}
