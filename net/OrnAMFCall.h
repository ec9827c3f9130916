#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"

class cppCallback;

namespace orn {

// The base of queued calls.
class OrnResource : public engine::Object {
public:
    enum : unsigned char { kPending = 1, kLoaded = 2, kLoadedAgain = 3, kFailed = 4 };

    explicit OrnResource(const char* url);
    ~OrnResource() override;

    virtual bool stream() = 0;

    bool isPending() const { return state == kPending; }
    bool isLoaded() const { return state == kLoaded || state == kLoadedAgain; }
    bool isFailed() const { return state == kFailed; }
    // The external data directory the game state keeps.
    static std::string getUserDataBasePath();

    std::string url;
    unsigned char state = kPending;
    int32_t retryCount = 0;
    bool showWaiting = false;
    bool blocking = false;
    engine::Retained<engine::Array> observers;
    std::string name;
};

// One remote call: an AMF packet posted enciphered as "application/x-amf"; the reply comes back the same
// way. Its AMF side (request and reply messages, callbacks) stays on the main thread; only its bytes
// travel to the worker, as a Wire.
class OrnAMFCall : public OrnResource {
public:
    static constexpr const char* kContentType = "application/x-amf";
    // A reply is a player or a list; the configuration packet's inflated size is already generous.
    static constexpr std::size_t kMaxReplySize = 16u * 1024u * 1024u;

    // Bytes only: what the worker sends and what it brings back.
    struct Wire {
        uint64_t id = 0;
        std::string url;
        long timeoutSeconds = 30;
        bool blocking = false;
        int retryCount = 0;
        std::vector<unsigned char> request;  // the encoded packet, in the clear
        std::vector<unsigned char> reply;    // the deciphered reply, starting 0x00 0x03
        bool succeeded = false;
    };

    // The first text is not used.
    OrnAMFCall(const char* first, const char* url);
    ~OrnAMFCall() override;
    static OrnAMFCall* create(const char* first, const char* url);

    void addHeader(const char* name, const char* value, bool mustUnderstand);
    // A body for `action` with the response "/<n>" of the process-wide counter and the argument array.
    void addBody(const char* action, OrnASObject* value);

    // The whole call on this thread: encode, send, decode. True on success.
    bool stream() override;

    // Main thread: the request encoded for the worker; null when it cannot be encoded.
    std::shared_ptr<Wire> prepare(long timeoutSeconds) const;
    // Any thread: encipher, POST, decipher, check the version bytes. True when reply bytes came back.
    static bool transport(Wire& wire);
    // Main thread: decodes the reply bytes; true when they hold a packet with a first body.
    bool takeReply(const Wire& wire);

    OrnAMFMessage* getRequestMessage() const { return request_.get(); }
    OrnAMFMessage* getReplyMessage() const { return reply_.get(); }
    // The first body's target; "" without bodies.
    std::string getAction() const;
    // The first reply body's value, or null.
    OrnASObject* getReplyValue() const;

    // The callbacks with their liveness tokens (cppCallback::livenessToken), so a callback whose owner
    // has gone is never called.
    void setCallbacks(cppCallback* success, std::weak_ptr<void> successToken, cppCallback* failure,
                      std::weak_ptr<void> failureToken);
    cppCallback* liveSuccess() const;
    cppCallback* liveFailure() const;

    // The response counter starts again at 1 (tests).
    static void resetBodyCounter();

    int flag = 1;

private:
    engine::Retained<OrnAMFMessage> request_;
    engine::Retained<OrnAMFMessage> reply_;
    cppCallback* success_ = nullptr;
    cppCallback* failure_ = nullptr;
    std::weak_ptr<void> successToken_;
    std::weak_ptr<void> failureToken_;
};

}  // namespace orn
