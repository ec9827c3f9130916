// A blocking GET's reply from a peer on the loopback address: the whole reply is the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "util/RecvHttpData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::LoopbackPeer& peer = fuzzing::LoopbackPeer::instance();
    peer.setReply(data, size);
    orn::OrnBuffer* body = orn::recvHttpData("127.0.0.1", "/notice.txt", nullptr, peer.service().c_str(), 2);
    if (body) body->release();
    return 0;
}
