/*
 * Runs a net client against a fake match server, frame by frame, and checks what it dispatches and
 * the state, counters and socket it is left with. A test makes the server refuse, close, reset or
 * send raw bytes, then runs frames; the observers wired by makeClient append to events, stamped
 * with the current frame number. Start makes its first connection attempt before it returns, so a
 * client can be connected or stopped before frame 0. The framing cases share one loop that plays a
 * script before each frame; the other tests cover retries, message counters, failed sends and
 * release from inside an observer.
 */
#include "pvp/net/QFNetClient.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Model.h"
#include "tests/pvp/net/MatchFixture.h"

namespace {

using testing_support::FakeMatchServer;

const char* const kRecorded[] = {"Opp", "Ready", "Start", "Skill", "PlayData"};

// The clients are locals of the test bodies, so they are gone before TearDown drops the server.
// Events collect in the fixture and are cleared by hand where a test needs a fresh list.
class NetClientTest : public MatchFixture {
protected:
    // A client on the fake server that records what it dispatches as "frame:command" and its
    // posts as "frame:connected" and "frame:error".
    std::unique_ptr<NetClientHandle> makeClient(const std::string& host = "127.0.0.1", int port = -1) {
        auto client = std::make_unique<NetClientHandle>("5:player1", host, port < 0 ? server().port() : port);
        QFNetClient* net = client->net;
        for (const char* name : kRecorded) {
            // The closure copies a pointer to a string literal, which outlives the loop. frame_ is
            // read when the command arrives, and the fixture raises it only after the tick, so the
            // stamp is the number of the frame in progress.
            net->addCommandObserver(name, [this, name](int, std::shared_ptr<model::GameObject>) {
                events.push_back(std::to_string(frame_) + ":" + name);
            });
        }
        net->addConnectedObserver([this](int) { events.push_back(std::to_string(frame_) + ":connected"); });
        net->addNetworkErrorObserver([this](int) { events.push_back(std::to_string(frame_) + ":error"); });
        // The closure keeps a bare pointer, so no frame may run once the returned handle has been
        // destroyed.
        watch([net] { return net->getSocket(); });
        return client;
    }
    // Started and accepted by the server; the start's "connected" is dropped from the events.
    std::unique_ptr<NetClientHandle> connectedClient() {
        auto client = makeClient();
        (*client)->start();
        // The client is already connected when start returns. The server takes the connection only
        // when it is pumped, and the count of open connections below depends on that.
        server().pump();
        EXPECT_EQ((*client)->getState(), QFNetClient::CONNECTED);
        EXPECT_EQ(server().openConnections(), 1);
        events.clear();
        return client;
    }
    // Frames at which the client counted a failure or gave up, over `count` frames.
    std::vector<int> failureFrames(QFNetClient* net, int count) {
        // frame() has raised frame_ by the time the count is read, so the failing frame is frame_
        // - 1. The count is stored anew each time round: a fall back to 0 is not reported, and the
        // next rise is.
        std::vector<int> found;
        int errors = net->getErrorCount();
        for (int i = 0; i < count; ++i) {
            frame();
            if (net->getErrorCount() > errors) found.push_back(frame_ - 1);
            errors = net->getErrorCount();
        }
        return found;
    }

    std::vector<std::string> events;
};

TEST_F(NetClientTest, RefusedPortIsTriedFourTimesThenOneNetworkError) {
    server().setListening(FakeMatchServer::Listening::Refuse);
    auto client = makeClient();
    QFNetClient* net = client->net;
    net->start();
    // The first attempt is over when start returns.
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTING);
    EXPECT_EQ(net->getErrorCount(), 1);
    EXPECT_EQ(net->getWaitTicks(), 200);
    EXPECT_EQ(net->getSocket(), -1);
    // Attempts on the 200th, 400th and 600th tick after start (frames 199, 399, 599 count from 0).
    EXPECT_EQ(failureFrames(net, 599), (std::vector<int>{199, 399}));
    // The 599 frames above were numbers 0 to 598, so this is frame 599 with the fourth failure,
    // counting the one inside start. The client stops here instead of waiting again, and posts one
    // error for all four attempts.
    frame();
    EXPECT_EQ(net->getState(), QFNetClient::STOPPED);
    EXPECT_EQ(events, (std::vector<std::string>{"599:error"}));
    frames(400);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(server().connectionsAccepted(), 0);
}

