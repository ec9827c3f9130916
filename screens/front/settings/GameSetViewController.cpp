/*
 * Shows a table of wide buttons and maps each row to a caption and an action code, which runAction
 * turns into a stacked page or a call to the platform bridge. The number of rows follows the
 * system configuration, and captions and codes pass through the same row mapping so that they stay
 * in step. Touches arrive at the page, which forwards them to the table and remembers the current
 * one. When the table reports a touched cell, that remembered touch is handed to the cell. While
 * another screen is stacked on top, new touches and the close button are switched off.
 */
#include "screens/front/settings/GameSetViewController.h"

#include <array>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "data/SystemConfig.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "platform/DeviceQueries.h"
#include "platform/ZURManager.h"
#include "screens/front/LessonsListRole.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/GameIntroViewController.h"
#include "screens/front/settings/GameOptionsViewController.h"
#include "screens/front/settings/GameSetViewTableCell.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr float kDimTallY = -44.0f;
const engine::Point kClosePosition(284, 380);
constexpr int kCloseTag = 0;
const engine::Size kTableSize(320, 274);
const engine::Point kTablePosition(0, 91);
const engine::Size kCellSize(283, 50);

// Sizes both arrays below. An entry missing from one of them would still compile, leaving null
// texts in kCaptions or code 0 in kActions, so both lists have to be extended together with this
// number.
constexpr int kEntryCount = 5;
struct Caption {
    const char* key;
    const char* text;
};
constexpr Caption kCaptions[kEntryCount] = {
    {"UI:Button:GAME_OPTION_CELL", "Game Options"}, {"UI:Button:TUTORIALS", "Tutorials"},
    {"UI:Button:GAME_RULE_CELL", "Game Rules"},     {"UI:Button:RACE_INTRO_CELL", "World Introduction"},
    {"UI:Button:MORE_GAME_CELL", "More Games"},
};
// Matched with kCaptions by index: entry 0 runs code 0 and entry 4 runs code 7.
constexpr int kActions[kEntryCount] = {0, 1, 5, 6, 7};
// With "showReward" 0 the world introduction's entry is skipped from this row on.
constexpr int kFirstShiftedRow = 3;

constexpr int kPagePriority = -301000;
constexpr int kLessonsPriority = -801000;
constexpr int kLessonsType = 0;
constexpr const char* kLessonsList = "SelectTutoView";
constexpr const char* kPasswordPage = "GamePasswordSetViewController";
constexpr const char* kNotifyPage = "GameNotifySetView";
constexpr const char* kReferralPage = "GameReferralCodeViewController";

GameData* game() {
    return GameData::getInstance();
}

bool showsReward() {
    const SystemConfig* config = game()->systemConfig;
    // A configuration that is not there counts as no reward, which gives the shorter table of four
    // rows. The value is read at each call, so the row count and the mapping can change when the
    // configuration does.
    return config && config->showReward != 0;
}

// The table entry a row reads; never past the last one.
int entryOfRow(int row) {
    if (row < 0) return 0;
    // With showReward 0, rows 0 to 2 keep their entries and row 3 becomes entry 4, "More Games"; a
    // row 4 would give 5 and is held at 4. With the reward shown, row 3 stays entry 3.
    const int entry = !showsReward() && row >= kFirstShiftedRow ? row + 1 : row;
    return entry < kEntryCount ? entry : kEntryCount - 1;
}

// Built once for the process, as the strings table stands at the first use.
const std::array<std::string, kEntryCount>& captions() {
    static const std::array<std::string, kEntryCount> texts = [] {
        std::array<std::string, kEntryCount> built;
        for (int i = 0; i < kEntryCount; ++i)
            built[i] = getLocalizedString(kCaptions[i].key, kCaptions[i].text);
        return built;
    }();
    return texts;
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

}  // namespace

int GameSetViewController::rowCount() {
    return showsReward() ? kEntryCount : kEntryCount - 1;
}

// Uses the same mapping as actionOfRow. An index taken straight from the row would give the wrong
// caption after the skipped entry.
std::string GameSetViewController::captionOfRow(int row) {
    return captions()[entryOfRow(row)];
}

int GameSetViewController::actionOfRow(int row) {
    return kActions[entryOfRow(row)];
}

bool GameSetViewController::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);

    // Kept in a member because layerStackChanged switches the menu off and on.
    closeMenu_ = page_layout::addMenu(
        this, {page_layout::makeCloseItem(kClosePosition, this,
                                          menu_selector(GameSetViewController::menuCallback))});

    // The touch handlers use this pointer without a null check, so the page must not receive
    // touches before init has built the table.
    tableView = page_layout::addTable(this, kTableSize, kTablePosition);
    return true;
}

void GameSetViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    playSound("close.wav");
    // The page does not remove itself; closing means asking the main scene for tab 0. Without a
    // main scene the page stays open and only a warning is logged.
    if (auto* scene = dynamic_cast<HelloWorld*>(game()->mainScene))
        scene->tabBarChange(0);
    else
        engine::log(engine::LogLevel::Warning, "settings: no main scene to return to");
}

// --- the dispatcher -------------------------------------------------------------------------------

