#pragma once

#include <string>

// What the game asks about the device it runs on.

bool isIPad();
bool ISRetina();
// The MAC address the host reports.
std::string macaddress();
// "" on a host that reports the fixed "02:00:00:00:00:00"; otherwise the MD5 of the MAC address followed
// by the package name.
std::string uniqueDeviceIdentifier();
