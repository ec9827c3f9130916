#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

class MyHeroViewController : public CustomerLayer, public MyHeroViewRole {
public:
    CUSTOMER_LAYER_CREATE(MyHeroViewController)
    bool init() override;
    void initHero(PlayerHero* hero, int mode) override;
    PlayerHero* hero() const { return hero_; }
    int mode() const { return mode_; }

private:
    PlayerHero* hero_ = nullptr;  // the host player's; not owned
    int mode_ = 0;
};
