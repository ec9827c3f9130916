/*
 * Builds the whole cell in the constructor, a coloured band with a centred label over it, so that
 * a cell can later be refilled by changing only the label's text.
 */
#include "ui/kit/CustomeTableViewCell.h"

#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "ui/kit/Fonts.h"

namespace {

const engine::Color4B kBand(232, 202, 160, 255);
const engine::Size kBandSize(122, 17);
constexpr float kFontSize = 10;
const engine::Size kLabelSize(122, 24);
// Half of the label size, 122 / 2 and 24 / 2.
const engine::Point kLabelAt(61, 12);
const engine::Color3B kLabelColour(164, 36, 30);

}  // namespace

CustomeTableViewCell::CustomeTableViewCell() {
    engine::TableViewCell::init();
    engine::LayerColor* band = engine::LayerColor::create(kBand, kBandSize.width, kBandSize.height);
    band->setAnchorPoint(engine::Point(0, 0));
    band->setPosition(0, 0);
    addChild(band);
    engine::LabelTTF* label =
        engine::LabelTTF::create("", FONT_ZH_USE, kFontSize, kLabelSize, engine::TextHAlignment::Center,
                                 engine::TextVAlignment::Center);
    label->setPosition(kLabelAt);
    label->setColor(kLabelColour);
    // No member points at the label; initWithString finds it again by this tag.
    label->setTag(kLabelTag);
    addChild(label);
}

void CustomeTableViewCell::initWithString(const std::string& text) {
    // Without a label under that tag the cast gives null and the text is ignored.
    if (auto* label = dynamic_cast<engine::LabelTTF*>(getChildByTag(kLabelTag))) label->setString(text);
}
