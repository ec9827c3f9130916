/*
 * Runs the screen of one area's chapters: it draws an icon per open chapter, turns a tap into a
 * manual or automatic fight, and plays the clear and unlock clips after a fight. initWithAreaId
 * must follow init and fills the sorted chapter list, whose indices the icons, stamina labels,
 * taps and selectedIndex share. A tap passes the bag and stamina checks before a fight starts; the
 * buying requests answer through the two proxies and lead back to the fight choice. The fight
 * notification rebuilds the icons and, on a first clear, runs a timed chain that blocks touches
 * and may end by switching to tab 1.
 */
#include "screens/front/adventure/ChapterViewController.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "data/AreaConfig.h"
#include "data/EquipmentConfig.h"
#include "data/ItemConfig.h"
#include "data/GameError.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/StaminaRefill.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/front/adventure/AutoFightSelectDialog.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/NodeFit.h"
#include "ui/kit/QFImageSprite.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

const char* const kBackground = "ui/map/chapterBG.jpg";
const char* const kIconTexture = "animation/tools/battleicon.png";
const char* const kIconPackage = "animation/tools/battleicon";
const char* const kIconClip = "fight.icon";
const char* const kCloseImage = "ui/common/x.png";
const char* const kClosePressed = "ui/common/x-2.png";
const engine::Point kClosePosition(268, 460), kTallClosePosition(268, 548);
constexpr int kMenuPriorityOffset = 128;
constexpr int kIconLayerZ = 100;
constexpr int kMarkerLayerZ = 500;
constexpr int kDialogPriorityOffset = 1000;
// Dialogs stand above the icons (100) and the markers (500), while the stamina labels and plates
// (20 and 19) lie beneath the icons.
constexpr int kDialogZ = 1000;
constexpr int kResultPriority = -1200000, kResultZ = 1200000;
constexpr float kNormalHeight = 480, kTallHeight = 568;
// Icons: a playable one plays from frame 15, a cleared one stands at frame 56.
constexpr int kPlayableFrame = 15, kClearedFrame = 56;
constexpr int kIconLookLayers = 7;  // layers 0 to 7 make the icon's look
constexpr int kMaxStars = 3;
// The stamina label and its plate, from the icon's point.
const engine::Point kStaminaLabelOffset(-60, 6), kStaminaPlateOffset(-74, 6);
constexpr float kStaminaFontSize = 12;
const engine::Size kStaminaLabelBox(129, 22);
const engine::Color3B kStaminaColour(255, 152, 51);
constexpr int kStaminaLabelZ = 20, kStaminaPlateZ = 19;
const char* const kStaminaPlate = "ui/others/staminaBg.png";
constexpr float kStaminaPlateWidth = 72.5f, kStaminaPlateHeight = 14;
// The marker of a chapter in the player's "advFMiss" list.
const char* const kMarker = "ui/others/advImage.png";
constexpr float kMarkerSize = 20;
const engine::Point kMarkerOffset(-12, -2);
// Requests.
constexpr int kUseRequest = 0, kAutoFightRequest = 1;
constexpr int kEquipmentBag = 2, kSkillBag = 3;
constexpr int kCapacityBook = 7;
const char* const kTutoSecondFight = "TUTO_START_SECOND_FIGHT_1";
const char* const kCloseSound = "close.wav";

// ccTouchEnded turns y over with this height and getTouchAreaPixelRGB turns it back, so both must
// use the same value for the height to cancel out.
float screenHeight() {
    return isIphone5() ? kTallHeight : kNormalHeight;
}

GameData* game() {
    return GameData::getInstance();
}

ChapterConfig* chapterAt(engine::Array* list, int index) {
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->count()) return nullptr;
    return dynamic_cast<ChapterConfig*>(list->objectAtIndex(static_cast<std::size_t>(index)));
}

// Entries that are not chapters get the largest int, so sorting moves them behind the real
// chapters and the indices of those stay without gaps.
int idOf(engine::Object* object) {
    auto* chapter = dynamic_cast<ChapterConfig*>(object);
    return chapter ? chapter->id : INT_MAX;
}

void sortByGid(engine::Array* list) {
    list->sort([](engine::Object* a, engine::Object* b) { return idOf(a) < idOf(b); });
}

