/*
 * Shows a fraction as a horizontal bar, either by cropping one picture or by arranging two caps
 * around a stretched middle. The public init methods differ in where the sprites come from and
 * hand them to initSingle or initPieces, which fix the form and store the full-size measures.
 * setCurScale works from those measures on each call, so it does nothing until an init has
 * supplied a bar. Markers are separate children placed by the full width.
 */
#include "ui/kit/CustomerProgress.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Value.h"

namespace {

engine::Sprite* frameSprite(const std::string& name) {
    return engine::Sprite::createWithSpriteFrameName(name);
}

engine::Sprite* fileSprite(const std::string& name) {
    return engine::Sprite::create(name);
}

}  // namespace

bool CustomerProgress::initWithImage(const std::string& frameName, float fullWidth) {
    return initSingle(frameSprite(frameName), fullWidth);
}

bool CustomerProgress::initWithImageByName(const std::string& imageFile, float fullWidth) {
    return initSingle(fileSprite(imageFile), fullWidth);
}

bool CustomerProgress::initWithMiddleImage(const std::string& capFrame, const std::string& middleFrame,
                                           float fullWidth) {
    // The cap is created twice because one sprite cannot stand at both ends.
    return initPieces(frameSprite(capFrame), frameSprite(middleFrame), frameSprite(capFrame), fullWidth);
}

bool CustomerProgress::initWithMiddleImage1(const std::string& capFile, const std::string& middleFile,
                                            float fullWidth) {
    return initPieces(fileSprite(capFile), fileSprite(middleFile), fileSprite(capFile), fullWidth);
}

bool CustomerProgress::initSingle(engine::Sprite* bar, float fullWidth) {
    if (!bar || !init()) return false;
    fullWidth_ = fullWidth;
    singleImage_ = true;
    bar_ = bar;
    bar_->setAnchorPoint(engine::Point(0, 0));
    bar_->setPosition(0, 0);
    addChild(bar_);
    // Later cuts start from this full rectangle; cutting the current one would compound, so 0.5
    // set twice would leave a quarter.
    fullRect_ = bar_->getTextureRect();
    return true;
}

bool CustomerProgress::initPieces(engine::Sprite* cap, engine::Sprite* middle, engine::Sprite* rightCap,
                                  float fullWidth) {
    if (!cap || !middle || !rightCap || !init()) return false;
    fullWidth_ = fullWidth;
    singleImage_ = false;
    leftCap_ = cap;
    bar_ = middle;
    rightCap_ = rightCap;
    const float capWidth = cap->getContentSize().width;
    const float middleWidth = middle->getContentSize().width;
    // For a full width of 200, caps of 20 and a middle of 10, the middle stretches to 160,
    // middleScale_ is 16 and capFraction_ is 0.1. A width below two caps gives a middle of 0.
    const float stretched = std::max(0.0f, fullWidth - 2 * capWidth);
    middleScale_ = middleWidth > 0 ? stretched / middleWidth : 0;
    capFraction_ = fullWidth > 0 ? capWidth / fullWidth : 0;
    for (engine::Sprite* piece : {leftCap_, bar_, rightCap_}) {
        piece->setAnchorPoint(engine::Point(0, 0));
        addChild(piece);
    }
    fullRect_ = bar_->getTextureRect();
    setCurScale(1);
    return true;
}

void CustomerProgress::setCurScale(float fraction) {
    const float f = std::min(1.0f, std::max(0.0f, fraction));
    if (!bar_) return;
    if (singleImage_) {
        engine::Rect rect = fullRect_;
        rect.size.width *= f;
        bar_->setTextureRect(rect, bar_->isTextureRectRotated(), rect.size);
        return;
    }
    const float capWidth = leftCap_->getContentSize().width;
    const bool any = f > 0;
    leftCap_->setVisible(any);
    rightCap_->setVisible(any);
    if (!any) {
        bar_->setVisible(false);
        return;
    }
    if (f <= 2 * capFraction_) {
        // Only the caps, squeezed to the fraction.
        const float squeeze = capFraction_ > 0 ? f / (2 * capFraction_) : 0;
        bar_->setVisible(false);
        leftCap_->setScaleX(squeeze);
        leftCap_->setPosition(0, 0);
        rightCap_->setScaleX(-squeeze);
        rightCap_->setPosition(2 * capWidth * squeeze, 0);
        return;
    }
    // The divisor stays above zero, since f is at most 1 and here exceeds 2 * capFraction_. In
    // that bar 0.55 gives a share of 0.4375 and a middle of 70, so the right edge is at 110, which
    // is 0.55 of 200.
    const float share = (f - 2 * capFraction_) / (1 - 2 * capFraction_);
    const float middleLength = bar_->getContentSize().width * middleScale_ * share;
    leftCap_->setScaleX(1);
    leftCap_->setPosition(0, 0);
    bar_->setVisible(true);
    bar_->setScaleX(middleScale_ * share);
    bar_->setPosition(capWidth, 0);
    rightCap_->setScaleX(-1);
    rightCap_->setPosition(2 * capWidth + middleLength, 0);
}

void CustomerProgress::addBiaoChiImage(const std::string& frameName, engine::Array* numbers) {
    // Old markers go even when numbers is null, so null just clears them.
    for (auto& marker : markers_) marker->removeFromParentAndCleanup(true);
    markers_.clear();
    if (!numbers) return;
    for (std::size_t i = 0; i < numbers->count(); ++i) {
        auto* text = dynamic_cast<engine::String*>(numbers->objectAtIndex(i));
        engine::Sprite* marker = frameSprite(frameName);
        if (!text || !marker) continue;
        marker->setAnchorPoint(engine::Point(0, 0));
        // Text that is not a number reads as 0 and puts its marker at the left end.
        marker->setPosition(static_cast<float>(std::atof(text->getCString())) * fullWidth_, 0);
        addChild(marker);
        markers_.emplace_back(marker);
    }
}
