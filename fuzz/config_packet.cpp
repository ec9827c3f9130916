// The configuration packet and the registry the game builds from it. The first byte chooses what
// the rest is: 0, the AMF packet itself, which the target compresses and enciphers so mutations reach
// the reader; anything else, the compressed stream, which the target only enciphers.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/ConfigPacket.h"
#include "data/GameConfig.h"
#include "fuzz/support/FuzzSupport.h"
#include "net/amf/OrnASObject.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] == 0) {
        uLongf packed = compressBound(static_cast<uLong>(bytes.size()));
        std::string out(packed, '\0');
        if (compress2(reinterpret_cast<Bytef*>(&out[0]), &packed, reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
            return 0;
        out.resize(packed);
        bytes.swap(out);
    }
    const xxtea::Key key = keys::configKey();
    if (!bytes.empty()) xxtea::encipherBytes(&bytes[0], bytes.size(), key);
    std::string error;
    orn::OrnASObject* body = ConfigPacket::decode(bytes, key, &error);
    if (body && body->getType() == orn::kTypeObject) GameConfig::createGameConfig(body);
    return 0;
}
