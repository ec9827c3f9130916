#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "engine/base/Dictionary.h"
#include "ui/kit/CustomerLayer.h"

class GuildBossFailViewController : public CustomerLayer, public GuildBossResultRole {
public:
    CUSTOMER_LAYER_CREATE(GuildBossFailViewController)
    bool init() override;
    void initWithResult(engine::Dictionary* result) override { result_ = result; }
    engine::Dictionary* result() const { return result_.get(); }

private:
    engine::Retained<engine::Dictionary> result_;
};
