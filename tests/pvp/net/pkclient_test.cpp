/*
 * Plays matches between pkclient and a fake server and checks the state after each step, the
 * observers' calls and the commands that reach the server. The state is 1 once registered, 2 while
 * an opponent is sought and 3 when one is found; Ready, Skills and Start lead to 4, 5 and 6, and
 * the round data of both sides through 7 or 8 to 9. Observers receive the state held before the
 * step, so Ready is recorded as ready:3. Waits are counted in ticks of 60 frames. Single-client
 * tests use the server's canned opponent; the last test pairs two clients.
 */
#include "pvp/net/pkclient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pvp/model/Model.h"
#include "pvp/net/QFNetClient.h"
#include "tests/pvp/codec/SameObject.h"
#include "tests/pvp/net/MatchFixture.h"
#include "util/QFTimer.h"

namespace {

using testing_support::FakeMatchServer;
using Answers = std::vector<FakeMatchServer::Answer>;

constexpr const char* kKey = "5:player1";

// The clients sit in members because observers and socket watchers refer to the slots themselves.
// An observer can so empty its slot in the middle of a call while the fixture goes on running
// frames.
class PkClientTest : public MatchFixture {
protected:
    struct Event {
        int frame;
        std::string text;
    };

    // The clients go while the server and the engine still exist. The event lists are declared
    // after the slots and would be destroyed before them, so emptying the slots here also keeps an
    // observer from writing into a dead list.
    void TearDown() override {
        a_.reset();
        b_.reset();
        MatchFixture::TearDown();
    }

    // A client whose nine observers record "name:state" (the skill observer "skill:state:skill").
    std::unique_ptr<pkclient>& makeClient(std::unique_ptr<pkclient>& slot, const std::string& key,
                                          std::vector<Event>& events) {
        slot = std::make_unique<pkclient>(key, "127.0.0.1", server().port());
        pkclient* client = slot.get();
        auto record = [this, &events](const std::string& name) {
            return [this, &events, name](int state) {
                events.push_back({frame_, name + ":" + std::to_string(state)});
            };
        };
        client->setNetworkErrorObserver(record("neterror"));
        client->setOnTimeoutObserver(record("timeout"));
        client->setOnReadyObserver(record("ready"));
        client->setOnSkillsObserver(record("skills"));
        client->setOnStartObserver(record("start"));
        client->setOnPlayDataObserver(record("playdata"));
        client->setOnSkillObserver([this, &events](int state, int skill) {
            events.push_back({frame_, "skill:" + std::to_string(state) + ":" + std::to_string(skill)});
        });
        client->onEnd = record("end");
        client->onOver = record("over");
        // Looks into the slot on each call instead of keeping the client's address, so a client
        // deleted by its own observer reads as -1 in the next settle.
        watch([&slot] { return slot ? slot->getNetClient()->getSocket() : -1; });
        return slot;
    }
    pkclient& client() { return *a_; }
    pkclient& startedClient(std::shared_ptr<model::Player> player = makePlayer("me", 11)) {
        makeClient(a_, kKey, events_);
        // Set before start, because start already sends the Register that carries the snapshot.
        a_->setPlayer(std::move(player));
        a_->start();
        return *a_;
    }
    // Single-client mode: runs the canned match up to `state` (3 to 6).
    pkclient& inMatch(int state) {
        server().setSingleClient(true);
        pkclient& c = startedClient();
        c.startPK("7", nullptr, true);
        // The canned answers carry the match to 4 without further calls, so a target of 3 has to
        // be caught on the way. Beyond 4 the match waits for the client's own Skills and Start,
        // which the next two steps send.
        EXPECT_TRUE(runUntil([&] { return c.getState() >= 4 || c.getState() == state; }, 10));
        if (state >= 5) {
            c.sendSkills(skillsOf({7002}));
            EXPECT_TRUE(runUntil([&] { return c.getState() >= 5; }, 10));
        }
        if (state >= 6) {
            c.sendStart();
            EXPECT_TRUE(runUntil([&] { return c.getState() >= 6; }, 10));
        }
        EXPECT_EQ(c.getState(), state);
        return c;
    }
    std::vector<std::string> texts(const std::vector<Event>& events) const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.text);
        return out;
    }
    // The frame of the first event with this text, or -1.
    int frameOf(const std::vector<Event>& events, const std::string& text) const {
        for (const Event& e : events)
            if (e.text == text) return e.frame;
        return -1;
    }
    static std::shared_ptr<model::Skills> skillsOf(std::vector<int> configs) {
        auto skills = std::make_shared<model::Skills>();
        skills->setSkillConfigs(intList(configs));
        skills->setSkillLevels(intList(std::vector<int>(configs.size(), 1)));
        return skills;
    }
    static std::shared_ptr<model::PlayData> playData(int combo) {
        auto data = std::make_shared<model::PlayData>();
        // The combo is repeated in the first ball, so results built with different combos differ
        // in more than one field when they are compared.
        data->setBalls(intList({combo, 0, 0, 0, 0, 0, 9}));
        data->setSkills(intList({}));
        data->setCombo(combo);
        return data;
    }
    // The frame at which the server first logged `count` frames of the command, or -1.
    int framesUntilReceived(const std::string& command, std::size_t count, int limit) {
        // frame_ is already one past the frame that completed the count. Call this before the
        // command can have arrived: if the count is met on entry, no frame runs and the answer is
        // merely the last frame run.
        return runUntil([&] { return server().count(command) >= count; }, limit) ? frame_ - 1 : -1;
    }

    std::unique_ptr<pkclient> a_;
    std::unique_ptr<pkclient> b_;
    std::vector<Event> events_;
    std::vector<Event> eventsB_;
};

