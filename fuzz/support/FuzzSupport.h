#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the fuzz targets share: the engine made ready once per process (main thread marked, log lines
// dropped, a scratch writable directory), and helpers that hand the fuzzed bytes to readers that take
// files.
namespace fuzzing {

// Idempotent. Returns the scratch directory (also the writable path and the only search path).
const std::string& prepareEngine();

// Writes the bytes to `name` in the scratch directory and answers its full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, std::size_t size);

// Drains the autorelease pool when it goes out of scope, so every input starts with an empty pool and
// leaks show as leaks.
class InputScope {
public:
    InputScope() = default;
    ~InputScope();
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
};

// An HTTP peer on 127.0.0.1: every connection reads the request head, gets `reply` as it stands,
// and is closed. Started on first use.
class LoopbackPeer {
public:
    static LoopbackPeer& instance();
    void setReply(const uint8_t* data, std::size_t size);
    // The port as text (the service argument of the socket readers).
    const std::string& service() const { return service_; }

private:
    LoopbackPeer();
    void serve();

    int listener_ = -1;
    std::string service_;
};

}  // namespace fuzzing
