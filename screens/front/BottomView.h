#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "engine/scene/Label.h"
#include "ui/kit/CustomerLayer.h"

class BottomView : public CustomerLayer, public BottomViewRole {
public:
    CUSTOMER_LAYER_CREATE(BottomView)
    bool init() override;
    static constexpr float kBandHeight = 64;
    static constexpr float kTabWidth = 53;

    void setTabBarSelect(int tab) override;
    int selectedTab() const { return selected_; }
    // Only touches beginning in the bottom band; one ending there too picks the tab under it.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    int selected_ = -1;
    engine::LabelTTF* tabLabel_ = nullptr;
};
