/*
 * Edits the player's notification choices as a bit mask, where a set bit means off. The mask is
 * unpacked into an array shared by all pages, the cells write their presses into that array, and
 * OK packs it again and sends it. The page stays open until the reply; success or failure, it then
 * shows a message and closes. Cancel closes without sending, and the next page's initDatas
 * overwrites what was left in the array.
 */
#include "screens/front/settings/GameNotifySetView.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "data/PlayerModel.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/AccountPages.h"
#include "screens/front/settings/GameNotifySetTableCell.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "ui/kit/NodeFit.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr float kDimTallY = -44.0f;
constexpr const char* kBackground = "ui/reward/reward_bg.jpg";
const engine::Point kBackgroundTopLeft(28, 356);
constexpr float kBackgroundWidth = 264, kBackgroundHeight = 254;
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonPressed = "ui/common/130X48_2.png";
const engine::Point kOkPosition(69, 126);
const engine::Point kCancelPosition(187, 126);
const engine::Size kTableSize(220, 210);
const engine::Point kTablePosition(50, 137);
// Twelve rows of 36 make 432 against a table height of 210, so just under six rows show at a time
// and cells are reused while scrolling.
const engine::Size kCellSize(206, 36);

struct Row {
    const char* key;
    const char* text;
};
// Row i stands for bit i of the mask, so reordering these entries would change what each stored
// bit means. The array has a fixed length: a thirteenth entry would not compile, while a missing
// one would leave null texts.
constexpr Row kRows[GameNotifySetView::kRowCount] = {
    {"NOTIFY_SET_CONTENT_1", "精力值恢复满时"},       {"NOTIFY_SET_CONTENT_2", "公会战活动开始时"},
    {"NOTIFY_SET_CONTENT_3", "竞技场活动开始时"},     {"NOTIFY_SET_CONTENT_4", "公会BOSS活动开始时"},
    {"NOTIFY_SET_CONTENT_5", "双倍活动开始时"},       {"NOTIFY_SET_CONTENT_6", "收到任何人来信时"},
    {"NOTIFY_SET_CONTENT_7", "收到公会成员来信时"},   {"NOTIFY_SET_CONTENT_8", "收到公会加入请求时"},
    {"NOTIFY_SET_CONTENT_9", "公会加入请求被通过时"}, {"NOTIFY_SET_CONTENT_10", "被提出公会时"},
    {"NOTIFY_SET_CONTENT_11", "无限回廊开始时"},      {"NOTIFY_SET_CONTENT_12", "进击的冒险王开始时"},
};

// Shared by every page, as the server's mask is one per player.
int notifyStates[GameNotifySetView::kRowCount] = {};

// Guards each access by a row number handed in from outside; the loops over kRowCount do not need
// it.
bool validRow(int index) {
    return index >= 0 && index < GameNotifySetView::kRowCount;
}

GameData* game() {
    return GameData::getInstance();
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

// The position is the button's top left corner, and the tag is what menuCallback switches on.
MenuItemImageLabel1* makeButton(const char* key, const char* text, const engine::Point& at, int tag,
                                engine::Object* target) {
    const std::string caption = getLocalizedString(key, text);
    MenuItemImageLabel1* item =
        MenuItemImageLabel1::create(caption.c_str(), kButtonNormal, kButtonPressed, target,
                                    menu_selector(GameNotifySetView::menuCallback));
    if (!item) return nullptr;
    item->setAnchorPoint(engine::Point(0, 1));
    item->setPosition(at);
    item->setTag(tag);
    return item;
}

}  // namespace

GameNotifySetView::GameNotifySetView()
    : success_(this, &GameNotifySetView::onSuccCallBack),
      failure_(this, &GameNotifySetView::onFailCallBack) {}

// A request may still be under way when the page is destroyed. Invalidating both proxies keeps a
// late reply from being passed to an object that no longer exists.
GameNotifySetView::~GameNotifySetView() {
    success_.setInvalid();
    failure_.setInvalid();
}

bool GameNotifySetView::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setAnchorPoint(engine::Point(0, 1));
        background->setPosition(kBackgroundTopLeft);
        scaleNodeToSize(background, kBackgroundWidth, kBackgroundHeight);
        addChild(background);
    }
    page_layout::addMenu(this,
                         {makeButton("UI:Button:BTN_YES", "OK", kOkPosition, kOkTag, this),
                          makeButton("UI:Button:BTN-CANCEL-1", "Cancel", kCancelPosition, kCancelTag, this)});
    // Comes last because its first call also creates the table, which starts asking this page for
    // cells.
    initDatas();
    return true;
}

