#pragma once

#include <array>
#include <cstdint>

// The byte substitution pair of the PvP protocol.
//
// Every byte on the wire, in both directions, is WRITE_MAP of the logical byte; a peer un-maps
// every received byte with READ_MAP and maps every byte it sends with WRITE_MAP. The pair is a
// protocol constant shared with the match server (which includes this header), not a secret and
// not a setting: changing it breaks every peer. It is defined here and nowhere else.
//
// WRITE_MAP is the affine permutation b -> (167 * b + 91) mod 256. An odd factor makes it a
// bijection; a factor of 3 mod 4 with an odd addend leaves no byte fixed; 167 * 167 != 1 mod 256
// keeps it from being its own inverse. READ_MAP is derived from it, so the two cannot disagree.
namespace codec_maps {

constexpr unsigned FACTOR = 167;
constexpr unsigned ADDEND = 91;

constexpr std::array<std::uint8_t, 256> makeWriteMap() {
    std::array<std::uint8_t, 256> map{};
    for (unsigned b = 0; b < 256; ++b) map[b] = static_cast<std::uint8_t>((FACTOR * b + ADDEND) & 0xFFu);
    return map;
}

constexpr std::array<std::uint8_t, 256> invert(const std::array<std::uint8_t, 256>& map) {
    std::array<std::uint8_t, 256> inverse{};
    for (unsigned b = 0; b < 256; ++b) inverse[map[b]] = static_cast<std::uint8_t>(b);
    return inverse;
}

}  // namespace codec_maps

inline constexpr std::array<std::uint8_t, 256> WRITE_MAP = codec_maps::makeWriteMap();
inline constexpr std::array<std::uint8_t, 256> READ_MAP = codec_maps::invert(WRITE_MAP);

namespace codec_maps {

constexpr bool readMapInvertsWriteMap() {
    for (unsigned b = 0; b < 256; ++b)
        if (READ_MAP[WRITE_MAP[b]] != b || WRITE_MAP[READ_MAP[b]] != b) return false;
    return true;
}

constexpr bool hasFixedPoint() {
    for (unsigned b = 0; b < 256; ++b)
        if (WRITE_MAP[b] == b) return true;
    return false;
}

constexpr bool isOwnInverse() {
    for (unsigned b = 0; b < 256; ++b)
        if (WRITE_MAP[WRITE_MAP[b]] != b) return false;
    return true;
}

static_assert(readMapInvertsWriteMap(), "READ_MAP must be the inverse of WRITE_MAP");
static_assert(!hasFixedPoint(), "WRITE_MAP must move every byte (and so is not the identity)");
static_assert(!isOwnInverse(), "WRITE_MAP must not be its own inverse");

}  // namespace codec_maps
