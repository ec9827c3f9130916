// XML property lists (the game definition, screen layouts), parsed from memory.
#include <cstddef>
#include <cstdint>

#include "engine/platform/PropertyList.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    engine::PropertyList::parse(data, size);
    return 0;
}
