#pragma once

#include <string>

// What the gateway asks of the main scene for the replies no caller handles itself.
class MainSceneHooks {
public:
    virtual ~MainSceneHooks() = default;
    virtual void sessionTimeOut() = 0;
    virtual void playerDataNeedSync() = 0;
    virtual void systemMainTainning(const std::string& message) = 0;
};
