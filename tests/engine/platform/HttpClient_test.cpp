/*
 * Runs the HTTP client against a loopback server and checks both what reaches the server and what
 * comes back to a callback target. The fixture builds each request, send hands it to the client,
 * and the response is delivered to the target only while the test steps frames. So the tests send
 * first, then step until a condition holds, and only then read the recorded deliveries. The client
 * is a singleton that is destroyed after each test, which keeps settings and pending requests from
 * leaking into the next one.
 */
#include "engine/platform/HttpClient.h"

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::LoopbackHttpServer;

// Holds copies of the response fields, so tests can check them after the callback has returned
// without keeping the response itself.
struct Delivery {
    std::string tag;
    bool succeeded = false;
    // Starts at -1 to differ from 0, which a request that got no HTTP status reports.
    long code = -1;
    std::string body;
    std::string error;
    std::thread::id thread;
};

class Receiver : public engine::Object {
public:
    // The flag is written by the destructor, so it must outlive the receiver; null means nobody
    // wants to know.
    explicit Receiver(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Receiver() override {
        if (destroyed_) *destroyed_ = true;
    }
    void onHttpRequestCompleted(HttpClient* client, HttpResponse* response) {
        EXPECT_EQ(client, HttpClient::getInstance());
        const auto& data = response->getResponseData();
        // The order must match the fields of Delivery. The body is built from an iterator range,
        // so zero bytes in it would be kept.
        deliveries.push_back({response->getHttpRequest()->getTag(), response->isSucceed(),
                              response->getResponseCode(), std::string(data.begin(), data.end()),
                              response->getErrorBuffer(), std::this_thread::get_id()});
    }
    std::vector<Delivery> deliveries;

private:
    bool* destroyed_;
};

class HttpClientTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        mainThread = std::this_thread::get_id();
        receiver.reset(new Receiver());
        // The new object starts with one reference and the holder adds its own. Dropping the first
        // leaves the holder as the only owner.
        receiver->release();
        client()->setTimeoutForConnect(5);
        client()->setTimeoutForRead(5);
    }
    void TearDown() override {
        // The client goes first, so nothing can call the receiver once it is released. The server
        // is a member and lasts until after TearDown.
        HttpClient::destroyInstance();
        receiver.reset();
        EngineFixture::TearDown();
    }

    // Asks for the instance each time instead of caching it, because a test may destroy the client
    // and go on with a new one.
    HttpClient* client() { return HttpClient::getInstance(); }

    // Without a target the fixture's receiver is used. Any other target must be a Receiver too,
    // since the selector names that class's method.
    HttpRequest* request(const std::string& url, const std::string& tag, engine::Object* target = nullptr) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setTag(tag);
        r->setResponseCallback(target ? target : receiver.get(),
                               httpresponse_selector(Receiver::onHttpRequestCompleted));
        return r;
    }

    // Steps frames until `done` holds; false after a generous wall-clock bound.
    bool stepUntil(const std::function<bool()>& done, double seconds = 10.0) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the first frame, so one that already holds steps nothing.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step();
        }
        return true;
    }
    // Extra deliveries also end the wait, so a test that needs an exact number must check the size
    // itself.
    bool stepUntilDelivered(std::size_t count) {
        return stepUntil([&] { return receiver->deliveries.size() >= count; });
    }

    LoopbackHttpServer server;
    engine::Retained<Receiver> receiver;
    std::thread::id mainThread;
};

