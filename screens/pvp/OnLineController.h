#pragma once

// PLACEHOLDER: stands in for the online PvP controller until it lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and installs the real controller. Never keep or
// extend it: only the main scene, the fight session and their tests rely on it.

#include <string>

#include "app/ScreenRoles.h"

class OnLineController : public OnlineBackKeyRole {
public:
    static OnLineController* getInstance();
    // Never consumes the back key.
    bool keyBackClick() override { return false; }
    void socketResponse(const std::string& /*text*/) {}
};
