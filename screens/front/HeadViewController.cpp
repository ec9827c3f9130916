/*
 * Shows its placeholder name, and only after the base layer's init succeeds.
 */
#include "screens/front/HeadViewController.h"

#include "screens/PlaceholderLabel.h"

bool HeadViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "HeadViewController", 460);
    return true;
}