// Gives the position in the list passed in, which is not valid for another list unless that one is
// sorted the same way; -1 means a null list or no match.
int indexOfGid(engine::Array* list, int id) {
    if (!list) return -1;
    for (std::size_t i = 0; i < list->count(); ++i)
        if (idOf(list->objectAtIndex(i)) == id) return static_cast<int>(i);
    return -1;
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

}  // namespace

ChapterViewController::ChapterViewController()
    : successProxy(this, &ChapterViewController::onSuccCallBack),
      failureProxy(this, &ChapterViewController::onFailCallBack) {
    // The newest screen registers itself here, and the destructor clears the pointer only if it
    // still names this object, so an old screen that dies late doesn't wipe out its successor.
    game()->chapterScreen = this;
    engine::NotificationCenter::getInstance().addObserver(
        this, callfuncO_selector(ChapterViewController::startTutoFight), kTutoSecondFight);
    // Despite the notification's name the handler also deals with a lost fight, by reading "win"
    // from the dictionary it gets.
    engine::NotificationCenter::getInstance().addObserver(
        this, callfuncO_selector(ChapterViewController::chapterStatusChange), "PLAYER_FIGHT_WIN_WITH_NPC");
}

ChapterViewController::~ChapterViewController() {
    // Both proxies were built with this screen's address, so they are marked invalid before
    // anything else is taken down.
    successProxy.setInvalid();
    failureProxy.setInvalid();
    if (game()->chapterScreen == this) game()->chapterScreen = nullptr;
    if (chapters) chapters->release();
    if (staminaLabels) staminaLabels->release();
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    if (auto* scene = dynamic_cast<HelloWorld*>(game()->mainScene))
        if (engine::Layer* tabBar = scene->getBottomView()) tabBar->setTouchEnabled(true);
}

void ChapterViewController::onExit() {
    // Touch dispatch comes back as the screen goes (its destruction follows; the director may be
    // gone by then).
    engine::Director::getInstance()->getTouchHolds()->releaseAll();
    CustomerLayer::onExit();
}

bool ChapterViewController::init() {
    if (!CustomerLayer::init()) return false;
    // Made here because showMovieClip reads its count without a null check; the retain is paired
    // with the release in the destructor.
    staminaLabels = engine::Array::create();
    staminaLabels->retain();
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setAnchorPoint(engine::Point(0, 0));
        background->setPosition(engine::Point(0, 0));
        addChild(background);
    }
    selectedIndex = -1;
    engine::TextureCache::getInstance().addImage(kIconTexture);
    if (engine::MenuItemImage* close = engine::MenuItemImage::create(
            kCloseImage, kClosePressed, this, menu_selector(ChapterViewController::closeBtnPress))) {
        close->setAnchorPoint(engine::Point(0, 1));
        close->setPosition(isIphone5() ? kTallClosePosition : kClosePosition);
        engine::Menu* menu = engine::Menu::createWithItem(close);
        menu->setPosition(engine::Point(0, 0));
        menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
        addChild(menu);
    }
    // refreshAdvLayer empties this layer without checking it, so it has to exist before
    // initWithAreaId runs.
    markerLayer = engine::Layer::create();
    addChild(markerLayer, kMarkerLayerZ);
    return true;
}

// --- filling --------------------------------------------------------------------------------------

AreaConfig* ChapterViewController::area() const {
    // Looked up anew on each call, so after a configuration reload the result may be another
    // object than the one the chapter list was taken from.
    return configRow<AreaConfig>("AreaConfig", areaId);
}

void ChapterViewController::initWithAreaId(int id) {
    // 1.
    areaId = id;
    AreaConfig* row = area();
    if (!row) {
        engine::log(engine::LogLevel::Warning, "chapter screen: no area %d", id);
        return;
    }
    // Kept for finishChapterDialog, which compares it with the value after a fight to tell whether
    // the area was completed while this screen was open.
    areaMinStarsAtOpen = AreaConfig::areaMinStar(row);
    // 2.
    if (QFImageSprite* picture = QFImageSprite::create(row->getImage(), 0, 0)) {
        picture->setAnchorPoint(engine::Point(0, 0));
        addChild(picture);
    }
    // 3. The row's own list, sorted where it stands.
    if (chapters) chapters->release();
    chapters = row->chapters.get();
    if (chapters) {
        // The screen holds its own reference, so the list shown and its chapters outlive a reload
        // that replaces the area row.
        chapters->retain();
        sortByGid(chapters);
    }
    // 4.
    refreshChapters();
    // 5.
    const int count = chapters ? static_cast<int>(chapters->count()) : 0;
    ChapterConfig* last = chapterAt(chapters, count - 1);
    // Remembered for scheduleTest: replaying a last chapter that was already cleared on opening
    // must not run the ending again. An empty list gives 0.
    lastChapterStatusAtOpen = last ? last->getStatus(row) : 0;
}

