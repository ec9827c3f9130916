// The home town's chat client against a loopback chat service: rooms and encoded names in the
// address, the three-second window on the server clock, the 20 newest lines, the activity lines,
// replies that are malformed or never come, and the town kept alive while a request is in flight.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameData.h"
#include "data/Guild.h"
#include "engine/platform/HttpClient.h"
#include "net/amf/OrnASObject.h"
#include "screens/collection/mail/ChatMessage.h"
#include "screens/front/home/HomeViewController.h"
#include "tests/screens/front/home/HomeFixture.h"
#include "tests/support/ChatReplies.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using home_test::HomeFixture;
using testing_support::ChatLine;
using testing_support::chatRawReply;
using testing_support::chatReply;
using testing_support::LoopbackHttpServer;
using testing_support::NotificationRecorder;
using Reply = LoopbackHttpServer::Reply;

// Sends chat lines and polls from the home screen to a server inside the test and checks both what
// the server received and what the two message lists then hold. The usual path is to queue a
// reply, call sendChatMessage, step frames until the client has no request pending, and then
// compare. The game clock is set by hand and stands still while replies are awaited, so the
// sending window depends only on the times a test chooses. The last message id carries over from
// each reply into the address of the next request.
GameData* game() {
    return GameData::getInstance();
}

engine::HttpClient* client() {
    return engine::HttpClient::getInstance();
}

// The cast is unchecked, so this is only for the two chat lists, whose elements are ChatMessage
// objects.
std::vector<std::string> contents(engine::Array* lines) {
    std::vector<std::string> texts;
    for (engine::Object* object : *lines) texts.push_back(static_cast<ChatMessage*>(object)->content);
    return texts;
}

ChatMessage* lineAt(engine::Array* lines, std::size_t index) {
    return dynamic_cast<ChatMessage*>(lines->objectAtIndex(index));
}

// `to` is excluded: numbered("a", 0, 15) gives a0 to a14. The lines have no sender name and are
// not from a GM.
std::vector<ChatLine> numbered(const std::string& prefix, int from, int to, int type = 1) {
    std::vector<ChatLine> lines;
    for (int i = from; i < to; ++i) lines.push_back({type, prefix + std::to_string(i), std::nullopt, false});
    return lines;
}

// The fixture points the game at its own server and starts each test with a player outside any
// guild.
class HomeChat : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        if (HasFatalFailure()) return;
        game()->chatUrl = server.url("/chat");
        // The space is there on purpose: it makes the name's encoding visible in the address, as
        // Ann+Lee.
        player()->name = "Ann Lee";
        player()->guild.reset();
        // Both timeouts stay below the 10 s that deliverAll() allows, so a request without an
        // answer ends as a client failure before the wait is given up.
        client()->setTimeoutForConnect(5);
        client()->setTimeoutForRead(5);
        // The last send time starts at 0, so 1000 lies far outside the three-second window and the
        // first message of a test goes out.
        setNow(1000);
    }
    void TearDown() override {
        // The client goes first, while the home screen and the server member still exist, and the
        // next test gets a new instance with its own timeouts.
        engine::HttpClient::destroyInstance();
        HomeFixture::TearDown();
    }

    // Builds the guild from an AMF tree, as a decoded reply would supply it. The assertions end
    // only this helper, not the calling test.
    void joinGuild(const std::string& name) {
        orn::OrnASObject* tree = orn::OrnASObject::objectWithClassname("Guild", 2);
        orn::appendAmfArgument(tree, orn::OrnASObject::objectWithKeyAndValueForString("guildName", name.c_str()));
        player()->guild.reset(Guild::generateByAmf(tree));
        ASSERT_TRUE(player()->guild);
        ASSERT_EQ(player()->guild->guildName, name);
    }

    // Steps frames with the clock held until every request sent has been answered; bounded in wall
    // time, never sleeping.
    bool deliverAll(double seconds = 10.0) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (client()->pendingCount() > 0) {
            if (std::chrono::steady_clock::now() > limit) return false;
            // Lets the network threads run, since this loop would otherwise keep the processor
            // busy.
            std::this_thread::yield();
            // Answers are handed over while frames run; the zero time step keeps the frames from
            // moving the clock on and setting off timed work such as another poll.
            step(1, 0.0);
        }
        return true;
    }

    // A reply scripted, a poll sent and its answer delivered.
    void pollWith(Reply reply) {
        // The reply is queued before the request leaves, so the server has it ready when the
        // request arrives.
        server.queueReply(std::move(reply));
        home()->sendChatMessage(HomeViewController::kChatPoll, "");
        ASSERT_TRUE(deliverAll());
    }

    engine::Array* chat() const { return home()->getChatMessages(); }
    engine::Array* activities() const { return home()->getActivityMessages(); }

    // A member, so each test has its own server, with a request count starting at 0 and no replies
    // left over.
    LoopbackHttpServer server;
};

