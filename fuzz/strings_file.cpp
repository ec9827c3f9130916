// The localised strings file: "key"="text"; lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/I18nManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    orn::I18nManager::parseStrings(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
