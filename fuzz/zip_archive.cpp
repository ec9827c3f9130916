// Zip packages (movie clips, particle sequences, downloaded packs): opened from a file, every entry read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/ZipFile.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::writeScratchFile("fuzz.zip", data, size);
    engine::ZipFile zip(path);
    if (!zip.isOpen()) return 0;
    for (const std::string& name : zip.entryNames()) zip.getFileData(name);
    zip.getFileData("absent");
    return 0;
}
