/*
 * Shows its class name at height 240. The mode and kind are only written to the info log, so the
 * display stays the same.
 */
#include "screens/collection/combine/CombineViewController.h"

#include "engine/base/Log.h"
#include "screens/PlaceholderLabel.h"

bool CombineViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "CombineViewController", 240);
    return true;
}

void CombineViewController::initCombineType(int mode, int kind) {
    engine::log(engine::LogLevel::Info, "CombineViewController: initCombineType(%d, %d)", mode, kind);
}
