/*
 * Shows its class name at height 240. The requested box is only written to the info log and
 * changes nothing on screen.
 */
#include "screens/collection/mail/MailListViewController.h"

#include "engine/base/Log.h"
#include "screens/PlaceholderLabel.h"

bool MailListViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "MailListViewController", 240);
    return true;
}

void MailListViewController::initData(int box) {
    engine::log(engine::LogLevel::Info, "MailListViewController: initData(%d)", box);
}
