#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the home town's chatViewOpen and its tests open it.

#include "ui/kit/CustomerLayer.h"

class ChatLayer : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(ChatLayer)
    bool init() override;
};