// One second of the client's timer: its ticks fall on frames 59, 119, ... of a client started
// before frame 0.
constexpr int tickFrame(int tick) {
    // Frames count from 0, so tick 1 is the 60th frame, number 59, and tick 10 is number 599.
    return tick * 60 - 1;
}

TEST_F(PkClientTest, StartConnectsAndRegistersTheSnapshot) {
    auto snapshot = makePlayer("player1", 23, "hello");
    pkclient& c = startedClient(snapshot);
    // The connect and its "Register" happened inside start.
    EXPECT_TRUE(c.isStart());
    EXPECT_EQ(c.getNetClient()->getState(), QFNetClient::CONNECTED);
    EXPECT_EQ(c.getState(), 1);
    frame();
    ASSERT_FALSE(server().log().empty());
    const FakeMatchServer::Received& first = server().log()[0];
    EXPECT_EQ(first.command, "Register");
    EXPECT_EQ(first.mid, 0);
    EXPECT_EQ(first.key, kKey);
    EXPECT_TRUE(same_object::same(first.payload.get(), snapshot.get()));

    // A new snapshot is registered at once; the same one is not sent again.
    auto next = makePlayer("player1", 24);
    // Two calls with the same object. The total of two Registers, the one from start with mid 0
    // and one from here with mid 1, shows that the second call sent nothing.
    c.setPlayer(next);
    c.setPlayer(next);
    frame();
    ASSERT_EQ(server().count("Register"), 2u);
    EXPECT_TRUE(same_object::same(server().snapshot(kKey).get(), next.get()));
    EXPECT_EQ(server().received("Register")[1].mid, 1);
}

// ---- match edge cases against the canned opponent ----

