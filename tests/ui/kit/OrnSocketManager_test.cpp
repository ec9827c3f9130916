/*
 * Runs the socket manager against a TCP peer on the local machine. A message put on the request
 * queue leaves as a frame of four decimal digits, giving the payload length, followed by the
 * payload; frames from the peer come back as texts on the response queue. Sending and receiving
 * happen on worker threads, so tests wait with a time limit instead of reading results at once.
 * The fixture installs the key before it fetches the shared instance, and shuts that instance down
 * after every test.
 */
#include "ui/kit/OrnSocketManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameData.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackTcpPeer.h"
#include "tests/support/SaveDirFixture.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace {

const xxtea::Key kTestKey{0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u};
// The workers poll once a second; every wait is bounded well above that.
constexpr double kBound = 10.0;

// Polls every 5 ms until the condition holds or kBound runs out. The condition is tried before the
// clock, so one that already holds returns without sleeping.
bool eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kBound);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Builds the bytes a peer would send for this text. A refusal marks the test as failed but does
// not stop it.
std::string frameOf(const std::string& text) {
    std::string frame;
    EXPECT_TRUE(orn::OrnSocketManager::frameMessage(text, frame));
    return frame;
}

class OrnSocketManagerTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // The key has to be in place before any worker enciphers or deciphers a message.
        keys::installSocketKey(kTestKey);
        manager = orn::OrnSocketManager::instance();
    }
    void TearDown() override {
        // Comes first so that the workers have ended before the base fixture takes its own state
        // down.
        orn::OrnSocketManager::shutdown();
        SaveDirTest::TearDown();
    }
    void connect() {
        // A failed ASSERT returns only from this helper; the calling test carries on after it.
        ASSERT_EQ(manager->connectionToSocket("127.0.0.1", peer.port()), 0);
        ASSERT_TRUE(peer.waitForClient(kBound));
    }
    std::vector<std::string> takeResponses(std::size_t count) {
        std::vector<std::string> out;
        // Waits for at least count messages, then drains the queue completely. Surplus messages
        // therefore end up in the result and fail the caller's comparison.
        EXPECT_TRUE(eventually([&] { return manager->responseQueue().count() >= count; }));
        while (!manager->responseQueue().empty()) {
            std::string item;
            manager->responseQueue() << item;
            out.push_back(item);
        }
        return out;
    }

    // Destroyed only after TearDown, so the peer is still there while the manager shuts down.
    testing_support::LoopbackTcpPeer peer;
    orn::OrnSocketManager* manager = nullptr;
};

}  // namespace

TEST_F(OrnSocketManagerTest, SendsFourDigitFramesEncipheredOverWholeWordsOnly) {
    connect();
    manager->requestQueue().addObject("abc");
    ASSERT_TRUE(peer.waitForBytes(7, kBound));
    // Three bytes do not fill a single four-byte word, so the payload travels as plain text.
    EXPECT_EQ(peer.received(), "0003abc");

    manager->requestQueue().addObject("0123456789");
    // received() keeps everything since the start, so the 7 bytes of the first frame are counted
    // too. The new frame has 4 header and 10 payload bytes.
    ASSERT_TRUE(peer.waitForBytes(7 + 14, kBound));
    const std::string frame = peer.received().substr(7);
    ASSERT_EQ(frame.size(), 14u);
    EXPECT_EQ(frame.substr(0, 4), "0010");
    std::string payload = frame.substr(4);
    EXPECT_NE(payload.substr(0, 8), "01234567");
    // Ten bytes hold two whole words. Those 8 bytes are enciphered, and the last two follow
    // unchanged.
    EXPECT_EQ(payload.substr(8), "89");
    xxtea::decipherBytes(payload.data(), payload.size(), kTestKey);
    EXPECT_EQ(payload, "0123456789");
}

TEST_F(OrnSocketManagerTest, SplitAndJoinedFramesArriveWholeAndInOrder) {
    connect();
    const std::string first = frameOf("first message");
    const std::string second = frameOf("two");
    const std::string third = frameOf("and the third one");
    // Six bytes are the whole header "0013" and only two of the thirteen payload bytes, so the
    // receiver must keep a partial frame between reads.
    ASSERT_TRUE(peer.send(first.substr(0, 6)));
    // Give the receiver the first piece on its own read before the rest follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One write carries the last 11 bytes of the first frame and two complete frames, so a single
    // read may hold several messages.
    ASSERT_TRUE(peer.send(first.substr(6) + second + third));
    EXPECT_EQ(takeResponses(3), (std::vector<std::string>{"first message", "two", "and the third one"}));
    EXPECT_EQ(manager->lastError(), orn::kSocketErrorNone);
}

