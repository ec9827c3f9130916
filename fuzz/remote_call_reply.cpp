// A remote call's reply as the worker hands it to the main thread (deciphered, version checked by the
// transport; the reader checks it again).
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "net/OrnAMFCall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    orn::OrnAMFCall* call = orn::OrnAMFCall::create("", "http://127.0.0.1/gateway");
    call->addBody("user.login", nullptr);
    orn::OrnAMFCall::Wire wire;
    wire.reply.assign(data, data + size);
    wire.succeeded = true;
    if (call->takeReply(wire)) call->getReplyValue();
    return 0;
}