TEST_F(NetClientTest, UnresolvableHostStopsAtTheFirstAttempt) {
    // The name lookup fails before the port matters. Unlike a refused port this is not counted and
    // not retried: the client is STOPPED with an error count of 0, and the error carries frame 0
    // because it is posted from inside start.
    auto client = makeClient("no-such-host.invalid", 4);
    (*client)->start();
    EXPECT_EQ((*client)->getState(), QFNetClient::STOPPED);
    EXPECT_EQ(events, (std::vector<std::string>{"0:error"}));
    EXPECT_EQ((*client)->getErrorCount(), 0);
    frames(300);
    EXPECT_EQ(events.size(), 1u);  // no retry
}

TEST_F(NetClientTest, SendWhileConnectingSendsNothing) {
    server().setListening(FakeMatchServer::Listening::Refuse);
    auto client = makeClient();
    (*client)->start();
    // Without a link the send is turned away before it takes a message number, so the first
    // message that does go out has mid 0. A send that fails on an open link does use up its
    // number.
    EXPECT_FALSE((*client)->send("Ready", nullptr));
    EXPECT_EQ((*client)->getMessageCounter(), 0);
    // The server comes back: the first frame it sees carries mid 0.
    server().setListening(FakeMatchServer::Listening::Normal);
    ASSERT_TRUE(runUntil([&] { return (*client)->getState() == QFNetClient::CONNECTED; }, 300));
    frame();
    EXPECT_TRUE(server().log().empty());
    EXPECT_TRUE((*client)->send("Ready", nullptr));
    frame();
    ASSERT_EQ(server().log().size(), 1u);
    EXPECT_EQ(server().log()[0].mid, 0);
    EXPECT_EQ(server().log()[0].key, "5:player1");
}

TEST_F(NetClientTest, StartOnARunningClientDoesNothingAndStopThenStartReconnectsAtOnce) {
    auto client = connectedClient();
    QFNetClient* net = client->net;
    net->start();
    server().pump();
    EXPECT_EQ(server().connectionsAccepted(), 1);
    EXPECT_TRUE(events.empty());

    net->stop();
    EXPECT_EQ(net->getState(), QFNetClient::STOPPED);
    EXPECT_EQ(net->getSocket(), -1);
    frames(3);
    EXPECT_TRUE(events.empty());  // the tick does nothing while stopped
    net->start();
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTED);
    EXPECT_EQ(events, (std::vector<std::string>{"3:connected"}));
    server().pump();
    EXPECT_EQ(server().connectionsAccepted(), 2);
}

// ---- framing: server scripts and what the client dispatches ----

struct FramingCase {
    const char* name;
    // Runs before every frame with the frame's number; may add its own observations to `events`.
    std::function<void(FakeMatchServer&, QFNetClient&, int frame, std::vector<std::string>& events)> script;
    // Frames 0 to frames - 1 are run, so the count must reach past the last expected event: a
    // reconnect in frame 200 needs at least 201.
    int frames;
    std::vector<std::string> expected;
    int state;
    // Reconnecting does not clear this count, which is why the cases that close and come back end
    // CONNECTED with 1.
    int errorCount;
};

void PrintTo(const FramingCase& c, std::ostream* out) {
    *out << c.name;
}

// Mid 0 is enough here: the framing clients connect with their counter at 0, so the frame is not
// stale, and two frames that both carry 0 are both dispatched.
std::string commandFrame(const char* command, std::shared_ptr<model::GameObject> payload = nullptr) {
    return FakeMatchServer::commandFrame(command, std::move(payload), 0);
}

std::string logical(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return FakeMatchServer::toWire(out);
}

