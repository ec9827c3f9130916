// HTTP reply heads and bodies as the socket client receives them, cut into blocks where the input
// says, and the header helpers the clients share.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "net/NetUtil.h"
#include "net/OrnHttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzzing::prepareEngine();
    // The first byte is the block size (1 to 256) the reply arrives in.
    const std::size_t block = static_cast<std::size_t>(data[0]) + 1;
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    {
        orn::OrnHttpClient client("127.0.0.1", "80");
        for (std::size_t at = 0; at < length; at += block) {
            const std::size_t n = length - at < block ? length - at : block;
            if (client.recv(reply + at, static_cast<int>(n)) <= 0) break;
        }
        client.getStatusCode();
        client.getContentLength();
    }
    std::string header;
    std::size_t bodyStart = 0;
    netutil::HeaderProgress progress = netutil::HeaderProgress::More;
    for (std::size_t at = 0; at < length && progress == netutil::HeaderProgress::More; at += block) {
        const std::size_t n = length - at < block ? length - at : block;
        progress = netutil::takeHeader(header, reply + at, n, bodyStart);
    }
    if (progress == netutil::HeaderProgress::Done) {
        netutil::parseStatusCode(header);
        std::string value;
        if (netutil::findHeader(header, "Content-Length", value)) netutil::parseContentLength(value);
        netutil::findHeader(header, "Location", value);
    }
    return 0;
}
