/*
 * Builds lists of sprite frames and plays them by turning an action's progress into a frame index.
 * An Animate takes its duration from the animation when it is initialised, but reads the frame
 * list afresh on each update. Starting it forgets the last index shown and may remember the
 * sprite's current frame, which stopping puts back. Targets that are not sprites are left alone.
 */
#include "engine/scene/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit) {
    return createObjectWith<Animation>(&Animation::initWithFrames, frames, delayPerUnit);
}

bool Animation::initWithFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit) {
    // The negated test refuses NaN as well as negative delays; zero is accepted.
    if (!(delayPerUnit >= 0)) return false;
    // Null entries are dropped and take up no time: three entries with one null at 0.5 s each last
    // 1 s.
    for (SpriteFrame* frame : frames)
        if (frame) frames_.emplace_back(frame);
    delay_ = delayPerUnit;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

Animate* Animate::create(Animation* animation) {
    return createObject<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation || animation->getFrames().empty()) {
        log(LogLevel::Error, "animate: no frames to show");
        return false;
    }
    animation_ = animation;
    return initWithDuration(animation->getDuration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update sets a frame even when the action is run again.
    shownIndex_ = -1;
    originalFrame_.reset();
    if (auto* sprite = dynamic_cast<Sprite*>(target); sprite && animation_->getRestoreOriginalFrame())
        originalFrame_ = sprite->displayFrame();
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(getTarget()); sprite && originalFrame_)
        sprite->setDisplayFrame(originalFrame_.get());
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    if (!sprite) return;
    const auto& frames = animation_->getFrames();
    const int count = static_cast<int>(frames.size());
    // With 4 frames, t = 0.5 gives index 2, while t = 1 gives 4 and is held to 3, the last frame.
    int index = std::min(count - 1, static_cast<int>(std::floor(t * static_cast<float>(count))));
    index = std::max(index, 0);
    if (index == shownIndex_) return;
    shownIndex_ = index;
    sprite->setDisplayFrame(frames[static_cast<size_t>(index)].get());
}

FiniteTimeAction* Animate::reverse() const {
    std::vector<SpriteFrame*> reversed;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        reversed.push_back(it->get());
    Animation* animation = Animation::create(reversed, animation_->getDelayPerUnit());
    if (!animation) return nullptr;
    animation->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return Animate::create(animation);
}

}  // namespace engine
