#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pvp/codec/CodecBuffer.h"
#include "pvp/codec/CodecMaps.h"

// Test helpers that move between logical bytes (as the protocol tables list them) and the bytes
// on the wire, always through the project's own map pair.
namespace wire {

using Bytes = std::vector<std::uint8_t>;

inline std::string toWire(const Bytes& logical) {
    std::string out;
    for (std::uint8_t b : logical) out.push_back(static_cast<char>(WRITE_MAP[b]));
    return out;
}

inline Bytes logicalOf(const char* data, int length) {
    Bytes out;
    for (int i = 0; i < length; ++i) out.push_back(READ_MAP[static_cast<unsigned char>(data[i])]);
    return out;
}

inline Bytes logicalOf(const CodecOutputBuffer& buffer) {
    return logicalOf(buffer.data, buffer.position);
}

// The logical bytes of a codec integer, as the byte layer writes it.
inline Bytes varint(int value) {
    CodecOutputBuffer out;
    out.write(value);
    return logicalOf(out);
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The logical bytes of an object block (L, base block, fields, field table); each field is
// (field number, its bytes) and lands at its offset from the field base.
inline Bytes block(const Bytes& baseBlock, const std::vector<std::pair<int, Bytes>>& fields) {
    Bytes body = baseBlock;
    Bytes table = varint(static_cast<int>(fields.size()));
    std::size_t base = body.size();
    for (const auto& field : fields) {
        Bytes entry = concat({varint(field.first), varint(static_cast<int>(body.size() - base))});
        table.insert(table.end(), entry.begin(), entry.end());
        body.insert(body.end(), field.second.begin(), field.second.end());
    }
    return concat({varint(8192 + static_cast<int>(body.size())), body, table});
}

// The bare block of a plain GameObject with this gid.
inline Bytes gidBlock(int gid) {
    return block({}, {{1, varint(gid)}});
}

}  // namespace wire
