/*
 * Builds a table row from a background picture and two empty labels, then fills the labels for an
 * activity. The children are created once in init and found again by tag, so initWithConfig can be
 * called repeatedly on a row that is reused.
 */
#include "screens/collection/mail/GameActCell.h"

#include "data/GameAct.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/Fonts.h"

namespace {
const char* const kBackground = "ui/others/gameActCellBg.jpg";
constexpr float kFontSize = 12;

void addLabel(engine::Node* cell, int tag, const engine::Point& at, const engine::Color3B& colour) {
    engine::LabelTTF* label = engine::LabelTTF::create("", FONT_ZH_USE, kFontSize);
    label->setAnchorPoint(engine::Point(0, 1));
    label->setPosition(at);
    label->setColor(colour);
    label->setTag(tag);
    // Order 1 keeps the text above the background, which is added with the default order.
    cell->addChild(label, 1);
}
}  // namespace

bool GameActCell::init() {
    if (!engine::TableViewCell::init()) return false;
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        // Anchored by its top left corner, so the picture hangs down from y 60.
        background->setAnchorPoint(engine::Point(0, 1));
        background->setPosition(engine::Point(0, 60));
        addChild(background);
    }
    addLabel(this, kLevelTag, engine::Point(205, 58), engine::Color3B(255, 255, 255));
    addLabel(this, kCostTag, engine::Point(165, 30), engine::Color3B(153, 70, 36));
    return true;
}

void GameActCell::initWithConfig(GameAct* activity, int bandVariant, int band) {
    // Band -1 stands for the activity's own row: variant 0 with band 2 gives -1, variant 1 with
    // band 2 gives 2.
    const int shown = bandVariant ? band : -1;
    // A null activity sets empty text, so a reused row doesn't keep the previous one's.
    if (auto* level = dynamic_cast<engine::LabelTTF*>(getChildByTag(kLevelTag)))
        level->setString(activity ? activity->getLvNeedForShow(shown) : std::string());
    if (auto* cost = dynamic_cast<engine::LabelTTF*>(getChildByTag(kCostTag)))
        cost->setString(activity ? activity->getRetainTimeForShow(band) : std::string());
}
