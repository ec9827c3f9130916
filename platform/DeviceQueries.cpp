/*
 * Answers device questions from two singletons, GameData for launch and network state and
 * ZURManager for host values; the iPad and Retina answers are constant.
 */
#include "platform/DeviceQueries.h"

#include "app/GameData.h"
#include "platform/ZURManager.h"
#include "util/Utilities.h"

namespace {
// Newer systems hide the real address behind this one value.
constexpr const char* kHiddenMacAddress = "02:00:00:00:00:00";
}  // namespace

bool isIphone5() {
    return GameData::getInstance()->tallScreen;
}

bool isInWifi() {
    return GameData::getInstance()->networkState == 1;
}

bool isIPad() {
    return false;
}
bool ISRetina() {
    return false;
}

std::string macaddress() {
    return ZURManager::getInstance()->getMacAddress();
}

std::string uniqueDeviceIdentifier() {
    const std::string mac = macaddress();
    // Devices reporting this address would share its hash, so they get no identifier.
    if (mac == kHiddenMacAddress) return "";
    return stringFromMD5(mac + ZURManager::getInstance()->getPackageName());
}
