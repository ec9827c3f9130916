/*
 * Runs a blocking HTTP request and reply over a TCP socket, directly or through a proxy. The base
 * class's process() drives it: connect, init() and send(), then each received block goes to the
 * virtual recv(), whose answer ends, fails or continues the loop. The HTTP class fills these hooks
 * with a request writer and a line-by-line header parser that leaves the body unread in the
 * receive buffer. The keep-alive class bypasses that loop: sendPage() writes to an open connection
 * and discards earlier replies.
 */
#include "net/OrnHttpClient.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "net/NetUtil.h"

namespace orn {

namespace {

constexpr int kReceiveBlock = 1024;

// True when the unread bytes hold a whole line.
bool hasWholeLine(const OrnBuffer* buffer) {
    return std::memchr(buffer->data() + buffer->readPosition(), '\n', buffer->remaining()) != nullptr;
}

// Accepts a port from 1 to 65535. The five-character limit keeps strtol() far from overflow; "0"
// and "65536" pass the digit test but fail the range.
bool isDecimal(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        // isdigit() is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    const long port = std::strtol(text.c_str(), nullptr, 10);
    return port > 0 && port <= 65535;
}

}  // namespace

// --- OrnClientSocket ---

OrnClientSocket::OrnClientSocket(const char* host, const char* service)
    : host_(host ? host : ""), service_(service ? service : "") {}

OrnClientSocket::~OrnClientSocket() {
    close();
    if (receiveBuffer_) receiveBuffer_->release();
}

// The -1 marks the socket as closed, so calling this again does nothing and cannot close a
// descriptor number that has since been reused.
void OrnClientSocket::close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void OrnClientSocket::setTimeout(long seconds, long microseconds) {
    timeoutSeconds_ = seconds;
    timeoutMicros_ = microseconds;
}

void OrnClientSocket::setReceiveBuffer(OrnBuffer* buffer) {
    // Retaining first keeps the buffer alive when the one already held is passed in again.
    if (buffer) buffer->retain();
    if (receiveBuffer_) receiveBuffer_->release();
    receiveBuffer_ = buffer;
}

int OrnClientSocket::connect() {
    // Drops a connection left from an earlier exchange, whose descriptor would otherwise be lost
    // below.
    close();
    netutil::ConnectError error = netutil::ConnectError::None;
    socket_ = netutil::connectTcp(host_, service_, timeoutSeconds_, timeoutMicros_, &error);
    if (socket_ < 0) {
        if (error == netutil::ConnectError::Resolve) {
            timeoutHandler();
        } else {
            engine::log(engine::LogLevel::Warning, "Connect error");
        }
        return -1;
    }
    return socket_;
}

int OrnClientSocket::recv(const char* data, int length) {
    // The reference the buffer is made with belongs to this socket; the destructor or
    // setReceiveBuffer() releases it.
    if (!receiveBuffer_) receiveBuffer_ = new OrnBuffer();
    return receiveBuffer_->appendBytes(data, static_cast<uint32_t>(length)) ? length : -1;
}

int OrnClientSocket::finish(int) {
    return 0;
}

void OrnClientSocket::ioExceptionHandler(int error) {
    engine::log(engine::LogLevel::Warning, "socket error %d", error);
}

int OrnClientSocket::send(const void* data, std::size_t length) {
    if (socket_ < 0) return -1;
    if (!netutil::sendAll(socket_, data, length)) {
        // errno is passed on before close(), which may overwrite it.
        ioExceptionHandler(errno);
        close();
        return -1;
    }
    return 0;
}

// The order matters: init() may inspect the connected socket and resets the parser before any
// reply bytes arrive. A negative result from the hooks closes the socket.
int OrnClientSocket::process() {
    if (connect() < 0) return -1;
    if (init() != 0 || send() != 0) {
        close();
        return -1;
    }
    char block[kReceiveBlock];
    long long total = 0;
    for (;;) {
        const ssize_t got = ::recv(socket_, block, sizeof block, 0);
        if (got > 0) {
            const int answer = recv(block, static_cast<int>(got));
            if (answer < 0) {
                close();
                return -1;
            }
            total += got;
            // The total counts header and body together, so the cap is the sum of both limits. It
            // is tested before the answer, so an oversized reply fails even if recv() calls it
            // complete.
            if (total > netutil::kMaxBodyBytes + static_cast<long long>(netutil::kMaxHeaderBytes)) {
                engine::log(engine::LogLevel::Warning, "http: reply larger than %lld bytes refused",
                            static_cast<long long>(netutil::kMaxBodyBytes));
                close();
                return -1;
            }
            // Zero means the reply is whole, so there is no wait for the server to close.
            if (answer == 0) {
                close();
                return static_cast<int>(total);
            }
            continue;
        }
        if (got == 0) {
            close();
            return finish(static_cast<int>(total)) == -1 ? -1 : static_cast<int>(total);
        }
        if (errno == EINTR) continue;
        // On a blocking socket these codes mean the receive time-out ran out.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            timeoutHandler();
        } else {
            ioExceptionHandler(errno);
        }
        close();
        return -1;
    }
}

