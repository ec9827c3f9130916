// Files of the save directory read through readBteaFile. The first byte chooses how: odd, as a
// btea-enciphered block; even, as plain text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/ZURManager.h"
#include "util/FileHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const bool saveDirectory = [] {
        ZURManager::getInstance()->setGameSavePath(fuzzing::prepareEngine());
        return true;
    }();
    (void)saveDirectory;
    fuzzing::writeScratchFile("fuzz.dat", data + 1, size - 1);
    readBteaFile("fuzz.dat", (data[0] & 1) != 0);
    return 0;
}
