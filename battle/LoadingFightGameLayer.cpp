#include "battle/LoadingFightGameLayer.h"

#include "screens/PlaceholderLabel.h"

bool LoadingFightGameLayer::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "LoadingFightGameLayer", 240);
    return true;
}
