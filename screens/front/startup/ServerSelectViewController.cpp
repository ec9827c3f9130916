/*
 * Shows the game servers in a scrolling table, keeps one of them selected and hands its index to
 * the start-up screen when OK is pressed. init builds the panel and the table over the
 * "gameserver" array; initWithView must follow it, as it uses the label, array and table made
 * there to restore the last server. The table asks for its cells through tableCellAtIndex, and
 * both that and refreshSelection draw the highlight from selected_. The screen passes its own
 * touches on to the table.
 */
#include "screens/front/startup/ServerSelectViewController.h"

#include "app/GameData.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "screens/front/startup/InitViewController.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// The panel and its caption.
constexpr const char* kPanel = "ui/server/serverList.png";
constexpr const char* kCaption = "Server list";
const engine::Size kCaptionSize(118, 20);
constexpr float kCaptionFontSize = 12;
constexpr float kCaptionBelowTop = 15;
// OK, in a menu at the screen's priority minus 128.
constexpr const char* kOkNormal = "ui/common/130X48_1.png";
constexpr const char* kOkSelected = "ui/common/130X48_2.png";
constexpr const char* kOkDisabled = "ui/common/130X48_3.png";
constexpr float kOkY = 110;
constexpr float kTallOkY = 159.5f;
constexpr int kMenuPriorityOffset = 128;
// The table and the last-login label, from the centre and the panel's edges.
const engine::Size kTableSize(210, 210);
constexpr float kLeftOfCentre = 105;
constexpr float kTableAboveBottom = 40;
constexpr float kLabelBelowTop = 50;
constexpr float kLabelFontSize = 14;
constexpr float kLabelFontSizeLanguage2 = 10;
const engine::Color3B kLabelColour(255, 255, 0);
// Cells.
constexpr const char* kButton = "ui/server/serverBtn.png";
// The label boxes sit side by side without overlap: index 2 to 30, name 37 to 167, status 168 to
// 208, all within the table's width of 210.
const engine::Size kIndexSize(28, 28);
const engine::Size kNameSize(130, 28);
const engine::Size kStatusSize(40, 28);
constexpr float kIndexX = 16;
constexpr float kNameX = 102;
constexpr float kStatusX = 188;
constexpr float kCellFontSize = 14;
constexpr float kSmallStatusFontSize = 12;
const engine::Color3B kStatusClosed(255, 255, 0);
const engine::Color3B kStatusOpen(0, 255, 0);
const engine::Color3B kStatusOther(255, 255, 255);
// White leaves the button picture as it is; 166 of 255 darkens the other rows to about 65 per
// cent.
const engine::Color3B kSelectedTint(255, 255, 255);
const engine::Color3B kUnselectedTint(166, 166, 166);

int languageCode() {
    return orn::I18nManager::instance()->getCurLanguage();
}

// A null entry, a missing key or a value that isn't a String gives an empty text, so cells can be
// filled from incomplete entries.
std::string textOf(engine::Dictionary* entry, const char* key) {
    auto* value = entry ? dynamic_cast<engine::String*>(entry->objectForKey(key)) : nullptr;
    return value ? value->getString() : std::string();
}

// Falls back to 0 in the same cases, so an entry without "status" gets the colour of code 0.
int intOf(engine::Dictionary* entry, const char* key) {
    auto* value = entry ? dynamic_cast<engine::String*>(entry->objectForKey(key)) : nullptr;
    return value ? value->intValue() : 0;
}

// Adds a centred label at half the row's height. The tag is what show() finds it by later, so each
// label of a cell needs its own.
engine::LabelTTF* cellLabel(engine::Node* cell, int tag, const engine::Size& size, float x, float fontSize) {
    engine::LabelTTF* label =
        engine::LabelTTF::create("", "Arial", fontSize, size, engine::TextHAlignment::Center);
    label->setPosition(engine::Point(x, ServerSelectViewController::kRowHeight / 2));
    label->setTag(tag);
    cell->addChild(label, 1);
    return label;
}

}  // namespace

// ---- The cell ----

