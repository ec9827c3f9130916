/*
 * Tests the HTTP client in layers: splitting a URL, parsing a reply from blocks of bytes without a
 * socket, and full exchanges with a loopback server. The parser answers a block's length while it
 * wants more, 0 when the reply is complete and -1 when it is bad. A whole exchange with process
 * answers a positive number or -1, whereas the keep-alive client answers 0 for success. The
 * buffer's line reader and the name and header helpers are covered too.
 */
#include "net/OrnHttpClient.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <memory>
#include <string>

#include "net/NetUtil.h"
#include "tests/support/LoopbackHttpServer.h"

using orn::OrnBuffer;
using orn::OrnHttpClient;
using testing_support::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

// Takes ownership of the new client. The result is null when the URL is refused, so a test that
// may pass a bad one must check it before use.
std::unique_ptr<OrnHttpClient> clientFor(const std::string& url) {
    return std::unique_ptr<OrnHttpClient>(OrnHttpClient::httpClientWithUrl(url.c_str()));
}

// Copies what has not been read yet. After a reply is parsed the read position stands behind the
// header, so this gives the body alone.
std::string unread(const OrnBuffer* buffer) {
    return std::string(reinterpret_cast<const char*>(buffer->data() + buffer->readPosition()),
                       buffer->remaining());
}