engine::Point ChapterViewController::positionOf(ChapterConfig* chapter) const {
    // The chapter carries one rectangle per screen height, index 1 for the tall one, and its
    // origin is the point for the icon, label, marker and tap alike.
    return chapter->getRect(isIphone5() ? 1 : 0).origin;
}

void ChapterViewController::refreshChapters() {
    const int count = chapters ? static_cast<int>(chapters->count()) : 0;
    for (int i = 0; i < count; ++i) showMovieClip(i);
    refreshAdvLayer();
}

void ChapterViewController::showMovieClip(int index) {
    ChapterConfig* chapter = chapterAt(chapters, index);
    if (!chapter) return;
    // Stars are capped at 3, because hideLayers treats a larger number as out of range and would
    // then hide nothing.
    showMovieClip(index, chapter->getStatus(area()), std::min(chapter->getStat(), kMaxStars));
}

void ChapterViewController::showMovieClip(int index, int status, int stars) {
    ChapterConfig* chapter = chapterAt(chapters, index);
    // Status 0 draws neither icon nor label, so a locked chapter leaves no trace on the screen.
    if (!chapter || status == 0) return;
    if (!iconLayer) {
        // Created on first use, and again if the layer is missing after a fight.
        iconLayer = AnimationLayer::create(getTouchPriority() - 1);
        if (!iconLayer) return;
        addChild(iconLayer, kIconLayerZ);
    }
    const engine::Point at = positionOf(chapter);
    QFXMovieClipInstance* clip = iconLayer->addMovieClip(kIconClip, kIconPackage, at);
    if (clip) hideLayers(clip, status, stars);
    // The number of labels tells which chapters already have one, so redrawing the icons doesn't
    // double them. With two labels present, index 0 is skipped and index 2 gets the third. This
    // works as long as labels are added in index order without gaps. They are children of the
    // screen, not of iconLayer, and so survive its replacement.
    if (staminaLabels->count() <= static_cast<std::size_t>(index)) addStameLabel(chapter, at);
    if (!clip) return;
    if (status == 1)
        clip->gotoAndPlay(kPlayableFrame);
    else if (status == 2)
        clip->gotoAndStop(kClearedFrame);
}

void ChapterViewController::hideLayers(QFXMovieClipInstance* clip, int status, int stars) {
    if (!clip) return;
    // Playable: every layer of the look hidden. Cleared: layer 0 and one further layer per star stay.
    int first = kIconLookLayers + 1;
    // For status 2 with 2 stars, first becomes 3: layers 3 to 7 are hidden and 0, 1 and 2 stay.
    // Status 1 starts at 0 and hides all eight. A star count outside 0 to 3 leaves first at 8, so
    // the loop adds nothing.
    if (status <= 1)
        first = 0;
    else if (stars >= 0 && stars <= kMaxStars)
        first = stars + 1;
    std::vector<int> hidden;
    for (int layer = first; layer <= kIconLookLayers; ++layer) hidden.push_back(layer);
    clip->setHiddenLayersByArray(hidden);
}

void ChapterViewController::addStameLabel(ChapterConfig* chapter, const engine::Point& point) {
    engine::LabelTTF* label =
        engine::LabelTTF::create("STA: " + std::to_string(chapter->needSta), FONT_ZH_USE, kStaminaFontSize,
                                 kStaminaLabelBox, engine::TextHAlignment::Left);
    label->setColor(kStaminaColour);
    label->setAnchorPoint(engine::Point(0, 1));
    label->setPosition(point + kStaminaLabelOffset);
    addChild(label, kStaminaLabelZ);
    staminaLabels->addObject(label);
    if (engine::Sprite* plate = engine::Sprite::create(kStaminaPlate)) {
        plate->setAnchorPoint(engine::Point(0, 1));
        plate->setPosition(point + kStaminaPlateOffset);
        scaleNodeToSize(plate, kStaminaPlateWidth, kStaminaPlateHeight);
        addChild(plate, kStaminaPlateZ);
    }
}

