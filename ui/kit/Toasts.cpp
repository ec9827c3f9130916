/*
 * Turns a queue of ready labels into a rising column of toasts. A caller makes each label here in
 * one of two colours, holds it in its own queue, and later hands over the whole queue, which is
 * taken in one go. Each label and its band start at the same point and run the same rise, so they
 * move as one until the callback receives them.
 */
#include "ui/kit/Toasts.h"

#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/Fonts.h"

namespace toasts {

namespace {

constexpr float kFontSize = 16;
constexpr float kWidth = 300;
const engine::Color3B kGoodColour(233, 217, 26);
const engine::Color3B kBadColour(255, 115, 11);
constexpr float kSpacing = 20;
constexpr int kLabelZOrder = 10;
constexpr int kBandZOrder = 0;
const engine::Point kRise(0, 80);

}  // namespace

engine::LabelTTF* makeLabel(const std::string& text, int good) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, FONT_ZH_USE, kFontSize, engine::Size(kWidth, 0),
                                                       engine::TextHAlignment::Center);
    label->setColor(good != 0 ? kGoodColour : kBadColour);
    return label;
}

void showColumn(engine::Node* layer, std::vector<engine::Retained<engine::LabelTTF>>& queue,
                const Column& column, const std::function<void(engine::Node*)>& removeNode) {
    if (queue.empty()) return;
    std::vector<engine::Retained<engine::LabelTTF>> shown;
    // Swapping first leaves `queue` empty before any node is added; `shown` keeps the labels alive
    // for the length of this call.
    shown.swap(queue);
    // Label and band each get a sequence of their own from this.
    auto rise = [&removeNode] {
        return engine::Sequence::create(engine::MoveBy::create(kSeconds, kRise),
                                        engine::CallFuncN::create(removeNode));
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        engine::LabelTTF* label = shown[i].get();
        // With base.y at 400, labels 0, 1 and 2 start at 400, 420 and 440.
        const engine::Point at(column.base.x, column.base.y + kSpacing * static_cast<float>(i));
        label->setPosition(at);
        layer->addChild(label, kLabelZOrder);
        label->runAction(rise());

        engine::Sprite* band = engine::Sprite::create(column.bandImage);
        if (!band) continue;
        const engine::Size size = band->getContentSize();
        // A band picture without size is still shown, unscaled.
        if (size.width != 0 && size.height != 0) {
            band->setScaleX(column.bandWidth / size.width);
            band->setScaleY(label->getContentSize().height / size.height);
        }
        band->setPosition(at);
        layer->addChild(band, kBandZOrder);
        band->runAction(rise());
    }
}

}  // namespace toasts
