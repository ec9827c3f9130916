// AMF3 codec throughput on a configuration-like packet, against zlib's inflate of the same packet,
// and the same pair on the sample configuration packet the build puts into the package.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/ConfigPacketGenerator.h"
#include "engine/base/Object.h"
#include "net/amf/OrnAMFCodec.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace {

// Times AMF3 decoding and encoding and zlib inflating in bytes of plain packet per second, so the
// figures for one packet compare directly. Generated packets are built once and cached, the sample
// is read and deciphered on first use, and each benchmark then works from those strings.
// decodePacket turns bytes into a message; the encoder benchmark decodes once outside its loop and
// keeps the message. Decoding leaves pooled objects behind, so those loops drain the autorelease
// pool with the timer paused.
const std::string& packet(int rows) {
    static std::string full = bench_support::makeConfigPacket(35 * 1000);
    static std::string small = bench_support::makeConfigPacket(35 * 1000 / 16);
    // Only 1000 selects the large packet; any other value gets the small one, built from 35000 /
    // 16 = 2187. BM_Encode's second argument, 1000 / 16 = 62, lands here.
    return rows == 1000 ? full : small;
}

// The message is handed back unretained, so it must be used before the pool is drained or put into
// a Retained first, as BM_Encode does. Null means the bytes did not decode.
orn::OrnAMFMessage* decodePacket(const std::string& bytes) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    codec->appendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return codec->outputMessage();
}

void BM_Decode(benchmark::State& state) {
    const std::string& bytes = packet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        orn::OrnAMFMessage* message = decodePacket(bytes);
        if (!message) state.SkipWithError("the packet did not decode");
        benchmark::DoNotOptimize(message);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Decode)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    const std::string& bytes = packet(static_cast<int>(state.range(0)));
    engine::Retained<orn::OrnAMFMessage> message(decodePacket(bytes));
    engine::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        // A fresh codec on each pass carries over no earlier output. Made with new and released by
        // hand, it needs no pool drain, and both steps are timed.
        orn::OrnAMFCodec* codec = new orn::OrnAMFCodec();
        if (!codec->inputMessage(message.get())) state.SkipWithError("the packet did not encode");
        benchmark::DoNotOptimize(codec->data());
        codec->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Encode)->Arg(1000)->Arg(1000 / 16)->Unit(benchmark::kMillisecond);

void BM_Inflate(benchmark::State& state) {
    const std::string& bytes = packet(1000);
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites packedSize
    // with the real length, which is what uncompress must be given.
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    std::vector<Bytef> out(bytes.size());
    for (auto _ : state) {
        // uncompress takes the capacity through outSize and writes the produced length back, so it
        // is set again on every pass.
        uLongf outSize = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK)
            state.SkipWithError("inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

// The sample packet deciphered: its zlib stream, and the AMF packet it inflates to.
struct Sample {
    std::string packed;
    std::string amf;
};

const Sample& sample() {
    static const Sample bytes = [] {
        Sample out;
        std::ifstream in(std::string(RILO_BENCH_PACKAGE_DIR) + "/amf/1100003.amf", std::ios::binary);
        out.packed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A missing file reads as no bytes; both strings then stay empty, and the sample
        // benchmarks skip on that.
        if (out.packed.empty()) return out;
        xxtea::decipherBytes(&out.packed[0], out.packed.size(), keys::defaultConfigKey());
        // Room for 16 MiB of output. A packet that inflates to more makes uncompress fail, and amf
        // stays empty, as it does for broken data.
        std::vector<Bytef> inflated(16u << 20);
        uLongf size = static_cast<uLongf>(inflated.size());
        if (uncompress(inflated.data(), &size, reinterpret_cast<const Bytef*>(out.packed.data()),
                       static_cast<uLong>(out.packed.size())) == Z_OK)
            out.amf.assign(reinterpret_cast<const char*>(inflated.data()), size);
        return out;
    }();
    return bytes;
}

void BM_DecodeSample(benchmark::State& state) {
    const std::string& bytes = sample().amf;
    // An error set before the loop makes the loop run zero times, so the empty string is not
    // decoded.
    if (bytes.empty()) state.SkipWithError("no sample packet in the package");
    for (auto _ : state) {
        orn::OrnAMFMessage* message = decodePacket(bytes);
        if (!message) state.SkipWithError("the sample packet did not decode");
        benchmark::DoNotOptimize(message);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeSample)->Unit(benchmark::kMicrosecond);

void BM_InflateSample(benchmark::State& state) {
    const Sample& bytes = sample();
    if (bytes.amf.empty()) state.SkipWithError("no sample packet in the package");
    std::vector<Bytef> out(bytes.amf.size());
    for (auto _ : state) {
        uLongf outSize = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &outSize, reinterpret_cast<const Bytef*>(bytes.packed.data()),
                       static_cast<uLong>(bytes.packed.size())) != Z_OK)
            state.SkipWithError("inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.amf.size()));
}
BENCHMARK(BM_InflateSample)->Unit(benchmark::kMicrosecond);

}  // namespace
