#pragma once

#include <string>

namespace engine {
class Node;
}

// What the gateway asks of the main scene for the replies no caller handles itself.
class MainSceneHooks {
public:
    virtual ~MainSceneHooks() = default;
    virtual void sessionTimeOut() = 0;
    virtual void playerDataNeedSync() = 0;
    virtual void systemMainTainning(const std::string& message) = 0;

    // What the fight session asks of it: put the battle's loading layer up and take it down, and the
    // scene's own node, which the result screens go on.
    virtual void enterMiniGame() {}
    virtual void quitMiniGame() {}
    virtual engine::Node* sceneNode() { return nullptr; }
};
