#include "ui/kit/RiLoTopLayer.h"

#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScreenKit.h"

namespace {

constexpr float kToastFontSize = 16;
constexpr float kToastWidth = 300;
const engine::Color3B kGoodColour(233, 217, 26);
const engine::Color3B kBadColour(255, 115, 11);
constexpr float kToastX = 160;
constexpr float kToastBaseY = 150;
constexpr float kToastSpacing = 20;
constexpr int kToastZOrder = 10;
constexpr int kBandZOrder = 0;
const engine::Point kToastRise(0, 80);
constexpr const char* kBandImage = "ui/guild/guildHD_bg1.png";
constexpr float kBandWidth = 320;

}  // namespace

RiLoTopLayer::~RiLoTopLayer() {
    screenKitPresenter().setTopLayer(this, false);
}

bool RiLoTopLayer::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    scheduleUpdate();
    screenKitPresenter().setTopLayer(this, true);
    return true;
}

void RiLoTopLayer::onEnter() {
    CustomerLayer::onEnter();
    screenKitPresenter().setTopLayer(this, true);
}

void RiLoTopLayer::onExit() {
    screenKitPresenter().setTopLayer(this, false);
    CustomerLayer::onExit();
}

bool RiLoTopLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}

void RiLoTopLayer::addShowPiao(const std::string& text, int good) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, FONT_ZH_USE, kToastFontSize,
                                                       engine::Size(kToastWidth, 0), engine::TextHAlignment::Center);
    label->setColor(good != 0 ? kGoodColour : kBadColour);
    queue_.emplace_back(label);
}

void RiLoTopLayer::update(float) {
    if (queue_.empty()) return;
    std::vector<engine::Retained<engine::LabelTTF>> shown;
    shown.swap(queue_);
    auto rise = [this] {
        return engine::Sequence::create(engine::MoveBy::create(kToastSeconds, kToastRise),
                                        engine::CallFuncN::create([this](engine::Node* node) { removeLabel(node); }));
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        engine::LabelTTF* label = shown[i].get();
        const engine::Point at(kToastX, kToastBaseY + kToastSpacing * static_cast<float>(i));
        label->setPosition(at);
        addChild(label, kToastZOrder);
        label->runAction(rise());

        engine::Sprite* band = engine::Sprite::create(kBandImage);
        if (!band) continue;
        const engine::Size size = band->getContentSize();
        // A band picture without size is still shown, unscaled.
        if (size.width != 0 && size.height != 0) {
            band->setScaleX(kBandWidth / size.width);
            band->setScaleY(label->getContentSize().height / size.height);
        }
        band->setPosition(at);
        addChild(band, kBandZOrder);
        band->runAction(rise());
    }
}

void RiLoTopLayer::removeLabel(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void RiLoTopLayer::showVisibleLabel(engine::Node* node) {
    if (node) node->setVisible(true);
}
