#pragma once

#include "engine/ui/ScrollView.h"

// The engine's scroll view (drag, bounce, two-finger zoom within setMinScale / setMaxScale),
// registered not swallowing at its own touch priority. A null container gives it one of its own;
// adding a child adds it to the container.
class CustomerScrollView : public engine::ScrollView {
public:
    static CustomerScrollView* create(const engine::Size& viewSize, engine::Node* container);
};