TEST_F(PkClientTest, ReadyBeforeTheOpponentIsIgnored) {
    server().setSingleClient(true);
    // The request is answered with Ready but no opponent, which leaves the client in 2 with no
    // observer called. The single ready:3 recorded later belongs to the Ready that follows the
    // opponent.
    server().setAnswers("Opp", Answers{{"Ready", nullptr}});
    pkclient& c = startedClient();
    c.startPK("7", nullptr, true);
    frames(3);
    EXPECT_EQ(c.getState(), 2);
    EXPECT_TRUE(events_.empty());
    server().send(kKey, "Opp", server().cannedOpponent());
    ASSERT_TRUE(runUntil([&] { return c.getState() == 4; }, 5));
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"ready:3"}));
    EXPECT_TRUE(same_object::same(c.getOpp().get(), server().cannedOpponent().get()));
}

TEST_F(PkClientTest, OpponentSkillsFirstMakeTheLaterOwnSkillsWaitForNothing) {
    server().setSingleClient(true);
    // Skills comes right behind Ready, before the client has sent its own, and already takes it to
    // 5. Its own Skills then has nothing left to wait for, so no time-out may be armed.
    server().setAnswers("Ready", Answers{{"Ready", nullptr}, {"Skills", server().cannedSkills()}});
    pkclient& c = startedClient();
    c.startPK("7", nullptr, true);
    ASSERT_TRUE(runUntil([&] { return c.getState() == 5; }, 5));
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"ready:3", "skills:4"}));
    EXPECT_TRUE(same_object::same(c.getOppSkillsData().get(), server().cannedSkills().get()));
    server().setAnswers("Skills", Answers{});
    c.sendSkills(skillsOf({7003}));
    EXPECT_EQ(c.getTimer()->timerCount(pkclient::kTimeoutId), 0u);
    frame();
    EXPECT_EQ(server().count("Skills"), 1u);
    EXPECT_EQ(c.getState(), 5);
}

TEST_F(PkClientTest, OwnPlayDataAfterTheOpponentsEndsTheMatchAndLateCommandsAreIgnored) {
    server().setSingleClient(true);
    // The opponent's round data comes right behind Start and gives state 8, with only the client's
    // own data outstanding. Sending that ends the match inside the call, in 9, with no wait left
    // armed.
    server().setAnswers("Start", Answers{{"Start", nullptr}, {"PlayData", server().cannedPlayData()}});
    pkclient& c = inMatch(5);
    c.sendStart();
    ASSERT_TRUE(runUntil([&] { return c.getState() == 8; }, 5));
    EXPECT_TRUE(same_object::same(c.getOppPlayData().get(), server().cannedPlayData().get()));
    server().setAnswers("PlayData", Answers{});
    c.sendPlayData(playData(4));
    EXPECT_EQ(c.getState(), 9);
    EXPECT_EQ(c.getTimer()->timerCount(pkclient::kTimeoutId), 0u);

    // A second "PlayData" after the end changes nothing.
    server().send(kKey, "PlayData", playData(1));
    frames(2);
    EXPECT_EQ(c.getState(), 9);
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"ready:3", "skills:4", "start:5", "playdata:6"}));

    // "End" while still looking for an opponent is ignored.
    server().setAnswers("Opp", Answers{{"End", nullptr}});
    c.startPK("8", nullptr, false);
    frames(3);
    EXPECT_EQ(c.getState(), 2);
    EXPECT_EQ(events_.size(), 4u);
}

// ---- time-outs ----

TEST_F(PkClientTest, SilenceAfterReadyGetsOneTimeoutThenTheObserver) {
    server().setSingleClient(true);
    // The unanswered Ready leaves the client in 3 with a wait of 10 ticks. The first expiry, frame
    // 599, sends Timeout to the server; the second, frame 1199, calls the observer and ends the
    // match in 9.
    server().setAnswers("Ready", Answers{});
    pkclient& c = startedClient();
    c.startPK("7", nullptr, true);
    frame();
    ASSERT_EQ(c.getState(), 3);
    EXPECT_EQ(framesUntilReceived("Timeout", 1, 2000), tickFrame(10));
    EXPECT_TRUE(events_.empty());
    ASSERT_TRUE(runUntil([&] { return !events_.empty(); }, 2000));
    EXPECT_EQ(events_[0].frame, tickFrame(20));
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"timeout:3"}));
    EXPECT_EQ(c.getState(), 9);
    frames(120);
    EXPECT_EQ(server().count("Timeout"), 1u);
    EXPECT_EQ(server().count("End"), 0u);
}