TEST_F(HomeChat, ALineGoesToTheGuildRoomOrTheWorldWithEncodedNamesAndAStyledBody) {
    struct Case {
        std::optional<std::string> guild;
        int type;
        std::string path;
    };
    const Case cases[] = {
        {std::nullopt, 1, "/chat/N_1/Ann+Lee/0"},
        {std::string("Lions"), 1, "/chat/A_Lions/Ann+Lee/0"},
        {std::string("Red Fox"), 2, "/chat/A_Red+Fox/Ann+Lee/0"},
        {std::nullopt, 2, "/chat/N_1/Ann+Lee/0"},  // the room follows membership, not the type
        {std::string("a/b?&%"), 1, "/chat/A_a%2Fb%3F%26%25/Ann+Lee/0"},
    };
    double now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared first, so that a case without a guild does not inherit the one before it.
        player()->guild.reset();
        if (c.guild) joinGuild(*c.guild);
        // Ten seconds between cases keep every send outside the three-second window.
        setNow(now += 10);
        const std::size_t before = server.requestCount();
        // The reply carries id 0, so the last id stays 0 and every expected path can end in /0.
        server.queueReply(chatReply(0, {}));
        home()->sendChatMessage(c.type, "hi");
        ASSERT_TRUE(deliverAll());
        ASSERT_EQ(server.requestCount(), before + 1);
        const LoopbackHttpServer::Request request = server.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.header("Content-Type"), "chunked/transfer-encoding");
        Json::Value body;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ASSERT_TRUE(reader->parse(request.body.data(), request.body.data() + request.body.size(), &body, &errors))
            << request.body;
        // The whole object is compared, so a missing, extra or differently typed member fails.
        EXPECT_EQ(body, [&] {
            Json::Value expected(Json::objectValue);
            expected["message"] = "hi";
            expected["type"] = c.type;
            return expected;
        }());
        EXPECT_NE(request.body.find('\n'), std::string::npos) << "styled, indented form";
        EXPECT_DOUBLE_EQ(home()->getLastSendTime(), now);
    }
}

TEST_F(HomeChat, APollHasAnEmptyBodyAndTheNextRequestCarriesTheLastId) {
    // The reply sets the last id to 57 without bringing any lines, so the id alone explains the
    // next address.
    pollWith(chatReply(57, {}));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/chat/N_1/Ann+Lee/0");
    EXPECT_TRUE(server.requests()[0].body.empty());
    EXPECT_DOUBLE_EQ(home()->getLastSendTime(), 0) << "a poll is not a send";
    EXPECT_EQ(home()->getLastMessageId(), 57);

    pollWith(chatReply(58, {}));
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[1].path, "/chat/N_1/Ann+Lee/57");
}

