/*
 * Drives the remote-call manager against a loopback HTTP server and checks what happens to a call
 * from queueing to callback. A call is queued with addCall, sent by runPass, and its outcome waits
 * until managerReadyResource hands it to the callbacks. Most tests make the passes themselves on
 * the test thread, so the result of a pass can be asserted one step at a time; the last test uses
 * the live worker instead. Failure marks take another route, through the main-thread queue, and
 * show up after a drain. Two tests of the queue container come first and need no server.
 */
#include "net/OrnAMFManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/GameRemoteCallHost.h"
#include "app/cppCallback.h"
#include "data/GameError.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/NotificationCenter.h"
#include "net/amf/OrnAMFCodec.h"
#include "tests/net/amf/AmfTestUtil.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "util/Keys.h"

using orn::OrnAMFCall;
using orn::OrnAMFManager;
using orn::OrnASObject;
using testing_support::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

constexpr xxtea::Key kTestKey{0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u};

// Plays the part of a callback owner. The two proxies are bound to this object and handed out by
// address, so they must stay valid, or be marked invalid, for as long as a call may still report
// to them.
class Screen {
public:
    Screen() : success(this, &Screen::onSuccess), failure(this, &Screen::onFailure) {}
    ~Screen() {
        // Marking the proxies invalid on destruction is what the test with the gone owner depends
        // on: its reply is handled after the Screen has been destroyed.
        success.setInvalid();
        failure.setInvalid();
    }
    void onSuccess(OrnASObject* payload, std::string action) {
        // A success without a payload is stored as -999, so it appears as a wrong value in the
        // comparison and is not dereferenced.
        successes.push_back(payload ? payload->valueForKey("gold")->getIntValue() : -999);
        actions.push_back(action);
    }
    void onFailure(orn::GameError* error, std::string action) {
        failures.push_back(error->errorCode);
        actions.push_back(action);
    }
    callback_proxy<Screen> success;
    callback_proxy<Screen> failure;
    std::vector<int> successes;
    std::vector<int> failures;
    std::vector<std::string> actions;
};

// Writes down each mark with its source and then runs the base behaviour, so a test can check the
// order of marks while the game state still reacts to them.
class RecordingHost : public GameRemoteCallHost {
public:
    void markNetworkFailure(const std::string& source) override {
        marks.push_back("failure:" + source);
        GameRemoteCallHost::markNetworkFailure(source);
    }
    void markNetworkRecovered(const std::string& source) override {
        marks.push_back("recovered:" + source);
        GameRemoteCallHost::markNetworkRecovered(source);
    }
    std::vector<std::string> marks;
};

// Counts notifications. It derives from engine::Object because the notification centre is given an
// object and a selector to call on it.
class CancelCounter : public engine::Object {
public:
    void onCancel(engine::Object*) { ++count; }
    int count = 0;
};

// A packet as the server sends it: one body whose value is {"object": {"gold": gold}}.
std::string replyPacket(int gold) {
    OrnASObject* payload = OrnASObject::objectWithoutClassName(1);
    OrnASObject* amount = OrnASObject::objectWithInt(gold);
    // The key is set on the value itself, not on its container: the number carries "gold" and the
    // payload carries "object" before they are appended to their parents.
    orn::setValueKey(amount, "gold");
    orn::appendAmfArgument(payload, amount);
    orn::setValueKey(payload, "object");
    OrnASObject* reply = OrnASObject::objectWithoutClassName(1);
    orn::appendAmfArgument(reply, payload);
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    // The target names body /1, which matches the first body created after resetBodyCounter.
    message->addBody(orn::OrnAMFMessageBody::messageBodyWithTarget("/1/onResult", "", reply));
    engine::Retained<orn::OrnAMFCodec> codec(orn::OrnAMFCodec::create());
    // inputMessage encodes the message into the codec's buffer; outputMessage, used on the request
    // further down, decodes in the other direction.
    EXPECT_TRUE(codec->inputMessage(message));
    // Takes the unread part of the buffer with an explicit length, because a packet contains zero
    // bytes that would end a plain C string.
    return std::string(reinterpret_cast<const char*>(codec->data() + codec->readPosition()),
                       codec->remaining());
}

