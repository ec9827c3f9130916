#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the socket clients and the resource centre share: the limits on what a server may send, the
// checks on names and addresses that come from outside, header parsing and the TCP connect.
namespace netutil {

// Bodies above this are refused, whatever the server announces.
constexpr int64_t kMaxBodyBytes = 64ll * 1024 * 1024;
// A reply header that has not ended after this many bytes is refused.
constexpr std::size_t kMaxHeaderBytes = 10240;

// Any byte below 0x20, or 0x7F: such a text cannot go into a request line or a header.
bool hasControlCharacters(const std::string& text);
// A name that stays inside the directory it is joined to: not empty, no "..", no leading "/", no
// backslash, no drive ("C:"), no control characters.
bool isSafeRelativeName(const std::string& name);

// The status code of a reply header ("HTTP/1.1 200 OK" gives 200); -1 without "HTTP/" or a number.
int parseStatusCode(const std::string& header);
// The value of the first header line called `name`, matched in any letter case; false when absent.
bool findHeader(const std::string& header, const char* name, std::string& value);
// A Content-Length value: decimal digits (blanks around them allowed) up to kMaxBodyBytes; -1 for
// anything else.
int64_t parseContentLength(const std::string& value);

// Collects a reply header from received blocks. Done: `header` holds the text before "\r\n\r\n" and
// `bodyStart` is where the body begins in this block. More: the header goes on. TooLong: it passed
// kMaxHeaderBytes without its end.
enum class HeaderProgress { More, Done, TooLong };
HeaderProgress takeHeader(std::string& header, const char* data, std::size_t length, std::size_t& bodyStart);

enum class ConnectError { None, Resolve, Socket, Connect };
// A blocking TCP connect to host (a dotted address, or a name that is resolved) and port text. The
// time-out, when above 0, becomes the socket's send and receive time-out. Returns the descriptor or -1.
int connectTcp(const std::string& host, const std::string& port, long timeoutSeconds, long timeoutMicros,
               ConnectError* error);
bool setNonBlocking(int fd);
// Sends everything (never raising SIGPIPE); false on any error.
bool sendAll(int fd, const void* data, std::size_t length);

}  // namespace netutil
