#pragma once

#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class Sprite;

// Sprite frames shown one after the other, each for `delayPerUnit` seconds.
class Animation : public Object {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit);
    bool init() { return true; }
    bool initWithFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit);

    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<Retained<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    void setDelayPerUnit(float delay) { delay_ = delay; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }
    // When set, the sprite shows the frame it had before once the animation ends or is stopped.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

private:
    std::vector<Retained<SpriteFrame>> frames_;
    float delay_ = 0;
    bool restoreOriginalFrame_ = false;
};

// Plays an animation on a sprite target.
class Animate : public ActionInterval {
public:
    // Null for a null or empty animation.
    static Animate* create(Animation* animation);
    bool init(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

private:
    Retained<Animation> animation_;
    Retained<SpriteFrame> originalFrame_;
    int shownIndex_ = -1;
};

}  // namespace engine
