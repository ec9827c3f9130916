#pragma once

#include "engine/core/Application.h"

namespace rilo_host {

// Until the game's own launch callback exists: the design size, content scale and frame interval
// the game uses, and an empty scene.
class HostApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace rilo_host