bool ServerSelectCell::init() {
    if (!engine::TableViewCell::init()) return false;
    if (engine::Sprite* button = engine::Sprite::create(kButton)) {
        button->setPosition(engine::Point(ServerSelectViewController::kRowWidth / 2,
                                          ServerSelectViewController::kRowHeight / 2));
        button->setTag(kButtonTag);
        addChild(button, 0);
    }
    cellLabel(this, kIndexTag, kIndexSize, kIndexX, kCellFontSize);
    cellLabel(this, kNameTag, kNameSize, kNameX, kCellFontSize);
    const int language = languageCode();
    // These languages get the status text at 12 instead of 14; the box stays 40 wide for all of
    // them.
    const bool small = language == 0 || language == 3 || language == 10;
    cellLabel(this, kStatusTag, kStatusSize, kStatusX, small ? kSmallStatusFontSize : kCellFontSize);
    return true;
}

// Overwrites all three texts, the status colour and the tint, because the cell may come back from
// the table with another row's content.
void ServerSelectCell::show(engine::Dictionary* entry, bool selected) {
    if (auto* index = dynamic_cast<engine::LabelTTF*>(getChildByTag(kIndexTag)))
        index->setString(textOf(entry, "index"));
    if (auto* name = dynamic_cast<engine::LabelTTF*>(getChildByTag(kNameTag)))
        name->setString(textOf(entry, "name"));
    if (auto* status = dynamic_cast<engine::LabelTTF*>(getChildByTag(kStatusTag))) {
        status->setString(textOf(entry, "statusName"));
        const int code = intOf(entry, "status");
        status->setColor(code == 0 ? kStatusClosed : code == 1 ? kStatusOpen : kStatusOther);
    }
    setSelected(selected);
}

void ServerSelectCell::setSelected(bool selected) {
    if (auto* button = dynamic_cast<engine::Sprite*>(getChildByTag(kButtonTag)))
        button->setColor(selected ? kSelectedTint : kUnselectedTint);
}

// ---- The screen ----

ServerSelectViewController::~ServerSelectViewController() {
    if (servers_) servers_->release();
}

bool ServerSelectViewController::init() {
    if (!CustomerLayer::init()) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Point centre(window.width / 2, window.height / 2);
    engine::Sprite* panel = engine::Sprite::create(kPanel);
    // Without the picture the layout works from a default Size, so the rest of the screen is still
    // built.
    const engine::Size panelSize = panel ? panel->getContentSize() : engine::Size();
    if (panel) {
        panel->setPosition(centre);
        addChild(panel, 0);
    }
    // Worked through for a panel 300 high centred at y 240: top 390, bottom 90, caption at 375,
    // table from 130 to 340, and the last-login label at 340, right above the table.
    const float top = centre.y + panelSize.height / 2;
    const float bottom = centre.y - panelSize.height / 2;

    engine::LabelTTF* caption = engine::LabelTTF::create(kCaption, "Arial", kCaptionFontSize, kCaptionSize,
                                                         engine::TextHAlignment::Center);
    caption->setPosition(engine::Point(centre.x, top - kCaptionBelowTop));
    addChild(caption, 1);

    MenuItemImageLabel1* ok = MenuItemImageLabel1::create(
        getLocalizedString("UI:Button:BTN_YES", "OK").c_str(), kOkNormal, kOkSelected, kOkDisabled, this,
        menu_selector(ServerSelectViewController::menuCallback));
    ok->setTag(kOkTag);
    ok->setPosition(engine::Point(centre.x, isIphone5() ? kTallOkY : kOkY));
    engine::Menu* menu = engine::Menu::createWithItem(ok);
    menu->setPosition(engine::Point(0, 0));
    menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
    addChild(menu, 2);

    auto* definition = GameData::getInstance()->gameDefinition;
    // A missing definition, or a "gameserver" that isn't an array, ends in an empty list, so the
    // other methods can use servers_ without a null check.
    servers_ = definition ? dynamic_cast<engine::Array*>(definition->objectForKey("gameserver")) : nullptr;
    if (!servers_) servers_ = engine::Array::create();
    servers_->retain();

    // Created after servers_ is set, since this object is the table's data source and
    // numberOfCellsInTableView reads the array.
    table_ = engine::TableView::create(this, kTableSize);
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    table_->setDelegate(this);
    // 105 is half the table's width, which centres it in the window.
    table_->setPosition(engine::Point(centre.x - kLeftOfCentre, bottom + kTableAboveBottom));
    addChild(table_, 1);

    lastLogin_ =
        engine::LabelTTF::create("", "Arial", languageCode() == 2 ? kLabelFontSizeLanguage2 : kLabelFontSize);
    lastLogin_->setColor(kLabelColour);
    lastLogin_->setAnchorPoint(engine::Point(0, 0));
    lastLogin_->setPosition(engine::Point(centre.x - kLeftOfCentre, top - kLabelBelowTop));
    addChild(lastLogin_, 1);
    return true;
}