int feed(OrnHttpClient& client, const std::string& bytes) {
    return client.recv(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// The scheme is matched without regard to case, the port defaults to 80 and the path comes without
// its leading slash. Refused are other schemes, an empty host, a port that is no number or exceeds
// 65535, and line breaks anywhere in the URL, since these would end up inside the request header.
TEST(OrnHttpClientUrl, SchemeHostPortAndPath) {
    struct Case {
        const char* url;
        bool made;
        const char* host;
        const char* port;
        const char* path;
    } cases[] = {
        {"http://h:8080/a/b", true, "h", "8080", "a/b"},
        {"http://h/a/b", true, "h", "80", "a/b"},
        {"HTTP://h/a", true, "h", "80", "a"},
        {"http://h", true, "h", "80", ""},
        {"https://h/a", false, "", "", ""},
        {"ftp://h/a", false, "", "", ""},
        {"http://", false, "", "", ""},
        {"http:/", false, "", "", ""},
        {"http:///a", false, "", "", ""},
        {"http://h:x/a", false, "", "", ""},
        {"http://h:99999/a", false, "", "", ""},
        {"http://h/a\r\nX-Evil: 1", false, "", "", ""},
        {"http://h\n/a", false, "", "", ""},
    };
    for (const Case& c : cases) {
        auto client = clientFor(c.url);
        ASSERT_EQ(client != nullptr, c.made) << c.url;
        // A refused URL has no client to look at, so the host, port and path in its row are
        // placeholders.
        if (!client) continue;
        EXPECT_EQ(client->getHost(), c.host) << c.url;
        EXPECT_EQ(client->getService(), c.port) << c.url;
        EXPECT_EQ(client->getPath(), c.path) << c.url;
    }
    EXPECT_EQ(OrnHttpClient::httpClientWithUrl(nullptr), nullptr);
}

// The first case shows the count: a length of 10 with 5 body bytes in the first block wants more,
// and 5 more bytes complete it with 0. The status line may be split between blocks. An endless
// header is refused once it grows too long, here after about 11000 bytes.
TEST(OrnHttpClientParse, RepliesFedInBlocks) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::vector<int> answers;  // -2: the block's own length (more wanted)
    } cases[] = {
        {"lower-case length completes at ten body bytes",
         {"HTTP/1.1 200 OK\r\ncontent-length: 10\r\n\r\n12345", "67890"},
         {-2, 0}},
        {"status line split across blocks",
         {"HTTP/1.", "1 200 OK\r\nContent-Length: 2\r\n\r\n", "ab"},
         {-2, -2, 0}},
        {"bare LF line ends", {"HTTP/1.0 200 OK\nCONTENT-LENGTH:3\n\nxyz"}, {0}},
        {"not found", {"HTTP/1.1 404 Not Found\r\n\r\n"}, {-1}},
        {"not modified is not a reply here", {"HTTP/1.1 304 Not Modified\r\n\r\n"}, {-1}},
        {"no protocol word", {"SMTP 200 OK\r\n\r\n"}, {-1}},
        {"length above the cap", {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n"}, {-1}},
        {"length that is no number", {"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n"}, {-1}},
        {"header that never ends", {"HTTP/1.1 200 OK\r\nX: " + std::string(11000, 'a')}, {-1}},
    };
    for (const Case& c : cases) {
        // The parser keeps its state from block to block, so every case needs a fresh client.
        OrnHttpClient client("h", "80");
        client.init();
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            // Turns the -2 marker into the block's size; for "HTTP/1." the expected answer is 7.
            const int expected = c.answers[i] == -2 ? static_cast<int>(c.blocks[i].size()) : c.answers[i];
            EXPECT_EQ(feed(client, c.blocks[i]), expected) << c.name << ", block " << i;
        }
    }
}

// Without a length, the close of the connection marks the end and finish answers 0. With a length,
// the close is too early if bytes are missing: 3 of 10 arrived, so finish answers -1.
TEST(OrnHttpClientParse, BodyWithoutLengthRunsToTheClose) {
    OrnHttpClient client("h", "80");
    client.init();
    const std::string head = "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nabc";
    EXPECT_EQ(feed(client, head), static_cast<int>(head.size()));
    EXPECT_EQ(client.finish(0), 0);
    EXPECT_EQ(unread(client.getReceiveBuffer()), "abc");

    OrnHttpClient cut("h", "80");
    cut.init();
    feed(cut, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_EQ(cut.finish(0), -1);
}

// Both CRLF and a bare LF end a line, and the rest after the last line end is returned as a line
// as well. An empty line is an empty string, not null, so the loop must test the pointer and not
// the text.
TEST(OrnBufferGetLine, LinesAndTheRest) {
    engine::Retained<OrnBuffer> buffer(new OrnBuffer());
    buffer->release();
    const std::string text = "one\r\ntwo\n\nlast";
    buffer->appendBytes(text.data(), static_cast<uint32_t>(text.size()));
    std::vector<std::string> lines;
    while (const char* line = buffer->getLine()) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
    EXPECT_EQ(buffer->getLine(), nullptr);
}

TEST(OrnHttpClientExchange, GetAgainstTheLoopbackServer) {
    LoopbackHttpServer server;
    server.queueReply(Reply::ok("hello"));
    auto client = clientFor(server.url("/a/b?c=1"));
    ASSERT_NE(client, nullptr);
    EXPECT_GT(client->process(), 0);
    EXPECT_EQ(unread(client->getReceiveBuffer()), "hello");
    EXPECT_EQ(client->getStatusCode(), 200);
    // Makes sure the server has recorded the request before it is read back.
    ASSERT_TRUE(server.waitForRequests(1, 5));
    const std::string port = std::to_string(server.port());
    // Compares the raw bytes, so the order of the headers counts too. A GET goes out as HTTP/1.0,
    // while the POST in the next test uses HTTP/1.1 and adds a Content-Length.
    EXPECT_EQ(server.requests()[0].raw, "GET /a/b?c=1 HTTP/1.0\r\nHost: 127.0.0.1:" + port +
                                            "\r\nUser-Agent: OrnNet\r\nContent-Type: text/plain\r\n"
                                            "Connection: close\r\nAccept: */*\r\n\r\n");
}

TEST(OrnHttpClientExchange, PostCarriesTheBody) {
    LoopbackHttpServer server;
    Reply lower = Reply::ok("0123456789");
    // The server sends the header name in lower case, so the client has to match it without regard
    // to case over a real connection as well.
    lower.lengthHeader = "content-length";
    server.queueReply(lower);
    auto client = clientFor(server.url("/gateway"));
    engine::Retained<OrnBuffer> body(new OrnBuffer());
    body->release();
    // Two binary bytes and the seven letters of "payload" make 9, the Content-Length expected
    // below.
    body->appendBytes("\x01\x02payload", 9);
    client->setBody(body.get());
    client->setMethod("POST");
    client->setContentType("application/x-amf");
    client->setTimeout(5, 0);
    EXPECT_GT(client->process(), 0);
    EXPECT_EQ(unread(client->getReceiveBuffer()), "0123456789");
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(server.requests()[0].raw,
              "POST /gateway HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                  "\r\nUser-Agent: OrnNet\r\nContent-Type: application/x-amf\r\nContent-Length: 9\r\n"
                  "Connection: close\r\nAccept: */*\r\n\r\n\x01\x02payload");
}

TEST(OrnHttpClientExchange, FailuresAnswerMinusOne) {
    LoopbackHttpServer server;
    server.queueReply(Reply::withStatus(404, "missing"));
    EXPECT_EQ(clientFor(server.url("/x"))->process(), -1);

    Reply cut = Reply::ok(std::string(100, 'x'));
    // The reply announces 100 bytes and the connection closes after 40, which must count as a
    // failure and not as a short body.
    cut.closeAfterBodyBytes = 40;
    server.queueReply(cut);
    EXPECT_EQ(clientFor(server.url("/x"))->process(), -1);

    Reply noLength = Reply::ok("to the close");
    noLength.lengthHeader = "";
    server.queueReply(noLength);
    // This one is a success among the failures: with no announced length, the close is the regular
    // end of the body.
    auto whole = clientFor(server.url("/x"));
    EXPECT_GT(whole->process(), 0);
    EXPECT_EQ(unread(whole->getReceiveBuffer()), "to the close");

    server.queueReply(Reply::never());
    auto slow = clientFor(server.url("/x"));
    // The short timeout keeps the test quick; the server accepts the request but never answers it.
    slow->setTimeout(0, 200000);
    EXPECT_EQ(slow->process(), -1);

    EXPECT_EQ(
        clientFor("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x")->process(),
        -1);
}

// The client keeps its connection between pages, so it has to notice a close by the server and
// connect again. sendPage takes the path without a leading slash: "first" arrives as "/first".
TEST(OrnNoblockHttpClient, SendPageReconnectsWhenTheServerHasClosed) {
    LoopbackHttpServer server;
    orn::OrnNoblockHttpClient client("127.0.0.1", std::to_string(server.port()).c_str());
    EXPECT_EQ(client.process(), 0);
    EXPECT_EQ(client.sendPage("first"), 0);
    ASSERT_TRUE(server.waitForRequests(1, 5));
    // Waits up to five seconds until the close is visible on the client's own socket. Without this
    // the second page could be sent before the close arrives, and the reconnect would not be
    // tested.
    pollfd closed{client.getSocket(), POLLRDHUP, 0};
    ASSERT_EQ(::poll(&closed, 1, 5000), 1);
    // The server answered and closed; the next page goes over a new connection.
    EXPECT_EQ(client.sendPage("second"), 0);
    ASSERT_TRUE(server.waitForRequests(2, 5));
    auto requests = server.requests();
    EXPECT_EQ(requests[0].path, "/first");
    EXPECT_EQ(requests[1].path, "/second");
    EXPECT_EQ(requests[1].header("Connection"), "keep-alive");
    // A path with a line break is refused, as in the URL test.
    EXPECT_EQ(client.sendPage("bad\r\npath"), -1);
}

// A name must be relative and free of backslashes, colons and control characters. Two dots in a
// row are refused anywhere, so "a..b" fails although it is no step to a parent directory. A status
// needs the protocol word and exactly three digits; extra spaces before them are skipped.
TEST(NetUtil, NamesAndHeaders) {
    struct NameCase {
        const char* name;
        bool safe;
    } names[] = {{"a.png", true},   {"ui/i5/bg.png", true}, {"", false},     {"../a", false},
                 {"a/../b", false}, {"/etc/x", false},      {"a\\b", false}, {"C:x", false},
                 {"a\tb", false},   {"a..b", false}};
    for (const NameCase& c : names) EXPECT_EQ(netutil::isSafeRelativeName(c.name), c.safe) << c.name;

    struct StatusCase {
        const char* header;
        int status;
    } statuses[] = {{"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 304", 304}, {"HTTP/1.1  404 x", 404},
                    {"200 OK", -1},           {"HTTP/1.1 2000", -1}, {"HTTP/1.1", -1}};
    for (const StatusCase& c : statuses) EXPECT_EQ(netutil::parseStatusCode(c.header), c.status) << c.header;

    std::string value;
    EXPECT_TRUE(netutil::findHeader("HTTP/1.1 200 OK\r\nCONTENT-length: 12\r\n", "Content-Length", value));
    EXPECT_EQ(netutil::parseContentLength(value), 12);
    // The whole header name has to match, so a longer name that ends in Content-Length is not
    // found.
    EXPECT_FALSE(netutil::findHeader("HTTP/1.1 200 OK\r\nX-Content-Length: 12", "Content-Length", value));
    EXPECT_EQ(netutil::parseContentLength(""), -1);
    EXPECT_EQ(netutil::parseContentLength("-5"), -1);
    EXPECT_EQ(netutil::parseContentLength(std::to_string(netutil::kMaxBodyBytes + 1)), -1);
    // The limit itself is accepted; one byte more, in the check above, gives -1.
    EXPECT_EQ(netutil::parseContentLength(std::to_string(netutil::kMaxBodyBytes)), netutil::kMaxBodyBytes);
}
