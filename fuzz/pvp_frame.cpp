// A frame from the match server, decoded as each message class the match client asks for.
#include <cstddef>
#include <cstdint>

#include "pvp/codec/CodecInput.h"
#include "pvp/model/Model.h"

namespace {
template <class T>
void decodeAs(const uint8_t* data, std::size_t size) {
    try {
        CodecInput::decode<T>(reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
    } catch (const IOException&) {
        // The one failure a frame may end in; anything else escapes and is a finding.
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > (1u << 24)) return 0;
    decodeAs<model::GameObject>(data, size);
    decodeAs<model::Command>(data, size);
    decodeAs<model::Player>(data, size);
    decodeAs<model::User>(data, size);
    decodeAs<model::MethodOpts>(data, size);
    decodeAs<model::Skills>(data, size);
    decodeAs<model::PlayData>(data, size);
    decodeAs<model::GameError>(data, size);
    return 0;
}
