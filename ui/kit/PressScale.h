#pragma once

#include "engine/scene/Node.h"

// The press feedback of the layout-file widgets: the node scales by a factor of its resting scale in
// 0.1 s and back. Every widget runs it under one tag, so a new press replaces a running one.
struct PressScale {
    static constexpr int kActionTag = -1061138430;
    static constexpr float kSeconds = 0.1f;

    float restX = 0;  // 0: not remembered yet
    float restY = 0;

    // A running press action is stopped; otherwise the resting scale is remembered (always, or only
    // the first time).
    void press(engine::Node* node, float factor, bool rememberAlways);
    void release(engine::Node* node);
    // Stops every action and puts the resting scale back at once.
    void restore(engine::Node* node);
    void remember(engine::Node* node);
};
