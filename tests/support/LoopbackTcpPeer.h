#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// A TCP peer on 127.0.0.1 for socket clients that speak their own framing: it accepts connections
// one at a time on a thread of its own, keeps every byte the client sent and sends what the test
// hands it to the client connected now.
class LoopbackTcpPeer {
public:
    LoopbackTcpPeer();
    ~LoopbackTcpPeer();
    LoopbackTcpPeer(const LoopbackTcpPeer&) = delete;
    LoopbackTcpPeer& operator=(const LoopbackTcpPeer&) = delete;

    int port() const { return port_; }
    // Every byte received so far, over all connections.
    std::string received() const;
    // True once at least `count` bytes arrived within the bound.
    bool waitForBytes(std::size_t count, double timeoutSeconds) const;
    bool waitForClient(double timeoutSeconds) const;
    // To the connected client; false when none is connected or the send fails.
    bool send(const std::string& bytes);

private:
    void run();

    int listenFd_ = -1;
    int port_ = 0;
    int clientFd_ = -1;
    bool stopping_ = false;
    std::string received_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace testing_support
