/*
 * Shows an activity's level bands as a table and starts a timed fight in the band that is touched.
 * startBand checks the cost, the hero level and the stamina, and dialogBtnClik1 then checks the
 * room in both bags before the fight begins. Too little stamina or a full bag leads to a dialog
 * that may send a request, and requestKind tells the shared reply handler what its message should
 * lead to. bandIndex keeps the chosen band across these dialogs. The table appears with initAct,
 * which has to follow init.
 */
#include "screens/front/adventure/InfiniteBattleView.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "data/GameAct.h"
#include "data/GameError.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/StaminaRefill.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/GameActCells.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr uint8_t kDimAlpha = 127;
const char* const kBackground = "ui/others/gameActBG.png";
const char* const kCloseImage = "ui/common/x.png";
const char* const kClosePressed = "ui/common/x-2.png";
// The close button's top-left corner from the visible screen's top-left corner.
const engine::Point kCloseOffset(284, -40), kTallCloseOffset(284, -98.75f);
constexpr int kMenuPriorityOffset = 128;
constexpr float kTableX = 30, kTableBelowCentre = 160;
constexpr int kDialogPriorityOffset = 1000;
constexpr int kDialogZ = 1000;
// These kinds also give the bag number sent to the server: kind minus 2, so equipment is 0 and
// skills are 1.
constexpr int kEquipmentBag = 2, kSkillBag = 3;
constexpr int kCapacityBook = 7;
constexpr int kBagPlacesNeeded = 1;
// The activities window, which the close opens again.
constexpr int kActivitiesPriority = -801000, kActivitiesZ = 1000;
const char* const kCloseSound = "close.wav";

GameData* game() {
    return GameData::getInstance();
}

// Half the visible size is added to the visible origin, because the visible area need not begin at
// (0, 0).
engine::Point visibleCentre() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    return engine::Point(origin.x + size.width / 2, origin.y + size.height / 2);
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

}  // namespace

// Both proxies are bound to this view and serve the refill and the book request alike.
InfiniteBattleView::InfiniteBattleView()
    : successProxy(this, &InfiniteBattleView::onSuccCallBack),
      failureProxy(this, &InfiniteBattleView::onFailCallBack) {}

// The proxies point back at this view, so they are made invalid before it goes. The activity is
// released to balance the retain in initAct.
InfiniteBattleView::~InfiniteBattleView() {
    successProxy.setInvalid();
    failureProxy.setInvalid();
    if (activity) activity->release();
}

// Builds the fixed parts alone; the table needs an activity and waits for initAct.
bool InfiniteBattleView::init() {
    if (!CustomerLayer::init()) return false;
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha));
    dim->setPosition(engine::Point(0, 0));
    addChild(dim);
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(visibleCentre());
        addChild(background);
    }
    if (engine::MenuItemImage* close = engine::MenuItemImage::create(
            kCloseImage, kClosePressed, this, menu_selector(InfiniteBattleView::menuCallback))) {
        engine::Director* director = engine::Director::getInstance();
        const engine::Point origin = director->getVisibleOrigin();
        const engine::Point topLeft(origin.x, origin.y + director->getVisibleSize().height);
        close->setTag(kCloseTag);
        close->setAnchorPoint(engine::Point(0, 1));
        // The anchor (0, 1) makes this the button's top-left corner. With the origin at (0, 0) and
        // a visible height of 480, the ordinary offset gives (284, 440).
        close->setPosition(topLeft + (isIphone5() ? kTallCloseOffset : kCloseOffset));
        engine::Menu* menu = engine::Menu::createWithItem(close);
        menu->setPosition(engine::Point(0, 0));
        menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
        addChild(menu);
    }
    return true;
}

// May be called again with another activity: the old table is removed and a new one built. The new
// activity is retained before the old one is released, so passing the same object twice does not
// free it in between.
void InfiniteBattleView::initAct(GameAct* act) {
    if (act) act->retain();
    if (activity) activity->release();
    activity = act;
    if (bandTable) bandTable->removeFromParentAndCleanup(true);
    // The view is the table's data source and answers from activity, which is why that is set
    // first.
    bandTable = engine::TableView::create(this, engine::Size(kTableWidth, kTableHeight));
    bandTable->setDirection(engine::ScrollViewDirection::Vertical);
    bandTable->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    bandTable->setDelegate(this);
    bandTable->setAnchorPoint(engine::Point(0, 0));
    // Places the table's bottom-left corner 160 below the centre; a centre at y 240 gives 80.
    bandTable->setPosition(engine::Point(kTableX, visibleCentre().y - kTableBelowCentre));
    addChild(bandTable);
}

// --- the band table ---------------------------------------------------------------------------------