TEST_F(PkClientTest, SkillDuringTheWaitForPlayDataResetsTheResendButNotTheTimer) {
    server().setAnswers("PlayData", Answers{});
    pkclient& c = inMatch(6);
    // The lead-in has to fit before the first tick, or the 30-tick wait would not expire exactly
    // on tick 30.
    ASSERT_LT(frame_, tickFrame(1));
    c.sendPlayData(playData(3));
    EXPECT_EQ(c.getState(), 7);
    EXPECT_EQ(framesUntilReceived("Timeout", 1, 4000), tickFrame(30));
    // The Skill is sent at frame 2000, between ticks 33 and 34. Had it restarted the timer, the
    // second Timeout would come near frame 3800 instead of at 3599, which is tick 60.
    frames(200);
    server().send(kKey, "Skill", nullptr);
    // Without the reset the next expiry would end the match; the timer itself runs on.
    EXPECT_EQ(framesUntilReceived("Timeout", 2, 4000), tickFrame(60));
    EXPECT_EQ(frameOf(events_, "timeout:7"), -1);
    ASSERT_TRUE(runUntil([&] { return frameOf(events_, "timeout:7") >= 0; }, 2000));
    EXPECT_EQ(frameOf(events_, "timeout:7"), tickFrame(90));
}

TEST_F(PkClientTest, ExpiryWhileDisconnectedStopsAndReportsANetworkError) {
    server().setSingleClient(true);
    server().setAnswers("Ready", Answers{});
    pkclient& c = startedClient();
    c.startPK("7", nullptr, true);
    frames(100);
    ASSERT_EQ(c.getState(), 3);
    // Refusing comes before the close, so that the immediate reconnect fails too. With attempts
    // 200 ticks apart the net client would give up only near frame 700; the wait expires first, at
    // frame 599, finds no link and reports the network error instead of sending Timeout.
    server().setListening(FakeMatchServer::Listening::Refuse);
    server().closeConnection(kKey);
    ASSERT_TRUE(runUntil([&] { return !events_.empty(); }, 1000));
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"neterror:3"}));
    EXPECT_EQ(events_[0].frame, tickFrame(10));
    EXPECT_FALSE(c.isStart());
    EXPECT_EQ(c.getState(), 0);
    EXPECT_EQ(server().count("Timeout"), 0u);
}

// ---- heartbeat, retries and late observers ----

TEST_F(PkClientTest, HeartbeatEveryTenTicksOnlyWhileConnected) {
    // A silent server delivers nothing, so losing the link counts as a failure and costs a
    // 200-tick wait instead of an immediate reconnect. That keeps the link down across tick 40.
    server().setSilent(true);
    startedClient();
    EXPECT_EQ(framesUntilReceived("HeartBeat", 3, tickFrame(31)), tickFrame(30));
    EXPECT_EQ(server().count("HeartBeat"), 3u);
    server().setListening(FakeMatchServer::Listening::Refuse);
    server().closeConnection(kKey);
    // Stops with the frame of tick 38 still to run, because frame_ is the number of the next
    // frame. The + 1 further down is what includes tick 50.
    frames(tickFrame(38) - frame_);
    EXPECT_EQ(client().getNetClient()->getState(), QFNetClient::CONNECTING);
    server().setListening(FakeMatchServer::Listening::Normal);
    // Down through tick 40; the reconnect comes on the fourth attempt, before the client gives up.
    frames(tickFrame(50) + 1 - frame_);
    EXPECT_EQ(client().getNetClient()->getState(), QFNetClient::CONNECTED);
    // The fourth beat is that of tick 50. The one due at tick 40 found no link and was not made up
    // for after the reconnect.
    auto beats = server().received("HeartBeat");
    ASSERT_EQ(beats.size(), 4u);
    EXPECT_EQ(beats[3].connection, 2);
}