// Gives a test its own manager, recording host, server and screen. The screen is a member, so it
// outlives the manager, which TearDown releases.
class RemoteCallTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Clears key state left by an earlier test before installing the key that the server's
        // endpoint is also given; both sides need the same one.
        keys::reset();
        keys::installRemoteCallKey(kTestKey);
        GameData::resetInstance();
        GameData::getInstance()->initialize();
        OrnAMFManager::shutdown();  // these tests drive their own manager by hand
        // Response URIs come from a shared counter, so without this reset the expected "/1" and
        // "/2" would depend on which tests ran before.
        OrnAMFCall::resetBodyCounter();
        host = std::make_shared<RecordingHost>();
        manager = new OrnAMFManager(1, host);
        manager->init(false);
        // This is the default answer. Queued replies are used up first: after two queued 500s, the
        // third request gets gold 7.
        server.setAmfEndpoint("/gateway", kTestKey, replyPacket(7));
    }
    void TearDown() override {
        manager->release();
        GameData::resetInstance();
        keys::reset();
        EngineFixture::TearDown();
    }

    // Builds a call with one argument, the integer 42, that reports to the fixture's screen. A
    // test can call setRemoteCallCallbacks again on the result to redirect it to another owner.
    OrnAMFCall* makeCall(const char* action, bool blocking = false, bool showWaiting = false) {
        OrnAMFCall* call = OrnAMFCall::create("", server.url("/gateway").c_str());
        OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(1);
        orn::appendAmfArgument(arguments, OrnASObject::objectWithInt(42));
        call->addBody(action, arguments);
        call->blocking = blocking;
        call->showWaiting = showWaiting;
        setRemoteCallCallbacks(call, &screen.success, &screen.failure);
        return call;
    }

    LoopbackHttpServer server;
    std::shared_ptr<RecordingHost> host;
    OrnAMFManager* manager = nullptr;
    Screen screen;
};

}  // namespace

// Room freed by taking is reused before the capacity changes. With capacity 2, a and b fill the
// queue, taking a lets c in at capacity 2, and d would be the third held item, so the capacity
// becomes 6 and the order b, c, d is kept.
TEST(OrnQueue, GrowsOnlyWhenTheTakenRoomIsNotEnough) {
    engine::Retained<orn::OrnQueue<int*>> queue(new orn::OrnQueue<int*>(2, false, true));
    // Retained adds its own reference to the one that came with new. Dropping the latter leaves
    // the wrapper as the sole owner; the same pattern is used for other engine objects here.
    queue->release();
    int a = 1, b = 2, c = 3, d = 4;
    queue->addObject(&a);
    queue->addObject(&b);
    int* taken = nullptr;
    *queue << taken;
    EXPECT_EQ(taken, &a);
    queue->addObject(&c);  // reuses the room of a
    EXPECT_EQ(queue->capacity(), 2u);
    queue->addObject(&d);  // full: (2 + 1) x 2
    EXPECT_EQ(queue->capacity(), 6u);
    for (int* expected : {&b, &c, &d}) {
        *queue << taken;
        EXPECT_EQ(taken, expected);
    }
    *queue << taken;
    // taken still held the address of d, so this shows that reading an empty queue writes null and
    // does not leave the variable alone.
    EXPECT_EQ(taken, nullptr);
}

// The queue is destroyed with the item still inside, so its destructor has to give the reference
// back.
TEST(OrnQueue, RetainsEngineObjectsWhileQueued) {
    testing_support::LogCapture logs;
    engine::markMainThread();
    engine::Retained<engine::Object> item(new engine::Object());
    item->release();
    {
        engine::Retained<orn::OrnQueue<engine::Object*>> queue(
            new orn::OrnQueue<engine::Object*>(1, true, false));
        queue->release();
        queue->addObject(item.get());
        // One reference belongs to the Retained wrapper and one to the queue, which makes 2; after
        // the inner scope the count is 1 again.
        EXPECT_EQ(item->retainCount(), 2u);
    }
    EXPECT_EQ(item->retainCount(), 1u);
}