TEST_F(HomeChat, SendsWithinThreeSecondsGiveALocalWarningAndPollsThereAreDropped) {
    NotificationRecorder posts({"HAS_NEW_CHAT", "HAS_NEW_HD_CHAT"});
    server.setDefaultReply(chatReply(0, {}));
    home()->sendChatMessage(HomeViewController::kChatWorld, "first");
    ASSERT_TRUE(deliverAll());
    ASSERT_EQ(server.requestCount(), 1u);
    // An empty message list is no news and posts nothing, so the count of 1 further down belongs
    // to the warning alone.
    ASSERT_EQ(posts.posts().size(), 0u);

    setNow(1002);
    // Two seconds after the send at 1000 the line is refused: a category 0 line without a sender
    // goes into the chat list and the text never reaches the server.
    home()->sendChatMessage(HomeViewController::kChatWorld, "second");
    EXPECT_EQ(client()->pendingCount(), 0u) << "nothing sent";
    ASSERT_EQ(chat()->count(), 1u);
    EXPECT_EQ(lineAt(chat(), 0)->category, 0);
    EXPECT_EQ(lineAt(chat(), 0)->content, "请不要频繁发言");
    EXPECT_TRUE(lineAt(chat(), 0)->sender.empty());
    EXPECT_EQ(posts.count("HAS_NEW_CHAT"), 1u);

    // Polls 2.5 and 3 seconds after the send are dropped silently, unlike a typed line: no warning
    // and no post.
    setNow(1002.5);
    home()->sendChatMessage(HomeViewController::kChatPoll, "");
    setNow(1003);  // exactly 3 seconds is still inside
    home()->sendChatMessage(HomeViewController::kChatPoll, "");
    EXPECT_EQ(client()->pendingCount(), 0u);
    EXPECT_EQ(chat()->count(), 1u);
    EXPECT_EQ(posts.posts().size(), 1u);

    // 3.5 s after the accepted send but only 1.5 s after the refused one at 1002: this goes out
    // because a refused line does not restart the window.
    setNow(1003.5);
    home()->sendChatMessage(HomeViewController::kChatGuild, "third");
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_DOUBLE_EQ(home()->getLastSendTime(), 1003.5);
}

TEST_F(HomeChat, RepliesKeepTheTwentyNewestLinesOldestFirstWithTheirSenders) {
    std::vector<ChatLine> first = numbered("a", 0, 15);
    // One line differs in type, name and GM flag, so its fields can be told apart from the plain
    // lines around it.
    first[0] = {2, "a0", std::string("Bob"), true};
    pollWith(chatReply(15, first));
    ASSERT_EQ(chat()->count(), 15u);
    // The full-width colon is added to the name when the line is stored; a line without a name
    // gets no colon either.
    EXPECT_EQ(lineAt(chat(), 0)->sender, "Bob：");
    EXPECT_TRUE(lineAt(chat(), 0)->gm);
    EXPECT_EQ(lineAt(chat(), 0)->category, 2);
    EXPECT_TRUE(lineAt(chat(), 1)->sender.empty()) << "a null name";
    EXPECT_FALSE(lineAt(chat(), 1)->gm);

    pollWith(chatReply(25, numbered("b", 0, 10)));
    std::vector<std::string> expected;
    // 15 + 10 = 25 lines are 5 over the limit, so a0 to a4 drop out and the list runs from a5 to
    // b9.
    for (int i = 5; i < 15; ++i) expected.push_back("a" + std::to_string(i));
    for (int i = 0; i < 10; ++i) expected.push_back("b" + std::to_string(i));
    EXPECT_EQ(contents(chat()), expected);

    // A single reply above the limit: of its 25 lines c5 to c24 stay, and nothing of the earlier
    // replies does.
    pollWith(chatReply(50, numbered("c", 0, 25)));
    expected.clear();
    for (int i = 5; i < 25; ++i) expected.push_back("c" + std::to_string(i));
    EXPECT_EQ(contents(chat()), expected);
    EXPECT_EQ(home()->getLastMessageId(), 50);
}