TEST_F(PkClientTest, MatchRequestWhileDisconnectedIsRetriedWithCopiedKeys) {
    server().setListening(FakeMatchServer::Listening::Refuse);
    pkclient& c = startedClient();
    ASSERT_TRUE(c.isStart());
    {
        // startPK gets pointers into strings that are overwritten and then destroyed long before a
        // link exists. The Opp can carry the right texts only if the client made its own copies.
        std::string key = "tower-7";
        std::string second = "second";
        c.startPK(key.c_str(), second.c_str(), true);
        key.assign(key.size(), '#');
        second.assign(second.size(), '#');
    }
    EXPECT_EQ(c.getState(), 0);
    frames(250);
    server().setListening(FakeMatchServer::Listening::Normal);
    // Connected on the attempt of frame 399 (tick 6.7); the retries of ticks 3 and 6 found no link.
    EXPECT_EQ(framesUntilReceived("Opp", 1, 600), tickFrame(9));
    auto opp = std::dynamic_pointer_cast<model::MethodOpts>(server().received("Opp")[0].payload);
    ASSERT_TRUE(opp);
    EXPECT_EQ(opp->getStropt(), "tower-7");
    EXPECT_EQ(opp->getStropt1(), "second");
    EXPECT_EQ(opp->getIntopt(), 1);
    EXPECT_EQ(c.getState(), 2);
    EXPECT_EQ(server().log()[0].command, "Register");
}

TEST_F(PkClientTest, SkillSentDuringAReconnectGoesOutWithinATickOfTheNewLink) {
    pkclient& c = inMatch(6);
    server().setListening(FakeMatchServer::Listening::Refuse);
    server().closeConnection(kKey);
    // This link had delivered, so the client retries at once and is refused. The count above 0
    // marks the start of a 200-tick gap, in which sendSkill is called without a link.
    ASSERT_TRUE(runUntil([&] { return c.getNetClient()->getErrorCount() > 0; }, 10));
    c.sendSkill(5);
    server().setListening(FakeMatchServer::Listening::Normal);
    ASSERT_TRUE(runUntil([&] { return c.getNetClient()->getState() == QFNetClient::CONNECTED; }, 300));
    const int connectedAt = frame_ - 1;
    const int arrived = framesUntilReceived("Skill", 1, 200);
    // Checked on its own because -1, for a Skill that never came, would pass the upper bound
    // below.
    ASSERT_GE(arrived, 0);
    EXPECT_LE(arrived - connectedAt, 60);
    const auto skill = server().received("Skill")[0];
    EXPECT_EQ(skill.connection, 2);
    EXPECT_EQ(std::dynamic_pointer_cast<model::MethodOpts>(skill.payload)->getIntopt(), 5);
    EXPECT_EQ(c.getState(), 6);  // the reconnect's "Register" leaves the match as it was
}

TEST_F(PkClientTest, LateStartObserverIsCalledOnceATickLaterAndNotKept) {
    pkclient& c = inMatch(6);
    std::vector<int> late;
    // The match has already started, so the observer is called from a later tick with the current
    // state, 6, and not from inside the setter. It does not replace the stored observer.
    c.setOnStartObserver([&](int state) { late.push_back(state); });
    EXPECT_TRUE(late.empty());
    frames(60);
    EXPECT_EQ(late, (std::vector<int>{6}));
    frames(120);
    EXPECT_EQ(late.size(), 1u);

    // The next match's start goes to the observer that was stored before.
    events_.clear();
    // The second match is played by hand, because inMatch would put a new client into the slot and
    // the observer under test would be lost with the old one.
    c.startPK("8", nullptr, true);
    ASSERT_TRUE(runUntil([&] { return c.getState() == 4; }, 10));
    c.sendSkills(skillsOf({7001}));
    ASSERT_TRUE(runUntil([&] { return c.getState() == 5; }, 10));
    c.sendStart();
    ASSERT_TRUE(runUntil([&] { return c.getState() == 6; }, 10));
    EXPECT_EQ(late.size(), 1u);
    EXPECT_EQ(frameOf(events_, "start:5"), frame_ - 1);
}

