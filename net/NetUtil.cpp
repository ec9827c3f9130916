/*
 * Holds the low-level steps of an HTTP exchange over IPv4 sockets: checking text from outside,
 * connecting, sending, and taking a reply header apart. A caller connects, sends with sendAll,
 * feeds received blocks to takeHeader until it says Done, then reads the status and header lines
 * from the collected text. No state is kept between calls; the growing header belongs to the
 * caller.
 */
#include "net/NetUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace netutil {

bool hasControlCharacters(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

bool isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    // Two dots are refused anywhere, not just as a whole path part, so "a..b" fails as well.
    if (name.find("..") != std::string::npos) return false;
    if (name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return !hasControlCharacters(name);
}

int parseStatusCode(const std::string& header) {
    const std::size_t protocol = header.find("HTTP/");
    if (protocol == std::string::npos) return -1;
    const std::size_t space = header.find(' ', protocol);
    if (space == std::string::npos) return -1;
    std::size_t at = space;
    while (at < header.size() && header[at] == ' ') ++at;
    int status = 0;
    int digits = 0;
    // Up to four digits are read although three are wanted, so that "2000" ends with digits at 4
    // and gives -1 instead of passing as 200.
    while (at < header.size() && std::isdigit(static_cast<unsigned char>(header[at])) && digits < 4) {
        status = status * 10 + (header[at] - '0');
        ++at;
        ++digits;
    }
    return digits == 3 ? status : -1;
}

bool findHeader(const std::string& header, const char* name, std::string& value) {
    const std::size_t nameLength = std::strlen(name);
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string::npos) end = header.size();
        std::size_t lineEnd = end;
        if (lineEnd > at && header[lineEnd - 1] == '\r') --lineEnd;
        // The colon must come directly after the name, so a search for "Content" does not match
        // "Content-Length: 5". The value keeps its leading blank, here " 5", which
        // parseContentLength skips.
        if (lineEnd - at > nameLength && header[at + nameLength] == ':' &&
            strncasecmp(header.c_str() + at, name, nameLength) == 0) {
            value = header.substr(at + nameLength + 1, lineEnd - at - nameLength - 1);
            return true;
        }
        at = end + 1;
    }
    return false;
}

int64_t parseContentLength(const std::string& value) {
    std::size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    int64_t length = 0;
    std::size_t digits = 0;
    while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at]))) {
        length = length * 10 + (value[at] - '0');
        // Checking after each digit keeps length at or below 67108864 before the next
        // multiplication, so no run of digits can overflow it.
        if (length > kMaxBodyBytes) return -1;
        ++at;
        ++digits;
    }
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    return digits && at == value.size() ? length : -1;
}

HeaderProgress takeHeader(std::string& header, const char* data, std::size_t length, std::size_t& bodyStart) {
    // The four-byte end mark may be split between blocks, so the search starts three bytes before
    // the new data; earlier bytes were already searched.
    const std::size_t scanFrom = header.size() >= 3 ? header.size() - 3 : 0;
    header.append(data, length);
    const std::size_t end = header.find("\r\n\r\n", scanFrom);
    if (end == std::string::npos)
        return header.size() > kMaxHeaderBytes ? HeaderProgress::TooLong : HeaderProgress::More;
    // With 50 bytes held and a block of 30, the header is 80 long. An end mark at 60 stops at 64,
    // leaving 16 body bytes, so bodyStart is 30 - 16 = 14.
    bodyStart = length - (header.size() - (end + 4));
    header.resize(end);
    return HeaderProgress::Done;
}

int connectTcp(const std::string& host, const std::string& port, long timeoutSeconds, long timeoutMicros,
               ConnectError* error) {
    auto fail = [error](ConnectError why) {
        if (error) *error = why;
        return -1;
    };
    if (error) *error = ConnectError::None;
    if (host.empty() || hasControlCharacters(host) || hasControlCharacters(port))
        return fail(ConnectError::Resolve);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    in_addr dotted{};
    // A dotted address is marked as numeric, so getaddrinfo converts it without a name lookup.
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return fail(ConnectError::Resolve);
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0) {
        freeaddrinfo(found);
        return fail(ConnectError::Socket);
    }
    // Set before connect because on Linux the send time-out also limits how long connect may
    // block.
    if (timeoutSeconds > 0 || timeoutMicros > 0) {
        timeval limit{};
        limit.tv_sec = timeoutSeconds;
        limit.tv_usec = timeoutMicros;
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    const int connected = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (connected != 0) {
        ::close(fd);
        return fail(ConnectError::Connect);
    }
    return fd;
}

bool setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool sendAll(int fd, const void* data, std::size_t length) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t wrote = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking socket with a full send buffer: wait for room.
            pollfd writable{fd, POLLOUT, 0};
            // The five seconds apply to each wait for room, not to the whole transfer, so a slow
            // peer that keeps reading can take longer in total.
            if (::poll(&writable, 1, 5000) <= 0) return false;
            continue;
        }
        if (wrote <= 0) return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace netutil
