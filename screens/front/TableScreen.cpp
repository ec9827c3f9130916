/*
 * Backs screens built around one table: it makes and fills titled row cells and passes touches on
 * to the table. makeTitledCell puts tags on the cell's parts, and setRowTitle later finds the
 * label by that tag, so both need the same titleTag. Touch handlers do without the table if it has
 * not been made.
 */
#include "screens/front/TableScreen.h"

#include "engine/base/Array.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/Fonts.h"

engine::TableViewCell* TableScreen::makeTitledCell(const TitledCell& layout) {
    engine::TableViewCell* cell = engine::TableViewCell::create();
    // A background that cannot be loaded is left out; the row still gets its title.
    if (engine::Sprite* background = engine::Sprite::create(layout.background)) {
        background->setPosition(layout.backgroundAt);
        background->setTag(layout.backgroundTag);
        cell->addChild(background);
    }
    engine::LabelTTF* title =
        engine::LabelTTF::create("", FONT_ZH_USE, layout.titleFontSize, layout.titleSize,
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    title->setPosition(layout.titleAt);
    title->setTag(layout.titleTag);
    cell->addChild(title);
    return cell;
}

void TableScreen::setRowTitle(engine::TableViewCell* cell, int titleTag, engine::Array* titles, unsigned idx) {
    // rowCount gives 0 for a null list, so the list is never read when null. With 3 titles, row 3
    // gets an empty text, which also wipes the title a reused cell had before.
    auto* text = idx < rowCount(titles) ? dynamic_cast<engine::String*>(titles->objectAtIndex(idx)) : nullptr;
    if (auto* title = dynamic_cast<engine::LabelTTF*>(cell->getChildByTag(titleTag)))
        title->setString(text ? text->getString() : std::string());
}

unsigned TableScreen::rowCount(engine::Array* titles) {
    return titles ? static_cast<unsigned>(titles->count()) : 0u;
}

bool TableScreen::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!CustomerLayer::ccTouchBegan(touch, event)) return false;
    // The table's answer is ignored: once the base accepts the touch, this screen claims it, and
    // the later moves and the end are forwarded from here.
    if (tableView) tableView->ccTouchBegan(touch, event);
    return true;
}

void TableScreen::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (tableView) tableView->ccTouchMoved(touch, event);
}

void TableScreen::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    // A touched row may close the screen.
    engine::Retained<TableScreen> keep(this);
    if (tableView) tableView->ccTouchEnded(touch, event);
}

void TableScreen::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (tableView) tableView->ccTouchCancelled(touch, event);
}
