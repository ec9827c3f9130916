// Reading a 1 MiB deflated zip entry through ZipFile against zlib's raw inflate of the same bytes
// alone: the checks on top of minizip should cost little.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/ZipFile.h"

namespace {

struct Fixture {
    std::string path;
    std::vector<unsigned char> original;
    std::vector<unsigned char> compressed;  // the raw deflate stream of the entry

    Fixture() {
        char name[] = "/tmp/rilo-bench-zip-XXXXXX";
        // mkstemp creates the file to reserve a unique name; the descriptor is closed at once
        // because minizip opens the file again by path.
        int fd = mkstemp(name);
        if (fd >= 0) ::close(fd);
        path = name;
        // Text-like bytes: repetitive enough to compress about 3:1.
        unsigned state = 7;
        for (int i = 0; i < (1 << 20); ++i) {
            state = state * 1103515245u + 12345u;
            // The text has exactly 30 characters, so the remainder reaches the final newline but
            // not the terminating zero.
            original.push_back(
                static_cast<unsigned char>("frame quad texture 0123456789\n"[(state >> 16) % 30]));
        }
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        zipOpenNewFileInZip64(zip, "big", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, original.data(), static_cast<unsigned>(original.size()));
        zipCloseFileInZip(zip);
        // The archive must be closed before it is read back, or its headers and data could still
        // be unwritten.
        zipClose(zip, nullptr);
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> archive((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
        auto get16 = [&](std::size_t at) { return archive[at] | archive[at + 1] << 8; };
        // The entry is the first in the archive, so its local header starts at 0, with the
        // compressed size in the four bytes at 18. The high half is widened before the shift to
        // keep it out of int's sign bit.
        std::size_t csize = get16(18) | static_cast<std::size_t>(get16(20)) << 16;
        // The data follows the 30 fixed header bytes, the name and the extra field: with the name
        // "big" and no extra field it would start at 33.
        std::size_t data = 30 + get16(26) + get16(28);
        compressed.assign(archive.begin() + data, archive.begin() + data + csize);
    }
    ~Fixture() { std::remove(path.c_str()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ZipFileEntryRead(benchmark::State& state) {
    engine::ZipFile zip(fixture().path);
    for (auto _ : state) {
        auto bytes = zip.getFileData("big");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ZipFileEntryRead)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflateAlone(benchmark::State& state) {
    const auto& in = fixture().compressed;
    for (auto _ : state) {
        std::vector<unsigned char> out(fixture().original.size());
        z_stream stream{};
        // Negative window bits tell zlib to expect a raw deflate stream, without the zlib header
        // and checksum, which is how zip stores an entry.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = const_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ZlibInflateAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
