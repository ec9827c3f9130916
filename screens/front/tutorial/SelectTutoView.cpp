/*
 * Builds a scrolling list of lesson titles, each marked completed or new, and starts a touched
 * row's lesson through TutoHelper. init makes the titles first and the table after them; the table
 * then asks the data source methods for its row size, row count and cells. A touch goes from
 * tableCellTouched to chooseRow, where the row number alone picks the lesson. The type set by
 * initWithType decides whether the view removes itself at that moment and whether closing it asks
 * a question first.
 */
#include "screens/front/tutorial/SelectTutoView.h"

#include "app/GameData.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/base/Value.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/kit/Fonts.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

const engine::Point kClosePosition(284, 380);
const engine::Size kTableSize(320, 274);
const engine::Point kTablePosition(0, 91);
const engine::Size kCellSize(283, 50);
constexpr const char* kCellBackground = "ui/others/n_cell.png";
const engine::Point kBackgroundPosition(160, 30);
const engine::Size kTitleSize(200, 40);
const engine::Point kTitlePosition(160, 20);
constexpr float kTitleFontSize = 14;
const engine::Size kStatusSize(52, 40);
const engine::Point kStatusPosition(210, 4);
constexpr float kStatusFontSize = 8;
const engine::Color3B kCompletedColour(255, 243, 50);
const engine::Color3B kNewColour(0, 255, 0);

struct Row {
    const char* key;
    const char* text;
};
// The position here is the row number used elsewhere: the case in chooseRow and, from row 1 on,
// the number in the stored completion key. Reordering the entries would part the titles from their
// lessons and flags.
constexpr Row kRows[] = {
    {"TUTO_TECH_FIGHT", "战斗系统"},
    {"TUTO_TECH_ADVENTURE", "冒险模式"},
};
constexpr int kPanelType = 1;

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

// Row 0 counts as completed without a lookup. Row 1 reads the integer under TUTO_TECH_KEY_1; an
// unset key gives 0, and any value but 1 means not completed.
bool completed(int row) {
    if (row == 0) return true;
    return engine::UserDefault::getInstance().getIntegerForKey(engine::formatString("TUTO_TECH_KEY_%d", row), 0) ==
           1;
}

}  // namespace

SelectTutoView::~SelectTutoView() {
    if (lessonTitles) lessonTitles->release();
}

bool SelectTutoView::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    // The view itself was raised on a tall screen, so the dim layer goes down by the same amount
    // to stay where it would be without the shift.
    page_layout::addDimLayer(this, tall ? -page_layout::kTallShift : 0.0f);
    page_layout::addMenu(
        this, {page_layout::makeCloseItem(kClosePosition, this, menu_selector(SelectTutoView::menuCallback))});
    // The titles must exist before the table, which takes its row count and texts from them.
    initList();
    tableView = page_layout::addTable(this, kTableSize, kTablePosition);
    return true;
}

void SelectTutoView::initWithType(int listType) {
    type = listType;
}

void SelectTutoView::initList() {
    // A repeated call drops the reference to the old titles first. The new array is retained
    // because it has to outlive this call; the destructor releases it.
    if (lessonTitles) lessonTitles->release();
    lessonTitles = engine::Array::create();
    lessonTitles->retain();
    for (const Row& row : kRows)
        lessonTitles->addObject(engine::String::create(getLocalizedString(row.key, row.text)));
}

void SelectTutoView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    playSound("close.wav");
    // The panel stays in place while the question is open; only closeDialogClick with button 1
    // removes it. The page closes at once.
    if (type == kPanelType) {
        GameData::getInstance()->showCommonMessage(
            getLocalizedString("TUTO_OTHER_TECH",
                               "如果以后还想了解游戏教学，您可以在右下角点击【其他】进入游戏教学。"),
            this, dialog_selector(SelectTutoView::closeDialogClick), 2);
        return;
    }
    CustomerLayer::closeCurLayer();
}

void SelectTutoView::closeDialogClick(int button) {
    if (button == 1) removeFromParent();
}

void SelectTutoView::chooseRow(int row) {
    playSound("open.wav");
    // Removing the panel can drop the last reference to it while its own method is still running;
    // this one holds it until the return.
    engine::Retained<SelectTutoView> keep(this);
    if (type == kPanelType) removeFromParent();
    TutoHelper* tutorial = TutoHelper::getInstance();
    switch (row) {
        case 0: tutorial->showTutoFight(); break;
        case 1: tutorial->showPVEFight(); break;
        case 2: tutorial->showPVPFight(); break;
        case 3: tutorial->showCombineTuto(); break;
        case 4: tutorial->showRewardTuto(); break;
        default: break;
    }
}

// --- the table ------------------------------------------------------------------------------------

engine::Size SelectTutoView::cellSizeForTable(engine::TableView*) {
    return kCellSize;
}

unsigned SelectTutoView::numberOfCellsInTableView(engine::TableView*) {
    return rowCount(lessonTitles);
}

engine::TableViewCell* SelectTutoView::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    // Only a new cell gets its children. A dequeued cell still carries the title and status of the
    // row it showed before, so both are set again below for each request.
    if (!cell) {
        cell = makeTitledCell({kCellBackground, kBackgroundPosition, kBackgroundTag, kTitleSize, kTitlePosition,
                               kTitleFontSize, kTitleTag});
        engine::LabelTTF* status =
            engine::LabelTTF::create("", FONT_ZH_USE, kStatusFontSize, kStatusSize, engine::TextHAlignment::Center,
                                     engine::TextVAlignment::Center);
        status->setAnchorPoint(engine::Point(0, 0.5f));
        status->setPosition(kStatusPosition);
        status->setTag(kStatusTag);
        cell->addChild(status);
    }
    setRowTitle(cell, kTitleTag, lessonTitles, idx);
    if (auto* status = dynamic_cast<engine::LabelTTF*>(cell->getChildByTag(kStatusTag))) {
        const bool done = completed(static_cast<int>(idx));
        status->setString(done ? getLocalizedString("T_COMPLETED", "Completed") : getLocalizedString("T_NEW", "New"));
        status->setColor(done ? kCompletedColour : kNewColour);
    }
    return cell;
}

void SelectTutoView::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (cell) chooseRow(static_cast<int>(cell->getIdx()));
}
