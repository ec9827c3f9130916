#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

class MyItemViewController : public CustomerLayer, public MyItemViewRole {
public:
    CUSTOMER_LAYER_CREATE(MyItemViewController)
    bool init() override;
    void tabBarChange(int tab) override { tab_ = tab; }
    int selectedTab() const { return tab_; }

private:
    int tab_ = -1;
};
