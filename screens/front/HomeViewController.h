#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

class HomeViewController : public CustomerLayer, public HomeViewRole {
public:
    CUSTOMER_LAYER_CREATE(HomeViewController)
    bool init() override;
    void showHomeView() override;
    void hideHomeView() override;
    void showGuildHDIcon(bool shown) override;

    int showCount() const { return showCount_; }
    int hideCount() const { return hideCount_; }
    int guildIconCount() const { return guildIconCount_; }
    bool guildIconShown() const { return guildIconShown_; }

private:
    int showCount_ = 0;
    int hideCount_ = 0;
    int guildIconCount_ = 0;
    bool guildIconShown_ = false;
};
