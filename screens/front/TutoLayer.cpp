/*
 * Adds its placeholder name and starts hidden until a caller shows it.
 */
#include "screens/front/TutoLayer.h"

#include "screens/PlaceholderLabel.h"

bool TutoLayer::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "TutoLayer", 200);
    setVisible(false);
    return true;
}