// gtest builds this list before a fixture exists, so a script receives server and client as
// arguments when it runs. Frames prepared here are captured by value because these locals are gone
// by then.
std::vector<FramingCase> framingCases() {
    const std::string ready = commandFrame("Ready");
    const std::string bigOpp = commandFrame("Opp", makePlayer("long", 3, std::string(2500, 'd')));
    // One byte per pump and two pumps per frame: the last byte is there for the tick of frame L / 2.
    const int lastByteFrame = static_cast<int>(ready.size() / 2);
    return {
        {"TwoFramesInOneReadBothGoInOrder",
         [](FakeMatchServer& s, QFNetClient&, int f, auto&) {
             if (f == 0) s.sendRaw("", commandFrame("Ready") + commandFrame("Start"));
         },
         3, {"0:Ready", "0:Start"}, QFNetClient::CONNECTED, 0},
        {"AFrameOverThreeReadsGoesWithItsLastByte",
         [bigOpp](FakeMatchServer& s, QFNetClient& net, int f, auto& events) {
             if (f == 0) s.sendRaw("", bigOpp);
             if (f == 2) events.push_back("buffered:" + std::to_string(net.bufferedBytes()));
         },
         4, {"buffered:2048", "2:Opp"}, QFNetClient::CONNECTED, 0},
        {"ByteByByteGoesWithItsLastByte",
         [](FakeMatchServer& s, QFNetClient&, int f, auto&) {
             // The tick of frame f comes after 2f + 1 pumps. A frame of 20 bytes is thus complete
             // at frame 10 (21 pumps) but not at frame 9 (19 pumps), which is 20 / 2.
             if (f == 0) {
                 s.setByteByByte(true);
                 s.sendRaw("", commandFrame("Ready"));
             }
         },
         lastByteFrame + 3, {std::to_string(lastByteFrame) + ":Ready"}, QFNetClient::CONNECTED, 0},
        {"TwoBufferedBytesWaitForMore",
         [ready](FakeMatchServer& s, QFNetClient& net, int f, auto& events) {
             if (f == 0) s.sendRaw("", ready.substr(0, 2));
             if (f == 3) {
                 events.push_back("buffered:" + std::to_string(net.bufferedBytes()));
                 s.sendRaw("", ready.substr(2));
             }
         },
         5, {"buffered:2", "3:Ready"}, QFNetClient::CONNECTED, 0},
        {"UndecodableBodyEmptiesTheBufferAndKeepsTheLink",
         [ready](FakeMatchServer& s, QFNetClient& net, int f, auto& events) {
             // The announced 6 bytes are all there, but they do not decode. The good Ready behind
             // them is thrown away with the rest of the buffer, so only the Start sent before
             // frame 2 is expected.
             if (f == 0) s.sendRaw("", FakeMatchServer::wireInt(6) + logical({0x80, 0x80, 0x80, 0x80, 0x80, 0x80}) + ready);
             if (f == 1) events.push_back("buffered:" + std::to_string(net.bufferedBytes()));
             if (f == 2) s.send("", "Start", nullptr);
         },
         4, {"buffered:0", "2:Start"}, QFNetClient::CONNECTED, 0},
        {"RootThatIsNotACommandIsDropped",
         [ready](FakeMatchServer& s, QFNetClient&, int f, auto&) {
             if (f == 0) s.sendRaw("", FakeMatchServer::frame(*makePlayer("root", 1)) + ready);
         },
         2, {"0:Ready"}, QFNetClient::CONNECTED, 0},
        {"LengthZeroClosesAndWaits200Ticks",
         [ready](FakeMatchServer& s, QFNetClient&, int f, auto&) {
             // The length is met in the tick of frame 0, so the 200th tick after it is frame 200,
             // one later than for an attempt that failed inside start. The Ready behind it is lost
             // with the link.
             if (f == 0) s.sendRaw("", logical({0x00}) + ready);
         },
         202, {"200:connected"}, QFNetClient::CONNECTED, 1},
        {"LengthMinusZeroClosesAndWaits200Ticks",
         [ready](FakeMatchServer& s, QFNetClient&, int f, auto&) {
             if (f == 0) s.sendRaw("", logical({0x41}) + ready);
         },
         202, {"200:connected"}, QFNetClient::CONNECTED, 1},
        {"LengthOf2To20ClosesWithoutBuffering",
         [](FakeMatchServer& s, QFNetClient& net, int f, auto& events) {
             // 2^20 is the smallest length refused, as the last case has 2^20 - 1 accepted. The
             // small capacity shows that no room was made for the announced size. Three frames end
             // inside the 200-tick wait, hence CONNECTING.
             if (f == 0) s.sendRaw("", FakeMatchServer::wireInt(1 << 20) + std::string(1000, 'x'));
             if (f == 1) events.push_back("capacity small:" + std::to_string(net.bufferCapacity() < 4096));
         },
         3, {"capacity small:1"}, QFNetClient::CONNECTING, 1},
        {"LengthOfIntMaxClosesWithoutBuffering",
         [](FakeMatchServer& s, QFNetClient& net, int f, auto& events) {
             if (f == 0) s.sendRaw("", FakeMatchServer::wireInt(INT_MAX) + std::string(1000, 'x'));
             if (f == 1) events.push_back("capacity small:" + std::to_string(net.bufferCapacity() < 4096));
         },
         3, {"capacity small:1"}, QFNetClient::CONNECTING, 1},
        {"LargestLengthIsWaitedFor",
         [](FakeMatchServer& s, QFNetClient& net, int f, auto& events) {
             // 2^20 - 1 is a legal announcement: the client waits for the body, which never comes.
             if (f == 0) s.sendRaw("", FakeMatchServer::wireInt((1 << 20) - 1) + std::string(100, 'x'));
             // 103 is the 3 bytes of the length plus the 100 bytes of body that were sent.
             if (f == 2) events.push_back("buffered:" + std::to_string(net.bufferedBytes()));
         },
         3, {"buffered:103"}, QFNetClient::CONNECTED, 0},
    };
}

