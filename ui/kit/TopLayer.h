#pragma once

#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Label.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/Toasts.h"

// The older root view's topmost layer: toasts only, centred on the screen on a band picture. Touch off.
class TopLayer : public CustomerLayer {
public:
    static constexpr int kTouchPriority = -100010000;
    static constexpr int kZOrder = 100010000;
    static constexpr float kToastSeconds = toasts::kSeconds;

    CUSTOMER_LAYER_CREATE(TopLayer)
    bool init() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // Queued; the next frame shows the queue as a column from the screen's centre, 20 points apart.
    void addShowPiao(const std::string& text, int good);
    void update(float dt) override;
    void removeLabel(engine::Node* node);
    void showVisibleLabel(engine::Node* node);
    // Removes every child.
    void removeUnuserLayer();

private:
    std::vector<engine::Retained<engine::LabelTTF>> queue_;
};