TEST_F(OrnSocketManagerTest, MessageTooLongForTheHeaderIsRefused) {
    std::string frame;
    // Four digits can state at most 9999, so 10000 is the first length refused.
    EXPECT_FALSE(orn::OrnSocketManager::frameMessage(std::string(10000, 'x'), frame));
    EXPECT_TRUE(logs().mentions("10000 bytes refused"));
    EXPECT_TRUE(orn::OrnSocketManager::frameMessage(std::string(9999, 'x'), frame));
    EXPECT_EQ(frame.substr(0, 4), "9999");

    connect();
    // The oversized message is dropped by the sender without closing the connection, and the next
    // one still goes out.
    manager->requestQueue().addObject(std::string(10000, 'y'));
    manager->requestQueue().addObject("ok");
    ASSERT_TRUE(peer.waitForBytes(6, kBound));
    EXPECT_EQ(peer.received(), "0002ok");
}

TEST_F(OrnSocketManagerTest, MalformedHeaderRecordsAReceiveErrorAndCloses) {
    connect();
    // The third character is not a digit, so no length can be read and the stream cannot be
    // followed any further.
    ASSERT_TRUE(peer.send("00x3abc"));
    EXPECT_TRUE(eventually([&] { return !manager->isConnected(); }));
    // Read as soon as the connection shows closed, so the error has to be recorded before that
    // state changes.
    EXPECT_EQ(manager->lastError(), orn::kSocketErrorReceive);
}

TEST_F(OrnSocketManagerTest, ClosedPortReportsConnectionError) {
    EXPECT_EQ(manager->connectionToSocket("127.0.0.1", testing_support::LoopbackHttpServer::closedPort()),
              -2);
    EXPECT_TRUE(logs().mentions("Connection error"));
    EXPECT_FALSE(manager->isConnected());
}

TEST_F(OrnSocketManagerTest, ErrorsAfterTheCallersCloseAreNotRecorded) {
    connect();
    // While connected, an error is both recorded and closes the connection.
    manager->onSocketError(orn::kSocketErrorSend);
    EXPECT_EQ(manager->lastError(), orn::kSocketErrorSend);
    EXPECT_FALSE(manager->isConnected());

    connect();
    manager->requestQueue().addObject("queued");
    // Closing on request empties the queue. The late receive error is then ignored, and the send
    // error from before no longer shows either.
    manager->closeConnection(0);
    EXPECT_TRUE(manager->requestQueue().empty());
    manager->onSocketError(orn::kSocketErrorReceive);
    EXPECT_EQ(manager->lastError(), orn::kSocketErrorNone);
}

TEST_F(OrnSocketManagerTest, ShutdownJoinsAndANewInstanceStartsAgain) {
    connect();
    orn::OrnSocketManager::shutdown();
    // The old pointer is dead after shutdown, so it must be fetched again before use.
    manager = orn::OrnSocketManager::instance();
    EXPECT_FALSE(manager->isConnected());
    connect();
    manager->requestQueue().addObject("again");
    // Four header bytes and the five of "again" show that the new instance's workers are running.
    EXPECT_TRUE(peer.waitForBytes(9, kBound));
}

TEST_F(OrnSocketManagerTest, RequestedConnectionUsesTheAddressCopiedWhenAsked) {
    GameData* game = GameData::getInstance();
    game->pkUrl = "127.0.0.1";
    game->pkPort = peer.port();
    manager->requestConnection();
    // The worker never reads GameData: a later change does not move the connection.
    game->pkPort = testing_support::LoopbackHttpServer::closedPort();
    ASSERT_TRUE(eventually([&] { return manager->isConnected(); }));
    EXPECT_TRUE(peer.waitForClient(kBound));
    // GameData is shared between tests, so the address is cleared for those that follow.
    game->pkUrl.clear();
    game->pkPort = 0;
}