TEST_F(HomeChat, ActivityLinesReplaceTheListAsAWholeAndEmptyOnesEmptyIt) {
    NotificationRecorder posts({"HAS_NEW_CHAT", "HAS_NEW_HD_CHAT"});
    pollWith(chatReply(3, {{10, "fair", std::nullopt, false}, {1, "hello", std::nullopt, false},
                           {10, "race", std::nullopt, false}}));
    // Type 10 lines go to the activity list and the other line to the chat list, each in the order
    // of the reply.
    EXPECT_EQ(contents(activities()), (std::vector<std::string>{"fair", "race"}));
    EXPECT_EQ(contents(chat()), (std::vector<std::string>{"hello"}));
    // One post for the whole reply, although it brought two activity lines.
    EXPECT_EQ(posts.count("HAS_NEW_CHAT"), 1u);
    EXPECT_EQ(posts.count("HAS_NEW_HD_CHAT"), 1u);

    pollWith(chatReply(4, {{10, "market", std::nullopt, false}}));
    EXPECT_EQ(contents(activities()), (std::vector<std::string>{"market"}));

    // Lines with an empty text still replace the list but are not stored, which is how the server
    // can clear it.
    pollWith(chatReply(5, {{10, "", std::nullopt, false}, {10, "", std::nullopt, false}}));
    EXPECT_EQ(activities()->count(), 0u);
    EXPECT_EQ(posts.count("HAS_NEW_HD_CHAT"), 3u);
    // Both notifications are posted for each of the three replies that held lines, even where the
    // chat list did not change.
    EXPECT_EQ(posts.count("HAS_NEW_CHAT"), 3u);
    EXPECT_EQ(chat()->count(), 1u);

    pollWith(chatReply(9, {}));
    // The id moves on even when a reply has no lines.
    EXPECT_EQ(home()->getLastMessageId(), 9);
    EXPECT_EQ(posts.posts().size(), 6u) << "an empty list posts nothing";
    EXPECT_EQ(activities()->count(), 0u);
}