void ChapterViewController::refreshAdvLayer() {
    // Emptied before the checks, so without a player or a list no old markers remain, and repeated
    // calls don't stack them.
    markerLayer->removeAllChildrenWithCleanup(true);
    orn::Player* host = ModelContext::hostPlayer();
    if (!host || !chapters) return;
    for (engine::Object* object : *chapters) {
        auto* chapter = dynamic_cast<ChapterConfig*>(object);
        if (!chapter || !host->checkAdvFMiss(chapter->id)) continue;
        engine::Sprite* marker = engine::Sprite::create(kMarker);
        if (!marker) continue;
        marker->setAnchorPoint(engine::Point(0, 0));
        scaleNodeToSize(marker, kMarkerSize, kMarkerSize);
        marker->setPosition(positionOf(chapter) + kMarkerOffset);
        markerLayer->addChild(marker);
    }
}

// --- the tap --------------------------------------------------------------------------------------

int ChapterViewController::getTouchAreaPixelRGB(const engine::Point& point) const {
    // No pixel is read: the result is the index of the chapter whose point lies nearest, or -1
    // when even that one is too far away.
    const float height = screenHeight();
    int best = -1;
    int bestDistance = INT_MAX;
    const int count = chapters ? static_cast<int>(chapters->count()) : 0;
    for (int i = 0; i < count; ++i) {
        ChapterConfig* chapter = chapterAt(chapters, i);
        if (!chapter) continue;
        const engine::Point at = positionOf(chapter);
        const float dx = point.x - at.x;
        // The point comes with y from the top, chapter points have y from the bottom. On the 480
        // screen a tap at height 200 arrives as 280; for a chapter at y 190 this gives 280 - 480 +
        // 190 = -10, the true difference.
        const float dy = (point.y - height) + at.y;
        const int distance = static_cast<int>(dx * dx + dy * dy);
        // The strict comparison lets the lower index win when two chapters are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // Both sides are squared distances, which spares a square root; the limit must be given
    // squared too.
    return best >= 0 && bestDistance <= kMaxSquaredDistance ? best : -1;
}

void ChapterViewController::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Point location = touch->getLocation();
    // 1.
    const int index = getTouchAreaPixelRGB(engine::Point(location.x, screenHeight() - location.y));
    if (index < 0) return;
    // 2.
    selectedIndex = index;
    // 3.
    if (dialogOpen) return;
    // The index comes from a search that passes over entries that aren't chapters, so the result
    // is not null here.
    ChapterConfig* chapter = chapterAt(chapters, index);
    const int status = chapter->getStatus(area());
    // 4.
    if (status != 0) {
        orn::Player* host = ModelContext::hostPlayer();
        if (!host) return;
        const int equipment = static_cast<int>(host->getAllEquips()->count());
        const int skills = static_cast<int>(host->getAllSkills()->count());
        // A bag counts as full once the count reaches the capacity, so 50 pieces in a bag of 50
        // stop the tap. Equipment is looked at first; with both bags full only its dialog appears.
        if (host->equipCardCapacity <= equipment) {
            // Takes the result of the call, so if no dialog could be made the flag stays false and
            // later taps aren't blocked.
            dialogOpen = showCardCapacityDialogView(1, kEquipmentBag);
            return;
        }
        if (host->skillCardCapacity <= skills) {
            dialogOpen = showCardCapacityDialogView(1, kSkillBag);
            return;
        }
    }
    // 5.
    if (status > 0 && skipStaView(chapter)) showFightSelectDialog();
}

