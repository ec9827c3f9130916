#include "screens/front/NormalView.h"

#include "screens/PlaceholderLabel.h"

bool NormalView::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "NormalView", 0);
    setTouchEnabled(false);
    return true;
}
