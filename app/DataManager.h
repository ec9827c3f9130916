#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cppCallback.h"
#include "engine/base/Object.h"
#include "engine/base/Value.h"
#include "net/amf/OrnASObject.h"

namespace orn {
class GameError;
}

// The request gateway. Every game-server action goes through send(); the answer is parked in one slot
// and delivered by tick(), which the main scene calls every 0.1 s. Nothing is delivered inside send().
class DataManager {
public:
    // What an emulated action did with the reply it was given.
    enum class Emulation {
        Answered,  // the reply is complete (with or without "object") and is parked
        Refused,   // a shortage: the user was told, nothing is parked and no callback runs
        Passed,    // not this entry's request: the next entry of the action answers it
    };
    using EmulatedAction = std::function<Emulation(orn::OrnASObject* arguments, orn::OrnASObject* reply)>;
    using RequestObserver = std::function<void(const std::string& action, orn::OrnASObject* arguments,
                                               bool first, bool showWaiting, bool third)>;
    // A delivered reply's action and outcome: "success", "error <code>", "failure" (no "object"),
    // "download" (a new client is needed) or "not an object".
    using ReplyObserver = std::function<void(const std::string& action, const std::string& outcome)>;
    using SocketReplyHandler = std::function<void(engine::String* text)>;

    static constexpr const char* kUnknownError = "未知错误";

    DataManager() = default;
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    void initialize() {}

    // The first and third flags are carried for the remote-call client and otherwise ignored.
    void send(const char* action, cppCallback* success, cppCallback* failure, orn::OrnASObject* arguments,
              bool first, bool showWaiting, bool third);
    void sendForNotNetWork(const char* action, cppCallback* success, cppCallback* failure,
                           orn::OrnASObject* arguments, bool first, bool showWaiting, bool third);
    void tick(float dt);
    // The common reply fields, then one callback (or a main-scene hook) for "object".
    void handleServiceReply(const std::string& action, orn::OrnASObject* reply, cppCallback* success,
                            cppCallback* failure);
    void handleSocketReply(engine::String* text);

    // Puts a reply in the slot for the next tick, replacing (and dropping) one parked before.
    void parkReply(const std::string& action, orn::OrnASObject* reply, cppCallback* success,
                   cppCallback* failure, bool showWaiting);
    bool hasParkedReply() const { return static_cast<bool>(pending_.reply); }

    // The emulated actions, consulted in the order they were added; an action with no entry is answered
    // without "object".
    void addEmulatedAction(const std::string& action, EmulatedAction handler);
    // The same, consulted before every entry added so far (tests answer ahead of the emulation).
    void addEmulatedActionFirst(const std::string& action, EmulatedAction handler);
    // Called at every send, before anything else.
    void setRequestObserver(RequestObserver observer) { requestObserver_ = std::move(observer); }
    // Called at every delivery, before the callbacks run.
    void setReplyObserver(ReplyObserver observer) { replyObserver_ = std::move(observer); }
    // The PvP controller receives socket texts through this.
    void setSocketReplyHandler(SocketReplyHandler handler) { socketReplyHandler_ = std::move(handler); }

private:
    // A callback pointer with the token that says whether it may still be called.
    struct CallbackRef {
        CallbackRef() = default;
        explicit CallbackRef(cppCallback* callback)
            : pointer(callback), token(callback ? callback->livenessToken() : std::weak_ptr<void>()) {}
        cppCallback* get() const;

        cppCallback* pointer = nullptr;
        std::weak_ptr<void> token;
    };
    struct PendingReply {
        engine::Retained<orn::OrnASObject> reply;
        bool showWaiting = false;
        std::string action;
        CallbackRef success;
        CallbackRef failure;
    };

    void deliver(const std::string& action, orn::OrnASObject* reply, const CallbackRef& success,
                 const CallbackRef& failure);
    void observeReply(const std::string& action, orn::OrnASObject* reply) const;
    void deliverFailure(const std::string& action, orn::GameError* error, const CallbackRef& failure);

    PendingReply pending_;
    std::vector<std::pair<std::string, EmulatedAction>> emulatedActions_;
    RequestObserver requestObserver_;
    ReplyObserver replyObserver_;
    SocketReplyHandler socketReplyHandler_;
};
