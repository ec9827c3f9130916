#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include <string>

#include "app/ScreenRoles.h"
#include "app/cppCallback.h"
#include "ui/kit/CustomerLayer.h"

class InitViewController : public CustomerLayer, public InitScreenRole {
public:
    CUSTOMER_LAYER_CREATE(InitViewController)
    bool init() override;
    InitViewController();
    ~InitViewController() override;
    void update(float dt) override;
    void onVersion(orn::OrnASObject* payload, std::string action);
    void onVersionFailed(orn::GameError* error, std::string action);

private:
    bool sent_ = false;
    callback_proxy<InitViewController> success_;
    callback_proxy<InitViewController> failure_;
};
