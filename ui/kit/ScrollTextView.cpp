/*
 * Lays out text in a fixed box and chooses between two child trees: a bare label when the text
 * fits, or a label inside a scroll view when it does not. setString rebuilds the tree from the
 * stored colour, font size and box, so initWithString has to come first. The touch methods follow
 * that choice through scrollView_, which is null for short text.
 */
#include "ui/kit/ScrollTextView.h"

namespace {
constexpr const char* kFont = "Arial";
constexpr int kScrollZOrder = 100;
}  // namespace

bool ScrollTextView::initWithString(const std::string& text, const engine::Color3B& colour, float fontSize,
                                    int width, int height) {
    colour_ = colour;
    fontSize_ = fontSize;
    boxWidth_ = width;
    boxHeight_ = height;
    setString(text);
    return true;
}

void ScrollTextView::setString(const std::string& text) {
    text_ = text;
    removeAllChildrenWithCleanup(true);
    // The old view went with the children; the touch methods would otherwise use a stale pointer.
    scrollView_ = nullptr;
    const float width = static_cast<float>(boxWidth_);
    const float height = static_cast<float>(boxHeight_);
    // A height of 0 lets the label grow with its lines, so its content size tells how much room
    // the text needs.
    label_ = engine::LabelTTF::create(text, kFont, fontSize_, engine::Size(width, 0),
                                      engine::TextHAlignment::Left);
    label_->setColor(colour_);
    label_->setAnchorPoint(engine::Point(0, 1));
    const float labelHeight = label_->getContentSize().height;
    if (labelHeight <= height) {
        label_->setPosition(0, height);
        addChild(label_);
        return;
    }
    scrollView_ = engine::ScrollView::create(engine::Size(width, height));
    scrollView_->setPosition(0, 0);
    scrollView_->setAnchorPoint(engine::Point(0, 0));
    scrollView_->setDirection(engine::ScrollViewDirection::Vertical);
    addChild(scrollView_, kScrollZOrder);
    label_->setAnchorPoint(engine::Point(0, 0));
    label_->setPosition(0, 0);
    scrollView_->addChild(label_);
    scrollView_->setContentSize(engine::Size(width, labelHeight));
    // Shows the top of the text first: a label 250 high in a box of 100 gets the offset -150.
    scrollView_->setContentOffset(engine::Point(0, height - labelHeight));
}

bool ScrollTextView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!CustomerLayer::ccTouchBegan(touch, event)) return false;
    // Short text keeps the touch although nothing scrolls.
    return scrollView_ ? scrollView_->ccTouchBegan(touch, event) : true;
}

void ScrollTextView::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (scrollView_) scrollView_->ccTouchMoved(touch, event);
}

void ScrollTextView::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (scrollView_) scrollView_->ccTouchEnded(touch, event);
}

void ScrollTextView::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (scrollView_) scrollView_->ccTouchCancelled(touch, event);
}
