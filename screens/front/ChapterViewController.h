#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

class ChapterViewController : public CustomerLayer, public ChapterScreenRole {
public:
    CUSTOMER_LAYER_CREATE(ChapterViewController)
    bool init() override;
    ~ChapterViewController() override;
    void onEnter() override;
    void onExit() override;
    void backBtnPress() override;
};