void GameSetViewController::runAction(int code) {
    switch (code) {
        case 0:
            pushPage(GameOptionsViewController::create(kPagePriority), true);
            break;
        case 1: {
            engine::Layer* list = createScreen(kLessonsList, kLessonsPriority);
            // The type is set before the page is pushed. If the screen could not be created, both
            // casts give null and pushPage ignores it.
            if (auto* role = dynamic_cast<LessonsListRole*>(list)) role->initWithType(kLessonsType);
            pushPage(dynamic_cast<CustomerLayer*>(list), false);
            break;
        }
        case 2:
            pushNamedPage(kPasswordPage, kPagePriority, true);
            break;
        case 3:
            showFaceBookInfo();
            break;
        case 4:
            pushNamedPage(kNotifyPage, kPagePriority, true);
            break;
        case 5:
            pushHelpPage("SYS_GameIntro", "三界介绍", 2);
            break;
        case 6:
            pushHelpPage("SYS_GameRule", "游戏规则", 1);
            break;
        case 7:
            ZURManager::getInstance()->showOffWall();
            break;
        case 8: {
            std::string address = game()->privacyPage;
            if (address.empty())
                address = engine::UserDefault::getInstance().getStringForKey(kPrivacyPageSetting);
            if (address.empty()) address = kDefaultPrivacyPage;
            ZURManager::getInstance()->showExtWebView(address);
            break;
        }
        case 10:
            pushNamedPage(kReferralPage, kPagePriority, true);
            break;
        case 11:
            showRedeemView();
            break;
        default:
            break;
    }
}

void GameSetViewController::pushPage(CustomerLayer* page, bool withSound) {
    // Accepts null so that callers can pass on the result of a create call unchecked; in that case
    // there is no opening sound either.
    if (!page) return;
    if (withSound) playSound("open.wav");
    pushNormalLayer(page, true);
}

void GameSetViewController::pushNamedPage(const char* className, int touchPriority, bool withSound) {
    // Null covers two cases, a name for which no screen was created and a screen that is not a
    // CustomerLayer. Both are logged with the name asked for.
    auto* page = dynamic_cast<CustomerLayer*>(createScreen(className, touchPriority));
    if (!page) {
        engine::log(engine::LogLevel::Warning, "settings: no page %s to open", className);
        return;
    }
    pushPage(page, withSound);
}

void GameSetViewController::pushHelpPage(const char* titleKey, const char* titleText, int type) {
    GameIntroViewController* page = GameIntroViewController::create(kPagePriority);
    if (!page) return;
    // The page gets its title and type before it is pushed, so it is not stacked without its
    // content.
    page->initWithTileAndType(getLocalizedString(titleKey, titleText), type);
    pushPage(page, true);
}

void GameSetViewController::closeCurLayer() {
    if (game()->tabSwitchLocked) return;
    CustomerLayer::closeCurLayer();
}

// --- touches --------------------------------------------------------------------------------------

// A screen stacked on the page has the page's priority but registered later: while it is there the
// page leaves its touches (and its close button's) to it, so nothing beneath reaches a row.
void GameSetViewController::layerStackChanged() {
    // The menu is null until init has built it. Its state is worked out from the stack each time,
    // so with two screens stacked, closing one leaves the button off.
    if (closeMenu_) closeMenu_->setEnabled(getLayerStack().empty());
}

bool GameSetViewController::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    // The stack is tested first, so the base class does not see a touch that belongs to a stacked
    // screen.
    if (!getLayerStack().empty() || !CustomerLayer::ccTouchBegan(touch, event)) return false;
    // The table may call back into code that releases this page. The extra reference keeps it
    // alive until forwardedTouch_ has been cleared below.
    engine::Retained<GameSetViewController> keep(this);
    // Set only while the table handles the touch, because tableCellTouched is given the cell but
    // not the touch. Clearing it afterwards avoids keeping a pointer to a touch that may no longer
    // exist.
    forwardedTouch_ = touch;
    tableView->ccTouchBegan(touch, event);
    forwardedTouch_ = nullptr;
    return true;
}

void GameSetViewController::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    forwardedTouch_ = touch;
    tableView->ccTouchMoved(touch, event);
    forwardedTouch_ = nullptr;
}

void GameSetViewController::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    // A row's action may run inside the forwarded call and take the page down, so it is held here
    // as in ccTouchBegan.
    engine::Retained<GameSetViewController> keep(this);
    forwardedTouch_ = touch;
    tableView->ccTouchEnded(touch, event);
    forwardedTouch_ = nullptr;
}

void GameSetViewController::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // No touch is remembered here, so if the table reported a cell during a cancel,
    // tableCellTouched would do nothing.
    tableView->ccTouchCancelled(touch, event);
}

// --- the table ------------------------------------------------------------------------------------

engine::Size GameSetViewController::cellSizeForTable(engine::TableView*) {
    return kCellSize;
}

unsigned GameSetViewController::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<unsigned>(rowCount());
}

engine::TableViewCell* GameSetViewController::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    auto* cell = dynamic_cast<GameSetViewTableCell*>(table->dequeueCell());
    if (!cell) cell = GameSetViewTableCell::create();
    // Runs for new and reused cells alike; a reused cell would otherwise keep the row it had
    // before.
    if (cell) cell->initWithTarget(this, static_cast<int>(idx));
    return cell;
}

void GameSetViewController::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    auto* row = dynamic_cast<GameSetViewTableCell*>(cell);
    // Passes the touch itself on, so the cell can judge where it was hit. A report that arrives
    // outside a forwarded touch finds null and is dropped.
    if (row && forwardedTouch_) row->ccToucheReceive(forwardedTouch_);
}
