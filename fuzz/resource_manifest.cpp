// The resource centre's manifest ("md5.txt"): name and digest lines and the two index lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "net/QFResourceCenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::writeScratchFile("md5.txt", data, size);
    fuzzing::InputScope scope;
    QFResourceCenter* center = new QFResourceCenter();
    center->readManifest(path);
    center->getManifest();
    center->getNeededList();
    center->getBackgroundList();
    center->release();
    return 0;
}