bool ChapterViewController::skipStaView(ChapterConfig* chapter) {
    if (!chapter) return false;
    orn::Player* host = ModelContext::hostPlayer();
    PlayerHero* hero = host ? host->getMainPlayerHero() : nullptr;
    // True means the fight may go on. During the tutorial stamina is not required; otherwise a
    // missing hero counts as too little, and the offer to refill is shown instead.
    if ((hero && hero->stamine() >= chapter->needSta) || TutoHelper::getInstance()->isInTuto()) return true;
    game()->showCommonMessage(
        getLocalizedString("SYS_SystemTipMsg", "系统提示"),
        formatLocalized("BattleBuyStaminaByGold", "体力不够，是否花费%d宝石完全恢复?", staminaRefillPrice()),
        this, dialog_selector(ChapterViewController::buyStaminaDialogback),
        COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
    return false;
}

ChapterConfig* ChapterViewController::selectedChapter() const {
    return chapterAt(chapters, selectedIndex);
}

void ChapterViewController::showFightSelectDialog() {
    ChapterConfig* chapter = selectedChapter();
    if (!chapter) return;
    // Only a cleared chapter offers the automatic fight; any other starts the manual one straight
    // away.
    if (chapter->getStatus(area()) != 2) {
        startSelectedFight();
        return;
    }
    AutoFightSelectDialog* dialog = AutoFightSelectDialog::create(getTouchPriority() - kDialogPriorityOffset);
    if (!dialog) return;
    dialog->initWithTarget(this, dialog_selector(ChapterViewController::autoFightCallBack));
    addChild(dialog, kDialogZ);
}

void ChapterViewController::startSelectedFight() {
    ChapterConfig* chapter = selectedChapter();
    if (!chapter) return;
    // The fight takes a position in the area row's list: after a configuration reload that list is
    // no longer the one shown, so it is sorted the same way and the chapter found in it by its id.
    AreaConfig* row = area();
    engine::Array* list = row ? row->chapters.get() : nullptr;
    // The list this screen shows was already sorted in initWithAreaId, so sorting is needed only
    // when the row now has a different one.
    if (list && list != chapters) sortByGid(list);
    const int index = indexOfGid(list, chapter->id);
    if (index < 0) {
        engine::log(engine::LogLevel::Warning, "chapter screen: chapter %d is gone from area %d", chapter->id,
                    areaId);
        return;
    }
    game()->startFight(areaId, index);
}

void ChapterViewController::autoFightCallBack(int choice) {
    ChapterConfig* chapter = selectedChapter();
    if (!chapter) return;
    // The numbers are the dialog's tags; 2, its close button, matches neither branch and nothing
    // happens.
    if (choice == 0) {
        GameData* state = game();
        // Retained before the old one is released, because both may be the same chapter and the
        // release could otherwise destroy it. finishChapterDialog later reads currentChapter to
        // learn which chapter was fought.
        chapter->retain();
        if (state->currentChapter) state->currentChapter->release();
        state->currentChapter = chapter;
        send("FightAction.autoFight", orn::intArgumentList({areaId, chapter->id}), kAutoFightRequest);
    } else if (choice == 1) {
        startSelectedFight();
    }
}

// --- requests -------------------------------------------------------------------------------------

void ChapterViewController::send(const char* action, orn::OrnASObject* arguments, int kind) {
    // Replies carry no kind of their own here; onSuccCallBack reads this field to know how to take
    // the payload apart, so it is set before sending.
    requestKind = kind;
    if (DataManager* gateway = game()->dataManager)
        gateway->send(action, &successProxy, &failureProxy, arguments, false, true, true);
}

void ChapterViewController::buyStaminaDialogback(int button) {
    // The reply is a player like that of a used item, which is why it shares that request kind.
    // Any other button sends nothing.
    if (button == 1) send("HeroAction.recoverHeroSta", nullptr, kUseRequest);
}

void ChapterViewController::useItem(int itemId, int needsBuy) {
    if (itemId != kCapacityBook || needsBuy > 1) return;
    // Turns the kind stored by showCardCapacityDialogView into the request's bag number: 2 for
    // equipment becomes 0, and 3 for skills becomes 1.
    const int bag = capacityKind >= kEquipmentBag ? capacityKind - kEquipmentBag : 0;
    send("ItemAction.useBook", orn::intArgumentList({kCapacityBook, needsBuy != 0 ? 1 : 0, bag}),
         kUseRequest);
}

void ChapterViewController::hpRecoverCallback(int itemId, int choice) {
    recoveryItemId = itemId;
    // -1 goes on to the fight without an item, 0 uses the item, and any other value sends the
    // buying form. The two requests differ only in their last argument, 1 or 0.
    if (choice == -1)
        showFightSelectDialog();
    else if (choice != 0)
        buyAndUse();
    else
        sureAndUse();
}

void ChapterViewController::buyAndUse() {
    send("ItemAction.useItem", orn::intArgumentList({recoveryItemId, 1, 1}), kUseRequest);
}

void ChapterViewController::sureAndUse() {
    send("ItemAction.useItem", orn::intArgumentList({recoveryItemId, 1, 0}), kUseRequest);
}

bool ChapterViewController::showCardCapacityDialogView(int need, int kind) {
    // Stored first, since useItem gets only the item and the buy flag from the dialog and takes
    // the bag from here.
    capacityKind = kind;
    engine::Layer* dialog =
        createScreen("CardCapacityDialogViewController", getTouchPriority() - kDialogPriorityOffset);
    auto* role = dynamic_cast<CardCapacityDialogRole*>(dialog);
    if (!role) {
        engine::log(engine::LogLevel::Warning, "chapter screen: no bag-full dialog to show");
        return false;
    }
    role->initWithCardType(kind, need, this, callfunc_selector(ChapterViewController::dialogClose),
                           item_selector(ChapterViewController::useItem));
    addChild(dialog, kDialogZ);
    return true;
}

void ChapterViewController::dialogClose() {
    // Without this call from the dialog, ccTouchEnded would go on selecting chapters but never
    // start a fight again.
    dialogOpen = false;
}

void ChapterViewController::onSuccCallBack(orn::OrnASObject* payload, std::string) {
    GameData* state = game();
    if (requestKind == kUseRequest) {
        // For this kind the payload is the player itself, whereas the automatic fight's reply
        // holds it under "player".
        orn::Player* player = orn::Player::generateByAmf(payload);
        if (!player) {
            engine::log(engine::LogLevel::Warning, "chapter screen: the item reply holds no player");
            state->showCommonMessage(DataManager::kUnknownError, 1);
            return;
        }
        state->setHostPlayer(player);
        // The message's callback is dialogBtnClik, so closing it brings the player back to the
        // fight choice for the selected chapter.
        state->showCommonMessage(getLocalizedString("ITEM_UseSucc", "使用成功"), this,
                                 dialog_selector(ChapterViewController::dialogBtnClik));
        return;
    }
    if (requestKind != kAutoFightRequest) return;
    orn::OrnASObject* tree = payload ? payload->valueForKey("player") : nullptr;
    if (!tree || tree->getType() != orn::kTypeObject) {
        engine::log(engine::LogLevel::Warning, "chapter screen: the automatic fight's reply holds no player");
        state->showCommonMessage(DataManager::kUnknownError, 1);
        return;
    }
    // The main hero as it was: reading the reply's player updates the host player in place.
    if (state->levelUpHero) state->levelUpHero->release();
    // Cleared even when no level was gained, so a hero kept from an earlier fight isn't taken for
    // this one's.
    state->levelUpHero = nullptr;
    if (payload->valueForKey("levelUp")) {
        orn::Player* before = ModelContext::hostPlayer();
        if (PlayerHero* hero = before ? before->getMainPlayerHero() : nullptr) {
            hero->retain();
            state->levelUpHero = hero;
        }
    }
    // The host player is replaced before the result screen is made, so that screen already finds
    // the state after the fight.
    state->setHostPlayer(orn::Player::generateByAmf(tree));
    engine::Layer* result = createScreen("FightResultViewController", kResultPriority);
    engine::Node* scene = state->mainScene ? state->mainScene->sceneNode() : nullptr;
    if (result && scene) scene->addChild(result, kResultZ);
    orn::OrnASObject* win = payload->valueForKey("isWin");
    // A reply without "isWin" counts as a loss.
    const bool won = win && win->getIntValue() > 0;
    playSound(won ? "win.mp3" : "lose.mp3");
    if (auto* role = dynamic_cast<FightResultScreenRole*>(result)) role->initWithResult(payload, won ? 1 : 0);
}

void ChapterViewController::onFailCallBack(orn::GameError* error, std::string) {
    game()->showCommonMessage(error ? error->errorMessage : std::string(DataManager::kUnknownError), 1);
}

// --- leaving --------------------------------------------------------------------------------------

void ChapterViewController::startTutoFight(engine::Object*) {
    // The tutorial's fight ignores earlier taps and takes the first chapter, the one with the
    // lowest id.
    selectedIndex = 0;
    ChapterConfig* first = chapterAt(chapters, 0);
    if (first && skipStaView(first)) showFightSelectDialog();
}

void ChapterViewController::closeBtnPress(engine::Object* sender) {
    playSound(kCloseSound);
    backBtnPress(sender);
}

void ChapterViewController::backBtnPress(engine::Object*) {
    // Leaving the parent can drop the last reference, so this one keeps the object alive until the
    // method ends.
    engine::Retained<ChapterViewController> self(this);
    // Stops a pending scheduleTest or showDialog, which would otherwise carry on the clear
    // sequence, and perhaps change the tab, on a screen being closed.
    unscheduleAllSelectors();
    if (auto* scene = dynamic_cast<HelloWorld*>(game()->mainScene)) scene->removeAllAnimation();
    // The id is only forgotten, as releaseAll in the next line lifts this hold together with the
    // rest.
    clearHold_ = 0;
    engine::Director::getInstance()->getTouchHolds()->releaseAll();
    if (CustomerLayer* owner = getParentLayer())
        owner->popNormalLayer(this, true);
    else
        removeFromParentAndCleanup(true);
}

void ChapterViewController::dialogBtnClik(int) {
    showFightSelectDialog();
}

// --- after the fight ------------------------------------------------------------------------------

namespace {

constexpr int kClearFrame = 27, kUnlockFrame = 1;
constexpr float kClearSeconds = 1.0f, kUnlockSeconds = 7.0f / 12.0f;

// A missing dictionary, a missing key or a value of another type reads as 0, so a notification
// without usable data is handled like a loss.
int intOf(engine::Dictionary* info, const char* key) {
    auto* value = info ? info->get<engine::Integer>(key) : nullptr;
    return value ? value->getValue() : 0;
}

}  // namespace

void ChapterViewController::chapterStatusChange(engine::Object* object) {
    auto* info = dynamic_cast<engine::Dictionary*>(object);
    // 1. A fresh icon layer.
    if (iconLayer) iconLayer->removeFromParentAndCleanup(true);
    // Clips are added and not reused, so drawing into the old layer would pile new icons on the
    // old ones.
    iconLayer = AnimationLayer::create(getTouchPriority() - 1);
    if (iconLayer) addChild(iconLayer, kIconLayerZ);
    // 2. A first clear.
    if (intOf(info, "win") != 0 && intOf(info, "fightTimes") != 1) {
        refreshAdvLayer();
        const int index = indexOfGid(chapters, intOf(info, "chapterId"));
        if (index < 0) {
            engine::log(engine::LogLevel::Warning, "chapter screen: the fought chapter %d is not in area %d",
                        intOf(info, "chapterId"), areaId);
            return;
        }
        // The fought chapter and the one after it are left out, since finishChapter and
        // scheduleTest draw them with their clips. With five chapters and index 1, this loop draws
        // 0, the later one draws 3 and 4, and 2 appears after the clear clip.
        for (int i = 0; i < index; ++i) showMovieClip(i);
        finishChapter(index);
        const int count = static_cast<int>(chapters->count());
        for (int i = index + 2; i < count; ++i) showMovieClip(i);
    } else {
        // 3. A loss or a replay.
        refreshChapters();
    }
    GameData* state = game();
    // 4. Items.
    if (auto* items = info ? info->get<engine::Dictionary>("dialogGetItemMap") : nullptr) {
        // Keys are item ids as text and values are amounts: "7" with 3 reports three of item 7.
        // Unknown items and amounts of 0 or less give no message.
        for (const std::string& key : items->keys()) {
            auto* count = items->get<engine::Integer>(key);
            auto* row = configRow<ItemConfig>("ItemConfig", engine::parseLeadingInt(key.c_str()));
            if (!row || !count || count->getValue() <= 0) continue;
            state->showCommonMessage(
                formatLocalized("USER_getSomething", "恭喜您获得%d个%s", count->getValue(), row->getName()), 0);
        }
    }
    // 5. Equipment.
    if (auto* equips = info ? info->get<engine::Array>("dialogGetEquipArray") : nullptr) {
        // One message per entry, so an id listed twice is reported twice.
        for (engine::Object* object : *equips) {
            auto* id = dynamic_cast<engine::String*>(object);
            auto* row = id ? configRow<EquipmentConfig>("EquipmentConfig", engine::parseLeadingInt(id->getCString()))
                           : nullptr;
            if (!row) continue;
            state->showCommonMessage(formatLocalized("USER_getSomething2", "恭喜您获得%s", row->getName()), 0);
        }
    }
}

void ChapterViewController::finishChapter(int index) {
    ChapterConfig* chapter = chapterAt(chapters, index);
    if (!chapter || !iconLayer) return;
    // Carries the index over to scheduleTest, which gets no argument but the elapsed time.
    selectedIndex = index;
    if (QFXMovieClipInstance* clip = iconLayer->addMovieClip(kIconClip, kIconPackage, positionOf(chapter))) {
        clip->setRepeat(0);
        hideLayers(clip, 2, std::min(chapter->getStat(), kMaxStars));
        clip->gotoAndPlay(kClearFrame);
    }
    // Gives back the hold of an earlier clear first; its id would be overwritten by the next line
    // and could no longer be released singly.
    endClearHold();
    clearHold_ = engine::Director::getInstance()->getTouchHolds()->hold(this, kClearHoldSeconds,
                                                                         "chapter screen: clear animation");
    scheduleOnce(schedule_selector(ChapterViewController::scheduleTest), kClearSeconds);
}

void ChapterViewController::scheduleTest(float) {
    const int count = chapters ? static_cast<int>(chapters->count()) : 0;
    const int index = selectedIndex;
    // With five chapters, index 4 is the last and nothing is left to unlock. The ending runs only
    // if that chapter wasn't cleared on opening; in the other case just the touch hold is lifted,
    // so that touches come back on either path.
    if (index >= count - 1) {
        if (lastChapterStatusAtOpen != 2)
            showDialog(0);
        else
            endClearHold();
        return;
    }
    ChapterConfig* next = chapterAt(chapters, index + 1);
    if (!next || !iconLayer) {
        showDialog(0);
        return;
    }
    const engine::Point at = positionOf(next);
    if (QFXMovieClipInstance* clip = iconLayer->addMovieClip(kIconClip, kIconPackage, at)) {
        // The unlock clip repeats without end, while the clear clip was set to 0 repeats; the
        // chain goes on by timer and doesn't wait for either clip.
        clip->setRepeat(-1);
        hideLayers(clip, 1, 0);
        clip->gotoAndPlay(kUnlockFrame);
    }
    scheduleOnce(schedule_selector(ChapterViewController::showDialog), kUnlockSeconds);
    // The next chapter was skipped by chapterStatusChange, so its stamina label is added here
    // unless an earlier draw already made it.
    if (staminaLabels->count() <= static_cast<std::size_t>(index + 1)) addStameLabel(next, at);
}

// The float is there for the scheduler and is not used, hence the direct calls with 0. The hold is
// lifted first, so touches work again whether or not the tab then changes.
void ChapterViewController::showDialog(float) {
    endClearHold();
    finishChapterDialog();
}

void ChapterViewController::finishChapterDialog() {
    selectedIndex = -1;
    GameData* state = game();
    const int index = state->currentChapter ? indexOfGid(chapters, state->currentChapter->id) : -1;
    const int count = chapters ? static_cast<int>(chapters->count()) : 0;
    AreaConfig* row = area();
    // Goes on only if the fought chapter is the last one and the area's minimum stars rose from 0
    // to above 0 since opening. A rise from 0 to 1 passes; an area that stood at 1 on opening
    // stays on this screen.
    if (index < 0 || index != count - 1 || areaMinStarsAtOpen != 0 || !row || AreaConfig::areaMinStar(row) <= 0)
        return;
    playSound(kCloseSound);
    // Set before the tab change, so the id is already in place when the world map page comes up.
    state->newlyClearedAreaId = areaId;
    if (auto* scene = dynamic_cast<HelloWorld*>(state->mainScene)) scene->tabBarChange(1);
}

void ChapterViewController::endClearHold() {
    // Zero means no hold is held, which makes a second call harmless.
    if (clearHold_ == 0) return;
    engine::Director::getInstance()->getTouchHolds()->releaseHold(clearHold_);
    clearHold_ = 0;
}
