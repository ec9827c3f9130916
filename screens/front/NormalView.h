#pragma once

// PLACEHOLDER (an empty, touch-free container: it shows no name): stands in for the screen of this name until
// that screen lands; listed in screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real
// class under the name. Never keep or extend it: only the main scene, the fight session and their tests rely
// on it.

#include "ui/kit/CustomerLayer.h"

class NormalView : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(NormalView)
    bool init() override;
};
