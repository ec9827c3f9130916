#pragma once

#include <string>

// What the game asks about the device it runs on.

// The tall-screen flag that launch stores in GameData.
bool isIphone5();
bool isIPad();
bool ISRetina();
// True when GameData's network state, the host's last Wi-Fi answer, is 1.
bool isInWifi();
// The MAC address the host reports.
std::string macaddress();
// "" on a host that reports the fixed "02:00:00:00:00:00"; otherwise the MD5 of the MAC address followed
// by the package name.
std::string uniqueDeviceIdentifier();
