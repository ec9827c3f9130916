/*
 * Draws one notification row and reports its switch to the page. The init method makes the nodes
 * once, with placeholder content; initWithTarget then binds the cell to a page and a row, and is
 * called again whenever the table reuses the cell. A press changes the cell's own state first,
 * then the picture, then the page's copy, so the three agree afterwards.
 */
#include "screens/front/settings/GameNotifySetTableCell.h"

#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/GameNotifySetView.h"
#include "ui/kit/Fonts.h"
#include "util/AudioManager.h"

namespace {

constexpr float kLabelFontSize = 15;
constexpr float kLabelWidth = 160;
const engine::Point kLabelPosition(2, 12);
const engine::Point kSwitchPosition(150, 12);
// Anchoring at the middle of the left edge lets the label and the switch share y 12 and line up
// whatever their heights.
const engine::Point kLeftCentre(0, 0.5f);
constexpr const char* kOnNormal = "ui/others/other_on.png";
constexpr const char* kOnPressed = "ui/others/other_on_off.png";
constexpr const char* kOffNormal = "ui/others/other_off.png";
constexpr const char* kOffPressed = "ui/others/other_off_off.png";

}  // namespace

bool GameNotifySetTableCell::init() {
    if (!engine::TableViewCell::init()) return false;
    label_ = engine::LabelTTF::create("", FONT_ZH_USE, kLabelFontSize, engine::Size(kLabelWidth, 0),
                                      engine::TextHAlignment::Left);
    label_->setAnchorPoint(kLeftCentre);
    label_->setPosition(kLabelPosition);
    label_->setTag(kLabelTag);
    addChild(label_);

    // The "on" picture is just a starting value, as the row's state is not known until
    // initWithTarget calls refreshBtn.
    switch_ = engine::MenuItemImage::create(kOnNormal, kOnPressed, this,
                                            menu_selector(GameNotifySetTableCell::menuCallback));
    if (!switch_) return false;
    switch_->setAnchorPoint(kLeftCentre);
    switch_->setPosition(kSwitchPosition);
    menu_ = engine::Menu::create();
    menu_->addChild(switch_);
    menu_->setPosition(0, 0);
    menu_->setTag(kMenuTag);
    addChild(menu_);
    return true;
}

void GameNotifySetTableCell::initWithTarget(GameNotifySetView* page, const std::string&, int rowState,
                                            int rowIndex) {
    // Page, row and state are all overwritten, so a press on a reused cell reports its present row
    // and not the former one.
    owner = page;
    row = rowIndex;
    state = rowState;
    // Set here because init has no page to ask. The offset gives the switch's menu a priority of
    // its own, apart from the page's.
    if (page) menu_->setTouchPriority(page->getTouchPriority() - page_layout::kMenuPriorityOffset);
    label_->setString(GameNotifySetView::rowText(rowIndex));
    refreshBtn();
}

void GameNotifySetTableCell::refreshBtn() {
    // State 0 means on; every other value is drawn as off.
    const bool on = state == 0;
    switch_->setNormalImage(engine::Sprite::create(on ? kOnNormal : kOffNormal));
    switch_->setSelectedImage(engine::Sprite::create(on ? kOnPressed : kOffPressed));
}

void GameNotifySetTableCell::menuCallback(engine::Object*) {
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
    // 1 becomes 0 and anything else becomes 1, so the state is 0 or 1 after the first press
    // whatever was passed in.
    state = state == 1 ? 0 : 1;
    refreshBtn();
    // The page just records the value; nothing is sent to the server from here.
    if (owner) owner->setNotifyFlag(row, state);
}
