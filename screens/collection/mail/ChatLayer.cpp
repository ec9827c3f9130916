/*
 * Shows its class name at height 240 on an otherwise bare layer.
 */
#include "screens/collection/mail/ChatLayer.h"

#include "screens/PlaceholderLabel.h"

bool ChatLayer::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "ChatLayer", 240);
    return true;
}
