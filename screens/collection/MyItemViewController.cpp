/*
 * Shows its class name at height 300, whichever tab is selected.
 */
#include "screens/collection/MyItemViewController.h"

#include "screens/PlaceholderLabel.h"

bool MyItemViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "MyItemViewController", 300);
    return true;
}
