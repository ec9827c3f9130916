/*
 * Shows its class name at height 240. The requested sale page is only written to the info log and
 * changes nothing on screen.
 */
#include "screens/collection/shop/ShopMenuViewController.h"

#include "engine/base/Log.h"
#include "screens/PlaceholderLabel.h"

bool ShopMenuViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "ShopMenuViewController", 240);
    return true;
}

void ShopMenuViewController::showSell(int kind) {
    engine::log(engine::LogLevel::Info, "ShopMenuViewController: showSell(%d)", kind);
}
