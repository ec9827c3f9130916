/*
 * Runs a small HTTP server on the loopback address so that tests can exercise a real client. An
 * acceptor thread gives each connection its own thread, which reads one request, picks a reply,
 * records the request, sends the reply with any delays or early cut asked for, and closes. The
 * mutex guards the replies, the recorded requests and the stop flag; the condition variable
 * announces both new requests and shutdown, so waits end early when the server is destroyed.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

// Limits both the declared body length and the bytes buffered for one request.
constexpr std::size_t kMaxRequestBytes = 32u * 1024u * 1024u;
// Socket waits are cut into slices of this length so that the stop flag is looked at again between
// them.
constexpr int kPollMs = 50;

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    // Text made up only of blanks has no first character to keep and becomes empty.
    if (begin == std::string::npos) return std::string();
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 304:
            return "Not Modified";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            // Other codes are still sent with their number; only the phrase is generic.
            return "Status";
    }
}

int bindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// The first match wins. A missing header and an empty one both give an empty string; hasHeader
// tells them apart.
std::string LoopbackHttpServer::Request::header(const std::string& name) const {
    for (const auto& header : headers) {
        if (sameNoCase(header.first, name)) return header.second;
    }
    return std::string();
}

bool LoopbackHttpServer::Request::hasHeader(const std::string& name) const {
    for (const auto& header : headers) {
        if (sameNoCase(header.first, name)) return true;
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = bindLoopback(port_);
    if (::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("listen failed");
    }
    // Started last, when the socket already listens, so a client may connect as soon as the
    // constructor returns.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that a thread about to wait cannot miss the notification that
        // follows.
        stopping_ = true;
    }
    changed_.notify_all();
    acceptor_.join();
    // The acceptor has ended, so no connection thread is added any more.
    for (auto& connection : connections_) connection.join();
    ::close(listenFd_);
}

// The port was free a moment ago and nothing listens on it now, so a connection is refused unless
// another program takes it meanwhile.
int LoopbackHttpServer::closedPort() {
    int port = 0;
    int fd = bindLoopback(port);
    ::close(fd);
    return port;
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::setDefaultReply(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = std::move(reply);
}

void LoopbackHttpServer::queueReply(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(reply));
}

void LoopbackHttpServer::setHandler(std::function<Reply(const Request&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued replies would be served before the handler, so they are dropped to let it take effect
    // at once.
    queued_.clear();
    handler_ = std::move(handler);
}

void LoopbackHttpServer::setAmfEndpoint(const std::string& path, const xxtea::Key& key,
                                        std::string replyPacket) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty path turns the endpoint off.
    amfPath_ = path;
    amfKey_ = key;
    amfReply_ = std::move(replyPacket);
}

std::vector<std::string> LoopbackHttpServer::amfRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return amfRequests_;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns as soon as enough requests are recorded, counting from the server's start, or false
    // when the time runs out.
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        pollfd waiting{listenFd_, POLLIN, 0};
        // Polling with a timeout instead of blocking in accept lets the loop notice the stop flag
        // even if no client ever connects.
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Only this thread adds to the list, and the destructor reads it after joining this
        // thread, so it needs no lock.
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

bool LoopbackHttpServer::readRequest(int fd, Request& request) {
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
        // The head is parsed once, when its closing blank line has arrived; later rounds only wait
        // for the rest of the body.
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t lineEnd = data.find("\r\n");
                std::string line = data.substr(0, lineEnd);
                std::size_t space1 = line.find(' ');
                // For "POST /a HTTP/1.1" the spaces are at 4 and 7, giving the method "POST" and
                // the path "/a". A line with fewer than two spaces ends the connection.
                std::size_t space2 = line.find(' ', space1 + 1);
                if (space1 == std::string::npos || space2 == std::string::npos) return false;
                request.method = line.substr(0, space1);
                request.path = line.substr(space1 + 1, space2 - space1 - 1);
                std::size_t at = lineEnd + 2;
                while (at < headEnd) {
                    // Always finds something, since the last header line ends at headEnd itself.
                    std::size_t next = data.find("\r\n", at);
                    std::string header = data.substr(at, next - at);
                    std::size_t colon = header.find(':');
                    if (colon != std::string::npos) {
                        request.headers.emplace_back(header.substr(0, colon), trim(header.substr(colon + 1)));
                    }
                    at = next + 2;
                }
                std::string length = request.header("Content-Length");
                // A missing or non-numeric length counts as 0, so the request is complete right
                // after its head.
                bodyLength = length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
                if (bodyLength > kMaxRequestBytes) return false;
            }
        }
        // The 4 is the blank line's "\r\n\r\n": a head ending at 60 with a 10 byte body needs 74
        // bytes. Bytes beyond that stay in raw but not in body.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) {
            request.body = data.substr(headEnd + 4, bodyLength);
            request.raw = data;
            return true;
        }
        if (data.size() > kMaxRequestBytes) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return false;
        }
        // Measured from the last bytes received, not from the start, so a slow client that keeps
        // sending is not cut off.
        if (std::chrono::steady_clock::now() - idleSince > std::chrono::duration<double>(kIdleLimit))
            return false;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        char buffer[16384];
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // The peer closed or failed before the request was complete, so it is not recorded.
        if (got <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(got));
        idleSince = std::chrono::steady_clock::now();
    }
}

LoopbackHttpServer::Reply LoopbackHttpServer::nextReply(const Request& request) {
    std::function<Reply(const Request&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replies are chosen in a fixed order: the queue, then the AMF path, then the handler,
        // then the default. Each queued reply is used once.
        if (!queued_.empty()) {
            Reply reply = std::move(queued_.front());
            queued_.pop_front();
            return reply;
        }
        if (!amfPath_.empty() && request.path == amfPath_) {
            std::string packet = request.body;
            // Deciphered in a copy, so the recorded request keeps the body as it came over the
            // wire.
            xxtea::decipherBytes(&packet[0], packet.size(), amfKey_);
            // A packet that does not begin with the bytes 00 03 after deciphering, as a wrong key
            // would usually cause, gets a 400 and is not added to amfRequests.
            if (packet.size() < 2 || packet[0] != 0x00 || packet[1] != 0x03) return Reply::withStatus(400);
            amfRequests_.push_back(packet);
            Reply reply = Reply::ok(amfReply_);
            xxtea::encipherBytes(&reply.body[0], reply.body.size(), amfKey_);
            return reply;
        }
        if (!handler_) return defaultReply_;
        // Copied so that it can run without the lock; a handler may then call the server's own
        // methods without deadlock.
        handler = handler_;
    }
    return handler(request);
}

void LoopbackHttpServer::serve(int fd) {
    Request request;
    if (!readRequest(fd, request)) return;
    Reply reply = nextReply(request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before anything is sent, so a client that has its reply can rely on the request
        // being listed.
        requests_.push_back(request);
    }
    changed_.notify_all();

    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (reply.neverAnswer) {
            // Holds the connection open without a byte until the server is destroyed.
            changed_.wait(lock, [&] { return stopping_; });
            return;
        }
        // The wait gives true only when the server is stopping; a delay that simply runs out goes
        // on to the answer.
        if (reply.delaySeconds > 0 &&
            changed_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds),
                              [&] { return stopping_; })) {
            return;
        }
    }
    answer(fd, reply);
}

void LoopbackHttpServer::answer(int fd, const Reply& reply) {
    auto sendAll = [fd](const char* bytes, std::size_t length) {
        std::size_t sent = 0;
        while (sent < length) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
            // client into an error return instead of a SIGPIPE that would end the test process.
            ssize_t wrote = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    };
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    // The length stated is that of the whole body even if the reply is cut short below, so the
    // client can see that bytes are missing. An empty header name leaves the length out.
    if (!reply.lengthHeader.empty())
        head += reply.lengthHeader + ": " + std::to_string(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& header : reply.headers) head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    if (!sendAll(head.data(), head.size())) return;

    std::size_t bodyLength = reply.body.size();
    // A negative limit means no cut; 0 sends the head alone.
    if (reply.closeAfterBodyBytes >= 0 && static_cast<std::size_t>(reply.closeAfterBodyBytes) < bodyLength)
        bodyLength = static_cast<std::size_t>(reply.closeAfterBodyBytes);
    std::vector<std::size_t> pieces;
    std::size_t planned = 0;
    // The pieces are fitted to the bytes to be sent: chunks of 4 and 3 for a 10 byte body give 4,
    // 3 and 3, and with a cut after 5 bytes they give 4 and 1.
    for (std::size_t piece : reply.chunks) {
        if (planned >= bodyLength) break;
        piece = std::min(piece, bodyLength - planned);
        pieces.push_back(piece);
        planned += piece;
    }
    if (planned < bodyLength) pieces.push_back(bodyLength - planned);
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The pause falls between pieces, so the first one follows the head without delay.
        if (i > 0 && reply.chunkDelaySeconds > 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (changed_.wait_for(lock, std::chrono::duration<double>(reply.chunkDelaySeconds),
                                  [&] { return stopping_; }))
                return;
        }
        if (!sendAll(reply.body.data() + at, pieces[i])) return;
        at += pieces[i];
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace testing_support
