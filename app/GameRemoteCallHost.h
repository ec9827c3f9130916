#pragma once

#include <atomic>

#include "net/RemoteCallHost.h"

class cppCallback;

namespace orn {
class OrnAMFCall;
}

// The remote-call client's view of GameData and the gateway.
class GameRemoteCallHost : public orn::RemoteCallHost {
public:
    // Reads the flag of the GameData instance that exists now.
    GameRemoteCallHost();

    bool isNetworkBlocked() const override;
    int requestTimeout() const override;
    std::string dataDirectory() const override;
    void markNetworkFailure(const std::string& source) override;
    void markNetworkRecovered(const std::string& source) override;
    void handleServiceReply(const std::string& action, orn::OrnASObject* reply, cppCallback* success,
                            cppCallback* failure) override;

private:
    const std::atomic<bool>* networkError_;
};

// Gives a call its callbacks with their liveness tokens.
void setRemoteCallCallbacks(orn::OrnAMFCall* call, cppCallback* success, cppCallback* failure);
