#pragma once

#include <string>
#include <utility>

#include "engine/core/Application.h"

namespace rilo_host {

// Until the game's own launch callback exists: the design size, content scale and frame interval
// the game uses, and an empty scene or, when asked for, the test card.
class HostApplication : public engine::Application {
public:
    explicit HostApplication(std::string scene = std::string()) : scene_(std::move(scene)) {}
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::string scene_;
};

}  // namespace rilo_host
