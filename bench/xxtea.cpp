// Deciphering a start-up-sized packet with the XXTEA core, beside zlib's inflate of the same output
// size for comparison (the packet road does both).
#include "util/Xxtea.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kBytes = 4 * 1024 * 1024;

// The fixed seed makes the bytes the same on every run, and both benchmarks start from this
// packet.
std::vector<unsigned char> samplePacket() {
    std::vector<unsigned char> data(kBytes);
    uint32_t state = 12345;
    for (auto& byte : data) {
        state = state * 1103515245u + 12345u;
        // The shift skips the low bits, which repeat with short periods in a generator of this
        // kind; the remainder limits the bytes to 0 to 47.
        byte = static_cast<unsigned char>((state >> 16) % 48);  // compressible, like tables of numbers
    }
    return data;
}

void BM_XxteaDecipher4MB(benchmark::State& state) {
    std::vector<unsigned char> data = samplePacket();
    const xxtea::Key key{0x01020408u, 0x10204080u, 0xfffefcf8u, 0xf0e0c080u};
    for (auto _ : state) {
        // Works in place, so a pass deciphers what the pass before left; the work XXTEA does
        // depends on the length, not the contents.
        xxtea::decipherBytes(data.data(), data.size(), key);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_XxteaDecipher4MB)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate4MBOutput(benchmark::State& state) {
    const std::vector<unsigned char> plain = samplePacket();
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites
    // packedLength with the real size, the one uncompress needs.
    uLongf packedLength = compressBound(plain.size());
    std::vector<unsigned char> packed(packedLength);
    if (compress2(packed.data(), &packedLength, plain.data(), plain.size(), 6) != Z_OK) {
        state.SkipWithError("compress failed");
        return;
    }
    std::vector<unsigned char> out(kBytes);
    for (auto _ : state) {
        // Set again on each pass, because uncompress takes the room from it and writes back the
        // length produced.
        uLongf outLength = out.size();
        if (uncompress(out.data(), &outLength, packed.data(), packedLength) != Z_OK) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_ZlibInflate4MBOutput)->Unit(benchmark::kMillisecond);

}  // namespace