// --- OrnHttpClient ---

OrnHttpClient* OrnHttpClient::httpClientWithUrl(const char* url) {
    static const char kScheme[] = "http://";
    const std::size_t schemeLength = sizeof kScheme - 1;
    if (!url || std::strlen(url) <= schemeLength || strncasecmp(url, kScheme, schemeLength) != 0)
        return nullptr;
    const std::string rest(url + schemeLength);
    if (netutil::hasControlCharacters(rest)) return nullptr;
    const std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    std::string port = "80";
    const std::size_t colon = authority.find(':');
    if (colon != std::string::npos) {
        port = authority.substr(colon + 1);
        authority.resize(colon);
        if (!isDecimal(port)) return nullptr;
    }
    // Tested after the port is cut off, so ":80/x" is refused too.
    if (authority.empty()) return nullptr;
    auto* client = new OrnHttpClient(authority.c_str(), port.c_str());
    client->setPath(path.c_str());
    return client;
}

OrnHttpClient::OrnHttpClient(const char* host, const char* service) : OrnClientSocket(host, service) {}

OrnHttpClient::~OrnHttpClient() {
    if (body_) body_->release();
}

void OrnHttpClient::setBody(OrnBuffer* body) {
    if (body) body->retain();
    if (body_) body_->release();
    body_ = body;
}

void OrnHttpClient::setProxy(const char* host, const char* port) {
    proxyHost_ = host ? host : "";
    proxyPort_ = port ? port : "";
}

// With a proxy set the socket goes to the proxy, while host_ and service_ still name the target
// server in the request head.
int OrnHttpClient::connect() {
    if (proxyHost_.empty()) return OrnClientSocket::connect();
    close();
    socket_ = netutil::connectTcp(proxyHost_, proxyPort_, timeoutSeconds_, timeoutMicros_, nullptr);
    if (socket_ < 0) engine::log(engine::LogLevel::Warning, "Connect error");
    return socket_;
}

int OrnHttpClient::init() {
    parseState_ = 0;
    contentLength_ = -1;
    statusCode_ = -1;
    headerBytes_ = 0;
    return 0;
}

