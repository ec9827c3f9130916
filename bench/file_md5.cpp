// The resource centre's file digest on a 64 MiB file, beside OpenSSL's MD5 over the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/FileMd5.h"

namespace {

// Compares two MD5 routines on one generated file, each timed from path to digest. sampleFile()
// writes the file on its first call, which both benchmarks make before their loops, so the writing
// is not timed. Both report throughput from kBytes, which therefore has to equal the real file
// size.
constexpr std::size_t kBytes = 64u * 1024u * 1024u;

// One file for the whole program, removed at exit.
const std::string& sampleFile() {
    static const std::string path = [] {
        char name[] = "/tmp/bench_file_md5_XXXXXX";
        const int fd = mkstemp(name);
        std::vector<unsigned char> block(1 << 20);
        uint32_t state = 7;
        for (std::size_t written = 0; written < kBytes; written += block.size()) {
            for (auto& byte : block) {
                // The state carries on across blocks, so the 64 blocks of 1 MiB differ. The top
                // byte is taken because the low bits of such a generator repeat quickly; the first
                // byte is 61.
                state = state * 1664525u + 1013904223u;
                byte = static_cast<unsigned char>(state >> 24);
            }
            // A short write would leave the file smaller than the size used for the throughput, so
            // the program stops.
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
        }
        ::close(fd);
        static std::string kept = name;
        // A lambda without captures can reach only static storage, hence the static copy of the
        // name. It is built before the handler is registered, so it is destroyed after the handler
        // has run.
        std::atexit([] { std::remove(kept.c_str()); });
        return std::string(name);
    }();
    return path;
}

void BM_FileMd5(benchmark::State& state) {
    const std::string& path = sampleFile();
    for (auto _ : state) benchmark::DoNotOptimize(file_md5(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_FileMd5)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5(benchmark::State& state) {
    const std::string& path = sampleFile();
    std::vector<unsigned char> block(64 * 1024);
    for (auto _ : state) {
        // Opening the file and creating the context stay inside the timed pass, because file_md5
        // is also handed just a path.
        const int fd = ::open(path.c_str(), O_RDONLY);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        ssize_t got;
        while ((got = ::read(fd, block.data(), block.size())) > 0)
            EVP_DigestUpdate(context, block.data(), static_cast<std::size_t>(got));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        EVP_MD_CTX_free(context);
        ::close(fd);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond);

}  // namespace
