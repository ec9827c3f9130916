#pragma once

#include "ui/kit/CustomerLayer.h"

// The page container: an empty layer without touch that the main scene and the home town push the
// tab pages and the screens opened over them onto.
class NormalView : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(NormalView)
    bool init() override;
};
