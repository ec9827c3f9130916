// The settings file ("UserDefault.json" of the writable directory), read on first use.
#include <cstddef>
#include <cstdint>

#include "engine/platform/UserDefault.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::writeScratchFile(engine::UserDefault::kFileName, data, size);
    // The store is a single instance that would keep the previous input's values. It is dropped
    // after the new file is in place, so that getInstance below starts again from these bytes.
    engine::UserDefault::resetInstance();
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.getStringForKey("PLAYER_UUID");
    settings.getIntegerForKey("Zurvane_Language");
    settings.getDoubleForKey("volume");
    settings.getFloatForKey("volume");
    settings.getBoolForKey("music");
    return 0;
}
