#pragma once

#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Label.h"
#include "ui/kit/CustomerLayer.h"

// The topmost root layer: floating toasts, and the shared layer of pre-rendered particle sequences.
// Touch off; it never claims a touch. While it is in the scene it is the kit presenter's toast target.
class RiLoTopLayer : public CustomerLayer {
public:
    static constexpr float kToastSeconds = 2.0f;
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

    std::size_t pendingToastCount() const { return queue_.size(); }

private:
    std::vector<engine::Retained<engine::LabelTTF>> queue_;
};