std::string OrnHttpClient::requestHead() const {
    // A line break inside a field would end its header line early and start another, so one bad
    // field refuses the whole head.
    for (const std::string* text : {&method_, &userAgent_, &contentType_, &connection_, &path_, &host_,
                                    &service_, &proxyHost_, &proxyPort_}) {
        if (netutil::hasControlCharacters(*text)) return std::string();
    }
    const bool proxied = !proxyHost_.empty();
    const bool posting = method_ == "POST" && body_ && body_->remaining() > 0;
    std::string head = method_;
    // A proxy needs the full address in the request line to know where to forward it; a direct
    // server gets just the path.
    if (proxied) {
        head += " http://" + host_ + ":" + service_ + "/" + path_ + " HTTP/1.1\r\n";
    } else {
        head += " /" + path_ + (posting ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n");
    }
    head += "Host: " + host_ + ":" + service_ + "\r\n";
    head += "User-Agent: " + userAgent_ + "\r\n";
    head += "Content-Type: " + contentType_ + "\r\n";
    if (posting) head += "Content-Length: " + std::to_string(body_->remaining()) + "\r\n";
    head += "Connection: " + connection_ + "\r\nAccept: */*\r\n\r\n";
    return head;
}

int OrnHttpClient::send() {
    const std::string head = requestHead();
    if (head.empty()) {
        engine::log(engine::LogLevel::Warning, "http: control characters in the request refused");
        return -1;
    }
    // The qualified name is needed because this class's own send() hides the base overload that
    // takes bytes.
    if (OrnClientSocket::send(head.data(), head.size()) != 0) return -1;
    // Sends from the read position, matching the Content-Length taken from remaining(). The
    // position does not move, so the same body can be sent again.
    if (method_ == "POST" && body_ && body_->remaining() > 0 &&
        OrnClientSocket::send(body_->data() + body_->readPosition(), body_->remaining()) != 0) {
        return -1;
    }
    return 0;
}

// Appends the block first, so a header line split between blocks is joined before parsing. The
// parser then takes whole lines until the blank one that ends the header.
int OrnHttpClient::recv(const char* data, int length) {
    if (OrnClientSocket::recv(data, length) < 0) return -1;
    OrnBuffer* buffer = receiveBuffer_;
    while (parseState_ < 2) {
        if (!hasWholeLine(buffer)) {
            // The line goes on in the next block; the header may not grow without bound.
            if (headerBytes_ + buffer->remaining() > netutil::kMaxHeaderBytes) {
                engine::log(engine::LogLevel::Warning, "http: reply header too long");
                return -1;
            }
            return length;
        }
        const uint32_t before = buffer->readPosition();
        const std::string line = buffer->getLine();
        headerBytes_ += buffer->readPosition() - before;
        if (headerBytes_ > netutil::kMaxHeaderBytes) {
            engine::log(engine::LogLevel::Warning, "http: reply header too long");
            return -1;
        }
        if (parseState_ == 0) {
            if (line.empty()) continue;
            std::size_t at = line.find_first_not_of(" \t");
            // For "HTTP/1.1 200 OK" the first blank is at 8 and the code starts at 9. A line with
            // no blank leaves the position at its end, where atoi() reads 0 and the reply is
            // refused.
            if (at == std::string::npos || line.compare(at, 5, "HTTP/") != 0) return -1;
            at = line.find_first_of(" \t", at);
            at = at == std::string::npos ? line.size() : line.find_first_not_of(" \t", at);
            if (at == std::string::npos) return -1;
            statusCode_ = std::atoi(line.c_str() + at);
            if (statusCode_ != 200) {
                engine::log(engine::LogLevel::Info, "http: status %d", statusCode_);
                return -1;
            }
            parseState_ = 1;
        } else if (line.empty()) {
            parseState_ = 2;
        } else if (line.size() >= 15 && strncasecmp(line.c_str(), "CONTENT-LENGTH", 14) == 0 &&
                   line[14] == ':') {
            contentLength_ = netutil::parseContentLength(line.substr(15));
            if (contentLength_ < 0) {
                engine::log(engine::LogLevel::Warning, "http: Content-Length refused");
                return -1;
            }
        }
    }
    const long long body = buffer->remaining();
    // With a length of 100 and 60 bytes unread this asks for more; at 100 it answers 0. A length
    // of 0 completes as soon as the header ends.
    if (contentLength_ >= 0) return body >= contentLength_ ? 0 : length;
    // Without a length the body runs to the close.
    return body > netutil::kMaxBodyBytes ? -1 : length;
}

// A close inside the header fails. State 2 is reached only through recv(), so the receive buffer
// exists when its length is compared.
int OrnHttpClient::finish(int) {
    if (parseState_ < 2) return -1;
    if (contentLength_ >= 0 && static_cast<long long>(receiveBuffer_->remaining()) < contentLength_) {
        engine::log(engine::LogLevel::Warning, "http: connection closed before the whole body arrived");
        return -1;
    }
    return 0;
}

// --- OrnNoblockHttpClient ---

OrnNoblockHttpClient::OrnNoblockHttpClient(const char* host, const char* service)
    : OrnHttpClient(host, service) {
    connection_ = "keep-alive";
}

int OrnNoblockHttpClient::init() {
    OrnHttpClient::init();
    // Reading the flags fails on a bad descriptor, so this checks that the socket is usable.
    return socket_ >= 0 && fcntl(socket_, F_GETFL, 0) >= 0 ? 0 : -1;
}

int OrnNoblockHttpClient::reconnect() {
    close();
    if (connect() < 0) return -1;
    return init() != 0 ? -1 : 0;
}

int OrnNoblockHttpClient::sendPage(const char* path) {
    if (socket_ < 0 && reconnect() != 0) return -1;
    // Whatever the last page left on the socket goes; a connection the server closed is opened again.
    char block[kReceiveBlock];
    for (;;) {
        // MSG_DONTWAIT applies to this one call; it does not change the socket's own blocking
        // mode.
        const ssize_t got = ::recv(socket_, block, sizeof block, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (reconnect() != 0) return -1;
        break;
    }
    setPath(path);
    if (send() == 0) return 0;
    // The server may have closed just after the check above, so the request gets one more try on a
    // new connection.
    if (reconnect() != 0) return -1;
    return send();
}

}  // namespace orn
