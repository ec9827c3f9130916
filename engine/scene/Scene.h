#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the director shows. Like layers, a scene ignores its anchor for position (it
// sits at its lower-left corner), takes the window size as content size in init and scales about
// its centre.
class Scene : public Node {
public:
    ENGINE_CREATE_FUNC(Scene)
    bool init() override;
};

}  // namespace engine