class FramingTest : public NetClientTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, DispatchesWhatTheScriptSends) {
    const FramingCase& c = GetParam();
    auto client = connectedClient();
    // connectedClient runs no frames, so frame_ starts at 0 and stays equal to f. The script goes
    // before the frame, so what it queues reaches the client in that same frame's tick.
    for (int f = 0; f < c.frames; ++f) {
        c.script(server(), *client->net, frame_, events);
        frame();
    }
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ((*client)->getState(), c.state);
    EXPECT_EQ((*client)->getErrorCount(), c.errorCount);
}

INSTANTIATE_TEST_SUITE_P(Scripts, FramingTest, ::testing::ValuesIn(framingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- message counters ----

TEST_F(NetClientTest, ReceivedMidRaisesTheCounterOnlyFromTheCounterUp) {
    auto client = connectedClient();
    QFNetClient* net = client->net;
    // A mid at or above the counter raises it by one, not up to the mid. Here 0 meets 0 and gives
    // 1, the second 0 is below 1 and changes nothing, and 40 gives 2.
    server().send("", "Ready", nullptr, 0);
    frame();
    EXPECT_EQ(net->getMessageCounter(), 1);
    server().send("", "Ready", nullptr, 0);  // below the counter: dispatched, counter kept
    frame();
    EXPECT_EQ(net->getMessageCounter(), 1);
    server().send("", "Start", nullptr, 40);  // far above: still one step
    frame();
    EXPECT_EQ(net->getMessageCounter(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"0:Ready", "1:Ready", "2:Start"}));
}

TEST_F(NetClientTest, AfterAReconnectOlderMidsAreDroppedAndRegisterCarriesTheCounter) {
    auto client = connectedClient();
    QFNetClient* net = client->net;
    net->addConnectedObserver([net](int) { net->send("Register", makePlayer("me", 1)); });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(net->send("HeartBeat", nullptr));
    frame();
    server().send("", "Ready", nullptr);  // mid 3: the link has delivered, so a loss reconnects at once
    frame();
    EXPECT_EQ(net->getMessageCounter(), 4);
    server().closeConnection("");
    FakeMatchServer::waitPeerClosed(net->getSocket(), false);
    frame();  // the loss is found
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTING);
    EXPECT_EQ(net->getErrorCount(), 0);
    frame();  // and the link re-made on the next tick
    ASSERT_EQ(net->getState(), QFNetClient::CONNECTED);
    // The counter at the moment of connecting becomes the mark below which received mids are
    // stale. The observer's Register goes out after the mark is taken, so it uses mid 4 and leaves
    // the counter at 5.
    EXPECT_EQ(net->getMidAtConnect(), 4);
    auto registers = server().received("Register");
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].mid, 4);
    EXPECT_EQ(registers[0].connection, 2);

    // A stale frame is dropped and ends the tick; the frame behind it waits for the next bytes.
    events.clear();
    server().sendRaw("", FakeMatchServer::commandFrame("Ready", nullptr, 3) +
                             FakeMatchServer::commandFrame("Start", nullptr, 5));
    frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(net->getMessageCounter(), 5);
    // Mid 4 equals the mark, so it is not stale although it lies below the counter. The waiting
    // Start, mid 5, goes first and raises the counter from 5 to 6; this Skill leaves it at 6.
    server().send("", "Skill", nullptr, 4);
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(frame_ - 1) + ":Start",
                                                std::to_string(frame_ - 1) + ":Skill"}));
    EXPECT_EQ(net->getMessageCounter(), 6);
}

