/*
 * Sets up a scene as a node filling the window.
 */
#include "engine/scene/Scene.h"

namespace engine {

bool Scene::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

}  // namespace engine