TEST_F(HomeChat, MalformedOrFailedRepliesChangeNothingBeyondTheirGoodParts) {
    // How the case fails: by the content of a reply, by a port where nobody listens, or by a
    // server that keeps silent.
    enum class Via { Reply, ClosedPort, NeverAnswered };
    struct Case {
        const char* what;
        Via via;
        Reply reply;
        int id;                             // the last id afterwards
        std::vector<std::string> added;     // lines after "keep"
        std::vector<std::string> senders;   // of the added lines
    };
    // A valid line that follows the broken element in several cases; its arrival shows that only
    // the bad element was skipped.
    const std::string good = "{\"type\":1,\"msg\":\"ok\",\"name\":\"Bob\",\"gm\":false}";
    // Correct JSON, but with 200 arrays inside one another. The valid line before them must not
    // get in, as the reply is refused as a whole.
    std::string deep = "{\"curID\":9,\"messages\":[" + good + ",";
    for (int i = 0; i < 200; ++i) deep += "[";
    for (int i = 0; i < 200; ++i) deep += "]";
    deep += "]}";
    const std::string whole = "{\"curID\":9,\"messages\":[" + good + "]}";
    // The expected id tells how far a reply got: 5 means it was refused whole, 9 that its frame
    // was accepted, and 0 that curID was not an integer while the rest was still read.
    const std::vector<Case> cases = {
        {"not JSON", Via::Reply, chatRawReply("hello <html>"), 5, {}, {}},
        {"empty body", Via::Reply, chatRawReply(""), 5, {}, {}},
        {"an array", Via::Reply, chatRawReply("[1,2,3]"), 5, {}, {}},
        {"messages as an object", Via::Reply, chatRawReply("{\"curID\":9,\"messages\":{\"a\":1}}"), 9, {}, {}},
        {"curID as a text", Via::Reply, chatRawReply("{\"curID\":\"9\",\"messages\":[]}"), 0, {}, {}},
        {"curID as a fraction", Via::Reply, chatRawReply("{\"curID\":9.5,\"messages\":[]}"), 0, {}, {}},
        {"an element that is a number", Via::Reply, chatRawReply("{\"curID\":9,\"messages\":[7," + good + "]}"), 9,
         {"ok"}, {"Bob："}},
        {"msg as an object", Via::Reply,
         chatRawReply("{\"curID\":9,\"messages\":[{\"type\":1,\"msg\":{}}," + good + "]}"), 9, {"ok"}, {"Bob："}},
        {"type as a text", Via::Reply,
         chatRawReply("{\"curID\":9,\"messages\":[{\"type\":\"1\",\"msg\":\"x\"}," + good + "]}"), 9, {"ok"},
         {"Bob："}},
        {"name as a number, gm as a text", Via::Reply,
         chatRawReply("{\"curID\":9,\"messages\":[{\"type\":1,\"msg\":\"x\",\"name\":3,\"gm\":\"yes\"}]}"), 9, {"x"},
         {""}},
        {"nested past the limit", Via::Reply, chatRawReply(deep), 5, {}, {}},
        {"truncated", Via::Reply, chatRawReply(whole.substr(0, whole.size() - 3)), 5, {}, {}},
        {"trailing bytes", Via::Reply, chatRawReply(whole + "}"), 5, {}, {}},
        {"status 500", Via::Reply, Reply::withStatus(500, whole), 5, {}, {}},
        {"connection cut in the body", Via::Reply,
         [&] {
             Reply cut = Reply::ok(whole);
             // The connection closes after 10 bytes of the body, so the client holds only a
             // beginning of the reply.
             cut.closeAfterBodyBytes = 10;
             return cut;
         }(),
         5, {}, {}},
        {"refused connection", Via::ClosedPort, Reply::ok(""), 5, {}, {}},
        {"never answered", Via::NeverAnswered, Reply::never(), 5, {}, {}},
    };
    // Kept because the closed-port case overwrites the address; each round puts it back.
    const std::string chatUrl = game()->chatUrl;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game()->chatUrl = chatUrl;
        client()->setTimeoutForRead(5);
        chat()->removeAllObjects();
        // Gives every case the same start, one line "keep" and last id 5, so that "nothing
        // changed" can be told from "cleared".
        pollWith(chatReply(5, {{1, "keep", std::nullopt, false}}));
        ASSERT_EQ(home()->getLastMessageId(), 5);

        if (c.via == Via::ClosedPort)
            game()->chatUrl = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/chat";
        // Shortened only after the seeding poll, so that the silent case ends after about half a
        // second instead of 5.
        if (c.via == Via::NeverAnswered) client()->setTimeoutForRead(0.5);
        // No reply is queued here: the request never reaches the server, and the queued reply
        // would be served to the next case.
        if (c.via == Via::ClosedPort) {
            home()->sendChatMessage(HomeViewController::kChatPoll, "");
            ASSERT_TRUE(deliverAll());
        } else {
            const std::size_t before = server.requestCount();
            pollWith(c.reply);
            // Even the cut and the unanswered request must have arrived once, which also shows
            // that a failure is not retried.
            EXPECT_EQ(server.requestCount(), before + 1);
        }

        std::vector<std::string> expected{"keep"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(contents(chat()), expected);
        // The second bound keeps the index inside the list when lines are missing, which the
        // comparison above has already reported.
        for (std::size_t i = 0; i < c.senders.size() && i + 1 < chat()->count(); ++i)
            EXPECT_EQ(lineAt(chat(), i + 1)->sender, c.senders[i]);
        if (chat()->count() > 1) {
            EXPECT_FALSE(lineAt(chat(), 1)->gm);
        }
        EXPECT_EQ(home()->getLastMessageId(), c.id);
    }
}

