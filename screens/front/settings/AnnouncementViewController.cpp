#include "screens/front/settings/AnnouncementViewController.h"

#include "screens/PlaceholderLabel.h"

bool AnnouncementViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "AnnouncementViewController", 240);
    return true;
}
