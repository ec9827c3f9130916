#pragma once

#include <string>

class cppCallback;

namespace orn {

class OrnASObject;

// What the remote-call client needs of the game state and the request gateway, which live above the
// network code; the game state installs its implementation before the client is made.
class RemoteCallHost {
public:
    virtual ~RemoteCallHost() = default;

    // Any thread: the network-error flag is set, so the worker idles.
    virtual bool isNetworkBlocked() const = 0;
    // The rest on the main thread.
    virtual int requestTimeout() const = 0;
    virtual std::string dataDirectory() const = 0;
    virtual void markNetworkFailure(const std::string& source) = 0;
    virtual void markNetworkRecovered(const std::string& source) = 0;
    // The gateway's reply handling; a null reply is a failure (-1).
    virtual void handleServiceReply(const std::string& action, OrnASObject* reply, cppCallback* success,
                                    cppCallback* failure) = 0;
};

}  // namespace orn