// Each of the two flags blocks the poll alone: first chat is off outside a battle, then chat is on
// during one. Only the third call may send.
TEST_F(HomeChat, ThePollStepWaitsForBattlesAndTheChatFlag) {
    server.setDefaultReply(chatReply(1, {}));
    game()->chatEnabled = false;
    home()->updateDymanic(0);
    game()->chatEnabled = true;
    game()->inBattle = true;
    home()->updateDymanic(0);
    EXPECT_EQ(client()->pendingCount(), 0u);
    game()->inBattle = false;
    home()->updateDymanic(0);
    EXPECT_EQ(client()->pendingCount(), 1u);
    ASSERT_TRUE(deliverAll());
    ASSERT_EQ(server.requestCount(), 1u);
    // The empty body marks the request as a poll and not as a sent line.
    EXPECT_TRUE(server.requests()[0].body.empty());
}

TEST_F(HomeChat, RequestsInFlightEachDeliverOnce) {
    NotificationRecorder posts({"HAS_NEW_CHAT"});
    // The first two replies are held back for 0.3 s and 0.15 s, so the answers can arrive in
    // another order than the requests were made.
    server.queueReply(testing_support::heldReply(chatReply(1, {{1, "one", std::nullopt, false}}), 0.3));
    server.queueReply(testing_support::heldReply(chatReply(2, {{1, "two", std::nullopt, false}}), 0.15));
    server.queueReply(chatReply(3, {{1, "three", std::nullopt, false}}));
    // Polls do not open the three-second window, so three in a row all go out.
    for (int i = 0; i < 3; ++i) home()->sendChatMessage(HomeViewController::kChatPoll, "");
    EXPECT_EQ(client()->pendingCount(), 3u);
    ASSERT_TRUE(deliverAll());
    EXPECT_EQ(posts.count("HAS_NEW_CHAT"), 3u);
    std::vector<std::string> texts = contents(chat());
    // Sorted because the order of arrival is open; the test requires only that each line appears
    // exactly once.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "three", "two"}));
}

// A home screen that reports its own destruction through a flag owned by the test; the pointer is
// null until the test sets it.
class ProbeHome : public HomeViewController {
public:
    ~ProbeHome() override {
        if (destroyed) *destroyed = true;
    }
    bool* destroyed = nullptr;
};

TEST_F(HomeChat, ATownDroppedWhileARequestIsInFlightLivesUntilItsResponse) {
    // Declared before the probe, so the flag outlives it even if an assertion ends the test early.
    bool destroyed = false;
    server.queueReply(chatReply(4, {{1, "late", std::nullopt, false}}));
    engine::Retained<ProbeHome> probe(CustomerLayer::createWithPriority<ProbeHome>(0));
    ASSERT_TRUE(probe);
    probe->destroyed = &destroyed;
    probe->sendChatMessage(HomeViewController::kChatPoll, "");
    probe.reset();
    // Draining releases what the pool still holds. After that the request in flight is what keeps
    // the screen alive, and its response needs that screen as receiver.
    drainPool();
    EXPECT_FALSE(destroyed);
    ASSERT_TRUE(deliverAll());
    // The pool is emptied once more after delivery, so that an autoreleased reference cannot delay
    // the destruction being checked.
    drainPool();
    EXPECT_TRUE(destroyed);
}

TEST_F(HomeChat, TheChatButtonPushesTheChatScreenWithAnimation) {
    engine::Node* tagged = engine::Node::create();
    // Tag 0 is what menuCallback takes for the chat button; the node itself is only a carrier for
    // it.
    tagged->setTag(0);
    home()->menuCallback(tagged);
    ASSERT_NE(topPage(), nullptr);
    EXPECT_EQ(topPage()->className, "ChatLayer");
    EXPECT_EQ(topPage()->getTouchPriority(), -301000);
    EXPECT_EQ(topPage()->slidIn, 1);
}

}  // namespace
