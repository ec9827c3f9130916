#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "engine/base/Dictionary.h"
#include "net/amf/OrnASObject.h"
#include "ui/kit/CustomerLayer.h"

class FightResultViewController : public CustomerLayer, public FightResultScreenRole {
public:
    CUSTOMER_LAYER_CREATE(FightResultViewController)
    bool init() override;
    ~FightResultViewController() override;
    void onEnter() override;
    void onExit() override;
    void initWithResult(orn::OrnASObject* reply, int result) override;
    void removeFromView() override;

private:
    // The outcome posted on closing ({"win": 1 or 0}); null until initWithResult.
    engine::Retained<engine::Dictionary> result_;
};
