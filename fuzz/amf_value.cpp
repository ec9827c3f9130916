// AMF3 values as a save file or a server reply holds them: one value after another from one
// reader, its reference tables shared between them.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "net/amf/OrnAMFCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->appendBytes(data, static_cast<uint32_t>(size))) return 0;
    while (codec->remaining() > 0) {
        orn::OrnASObject* value = codec->getASObject();
        if (!value) break;
        // What was read can be written again.
        orn::OrnAMFCodec* writer = orn::OrnAMFCodec::create();
        writer->inputASObject(value);
    }
    return 0;
}
