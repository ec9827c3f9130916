/*
 * Builds a remote call, carries its bytes over HTTP and decodes the answer. addHeader and addBody
 * fill the request message, prepare encodes it into a Wire, transport enciphers, posts and
 * deciphers, and takeReply turns the reply bytes into a message. stream runs these steps in order
 * on one thread; OrnAMFManager runs transport on its worker and the others on the main thread.
 * That split works because a Wire holds plain bytes and no AMF objects.
 */
#include "net/OrnAMFCall.h"

#include "engine/base/Log.h"
#include "net/OrnAMFManager.h"
#include "net/OrnHttpClient.h"
#include "net/amf/OrnAMFCodec.h"
#include "util/Keys.h"

namespace orn {

namespace {
// Shared by all calls in the process, so bodies of different calls get different response numbers;
// atomic, so two threads adding bodies cannot draw the same one.
std::atomic<int> g_bodyCounter{1};

// Releases a buffer made on this thread (no autorelease pool off the main thread).
struct ReleaseBuffer {
    void operator()(OrnBuffer* buffer) const { buffer->release(); }
};
using OwnedBuffer = std::unique_ptr<OrnBuffer, ReleaseBuffer>;
}  // namespace

// --- OrnResource ---

OrnResource::OrnResource(const char* address) : url(address ? address : ""), name(url) {
    observers.reset(engine::Array::create());
}

OrnResource::~OrnResource() = default;

std::string OrnResource::getUserDataBasePath() {
    std::shared_ptr<RemoteCallHost> host = OrnAMFManager::getHost();
    return host ? host->dataDirectory() : std::string();
}

// --- OrnAMFCall ---

OrnAMFCall::OrnAMFCall(const char*, const char* address) : OrnResource(address) {
    request_.reset(OrnAMFMessage::create());
}

OrnAMFCall::~OrnAMFCall() = default;

OrnAMFCall* OrnAMFCall::create(const char* first, const char* address) {
    auto* call = new OrnAMFCall(first, address);
    call->autorelease();
    return call;
}

void OrnAMFCall::resetBodyCounter() {
    g_bodyCounter.store(1);
}

void OrnAMFCall::addHeader(const char* headerName, const char* value, bool mustUnderstand) {
    OrnASObject* text = OrnASObject::objectWithString(value ? value : "", kStringLength);
    request_->addHeader(OrnAMFMessageHeader::messageHeaderWithName(headerName, text, mustUnderstand));
}

void OrnAMFCall::addBody(const char* action, OrnASObject* value) {
    request_->addBody(OrnAMFMessageBody::messageBodyWithTarget(action, g_bodyCounter.fetch_add(1), value));
    if (OrnAMFMessageBody* first = (*request_)[0]) first->setTargetURI(action ? action : "");
}

std::string OrnAMFCall::getAction() const {
    OrnAMFMessageBody* first = (*request_)[0];
    return first ? first->getTargetURI() : std::string();
}

OrnASObject* OrnAMFCall::getReplyValue() const {
    OrnAMFMessageBody* first = reply_ ? (*reply_)[0] : nullptr;
    return first ? first->getValue() : nullptr;
}

// The callbacks are plain pointers that this call does not own. The weak tokens tell whether they
// may still be used, so callers should fetch them through liveSuccess and liveFailure just before
// use.
void OrnAMFCall::setCallbacks(cppCallback* success, std::weak_ptr<void> successToken, cppCallback* failure,
                              std::weak_ptr<void> failureToken) {
    success_ = success;
    failure_ = failure;
    successToken_ = std::move(successToken);
    failureToken_ = std::move(failureToken);
}

cppCallback* OrnAMFCall::liveSuccess() const {
    // A default-constructed token counts as expired, so a callback set without a real token is
    // treated as absent.
    return success_ && !successToken_.expired() ? success_ : nullptr;
}

cppCallback* OrnAMFCall::liveFailure() const {
    return failure_ && !failureToken_.expired() ? failure_ : nullptr;
}

std::shared_ptr<OrnAMFCall::Wire> OrnAMFCall::prepare(long timeoutSeconds) const {
    engine::Retained<OrnAMFCodec> codec(OrnAMFCodec::create());
    if (!codec || !codec->inputMessage(request_.get())) {
        engine::log(engine::LogLevel::Warning, "remote call %s: the request cannot be encoded",
                    getAction().c_str());
        return nullptr;
    }
    auto wire = std::make_shared<Wire>();
    wire->url = url;
    wire->timeoutSeconds = timeoutSeconds;
    wire->blocking = blocking;
    const unsigned char* bytes = codec->data() + codec->readPosition();
    // The bytes are copied because the codec is released when this method returns, while the Wire
    // goes on to another thread.
    wire->request.assign(bytes, bytes + codec->remaining());
    return wire;
}

bool OrnAMFCall::transport(Wire& wire) {
    wire.reply.clear();
    std::unique_ptr<OrnHttpClient> client(OrnHttpClient::httpClientWithUrl(wire.url.c_str()));
    if (!client || wire.request.size() > UINT32_MAX) return false;
    OwnedBuffer body(new OrnBuffer());
    // Enciphering works in place, so it is done on this separate buffer. wire.request stays in the
    // clear, and runPass can hand the same Wire to transport again; enciphering the request itself
    // would encipher it twice on a retry.
    if (!body->appendBytes(wire.request.data(), static_cast<uint32_t>(wire.request.size()))) return false;
    const xxtea::Key key = keys::remoteCallKey();
    xxtea::encipherBytes(body->data(), body->remaining(), key);
    OwnedBuffer received(new OrnBuffer());
    client->setBody(body.get());
    client->setReceiveBuffer(received.get());
    client->setMethod("POST");
    client->setContentType(kContentType);
    client->setTimeout(wire.timeoutSeconds, 0);
    if (client->process() <= 0) return false;
    client.reset();

    const uint32_t length = received->remaining();
    if (length == 0) return false;
    // Checked before deciphering, so no work is spent on an oversized reply, and the length still
    // fits the 32-bit count takeReply passes on.
    if (length > kMaxReplySize) {
        engine::log(engine::LogLevel::Warning, "remote call: a reply of %u bytes is past the limit", length);
        return false;
    }
    unsigned char* bytes = received->data() + received->readPosition();
    xxtea::decipherBytes(bytes, length, key);
    // The first two bytes are the AMF version, high byte first. A reply deciphered with the wrong
    // key will almost certainly fail here too.
    if (length < 2 || bytes[0] != 0x00 || bytes[1] != 0x03) {
        engine::log(engine::LogLevel::Warning, "remote call: the reply is not an AMF packet of version 3");
        return false;
    }
    wire.reply.assign(bytes, bytes + length);
    return true;
}

bool OrnAMFCall::takeReply(const Wire& wire) {
    // The earlier reply goes first, so after a failed decode getReplyValue gives null and not an
    // old answer.
    reply_.reset();
    // This exit leaves state as it was, unlike the failures below; managerReadyResource marks the
    // call failed itself.
    if (wire.reply.empty()) return false;
    if (wire.reply.size() > kMaxReplySize) {
        engine::log(engine::LogLevel::Warning, "remote call %s: a reply of %zu bytes is past the limit",
                    getAction().c_str(), wire.reply.size());
        state = kFailed;
        return false;
    }
    engine::Retained<OrnAMFCodec> codec(OrnAMFCodec::create());
    codec->appendBytes(wire.reply.data(), static_cast<uint32_t>(wire.reply.size()));
    OrnAMFMessage* message = codec->outputMessage();
    if (!message || !(*message)[0]) {
        engine::log(engine::LogLevel::Warning, "remote call %s: the reply does not decode",
                    getAction().c_str());
        state = kFailed;
        return false;
    }
    reply_.reset(message);
    state = kLoaded;
    return true;
}

bool OrnAMFCall::stream() {
    std::shared_ptr<RemoteCallHost> host = OrnAMFManager::getHost();
    std::shared_ptr<Wire> wire = prepare(host ? host->requestTimeout() : 30);
    if (!wire || !transport(*wire)) {
        state = kFailed;
        return false;
    }
    return takeReply(*wire);
}

}  // namespace orn