// ---- cancelled matches ----

TEST_F(PkClientTest, CancelledMatchRequestNeverReachesTheServer) {
    server().setListening(FakeMatchServer::Listening::Refuse);
    pkclient& c = startedClient();
    c.startPK("7", nullptr, true);
    // The request is still waiting for a link, so cancelling it concerns the client alone: the
    // server never heard of the match and gets no End either.
    c.endPK(true);
    frames(100);
    server().setListening(FakeMatchServer::Listening::Normal);
    // Runs to frame 699, past the reconnect at frame 199 and past ticks 6 and 9, on which a
    // request left over would have been tried again.
    frames(600);
    EXPECT_EQ(c.getNetClient()->getState(), QFNetClient::CONNECTED);
    EXPECT_EQ(server().count("Register"), 1u);
    EXPECT_EQ(server().count("Opp"), 0u);
    EXPECT_EQ(server().count("End"), 0u);
}

TEST_F(PkClientTest, TimeoutOfAnEndedMatchNeverReachesTheNextOne) {
    server().setAnswers("PlayData", Answers{});
    pkclient& c = inMatch(6);
    c.sendPlayData(playData(2));  // waits 30 ticks for the opponent's round data
    ASSERT_EQ(c.getState(), 7);
    frames(300);
    // The wait would have expired on ticks 30 and 60. Ending the match must disarm it, since the
    // timer itself runs on into the next match; this time End is sent, because the server knows
    // the match.
    c.endPK(true);
    frame();
    EXPECT_EQ(server().count("End"), 1u);
    // The next match looks for an opponent, which arms no wait of its own, for longer than both
    // expiries of the old wait.
    events_.clear();
    server().setAnswers("Opp", Answers{});
    c.startPK("8", nullptr, true);
    frames(tickFrame(70) - frame_);
    EXPECT_EQ(c.getState(), 2);
    EXPECT_EQ(server().count("Timeout"), 0u);
    EXPECT_TRUE(events_.empty());
    server().send(kKey, "Opp", server().cannedOpponent());
    ASSERT_TRUE(runUntil([&] { return c.getState() == 4; }, 10));
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"ready:3"}));
}

// ---- an owner that deletes its client from inside an observer ----