// Call after init. Looks up the saved key among the servers' "id" texts; the first match wins, so
// key "7" with ids "3" and "7" selects row 1. No key or no match selects row 0.
void ServerSelectViewController::initWithView(InitViewController* startScreen) {
    startScreen_ = startScreen;
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    const std::string name = settings.getStringForKey("PLAYER_SERVER_NAME");
    lastLogin_->setString("Latest login：" + (name.empty() ? std::string("None") : name));
    const std::string key = settings.getStringForKey("PLAYER_SERVER_KEY");
    selected_ = 0;
    // An empty key skips the search, as it would otherwise match an entry without an "id", whose
    // text is empty too.
    for (unsigned i = 0; !key.empty() && i < servers_->count(); ++i) {
        if (textOf(entryAt(i), "id") == key) {
            selected_ = static_cast<int>(i);
            break;
        }
    }
    // Rebuilds the cells so that the highlight shows the restored row.
    table_->reloadData();
}

// Null when the element isn't a Dictionary; textOf and intOf accept that.
engine::Dictionary* ServerSelectViewController::entryAt(unsigned idx) const {
    return dynamic_cast<engine::Dictionary*>(servers_->objectAtIndex(idx));
}

engine::Size ServerSelectViewController::cellSizeForTable(engine::TableView*) {
    return engine::Size(kRowWidth, kRowHeight);
}

// Takes a cell the table no longer needs, if there is one, and makes a new one otherwise. Either
// way show() fills it completely.
engine::TableViewCell* ServerSelectViewController::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    auto* cell = dynamic_cast<ServerSelectCell*>(table->dequeueCell());
    if (!cell) cell = ServerSelectCell::create();
    cell->show(entryAt(idx), static_cast<int>(idx) == selected_);
    return cell;
}

unsigned ServerSelectViewController::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<unsigned>(servers_->count());
}

// Only the index is kept, not the cell, which may serve another row after scrolling.
void ServerSelectViewController::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
    selected_ = static_cast<int>(cell->getIdx());
    refreshSelection();
}

// Goes through all rows so that the former choice is dimmed as well. Rows without a cell at the
// moment are skipped and get their tint from tableCellAtIndex when they come into view.
void ServerSelectViewController::refreshSelection() {
    // A reused cell may now show another row, so the look follows the index, never a kept cell.
    for (unsigned i = 0; i < servers_->count(); ++i)
        if (auto* cell = dynamic_cast<ServerSelectCell*>(table_->cellAtIndex(i)))
            cell->setSelected(static_cast<int>(i) == selected_);
}

// Scrolling needs no work here, since the table asks tableCellAtIndex for the rows that come into
// view.
void ServerSelectViewController::scrollViewDidScroll(engine::ScrollView*) {}
void ServerSelectViewController::scrollViewDidZoom(engine::ScrollView*) {}

// Reports the choice only if the current start-up screen is the one given to initWithView.
// startScreen_ is just compared, never dereferenced, so it does no harm when that screen has been
// destroyed.
void ServerSelectViewController::menuCallback(engine::Object*) {
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
    InitViewController* start = InitViewController::current("server list");
    if (start && start == startScreen_)
        start->serverSelect(selected_);
    else if (start)
        engine::log(engine::LogLevel::Warning, "server list: its start-up screen has gone");
    // Last, because removal may destroy this object and selected_ is read above.
    removeFromParentAndCleanup(true);
}

// The base class decides whether the touch is taken. Once it is, the result is true whatever the
// table answers, so this layer goes on receiving the touch and can forward its later phases.
bool ServerSelectViewController::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!CustomerLayer::ccTouchBegan(touch, event)) return false;
    table_->ccTouchBegan(touch, event);
    return true;
}

void ServerSelectViewController::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchMoved(touch, event);
}

void ServerSelectViewController::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchEnded(touch, event);
}

// Forwarded like the other phases, so the table also learns of a touch that ends without being
// lifted.
void ServerSelectViewController::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchCancelled(touch, event);
}
