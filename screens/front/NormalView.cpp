/*
 * Initialises as a bare layer that has its touch switched off.
 */
#include "screens/front/NormalView.h"

bool NormalView::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    return true;
}