// ---- faults ----

TEST_F(NetClientTest, SendOnAClosedOrResetLinkFailsWithoutKillingTheProcess) {
    // Closed: the first send still goes out and draws a reset; the second meets a broken pipe.
    auto client = connectedClient();
    QFNetClient* net = client->net;
    server().closeConnection("");
    FakeMatchServer::waitPeerClosed(net->getSocket(), false);
    EXPECT_TRUE(net->send("HeartBeat", nullptr));
    FakeMatchServer::waitPeerClosed(net->getSocket(), true);
    // On POSIX systems a write to a broken pipe raises SIGPIPE unless that is suppressed, and its
    // default action ends the process. Getting past this line is part of the check.
    EXPECT_FALSE(net->send("HeartBeat", nullptr));
    EXPECT_EQ(net->getMessageCounter(), 2);  // counted, failed or not
    EXPECT_EQ(net->getErrorCount(), 1);
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTING);
    EXPECT_EQ(net->getSocket(), -1);

    // Reset: after the wait the link comes back; a reset peer fails the next send.
    ASSERT_TRUE(runUntil([&] { return net->getState() == QFNetClient::CONNECTED; }, 250));
    server().pump();
    server().resetConnection("");
    FakeMatchServer::waitPeerClosed(net->getSocket(), true);
    EXPECT_FALSE(net->send("HeartBeat", nullptr));
    EXPECT_EQ(net->getErrorCount(), 2);
    EXPECT_EQ(net->getWaitTicks(), 200);
}

TEST_F(NetClientTest, OversizedPayloadIsRefusedBeforeAnythingIsSent) {
    auto client = connectedClient();
    QFNetClient* net = client->net;
    // The text alone is as long as the largest block, so the other fields push the payload over
    // it. The refusal comes before a number is taken and keeps the link, unlike a failed write.
    auto player = makePlayer("huge", 1, std::string(CodecOutput::MAX_BLOCK_BYTES, 'x'));
    EXPECT_FALSE(net->send("Register", player));
    EXPECT_EQ(net->getMessageCounter(), 0);
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTED);
    frame();
    EXPECT_TRUE(server().log().empty());
}

TEST_F(NetClientTest, ConnectToAFullAcceptQueueEndsAtTheTimeOut) {
    server().setListening(FakeMatchServer::Listening::QueueFull);
    auto client = makeClient();
    QFNetClient* net = client->net;
    // A full queue neither accepts nor refuses, so start only returns once this time is used up.
    // It is kept short because that wait is not made of frames.
    net->setConnectTimeout(0.2f);
    net->start();
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTING);
    EXPECT_EQ(net->getErrorCount(), 1);
    EXPECT_EQ(net->getWaitTicks(), 200);
    server().setListening(FakeMatchServer::Listening::Normal);
    frames(199);
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTING);
    frame();
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTED);
}

