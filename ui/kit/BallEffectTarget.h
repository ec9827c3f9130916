#pragma once

#include <memory>

// What a board ball offers the top layer's dissolve effect: the call that its effect finished, and a
// token that expires with the ball, so an effect that outlives its ball calls nothing.
class BallEffectTarget {
public:
    virtual ~BallEffectTarget() = default;
    virtual void movieClipFinish(int value) = 0;
    std::weak_ptr<void> ballEffectToken() const { return alive_; }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