TEST_F(RemoteCallTest, BodiesCountFromOneAndTheRequestCarriesTheAction) {
    OrnAMFCall* first = makeCall("FightAction.fightCompleted");
    OrnAMFCall* second = makeCall("PlayerAction.autoLogin");
    // The numbers are handed out when the bodies are added, so both calls have theirs before
    // either is queued or sent.
    EXPECT_EQ((*first->getRequestMessage())[0]->getResponseURI(), "/1");
    EXPECT_EQ((*second->getRequestMessage())[0]->getResponseURI(), "/2");

    manager->addCall(first);
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Sent);
    ASSERT_EQ(server.amfRequests().size(), 1u);
    // amfRequests gives the packet after deciphering, ready for the codec, while requests holds
    // the bytes as they were posted.
    const std::string packet = server.amfRequests()[0];
    engine::Retained<orn::OrnAMFCodec> codec(orn::OrnAMFCodec::create());
    codec->appendBytes(packet.data(), static_cast<uint32_t>(packet.size()));
    orn::OrnAMFMessage* request = codec->outputMessage();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ((*request)[0]->getTargetURI(), "FightAction.fightCompleted");
    EXPECT_EQ((*request)[0]->getResponseURI(), "/1");

    // On the wire the packet is enciphered and posted as AMF.
    const auto wire = server.requests()[0];
    EXPECT_EQ(wire.method, "POST");
    EXPECT_EQ(wire.header("Content-Type"), "application/x-amf");
    EXPECT_EQ(wire.header("User-Agent"), "OrnNet");
    EXPECT_NE(wire.body, packet);
    // Equal sizes with different contents: the cipher changes the bytes but adds no padding or
    // header.
    EXPECT_EQ(wire.body.size(), packet.size());
}

TEST_F(RemoteCallTest, TheReplyReachesTheSuccessCallbackOnTheMainThread) {
    manager->addCall(makeCall("FightAction.fightCompleted"));
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Sent);
    EXPECT_TRUE(screen.successes.empty());  // nothing runs on the worker's side
    manager->managerReadyResource();
    EXPECT_EQ(screen.successes, (std::vector<int>{7}));
    EXPECT_EQ(screen.actions, (std::vector<std::string>{"FightAction.fightCompleted"}));
    // The recovery is marked after a good reply even though no failure came before it in this
    // test.
    EXPECT_EQ(host->marks, (std::vector<std::string>{"recovered:remote-call"}));
}

// A call that is not blocking gets two attempts. The first 500 answers Retrying, the second
// Dropped, and the failure callback then receives -1 on the main-thread side.
TEST_F(RemoteCallTest, ACallDroppedAfterItsRetryFailsWithMinusOne) {
    server.queueReply(Reply::withStatus(500));
    server.queueReply(Reply::withStatus(500));
    engine::Retained<CancelCounter> cancels(new CancelCounter());
    cancels->release();
    engine::NotificationCenter::getInstance().addObserver(
        cancels.get(), callfuncO_selector(CancelCounter::onCancel), "NOTIFIC_CANCEL_WAITING");
    manager->addCall(makeCall("ShopAction.buy", false, true));
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Retrying);
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Dropped);
    manager->managerReadyResource();
    EXPECT_EQ(screen.failures, (std::vector<int>{-1}));
    // The call asked for the waiting display, and its cancel notification is posted once for the
    // whole call, not once per attempt.
    EXPECT_EQ(cancels->count, 1);
    EXPECT_EQ(server.requestCount(), 2u);
    // The observer is removed while the counter still exists; it is freed at the end of this
    // scope.
    engine::NotificationCenter::getInstance().removeAllObservers(cancels.get());
}

