// Whole AMF packets (version, headers, bodies), as a remote call or the configuration carries them.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"

// Decodes the input as one packet, reads its values and encodes the message again, so reader and
// writer both run on the same data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->appendBytes(data, static_cast<uint32_t>(size))) return 0;
    orn::OrnAMFMessage* message = codec->outputMessage();
    if (!message) return 0;
    // Each accessor is walked until it yields null; the values are read only for the work of
    // reading.
    for (std::size_t i = 0; (*message)(i); ++i) (*message)(i)->getValue();
    for (std::size_t i = 0; (*message)[i]; ++i) (*message)[i]->getValue();
    orn::OrnAMFCodec* writer = orn::OrnAMFCodec::create();
    writer->inputMessage(message);
    return 0;
}