TEST_F(NetClientTest, ConnectTimeoutComesFromTheSetting) {
    engine::UserDefault::getInstance().setFloatForKey(QFNetClient::kConnectTimeoutSetting, 0.5f);
    NetClientHandle configured("k", "127.0.0.1", 1);
    EXPECT_FLOAT_EQ(configured->getConnectTimeout(), 0.5f);
    engine::UserDefault::getInstance().setFloatForKey(QFNetClient::kConnectTimeoutSetting, 0.0f);
    NetClientHandle unlimited("k", "127.0.0.1", 1);
    EXPECT_FLOAT_EQ(unlimited->getConnectTimeout(), QFNetClient::kDefaultConnectTimeout);
}

TEST_F(NetClientTest, AcceptAndCloseServerIsGivenUpAfterTheFourthConnection) {
    server().setAcceptAndClose(true);
    auto client = makeClient();
    QFNetClient* net = client->net;
    int registers = 0;
    // Every connection comes up and takes its Register but delivers nothing back. A successful
    // connect or send therefore does not count as recovery, and the losses, about 200 frames
    // apart, add up to the fourth.
    net->addConnectedObserver([&](int) { registers += net->send("Register", makePlayer("me", 1)) ? 1 : 0; });
    net->start();
    frames(1000);
    EXPECT_EQ(server().connectionsAccepted(), 4);
    EXPECT_EQ(registers, 4);
    EXPECT_EQ(net->getState(), QFNetClient::STOPPED);
    int errors = 0;
    for (const std::string& e : events) errors += e.find(":error") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(NetClientTest, ALinkThatDeliveredIsRemadeOnTheNextTick) {
    auto client = connectedClient();
    QFNetClient* net = client->net;
    // The pump writes Ready out before the close, so the client reads the message in frame 0 and
    // meets the end of the link in frame 1. Frame 2 reconnects without the 200-tick wait, because
    // this link has delivered.
    server().send("", "Ready", nullptr);
    server().pump();
    server().closeConnection("");
    FakeMatchServer::waitPeerClosed(net->getSocket(), false);
    frame();  // the frame
    frame();  // the close
    EXPECT_EQ(net->getState(), QFNetClient::CONNECTING);
    frame();  // the new connection
    EXPECT_EQ(events, (std::vector<std::string>{"0:Ready", "2:connected"}));
    server().pump();
    EXPECT_EQ(server().connectionsAccepted(), 2);
}

TEST_F(NetClientTest, ObserverThatReleasesTheLastOwnerEndsTheDispatch) {
    // A bare pointer instead of a NetClientHandle: the observer does the stop and the release
    // itself, and a handle would release a second time.
    auto* net = new QFNetClient("k", "127.0.0.1", server().port());
    watch([&net] { return net ? net->getSocket() : -1; });
    std::vector<std::string> seen;
    net->addCommandObserver("Ready", [&](int, std::shared_ptr<model::GameObject>) {
        seen.push_back("Ready");
        net->stop();
        net->release();
        net = nullptr;
    });
    net->addCommandObserver("Ready", [&](int, std::shared_ptr<model::GameObject>) { seen.push_back("second"); });
    net->addCommandObserver("Start", [&](int, std::shared_ptr<model::GameObject>) { seen.push_back("Start"); });
    net->start();
    server().pump();
    server().sendRaw("", commandFrame("Ready") + commandFrame("Start"));
    server().pump();
    settle();
    // Called directly, as its owner's code may: no scheduler pass holds the client meanwhile.
    net->update();
    // The snapshot of the post still runs; nothing after the post does.
    EXPECT_EQ(seen, (std::vector<std::string>{"Ready", "second"}));
    EXPECT_EQ(net, nullptr);
    frames(2);
    drainPool();
    EXPECT_EQ(objectsCreatedSinceSetUp(), 0);
}

TEST_F(NetClientTest, ResetDropsEveryObserverAndMovesTheStaleMark) {
    auto client = connectedClient();
    QFNetClient* net = client->net;
    net->send("HeartBeat", nullptr);
    net->send("HeartBeat", nullptr);
    net->reset();
    // The two sends brought the counter to 2, and reset takes that as the new mark. Mid 5 is then
    // not stale and raises the counter by one step to 3.
    EXPECT_EQ(net->getMidAtConnect(), 2);
    server().send("", "Ready", nullptr, 5);
    frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(net->getMessageCounter(), 3);  // still counted: the observers are gone, not the frame
}

}  // namespace