// A wrong version is caught during the pass and uses up the retry. The other packets leave the
// pass as Sent and fail later, when the reply is handled; the last is one value above the codec's
// kMaxNodes. Both routes end in a single -1. The literals need explicit lengths because they start
// with a zero byte.
TEST_F(RemoteCallTest, RepliesThatAreNoPacketFail) {
    struct Case {
        const char* name;
        std::string packet;
        std::vector<OrnAMFManager::Pass> passes;
    } cases[] = {
        {"wrong version",
         std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8),
         {OrnAMFManager::Pass::Retrying, OrnAMFManager::Pass::Dropped}},
        {"does not decode", std::string("\x00\x03\x00\x00\x00\x05zzzzzzzz", 14), {OrnAMFManager::Pass::Sent}},
        {"no body", std::string("\x00\x03\x00\x00\x00\x00", 6), {OrnAMFManager::Pass::Sent}},
        {"millions of values", amf_test::packetAround(amf_test::nullArray(static_cast<uint32_t>(orn::OrnAMFCodec::kMaxNodes) + 1)),
         {OrnAMFManager::Pass::Sent}},
    };
    for (const Case& c : cases) {
        // Replaces the fixture's good default reply for this case; failures is cleared as well, so
        // the check sees what this call reported and nothing older.
        server.setAmfEndpoint("/gateway", kTestKey, c.packet);
        screen.failures.clear();
        manager->addCall(makeCall("A.b"));
        for (OrnAMFManager::Pass expected : c.passes) EXPECT_EQ(manager->runPass(), expected) << c.name;
        manager->managerReadyResource();
        EXPECT_EQ(screen.failures, (std::vector<int>{-1})) << c.name;
    }
}

// A blocking call is not dropped after its second failure. It stays with the manager, passes
// answer Waiting while the network error stands, and the same call goes out again once the error
// is cleared.
TEST_F(RemoteCallTest, ABlockingCallWaitsForTheNetworkErrorToBeCleared) {
    server.queueReply(Reply::withStatus(500));
    server.queueReply(Reply::withStatus(500));
    GameData* game = GameData::getInstance();
    manager->addCall(makeCall("PlayerAction.autoLogin", true));
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Retrying);
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Blocked);
    // The failure is marked on the main thread; until then, and while the flag is set, the worker waits.
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Waiting);
    EXPECT_FALSE(game->networkError.load());
    // Runs the failure mark that the blocked pass left for the main thread, which sets
    // networkError.
    engine::MainThreadQueue::shared().drain();
    EXPECT_TRUE(game->networkError.load());
    EXPECT_EQ(host->marks, (std::vector<std::string>{"failure:remote-call"}));
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Waiting);
    // Still 2 after two Waiting passes, so waiting sends nothing.
    EXPECT_EQ(server.requestCount(), 2u);

    game->clearNetworkError();
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Sent);
    EXPECT_EQ(server.requestCount(), 3u);
    manager->managerReadyResource();
    EXPECT_EQ(screen.successes, (std::vector<int>{7}));
    EXPECT_EQ(host->marks, (std::vector<std::string>{"failure:remote-call", "recovered:remote-call"}));
}

TEST_F(RemoteCallTest, NothingQueuedMeansNothingToDoAndGoneOwnersAreNotCalled) {
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Idle);
    manager->managerReadyResource();
    EXPECT_TRUE(screen.actions.empty());

    auto gone = std::make_unique<Screen>();
    OrnAMFCall* call = makeCall("A.b");
    // Points the call at the short-lived Screen in place of the fixture's one.
    setRemoteCallCallbacks(call, &gone->success, &gone->failure);
    manager->addCall(call);
    EXPECT_EQ(manager->runPass(), OrnAMFManager::Pass::Sent);
    gone.reset();
    manager->managerReadyResource();  // the callbacks' owner went while the call was out
    // The reply is taken off the list even though there was no owner left to call.
    EXPECT_EQ(manager->pendingReplies(), 0u);
}

// The one test of the live worker: made by the game state, it sends, and shutdown joins it.
TEST_F(RemoteCallTest, TheWorkerMadeByTheGameStateSendsCalls) {
    // SetUp shut down the earlier live manager, so this call has to bring up a new one that is
    // running; the next call must return the same one.
    OrnAMFManager* live = OrnAMFManager::instance();
    ASSERT_TRUE(live->isRunning());
    EXPECT_EQ(OrnAMFManager::instance(), live);
    live->addCall(makeCall("A.b"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The worker answers on its own thread, so the test polls. If the deadline passes, the loop
    // ends and the comparison below fails, so the test does not hang.
    while (live->pendingReplies() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    live->managerReadyResource();
    EXPECT_EQ(screen.successes, (std::vector<int>{7}));
    // Ends the worker before TearDown resets the game state and the keys.
    OrnAMFManager::shutdown();
}