TEST_F(HttpClientTest, ChatPostArrivesByteForByteAndItsReplyReachesTheTargetOnTheMainThreadLater) {
    // Mixes markup, escaped quotes and two Chinese characters that take six bytes in UTF-8, so a
    // length counted in characters would cut the body short.
    const std::string body = "{\"message\":\"<color=ff0000>你好</color> \\\"hi\\\"\",\"type\":1}";
    server.queueReply(LoopbackHttpServer::Reply::ok("{\"curID\":7,\"messages\":[]}"));

    HttpRequest* chat = request(server.url("/chat/room/1/player/last/0"), "updateDymanic");
    chat->setRequestType(HttpRequest::Type::POST);
    // The value only resembles a transfer encoding. It must arrive as plain Content-Type text and
    // not switch on chunked sending, which the Transfer-Encoding check below confirms.
    chat->setHeaders({"Content-Type: chunked/transfer-encoding"});
    chat->setRequestData(body.data(), body.size());
    client()->send(chat);

    ASSERT_TRUE(server.waitForRequests(1, 10));
    // The reply is only handed over when the main thread runs a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(receiver->deliveries.empty());
    // A request counts as pending until its response is delivered, not just until the server has
    // seen it.
    EXPECT_EQ(client()->pendingCount(), 1u);
    ASSERT_TRUE(stepUntilDelivered(1));

    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/chat/room/1/player/last/0");
    EXPECT_EQ(seen.header("Content-Type"), "chunked/transfer-encoding");
    EXPECT_FALSE(seen.hasHeader("Transfer-Encoding"));
    EXPECT_FALSE(seen.hasHeader("Expect"));
    EXPECT_EQ(seen.body, body);

    const Delivery& d = receiver->deliveries.at(0);
    EXPECT_TRUE(d.succeeded);
    EXPECT_EQ(d.code, 200);
    EXPECT_EQ(d.tag, "updateDymanic");
    EXPECT_EQ(d.body, "{\"curID\":7,\"messages\":[]}");
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.thread, mainThread);
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, SeveralRequestsInFlightEachGetTheirOwnResponse) {
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        // The first waits until the others have been answered, so all three overlap.
        return LoopbackHttpServer::Reply{200, "reply to " + r.path, {}, r.path == "/a" ? 0.4 : 0.0, false};
    });
    for (const char* name : {"a", "b", "c"})
        client()->send(request(server.url(std::string("/") + name), name));
    ASSERT_TRUE(stepUntilDelivered(3));
    ASSERT_EQ(receiver->deliveries.size(), 3u);
    // "a" was sent first but its reply is held back for 0.4, so it can only come last if the
    // requests really overlap.
    EXPECT_EQ(receiver->deliveries.back().tag, "a");
    for (const auto& d : receiver->deliveries) {
        EXPECT_TRUE(d.succeeded) << d.tag;
        EXPECT_EQ(d.body, "reply to /" + d.tag);
    }
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(HttpClientTest, GetSendsNoBodyAndAnErrorStatusIsAFailureWithItsBody) {
    server.queueReply({503, "busy", {}, 0, false});
    HttpRequest* image = request(server.url("/ad.jpg"), "getAdImage");
    const char ignored[] = "ignored";
    // No type was set, so this goes out as a GET, and the eight attached bytes (seven letters and
    // the terminator) must not be sent.
    image->setRequestData(ignored, sizeof ignored);
    client()->send(image);
    ASSERT_TRUE(stepUntilDelivered(1));
    EXPECT_EQ(server.requests().at(0).method, "GET");
    EXPECT_EQ(server.requests().at(0).body, "");
    const Delivery& d = receiver->deliveries.at(0);
    // A 503 is a complete exchange, so the code and body are still filled in although the request
    // counts as failed.
    EXPECT_FALSE(d.succeeded);
    EXPECT_EQ(d.code, 503);
    EXPECT_EQ(d.body, "busy");
    EXPECT_EQ(d.error, "HTTP status 503");
}