void InfiniteBattleView::scrollViewDidScroll(engine::ScrollView*) {}
void InfiniteBattleView::scrollViewDidZoom(engine::ScrollView*) {}

// Rows and bands share their numbering, so the row index is passed on as the band.
void InfiniteBattleView::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (cell) startBand(static_cast<int>(cell->getIdx()));
}

engine::Size InfiniteBattleView::cellSizeForTable(engine::TableView*) {
    return engine::Size(kTableWidth, kRowHeight);
}

// Takes a used cell if the table has one, otherwise makes a new one. The row is filled in either
// case, since a reused cell still shows the band it had before.
engine::TableViewCell* InfiniteBattleView::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = makeGameActCell();
    if (!cell) cell = engine::TableViewCell::create();  // no activity row installed: an empty row
    // The plain fallback cell does not have this role, so the cast gives null and the row stays
    // blank.
    if (auto* row = dynamic_cast<GameActCellRole*>(cell))
        row->initWithConfig(activity, 1, static_cast<int>(idx));
    return cell;
}

// The list of minimum levels sets the number of rows. Without an activity or that list the table
// is empty.
unsigned InfiniteBattleView::numberOfCellsInTableView(engine::TableView*) {
    return activity && activity->minLevels ? static_cast<unsigned>(activity->minLevels->count()) : 0;
}

// --- the band start -----------------------------------------------------------------------------------

void InfiniteBattleView::startBand(int band) {
    // 1. Every band needs its cost; a shorter list refuses the band rather than read past its end.
    bandIndex = band;
    // The band is stored before the checks because the fight may start much later, after a refill,
    // when the argument is gone.
    if (!activity) return;
    const int minimum = activity->getMinLevelNeed(band);
    const int maximum = activity->getMaxLevelNeed(band);
    int cost = 0;
    if (!activity->getNeedStam(band, cost)) {
        engine::log(engine::LogLevel::Warning, "endless cave: band %d has no stamina cost", band);
        game()->showCommonMessage(DataManager::kUnknownError, 1);
        return;
    }
    // 2.
    orn::Player* host = ModelContext::hostPlayer();
    if (!host) {
        engine::log(engine::LogLevel::Warning, "endless cave: no host player");
        return;
    }
    // Both limits are inclusive: a band from 20 to 30 takes levels 20 and 30 and refuses 19 and
    // 31. The level compared is the host's highest hero level.
    const int level = host->getMaxHeroLevel();
    if (level > maximum || level < minimum) {
        game()->showCommonMessage(getLocalizedString("PVP:PLAYER_LV_WRONG", "玩家等级不满足条件"), 1);
        return;
    }
    // 3.
    if (skipStaView(cost)) dialogBtnClik1(1);
}

