/*
 * Lists the languages in a table and turns a touch on a row into a language change and a restart
 * request. The init method fills the row texts before it adds the table, since the table's size
 * and cells come from them. A touch goes to chooseRow, which stores the language and then posts
 * the restart event; the restart itself is left to whoever listens for it.
 */
#include "screens/front/settings/GameLocaleSetView.h"

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "ui/kit/Fonts.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

const engine::Point kClosePosition(284, 380);
constexpr int kCloseTag = 0;
// Three rows of 50 make 150, slightly more than the table's height of 144, so the rows do not
// quite fit at once.
const engine::Size kTableSize(220, 144);
const engine::Point kTablePosition(50, 221);
const engine::Size kCellSize(220, 50);
constexpr const char* kCellBackground = "ui/others/n_cell.png";
const engine::Point kBackgroundPosition(110, 30);
const engine::Size kTitleSize(200, 40);
const engine::Point kTitlePosition(110, 20);
constexpr float kTitleFontSize = 14;
constexpr const char* kMark = "ui/server/selected.png";
const engine::Point kMarkPosition(175, 30);

struct Row {
    const char* key;
    const char* text;
};
// The order matters: the index in this list is the row number that chooseRow switches on.
constexpr Row kRows[] = {
    {"GAME_LOCALE_EN", "English"},
    {"GAME_LOCALE_TW", "繁體中文"},
    {"GAME_LOCALE_SPAN", "Spanish"},
};
constexpr int kMarkedRow = 1;
constexpr const char* kRestartEvent = "GAME_RESTART_EVENT";

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

void restart() {
    engine::NotificationCenter::getInstance().postNotification(kRestartEvent);
}

}  // namespace

// Balances the retain in initList. The pointer is still null when init failed before the list was
// made.
GameLocaleSetView::~GameLocaleSetView() {
    if (languageTitles) languageTitles->release();
}

bool GameLocaleSetView::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? -page_layout::kTallShift : 0.0f);
    page_layout::addMenu(this, {page_layout::makeCloseItem(kClosePosition, this,
                                                           menu_selector(GameLocaleSetView::menuCallback))});
    // Must come before addTable, because the table asks this object for its row count and titles.
    initList();

    tableView = page_layout::addTable(this, kTableSize, kTablePosition);
    return true;
}

void GameLocaleSetView::initList() {
    // Gives up the list of an earlier call, so that a repeated call does not leak it; the retain
    // below keeps the new one alive beyond this method.
    if (languageTitles) languageTitles->release();
    languageTitles = engine::Array::create();
    languageTitles->retain();
    for (const Row& row : kRows)
        languageTitles->addObject(engine::String::create(getLocalizedString(row.key, row.text)));
    selectedRow = kMarkedRow;
}

void GameLocaleSetView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    playSound("close.wav");
    CustomerLayer::closeCurLayer();
}

// The sound answers every touch, even one that changes nothing. A touch on the marked row ends
// there.
void GameLocaleSetView::chooseRow(int row) {
    playSound("open.wav");
    if (row == selectedRow) return;
    orn::I18nManager* i18n = orn::I18nManager::instance();
    const int current = i18n->getCurLanguage();
    switch (row) {
        case 0:
        case 1: {
            const int language = row == 0 ? kLanguageDefault : kLanguageTW;
            // A language that is already in use needs no restart. For example, row 0 with
            // kLanguageDefault current returns here with nothing stored and no event posted.
            if (current == language) return;
            // Stored before the event is posted, so the restart finds the new language.
            i18n->setCurLanguage(language);
            restart();
            break;
        }
        case 2:
            // This row names no language of its own: the game restarts as it is.
            restart();
            break;
        default:
            break;
    }
}

// --- the table ------------------------------------------------------------------------------------

engine::Size GameLocaleSetView::cellSizeForTable(engine::TableView*) {
    return kCellSize;
}

unsigned GameLocaleSetView::numberOfCellsInTableView(engine::TableView*) {
    return rowCount(languageTitles);
}

// Builds the fixed parts once for a new cell and sets the row's own parts on every call, because a
// recycled cell still carries those of its former row. A cell that showed the mark for row 1 and
// now serves row 2 has it hidden, as 2 differs from selectedRow.
engine::TableViewCell* GameLocaleSetView::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = makeTitledCell({kCellBackground, kBackgroundPosition, kBackgroundTag, kTitleSize, kTitlePosition,
                               kTitleFontSize, kTitleTag});
        if (engine::Sprite* mark = engine::Sprite::create(kMark)) {
            mark->setPosition(kMarkPosition);
            mark->setTag(kMarkTag);
            cell->addChild(mark);
        }
    }
    setRowTitle(cell, kTitleTag, languageTitles, idx);
    // Looked up by tag and checked, since the mark is missing from the cell when its picture could
    // not be created.
    if (engine::Node* mark = cell->getChildByTag(kMarkTag))
        mark->setVisible(static_cast<int>(idx) == selectedRow);
    return cell;
}

void GameLocaleSetView::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (cell) chooseRow(static_cast<int>(cell->getIdx()));
}
