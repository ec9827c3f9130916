/*
 * An otherwise empty layer that switches its own touch handling off.
 */
#include "screens/front/home/NormalView.h"

bool NormalView::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    return true;
}