// Returns true when the stamina covers the need, equality included: 30 against a cost of 30
// passes. Otherwise it offers a paid refill and returns false, so startBand stops and the flow
// goes on from buyStaminaDialogback.
bool InfiniteBattleView::skipStaView(int need) {
    orn::Player* host = ModelContext::hostPlayer();
    PlayerHero* hero = host ? host->getMainPlayerHero() : nullptr;
    // Without a main hero there is no stamina.
    if (hero && hero->stamine() >= need) return true;
    game()->showCommonMessage(
        getLocalizedString("SYS_SystemTipMsg", "系统提示"),
        formatLocalized("BattleBuyStaminaByGold", "体力不够，是否花费%d宝石完全恢复?", staminaRefillPrice()),
        this, dialog_selector(InfiniteBattleView::buyStaminaDialogback), COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
    return false;
}

// Button 1 accepts the refill. The fight is not started here but after the reply, through the OK
// of the success message. Any other button ends the attempt.
void InfiniteBattleView::buyStaminaDialogback(int button) {
    if (button == 1) send("HeroAction.recoverHeroSta", nullptr, kRefillRequest);
}

// The last step before the fight, reached directly from startBand or by the OK after a refill; the
// button value is not looked at. Equipment is checked first, so with both bags full the skill bag
// is reported on a later try.
void InfiniteBattleView::dialogBtnClik1(int) {
    orn::Player* host = ModelContext::hostPlayer();
    if (!host) return;
    // A count equal to the capacity is full: 50 cards in 50 places stop here, 49 go on.
    if (host->equipCardCapacity <= static_cast<int>(host->getAllEquips()->count())) {
        showCardCapacityDialogView(kEquipmentBag);
        return;
    }
    if (host->skillCardCapacity <= static_cast<int>(host->getAllSkills()->count())) {
        showCardCapacityDialogView(kSkillBag);
        return;
    }
    game()->startInitTimeFight(bandIndex);
}

// The kind is remembered because useItem receives just the item and the buy flag, and still has to
// know which bag to enlarge.
void InfiniteBattleView::showCardCapacityDialogView(int kind) {
    capacityKind = kind;
    engine::Layer* dialog =
        createScreen("CardCapacityDialogViewController", getTouchPriority() - kDialogPriorityOffset);
    // The cast gives null both for a missing screen and for one without this role, so a single
    // test covers the two cases.
    auto* role = dynamic_cast<CardCapacityDialogRole*>(dialog);
    if (!role) {
        engine::log(engine::LogLevel::Warning, "endless cave: no bag-full dialog to show");
        return;
    }
    role->initWithCardType(kind, kBagPlacesNeeded, this, callfunc_selector(InfiniteBattleView::dialogClose),
                           item_selector(InfiniteBattleView::useItem));
    addChild(dialog, kDialogZ);
}

// Accepts the capacity book alone, and no needsBuy above 1. For the skill bag with needsBuy 1, the
// arguments sent are 7, 1 and 1: the book, buy it first, bag 1.
void InfiniteBattleView::useItem(int itemId, int needsBuy) {
    if (itemId != kCapacityBook || needsBuy > 1) return;
    playSound(kCloseSound);
    const int bag = capacityKind >= kEquipmentBag ? capacityKind - kEquipmentBag : 0;
    send("ItemAction.useBook", orn::intArgumentList({kCapacityBook, needsBuy != 0 ? 1 : 0, bag}),
         kBookRequest);
}

// Closing the bag-full dialog needs no work here, as the fight has not been started.
void InfiniteBattleView::dialogClose() {}

// The OK after a bag book ends here, so the player touches a band again to start.
void InfiniteBattleView::dialogBtnClik(int) {}

// --- requests -------------------------------------------------------------------------------------

void InfiniteBattleView::send(const char* action, orn::OrnASObject* arguments, int kind) {
    // Set before sending, since onSuccCallBack reads it to tell a refill from a book. Without a
    // gateway nothing is sent and no reply follows.
    requestKind = kind;
    if (DataManager* gateway = game()->dataManager)
        gateway->send(action, &successProxy, &failureProxy, arguments, false, true, true);
}

void InfiniteBattleView::onSuccCallBack(orn::OrnASObject* payload, std::string) {
    GameData* state = game();
    orn::Player* player = orn::Player::generateByAmf(payload);
    if (!player) {
        engine::log(engine::LogLevel::Warning, "endless cave: the reply holds no player");
        state->showCommonMessage(DataManager::kUnknownError, 1);
        return;
    }
    // The player from the reply is stored before the message appears, because its OK can lead to
    // the bag checks, which ask for the host player again.
    state->setHostPlayer(player);
    // After a refill the OK goes on to the bag checks and the fight; after a bag book it does nothing.
    SEL_DialogHandler next = requestKind == kRefillRequest
                                 ? dialog_selector(InfiniteBattleView::dialogBtnClik1)
                                 : dialog_selector(InfiniteBattleView::dialogBtnClik);
    state->showCommonMessage(getLocalizedString("ITEM_UseSucc", "使用成功"), this, next);
}

// A missing error object is shown as the unknown error, so the player gets a message either way.
void InfiniteBattleView::onFailCallBack(orn::GameError* error, std::string) {
    game()->showCommonMessage(error ? error->errorMessage : std::string(DataManager::kUnknownError), 1);
}

// --- closing and touches ----------------------------------------------------------------------------

void InfiniteBattleView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    // Keeps the view alive after it leaves its parent, as the method still has work to do.
    engine::Retained<InfiniteBattleView> self(this);
    playSound(kCloseSound);
    removeFromParentAndCleanup(true);
    engine::Layer* activities = createScreen("GameActViewController", kActivitiesPriority);
    // The activities window goes on the shared window layer, because this view is off the tree by
    // now.
    if (activities && game()->windowLayer) game()->windowLayer->addChild(activities, kActivitiesZ);
}

// The base class decides whether the touch is taken. If it is, the table gets it by hand, and its
// own answer is not used, so the view keeps touches that miss the table.
bool InfiniteBattleView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!CustomerLayer::ccTouchBegan(touch, event)) return false;
    if (bandTable) bandTable->ccTouchBegan(touch, event);
    return true;
}

// The table is null until initAct, hence the test in these handlers.
void InfiniteBattleView::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (bandTable) bandTable->ccTouchMoved(touch, event);
}

void InfiniteBattleView::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (bandTable) bandTable->ccTouchEnded(touch, event);
}

// A cancelled touch is passed on too, so that the table hears the end of what ccTouchBegan gave
// it.
void InfiniteBattleView::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (bandTable) bandTable->ccTouchCancelled(touch, event);
}