struct DeleteCase {
    const char* name;
    // Wires the deleting observer into the started client and drives the server towards it.
    std::function<void(PkClientTest&, FakeMatchServer&, std::unique_ptr<pkclient>&, std::vector<int>&)> arrange;
    // An upper bound: the loop stops as soon as the slot is empty.
    int frames;
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class DeleteOwnerTest : public PkClientTest, public ::testing::WithParamInterface<DeleteCase> {};

// Each case deletes the client from a different call path. Ready, End and the net client's case
// also queue Skills behind the deleting command, so a dispatch that went on would reach a client
// that is gone.
std::vector<DeleteCase> deleteCases() {
    auto deleter = [](std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
        return [&slot, &calls](int state) {
            // Recorded before the reset, which destroys the client together with the observer now
            // running. Nothing may use the captures after it.
            calls.push_back(state);
            slot.reset();
        };
    };
    return {
        {"Ready",
         [deleter](PkClientTest&, FakeMatchServer& s, std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
             s.setAnswers("Ready", Answers{{"Ready", nullptr}, {"Skills", s.cannedSkills()}});
             slot->setOnReadyObserver(deleter(slot, calls));
             slot->startPK("7", nullptr, true);
         },
         10},
        {"Timeout",
         [deleter](PkClientTest&, FakeMatchServer& s, std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
             s.setAnswers("Ready", Answers{});
             slot->setOnTimeoutObserver(deleter(slot, calls));
             slot->startPK("7", nullptr, true);
         },
         tickFrame(21)},
        {"NetworkError",
         [deleter](PkClientTest&, FakeMatchServer& s, std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
             slot->setNetworkErrorObserver(deleter(slot, calls));
             // The pump lets the server accept the connection, so there is one to close. Refused
             // attempts follow 200 ticks apart, and the fourth failure, near frame 600, calls the
             // observer within the 700 frames allowed.
             s.pump();
             s.setListening(FakeMatchServer::Listening::Refuse);
             s.closeConnection(kKey);
         },
         700},
        {"End",
         [deleter](PkClientTest&, FakeMatchServer& s, std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
             s.setAnswers("Ready", Answers{{"Ready", nullptr}, {"End", nullptr}, {"Skills", s.cannedSkills()}});
             slot->onEnd = deleter(slot, calls);
             slot->startPK("7", nullptr, true);
         },
         10},
        {"Over",
         [deleter](PkClientTest&, FakeMatchServer& s, std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
             s.setAnswers("Ready", Answers{{"Ready", nullptr}, {"Over", nullptr}});
             slot->onOver = deleter(slot, calls);
             slot->startPK("7", nullptr, true);
         },
         10},
        {"CommandObserverOfTheNetClient",
         [](PkClientTest&, FakeMatchServer& s, std::unique_ptr<pkclient>& slot, std::vector<int>& calls) {
             s.setAnswers("Ready", Answers{{"Ready", nullptr}, {"Skills", s.cannedSkills()}});
             slot->startPK("7", nullptr, true);
             // The observer sits on the net client itself, so the owner is deleted from within the
             // dispatch of an object it holds. The net client has to last until that dispatch has
             // unwound.
             slot->getNetClient()->addCommandObserver(
                 "Ready", [&slot, &calls](int, std::shared_ptr<model::GameObject>) {
                     calls.push_back(slot->getState());
                     slot.reset();
                 });
         },
         10},
    };
}

TEST_P(DeleteOwnerTest, RunsCleanAndLeavesNothingBehind) {
    server().setSingleClient(true);
    startedClient();
    std::vector<int> calls;
    GetParam().arrange(*this, server(), a_, calls);
    for (int i = 0; i < GetParam().frames && a_; ++i) frame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(a_);
    // Three more ticks, so that a timer callback left registered would run into the deleted client
    // or add a second call. The pool is drained before the count so that objects waiting there do
    // not pass for leaks.
    frames(180);
    drainPool();
    EXPECT_EQ(objectsCreatedSinceSetUp(), 0);
    EXPECT_EQ(calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Observers, DeleteOwnerTest, ::testing::ValuesIn(deleteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PkClientTest, OwnerThatDeletesTheClientWhenStartFailsRunsClean) {
    // The unresolvable host gives up inside start, so the owner deletes the client from there.
    a_ = std::make_unique<pkclient>(kKey, "no-such-host.invalid", 4);
    std::vector<int> calls;
    // The observer runs while start is still on the stack, so start has to return without touching
    // the client again. The state is 0 because no connection was made.
    a_->setNetworkErrorObserver([&](int state) {
        calls.push_back(state);
        a_.reset();
    });
    a_->start();
    EXPECT_EQ(calls, (std::vector<int>{0}));
    EXPECT_FALSE(a_);
    frames(120);
    drainPool();
    EXPECT_EQ(objectsCreatedSinceSetUp(), 0);
}

// ---- two clients through the server ----

TEST_F(PkClientTest, TwoClientsPlayOneMatchThroughTheServer) {
    auto snapshotA = makePlayer("alice", 12);
    auto snapshotB = makePlayer("bob", 31);
    pkclient& a = *makeClient(a_, "5:alice", events_);
    pkclient& b = *makeClient(b_, "5:bob", eventsB_);
    a.setPlayer(makePlayer("alice", 1));
    a.start();
    b.setPlayer(snapshotB);
    b.start();
    frame();
    a.setPlayer(snapshotA);  // the latest snapshot is the one the opponent gets
    std::vector<int> statesA{a.getState()};
    std::vector<int> statesB{b.getState()};
    // States are sampled once per frame, after both clients have ticked, so a state entered and
    // left within one frame would not appear in the lists.
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            if (a.getState() != statesA.back()) statesA.push_back(a.getState());
            if (b.getState() != statesB.back()) statesB.push_back(b.getState());
        }
    };
    a.startPK("4", nullptr, true);
    b.startPK("4", nullptr, true);
    // Noted by hand: startPK sets 2 at once, and the first sample in run may already find 3.
    statesA.push_back(a.getState());
    statesB.push_back(b.getState());
    run(5);
    ASSERT_EQ(a.getState(), 4);
    ASSERT_EQ(b.getState(), 4);
    EXPECT_TRUE(same_object::same(a.getOpp().get(), snapshotB.get()));
    EXPECT_TRUE(same_object::same(b.getOpp().get(), snapshotA.get()));

    // The two sets differ in length, so a server that gave a player its own skills back would fail
    // the comparison.
    auto skillsA = skillsOf({7001, 7002});
    auto skillsB = skillsOf({7003});
    a.sendSkills(skillsA);
    b.sendSkills(skillsB);
    run(3);
    EXPECT_TRUE(same_object::same(a.getOppSkillsData().get(), skillsB.get()));
    EXPECT_TRUE(same_object::same(b.getOppSkillsData().get(), skillsA.get()));
    a.sendStart();
    b.sendStart();
    run(3);
    ASSERT_EQ(a.getState(), 6);
    ASSERT_EQ(b.getState(), 6);

    // A link lost in the middle is re-made at once, and the server finds the match by the key.
    server().closeConnection("5:alice");
    run(3);
    ASSERT_EQ(a.getNetClient()->getState(), QFNetClient::CONNECTED);
    // Three connections: the two starts and the one that replaced alice's lost link.
    EXPECT_EQ(server().connectionsAccepted(), 3);
    a.sendSkill(2);
    a.setPlayer(makePlayer("alice", 13));  // a new snapshot in the middle keeps the pairing
    run(3);
    EXPECT_TRUE(server().paired("5:alice", "5:bob"));
    auto dataA = playData(5);
    auto dataB = playData(2);
    // Alice sends first and waits in 7. Bob receives her data before sending his own, which puts
    // him in 8, and his data then brings both to 9. This is why her list ends in playdata:7 and
    // his in playdata:6.
    a.sendPlayData(dataA);
    run(3);
    b.sendPlayData(dataB);
    run(3);
    // Sent after the match has reached 9: it still goes out to the server and moves neither
    // client's state.
    a.sendWin();
    run(2);

    EXPECT_EQ(statesA, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(statesB, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(texts(events_), (std::vector<std::string>{"ready:3", "skills:4", "start:5", "playdata:7"}));
    EXPECT_EQ(texts(eventsB_),
              (std::vector<std::string>{"ready:3", "skills:4", "start:5", "skill:6:2", "playdata:6"}));
    EXPECT_TRUE(same_object::same(a.getOppPlayData().get(), dataB.get()));
    EXPECT_TRUE(same_object::same(b.getOppPlayData().get(), dataA.get()));
    ASSERT_FALSE(server().log().empty());
    EXPECT_EQ(server().log().back().command, "Win");
    EXPECT_EQ(server().log().back().key, "5:alice");
}

}  // namespace
