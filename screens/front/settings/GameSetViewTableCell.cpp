/*
 * Builds a settings row around one label button and turns a touch on that button into the row's
 * action. Captions and actions come from GameSetViewController by row number, so the cell keeps
 * just the page and the row. init has to succeed before initWithTarget, which writes to the button
 * unchecked.
 */
#include "screens/front/settings/GameSetViewTableCell.h"

#include "engine/core/Touch.h"
#include "screens/front/settings/GameSetViewController.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/I18nManager.h"

namespace {
constexpr const char* kButtonImage = "ui/common/420X72_1.png";
const engine::Point kButtonPosition(160, 30);
}  // namespace

bool GameSetViewTableCell::init() {
    if (!engine::TableViewCell::init()) return false;
    const std::string text = getLocalizedString("UI:Button:GAME_RULE_CELL", "Game Rules");
    button_ = MenuItemImageLabel1::create(text.c_str(), kButtonImage, kButtonImage);
    if (!button_) return false;
    button_->setFontName(FONT_ZH_USE_C);
    button_->setPosition(kButtonPosition);
    button_->setTag(kButtonTag);
    addChild(button_);
    return true;
}

void GameSetViewTableCell::initWithTarget(GameSetViewController* page, int rowIndex) {
    owner = page;
    row = rowIndex;
    button_->setString(GameSetViewController::captionOfRow(rowIndex));
}

void GameSetViewTableCell::ccToucheReceive(engine::Touch* touch) {
    if (!owner || !touch) return;
    // The box of a child is given in its parent's space, so the touch is converted to the cell's
    // space first.
    if (!button_->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) return;
    owner->runAction(GameSetViewController::actionOfRow(row));
}
