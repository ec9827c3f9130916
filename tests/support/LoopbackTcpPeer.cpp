/*
 * Runs a one-client TCP server on a thread of its own, bound to the loopback address. The thread
 * polls either the listening socket or the connected client, never both, so a second connection
 * waits in the backlog until the first ends. The client descriptor and the received bytes are
 * shared with the test's thread under one mutex, and a change to either wakes the waiting calls,
 * which then check their own condition again.
 */
#include "tests/support/LoopbackTcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "net/NetUtil.h"

namespace testing_support {

LoopbackTcpPeer::LoopbackTcpPeer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back below.
    address.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket at once.
    thread_ = std::thread([this] { run(); });
}

LoopbackTcpPeer::~LoopbackTcpPeer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Joined before the descriptors are closed, since the loop may still be polling them.
    thread_.join();
    if (clientFd_ >= 0) ::close(clientFd_);
    ::close(listenFd_);
}

void LoopbackTcpPeer::run() {
    char chunk[4096];
    for (;;) {
        int client;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            client = clientFd_;
        }
        pollfd ready{client >= 0 ? client : listenFd_, POLLIN, 0};
        // The 20 ms limit bounds how long an idle loop takes to notice stopping_, and so how long
        // the destructor waits.
        if (::poll(&ready, 1, 20) <= 0) continue;
        if (client < 0) {
            const int accepted = ::accept(listenFd_, nullptr, nullptr);
            std::lock_guard<std::mutex> lock(mutex_);
            clientFd_ = accepted;
            changed_.notify_all();
            continue;
        }
        // Received without the lock, so the test's thread can read or send meanwhile.
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        std::lock_guard<std::mutex> lock(mutex_);
        // Zero means the client closed and a negative result is an error; either way the loop goes
        // back to accepting.
        if (got <= 0) {
            ::close(client);
            clientFd_ = -1;
        } else {
            received_.append(chunk, static_cast<std::size_t>(got));
        }
        changed_.notify_all();
    }
}

std::string LoopbackTcpPeer::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool LoopbackTcpPeer::waitForBytes(std::size_t count, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [&] { return received_.size() >= count; });
}

bool LoopbackTcpPeer::waitForClient(double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [&] { return clientFd_ >= 0; });
}

bool LoopbackTcpPeer::send(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    return clientFd_ >= 0 && netutil::sendAll(clientFd_, bytes.data(), bytes.size());
}

}  // namespace testing_support
