/*
 * Builds a page address that ends in the current game time written as text.
 */
#include "screens/front/TimeQueryUrl.h"

#include "app/GameData.h"
#include "util/Utilities.h"

std::string timeQueryUrl(const std::string& address, const std::string& query) {
    const float time = static_cast<float>(GameData::getInstance()->now());
    return address + query + converFloatToString(time);
}
