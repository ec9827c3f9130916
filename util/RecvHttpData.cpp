/*
 * Fetches one file over plain HTTP with blocking sockets. recvHttpData checks the request texts,
 * connects, sends a GET and reads until the peer closes, dropping the header and collecting the
 * body in memory. Only a complete answer is copied to an OrnBuffer; failures print to stderr and
 * return null. The timeout, in seconds, works twice: as a short limit on single socket calls, and
 * as a limit on the whole receive loop.
 */
#include "util/RecvHttpData.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/Clock.h"

namespace orn {

namespace {

constexpr std::size_t kBlock = 1024;
// A peer that never ends its header, or sends more than any file of ours, is cut off.
constexpr std::size_t kMaxHeader = 64 * 1024;
// Checked after each append, so the collected body may pass this by up to one block before the
// call gives up.
constexpr std::size_t kMaxBody = 256u * 1024u * 1024u;
static_assert(kMaxBody + kBlock < UINT32_MAX, "the body must fit an OrnBuffer");

// Spaces and control bytes would split or rewrite the request line and headers.
bool safeRequestText(const char* text) {
    // Read as unsigned char so that bytes from 0x80 up are not negative and caught by the <= 0x20
    // test.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p <= 0x20 || *p == 0x7f) return false;
    }
    return true;
}

// Owns one descriptor and closes it on every way out of recvHttpData. Pass it by reference: a copy
// would close the same descriptor again.
class Socket {
public:
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    // Closes the descriptor of the previous attempt before taking over the next.
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Single calls get a fifth of the whole timeout, so 30 gives 6 s. A silent peer thus returns
// control to the receive loop often enough for it to check the total time.
bool setTimeouts(int fd, int timeout) {
    timeval limit{};
    // timeout / 5 rounds to 0 below 5 s, and 0 would mean no limit at all.
    limit.tv_sec = std::max(1, timeout / 5);
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

// Connects to the first address that takes the connection.
bool connectTo(const char* host, const char* service, int timeout, Socket& socket) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host, service, &hints, &found);
    if (status != 0) {
        std::fprintf(stderr, "error %d\n", status);
        return false;
    }
    bool created = false;
    bool connected = false;
    for (addrinfo* at = found; at && !connected; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        // An address family that this machine lacks is skipped, not treated as a failure.
        if (fd < 0) continue;
        created = true;
        socket.reset(fd);
        // Set before connecting because on Linux the send timeout also bounds connect. A timeout
        // of 0 leaves the socket without limits.
        if (timeout != 0 && !setTimeouts(fd, timeout)) {
            std::fprintf(stderr, "setsockopt failed\n");
            ::freeaddrinfo(found);
            return false;
        }
        connected = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0;
    }
    ::freeaddrinfo(found);
    if (!created) {
        std::fprintf(stderr, "Can't create TCP socket\n");
        return false;
    }
    if (!connected) std::fprintf(stderr, "Connect error\n");
    return connected;
}

// send may accept only part of the data, so it repeats from where it stopped. MSG_NOSIGNAL turns a
// closed connection into an error return instead of a SIGPIPE, which would end the process by
// default.
bool sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t wrote = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

// EAGAIN here means that the receive timeout ran out, which is not yet a failure; the caller's
// loop decides by the total time.
bool noDataYet(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

OrnBuffer* recvHttpData(const char* host, const char* path, OrnBuffer* buffer, const char* service,
                        int timeout) {
    if (!host || !path || !service || !safeRequestText(host) || !safeRequestText(path)) {
        std::fprintf(stderr, "Bad host or path\n");
        return nullptr;
    }

    Socket socket;
    if (!connectTo(host, service, timeout, socket)) return nullptr;

    // Both "a.png" and "/a.png" end up as "GET /a.png".
    const char* relative = path[0] == '/' ? path + 1 : path;
    // The receive loop takes the peer's close as the end of the body; HTTP/1.0 without a
    // keep-alive request makes closing the normal end.
    const std::string query = std::string("GET /") + relative + " HTTP/1.0\r\nHost: " + host +
                              "\r\nUser-Agent: HTMLGET 1.0\r\n\r\n";
    if (!sendAll(socket.fd(), query)) {
        std::fprintf(stderr, "Can't send query\n");
        return nullptr;
    }

    const engine::Clock& clock = engine::Clock::get();
    const double sentAt = clock.monotonicSeconds();
    std::string header;  // until its end is seen
    std::string body;
    bool headerDone = false;
    bool failed = false;
    char block[kBlock];
    for (;;) {
        const ssize_t got = ::recv(socket.fd(), block, sizeof block, 0);
        // Saved at once, because later library calls may overwrite errno.
        const int error = errno;
        if (got == 0) break;  // the peer closed: the whole answer is in
        if (got > 0) {
            if (headerDone) {
                body.append(block, static_cast<std::size_t>(got));
            } else {
                // The end of the header may straddle two blocks.
                const std::size_t searchFrom = header.size() < 3 ? 0 : header.size() - 3;
                // With 500 bytes held, the search starts at 497: up to three of the four end bytes
                // may have arrived already, and earlier bytes need no second look.
                header.append(block, static_cast<std::size_t>(got));
                const std::size_t end = header.find("\r\n\r\n", searchFrom);
                if (end != std::string::npos) {
                    headerDone = true;
                    // Whatever followed the blank line in this block is already body.
                    body.assign(header, end + 4, std::string::npos);
                    header.clear();
                } else if (header.size() > kMaxHeader) {
                    std::fprintf(stderr, "Error receiving data\n");
                    failed = true;
                    break;
                }
            }
            if (body.size() > kMaxBody) {
                std::fprintf(stderr, "Error receiving data\n");
                failed = true;
                break;
            }
        } else if (!noDataYet(error)) {
            std::fprintf(stderr, "Error receiving data\n");
            failed = true;
            break;
        }
        // Reached after data as well as after an empty wait, so a peer that trickles bytes is
        // stopped too.
        const double elapsed = clock.monotonicSeconds() - sentAt;
        if (timeout != 0 && elapsed > timeout) {
            std::fprintf(stderr, "Error (%ld) (%d) : %s/%s\n", static_cast<long>(elapsed),
                         got < 0 ? error : 0, host, relative);
            failed = true;
            break;
        }
    }
    // A close before the header's end counts as failure, even if some bytes came.
    if (failed || !headerDone) return nullptr;

    // The caller's buffer is first touched here, so a failed transfer leaves it as it was.
    OrnBuffer* target = buffer;
    if (!target) {
        target = new OrnBuffer();
        target->init();
    }
    if (!target->appendBytes(body.data(), static_cast<uint32_t>(body.size()))) {
        std::fprintf(stderr, "Error receiving data\n");
        // Only a buffer created here is released; the caller's stays with the caller.
        if (!buffer) target->release();
        return nullptr;
    }
    return target;
}

}  // namespace orn