TEST_F(HttpClientTest, ClosedPortAndSilentServerGiveDeliveredFailures) {
    server.queueReply(LoopbackHttpServer::Reply::never());
    // Shortened so that the silent server is given up on soon.
    client()->setTimeoutForRead(0.3);
    client()->send(request(server.url("/silent"), "silent"));
    client()->send(
        request("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/", "closed"));
    ASSERT_TRUE(stepUntilDelivered(2));
    for (const auto& d : receiver->deliveries) {
        EXPECT_FALSE(d.succeeded) << d.tag;
        // Zero means no HTTP status ever arrived, unlike the 503 case above.
        EXPECT_EQ(d.code, 0) << d.tag;
        EXPECT_NE(d.error, "") << d.tag;
        EXPECT_EQ(d.body, "") << d.tag;
    }
    // Only the silent request got through to the server; the other had no listener.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, UnsafeRequestsAreRefusedWithADeliveredFailureAndNeverSent) {
    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> headers;
    };
    // The ftp and scheme-less addresses use the live server's own port, so a request sent by
    // mistake would find something listening there.
    const std::vector<Case> cases = {
        {"file scheme", "file:///etc/passwd", {}},
        {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/", {}},
        {"no scheme", "127.0.0.1:" + std::to_string(server.port()) + "/", {}},
        {"line break in address", server.url("/a\r\nX-Injected: 1"), {}},
        {"line feed in header", server.url("/b"), {"X-Name: a\nX-Injected: 1"}},
        {"carriage return in header", server.url("/c"), {"X-Name: a\rb"}},
    };
    for (const auto& c : cases) {
        HttpRequest* r = request(c.url, c.what);
        r->setHeaders(c.headers);
        client()->send(r);
    }
    // Never inside send itself.
    EXPECT_TRUE(receiver->deliveries.empty());
    ASSERT_TRUE(stepUntilDelivered(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Comparing by index relies on refusals being delivered in the order they were sent.
        EXPECT_EQ(receiver->deliveries[i].tag, cases[i].what);
        EXPECT_FALSE(receiver->deliveries[i].succeeded) << cases[i].what;
        EXPECT_NE(receiver->deliveries[i].error, "") << cases[i].what;
    }
    // A good request after them reaches the server alone.
    client()->send(request(server.url("/fine"), "fine"));
    ASSERT_TRUE(stepUntilDelivered(cases.size() + 1));
    EXPECT_TRUE(receiver->deliveries.back().succeeded);
    // Six refused requests and one good one give seven deliveries but a single request at the
    // server.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/fine");
    EXPECT_FALSE(server.requests()[0].hasHeader("X-Injected"));
}

TEST_F(HttpClientTest, ResponseBodiesAboveTheCapFail) {
    // One byte over the cap is the smallest body that must fail.
    server.queueReply(LoopbackHttpServer::Reply::ok(std::string(HttpClient::kMaxBodySize + 1, 'x')));
    client()->send(request(server.url("/huge"), "huge"));
    ASSERT_TRUE(stepUntilDelivered(1));
    EXPECT_FALSE(receiver->deliveries[0].succeeded);
    EXPECT_EQ(receiver->deliveries[0].error, "response body too large");
    // What was received before the cap was hit is not passed on.
    EXPECT_EQ(receiver->deliveries[0].body, "");
}

TEST_F(HttpClientTest, TheTargetLivesUntilItsResponseIsDelivered) {
    bool destroyed = false;
    auto* owner = new Receiver(&destroyed);
    client()->send(request(server.url("/x"), "kept", owner));
    // The request holds its own reference to the target, so giving up this one does not destroy it
    // yet.
    owner->release();  // the screen that sent it goes away
    EXPECT_FALSE(destroyed);
    // Waits on the flag rather than on owner's deliveries, because owner may be freed during any
    // step.
    ASSERT_TRUE(stepUntil([&] { return destroyed; }));
    // It was called before it was freed: the server got the request and nothing is pending.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, DestroyingTheClientJoinsTheWorkerAndDropsUndeliveredResponses) {
    bool destroyed = false;
    auto* owner = new Receiver(&destroyed);
    server.queueReply(LoopbackHttpServer::Reply::never());
    client()->send(request(server.url("/never"), "never", owner));
    client()->send(request(server.url("/quick"), "quick", owner));
    ASSERT_TRUE(server.waitForRequests(2, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the quick reply is likely queued
    // Has to return even though one request will never be answered.
    HttpClient::destroyInstance();
    // Gives any delivery left over from the old client a chance to run, so the empty list below
    // means something.
    step(3);
    EXPECT_TRUE(owner->deliveries.empty());
    // The test kept its own reference, so owner was still readable above. This one being the last
    // shows that the client let go of its references.
    owner->release();
    EXPECT_TRUE(destroyed);
    // A new client works normally.
    client()->send(request(server.url("/again"), "again"));
    ASSERT_TRUE(stepUntilDelivered(1));
    EXPECT_TRUE(receiver->deliveries[0].succeeded);
}

}  // namespace
