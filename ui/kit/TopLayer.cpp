#include "ui/kit/TopLayer.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/Fonts.h"

namespace {

// The main scene's top layer's label style.
constexpr float kToastFontSize = 16;
constexpr float kToastWidth = 300;
const engine::Color3B kGoodColour(233, 217, 26);
const engine::Color3B kBadColour(255, 115, 11);
constexpr float kToastSpacing = 20;
constexpr int kToastZOrder = 10;
constexpr int kBandZOrder = 0;
const engine::Point kToastRise(0, 80);
constexpr const char* kBandImage = "ui/common/piaoBg.png";

}  // namespace

bool TopLayer::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    scheduleUpdate();
    return true;
}

bool TopLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}

void TopLayer::addShowPiao(const std::string& text, int good) {
    engine::LabelTTF* label = engine::LabelTTF::create(
        text, FONT_ZH_USE, kToastFontSize, engine::Size(kToastWidth, 0), engine::TextHAlignment::Center);
    label->setColor(good != 0 ? kGoodColour : kBadColour);
    queue_.emplace_back(label);
}

void TopLayer::update(float) {
    if (queue_.empty()) return;
    std::vector<engine::Retained<engine::LabelTTF>> shown;
    shown.swap(queue_);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float x = std::trunc(visible.width * 0.5f);
    const float baseY = std::trunc(visible.height * 0.5f);
    auto rise = [this] {
        return engine::Sequence::create(
            engine::MoveBy::create(kToastSeconds, kToastRise),
            engine::CallFuncN::create([this](engine::Node* node) { removeLabel(node); }));
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        engine::LabelTTF* label = shown[i].get();
        const engine::Point at(x, baseY + kToastSpacing * static_cast<float>(i));
        label->setPosition(at);
        addChild(label, kToastZOrder);
        label->runAction(rise());
        engine::Sprite* band = engine::Sprite::create(kBandImage);
        if (!band) continue;
        const engine::Size size = band->getContentSize();
        if (size.width != 0 && size.height != 0) {
            band->setScaleX(visible.width / size.width);
            band->setScaleY(label->getContentSize().height / size.height);
        }
        band->setPosition(at);
        addChild(band, kBandZOrder);
        band->runAction(rise());
    }
}

void TopLayer::removeLabel(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void TopLayer::showVisibleLabel(engine::Node* node) {
    if (node) node->setVisible(true);
}

void TopLayer::removeUnuserLayer() {
    removeAllChildrenWithCleanup(true);
}
