#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/DataManager.h"
#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

namespace testing_support {

// Answers requests of a gateway with trees the test gives, for actions the emulation does not answer
// or answers otherwise.
//
// answer(action, reply): the next request of that action is answered with `reply` (its members
// replace those of the gateway's reply, so a tree without "systime" keeps the gateway's), ahead of the
// emulation, which then does not run. The reply is parked and delivered at the real tick through the
// sender's callbacks, like any other. Answers queue up per action, one per request; once they are
// used up the emulation answers again. An injector that has gone answers nothing.
//
// deliver(action, reply): hands an unsolicited reply to handleServiceReply at once with no callbacks,
// the way replies the main scene handles itself arrive (error codes 64, 66 and 67).
class ReplyInjector {
public:
    explicit ReplyInjector(DataManager& gateway);
    ~ReplyInjector();
    ReplyInjector(const ReplyInjector&) = delete;
    ReplyInjector& operator=(const ReplyInjector&) = delete;

    void answer(const std::string& action, orn::OrnASObject* reply);
    void deliver(const std::string& action, orn::OrnASObject* reply);

    // Answers given but not yet used by a request.
    std::size_t pending(const std::string& action) const;

    // A failure reply as the server sends it: "object" is a GameError with the code and message.
    static orn::OrnASObject* errorReply(int code, const std::string& message = std::string());
    // A success reply whose "object" is `object`.
    static orn::OrnASObject* objectReply(orn::OrnASObject* object);

private:
    struct State {
        std::map<std::string, std::deque<engine::Retained<orn::OrnASObject>>> queued;
    };

    DataManager& gateway_;
    std::shared_ptr<State> state_;
    std::set<std::string> hooked_;
};

}  // namespace testing_support
