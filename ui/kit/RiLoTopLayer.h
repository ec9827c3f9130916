#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Label.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/Toasts.h"

class BallEffectTarget;
class QFPPLayer;

// The topmost root layer: floating toasts, and the shared layer of pre-rendered particle sequences.
// Touch off; it never claims a touch. While it is in the scene it is the kit presenter's toast target.
class RiLoTopLayer : public CustomerLayer {
public:
    static constexpr float kToastSeconds = toasts::kSeconds;
    // Its place in the main scene.
    static constexpr int kTouchPriority = -100010000;
    static constexpr int kZOrder = 100010000;

    CUSTOMER_LAYER_CREATE(RiLoTopLayer)
    ~RiLoTopLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Queues a toast: "Arial" 16, 300 points wide, yellow when good is not 0, else orange. The next
    // frame shows the queue as a column from (160, 150), 20 points apart; each rises 80 points and is
    // gone after 2 s.
    void addShowPiao(const std::string& text, int good);
    void update(float dt) override;
    void removeLabel(engine::Node* node);
    void showVisibleLabel(engine::Node* node);
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // The process's one layer of pre-rendered particle sequences: made by the first top layer, never
    // released, and a child of the top layer that set it up last.
    void initNeedPyro();
    static QFPPLayer* sharedSequenceLayer();
    // Removes every child (toasts on screen too) and keeps the sequence layer.
    void removeUnuserLayer();
    // A ball's dissolve effect at its board cell: "pyro/fight/ball<kind>.pd", and with a path also the
    // path sequence. Its end (frame 5 with a path, else completion) tells the ball, while a fight runs.
    // Kind 6 has no effect. When the sequence cannot be made the ball is told on the next frame, so the
    // board never waits for it; a ball that has gone is told nothing.
    void showBallPyro(int column, int row, int kind, BallEffectTarget* ball, int withPath);

    std::size_t pendingToastCount() const { return queue_.size(); }

private:
    struct PendingFinish {
        BallEffectTarget* ball;
        std::weak_ptr<void> token;
        uint64_t frame;
    };
    static void finishBall(BallEffectTarget* ball, const std::weak_ptr<void>& token);

    std::vector<engine::Retained<engine::LabelTTF>> queue_;
    std::vector<PendingFinish> pendingFinishes_;
    uint64_t updates_ = 0;  // frames this layer has seen
};