void GameNotifySetView::initDatas() {
    orn::PlayerModel* player = game()->getHostPlayer();
    // Bits past the last row are neither shown nor sent back.
    const int mask = player ? player->getNotifyOption() : 0;
    // Shifts each bit down to the lowest place. A mask of 5, binary 101, gives rows 0 and 2 the
    // value 1 (off) and leaves the other ten at 0 (on). Without a player the mask is 0 and every
    // row reads on.
    for (int i = 0; i < kRowCount; ++i) notifyStates[i] = (mask >> i) & 1;
    // The states are loaded by now, so a new table and a reloaded one both draw the fresh values.
    if (tableView)
        tableView->reloadData();
    else
        tableView = page_layout::addTable(this, kTableSize, kTablePosition);
}

void GameNotifySetView::setNotifyFlag(int index, int value) {
    // A row outside the table is ignored. The value is not checked; notifyMask counts anything but
    // 0 as off.
    if (validRow(index)) notifyStates[index] = value;
}

int GameNotifySetView::notifyFlag(int index) {
    return validRow(index) ? notifyStates[index] : 0;
}

// The reverse of the loop in initDatas: rows 0 and 2 off give 1 | 4 = 5. All twelve rows off give
// 4095, the largest result.
int GameNotifySetView::notifyMask() {
    int mask = 0;
    for (int i = 0; i < kRowCount; ++i)
        if (notifyStates[i] != 0) mask |= 1 << i;
    return mask;
}

std::string GameNotifySetView::rowText(int row) {
    return validRow(row) ? getLocalizedString(kRows[row].key, kRows[row].text) : std::string();
}

// Unlike the overload with two parameters, this one talks to the server: the action's sole
// argument is the mask as an integer. The callbacks are members of this page, which is why the
// destructor has to invalidate them.
void GameNotifySetView::setNotifyFlag() {
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(1);
    orn::appendAmfArgument(arguments, orn::OrnASObject::objectWithInt(notifyMask()));
    account_pages::send(kAction, &success_, &failure_, arguments);
}

void GameNotifySetView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
        case kCancelTag:
            playSound("close.wav");
            account_pages::closePage(this);
            break;
        case kOkTag:
            // The page is not closed here; the reply handlers do that once the outcome is known.
            playSound("open.wav");
            setNotifyFlag();
            break;
        default:
            break;
    }
}

void GameNotifySetView::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    // Closing may release the page; it stays whole until the handler returns.
    engine::Retained<GameNotifySetView> keep(this);
    // The reply carries the player, who replaces the host player. The next initDatas reads its
    // mask from the host player, so this step is what makes the saved choices show up again.
    orn::Player* player = orn::Player::generateByAmf(payload);
    if (player) {
        game()->setHostPlayer(player);
        game()->showCommonMessage(getLocalizedString("OperateSucc", "操作成功"), 0);
    } else {
        // A reply without a player counts as an error for the user, and the host player stays as
        // it was; the page closes all the same.
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player", action.c_str());
        game()->showCommonMessage(DataManager::kUnknownError, 1);
    }
    account_pages::closePage(this);
}

void GameNotifySetView::onFailCallBack(orn::GameError* error, std::string action) {
    // Needed for the same reason as in the success handler: closePage may drop the last reference
    // to this page.
    engine::Retained<GameNotifySetView> keep(this);
    // The error object may be null; the log then shows code 0 and the user sees the general
    // unknown-error text.
    const int code = error ? error->errorCode : 0;
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), code);
    game()->showCommonMessage(error ? error->errorMessage : std::string(DataManager::kUnknownError), 1);
    account_pages::closePage(this);
}

// --- the table ------------------------------------------------------------------------------------

engine::Size GameNotifySetView::cellSizeForTable(engine::TableView*) {
    return kCellSize;
}

unsigned GameNotifySetView::numberOfCellsInTableView(engine::TableView*) {
    return kRowCount;
}

engine::TableViewCell* GameNotifySetView::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    // An empty queue and a cell of another type both give null here, and a new cell is made in
    // either case.
    auto* cell = dynamic_cast<GameNotifySetTableCell*>(table->dequeueCell());
    if (!cell) cell = GameNotifySetTableCell::create();
    const int row = static_cast<int>(idx);
    // Runs for new and reused cells alike, and takes the state from the shared array, so a switch
    // flipped before it scrolled away comes back as it was left. The text is empty because the
    // cell asks rowText itself.
    if (cell) cell->initWithTarget(this, "", notifyFlag(row), row);
    return cell;
}
