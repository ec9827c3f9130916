/*
 * Boots the start-up screen on a spoiled definition file, or feeds it chosen version and
 * auto-login replies, and checks which state it stops in or moves on to. File faults are made in
 * prepare(), which beforeLaunch() calls, so they are on disk before the boot reads them. Replies
 * are queued on the data manager after SetUp() and before the frames that would use them. Each
 * test then advances by ticks, frames or runUntil() where it needs to, and reads the outcome from
 * GameData, the log lines and the recorders for dialogs, host calls and requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/DailyBonusIDConfig.h"
#include "data/Player.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/startup/InitViewController.h"
#include "tests/net/amf/AmfTestUtil.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenRecorders.h"

namespace fs = std::filesystem;

namespace {

using orn::OrnASObject;
using startup_test::StartupFixture;
using testing_support::ReplyInjector;
using testing_support::RequestRecorder;

GameData* game() {
    return GameData::getInstance();
}

// Reads in binary mode so the bytes can be written back unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ---- The definition ----

class MissingDefinition : public StartupFixture {
protected:
    void prepare() override {
        // The copy has to be taken before the removal, because the test later puts the same bytes
        // back.
        sample = readFile(data.file("quastel_en.plist"));
        fs::remove(data.file("quastel_en.plist"));
    }
    std::string sample;
};

TEST_F(MissingDefinition, RetriesWithTheFlagSetThenBootsOnceTheFileIsThere) {
    // An empty sample would mean there was nothing to remove, and the write further down would
    // restore an empty definition.
    ASSERT_FALSE(sample.empty());
    ticks(10);
    ASSERT_NE(screen(), nullptr);
    EXPECT_LT(screen()->getState(), 4);
    EXPECT_TRUE(game()->networkError);
    EXPECT_TRUE(dialogs.texts().empty());
    const auto lines = logs().lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("cannot be loaded") != std::string::npos; }),
              1)
        << "logged once per failure run";

    // A back key meanwhile is still taken at the next tick, and shows no quit prompt before entry.
    const size_t closes = host->callsOf("closeWeb").size();
    touches.backKey();
    ticks(1);
    EXPECT_FALSE(mainScene()->isBackKeyPending());
    EXPECT_GT(host->callsOf("closeWeb").size(), closes);
    EXPECT_TRUE(dialogs.texts().empty());

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next frame can read the file.
    std::ofstream(data.file("quastel_en.plist"), std::ios::binary) << sample;
    // Taken before the boot goes on. The last check asks only that the number has grown, not for
    // an exact count.
    const size_t wifi = host->callsOf("isWifi").size();
    ASSERT_TRUE(runUntil([this] { return screen() && screen()->getState() >= 13; }));
    EXPECT_FALSE(game()->networkError);
    ticks(12);
    EXPECT_GT(host->callsOf("isWifi").size(), wifi) << "the tick's periodic steps run again";
}

// Calls the screen directly with no ticks in between, so each state read here is the result of the
// call just made.
TEST_F(MissingDefinition, GuardsAgainstAMissingPlayerAndAnUnknownServer) {
    InitViewController* start = screen();
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(game()->getHostPlayer(), nullptr);
    start->enterGame();
    EXPECT_EQ(start->getState(), 24);
    EXPECT_TRUE(logs().mentions("no host player"));
    EXPECT_FALSE(game()->enteredGame);
    // The previous call left the state at 24, so finding 24 again shows that the bad index moved
    // nothing.
    start->serverSelect(5);
    EXPECT_EQ(start->getState(), 24) << "an index outside the list does nothing";
    EXPECT_TRUE(logs().mentions("no server entry 5"));
}

// The file is present and opens, but holds only the first half of its bytes: 1001 bytes would
// leave 500. This separates unreadable content from a missing file.
class CutDefinition : public StartupFixture {
protected:
    void prepare() override {
        const std::string sample = readFile(data.file("quastel_en.plist"));
        std::ofstream(data.file("quastel_en.plist"), std::ios::binary) << sample.substr(0, sample.size() / 2);
    }
};

TEST_F(CutDefinition, CountsAsNotLoadable) {
    ticks(10);
    ASSERT_NE(screen(), nullptr);
    EXPECT_LT(screen()->getState(), 4);
    EXPECT_TRUE(game()->networkError);
    EXPECT_TRUE(dialogs.texts().empty());
}

class FileCdn : public StartupFixture {
protected:
    void prepare() override {
        std::string sample = readFile(data.file("quastel_en.plist"));
        const std::string from = "http://127.0.0.1:8080/res";
        // Only the first match is replaced. The sample must contain the address, since find()
        // would otherwise return npos and replace() would throw std::out_of_range.
        sample.replace(sample.find(from), from.size(), "file:///etc");
        std::ofstream(data.file("quastel_en.plist"), std::ios::binary) << sample;
    }
};

// A refused address is not treated as a network failure: the boot still gets to state 13 with the
// flag down and the address empty.
TEST_F(FileCdn, BootsWithTheAddressLeftOut) {
    ASSERT_TRUE(runUntil([this] { return screen() && screen()->getState() >= 13; }));
    EXPECT_TRUE(logs().mentions("\"cdnurl\" refused"));
    EXPECT_EQ(game()->cdnUrl, "");
    EXPECT_FALSE(game()->networkError);
}

// ---- The version ----

struct VersionCase {
    // Added to the failure messages, so a failing case can be told from the others.
    const char* what;
    // The value of the good reply, as AMF bytes in hex with the type marker first.
    const char* hex;
    int version;
};

class VersionReplies : public StartupFixture, public ::testing::WithParamInterface<VersionCase> {};

// One failure first (the flag is set and the version asked again from 13), then the reply.
TEST_P(VersionReplies, AreReadAsIntegersAfterAFailureThatAsksAgain) {
    const VersionCase& c = GetParam();
    ReplyInjector replies(*game()->dataManager);
    RequestRecorder requests(*game()->dataManager);
    // Both answers are for the same action and are used in the order queued, so the error must
    // come first.
    replies.answer("GameConfigAction.getConfigVersion", ReplyInjector::errorReply(-1, "busy"));
    replies.answer("GameConfigAction.getConfigVersion",
                   ReplyInjector::objectReply(amf_test::decode(amf_test::fromHex(c.hex))));
    bool flagged = false;
    ASSERT_TRUE(runUntil([&] {
        // The flag may be down again by the time the loop ends, so it is sampled on each pass
        // while state 16 is in the log and 15 is not. Log lines stay, so the second test is what
        // closes this window.
        if (logs().mentions("start-up: state 16") && !logs().mentions("start-up: state 15"))
            flagged = flagged || game()->networkError;
        return logs().mentions("start-up: state 15");
    })) << c.what;
    EXPECT_TRUE(flagged) << c.what;
    EXPECT_EQ(game()->configVersion, c.version) << c.what;
    EXPECT_TRUE(logs().mentions("version info " + std::to_string(c.version))) << c.what;
    frames(1);
    EXPECT_FALSE(game()->networkError) << c.what;
    const auto actions = requests.actions();
    // One request fails and one succeeds. A third would mean the version was asked for again after
    // a good reply.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "GameConfigAction.getConfigVersion"), 2) << c.what;
    const std::vector<int> states = statesSeen();
    const auto retry = std::find(states.begin(), states.end(), 16);
    ASSERT_NE(retry, states.end());
    // If flagged is true, 16 was logged before 15, so there is an element after retry to read.
    EXPECT_EQ(*(retry + 1), 13);
}

// The double shows that the fraction is cut off and not rounded: 3.9 gives 3, where rounding would
// give 4.
INSTANTIATE_TEST_SUITE_P(StartUp, VersionReplies,
                         ::testing::Values(VersionCase{"the text 12", "06 05 31 32", 12},
                                           VersionCase{"true", "03", 1},
                                           VersionCase{"the double 3.9", "05 40 0F 33 33 33 33 33 33", 3}));

// ---- Login replies ----

OrnASObject* keyed(OrnASObject* value, const char* key) {
    // Returns the same object, so that a value can be keyed inside an append call.
    orn::setValueKey(value, key);
    return value;
}

// A login reply: the saved player under "player" (unless left out) and the given bonus list.
OrnASObject* loginReply(bool withPlayer, OrnASObject* bonuses = nullptr) {
    OrnASObject* object = OrnASObject::objectArrayWithCapacity(4);
    if (withPlayer) {
        auto* player = new orn::Player();
        player->autorelease();
        // The same uuid as the account saved in LoginReplies::prepare(), so the reply fits the
        // player who is logging in.
        player->uuid = "Ayla";
        player->name = "Ayla";
        orn::appendAmfArgument(object, keyed(player->generateASObject(), "player"));
    }
    orn::appendAmfArgument(object,
                           keyed(OrnASObject::objectWithString("tok", orn::kStringLength), "sessionToken"));
    // Without a list the key is left out altogether. The last test uses such a reply to clear the
    // bonus lists.
    if (bonuses) orn::appendAmfArgument(object, keyed(bonuses, "rewardDailyBonusIDs"));
    return object;
}

OrnASObject* bonusRow(int amount) {
    OrnASObject* row = OrnASObject::objectWithoutClassName(2);
    orn::appendAmfArgument(row, keyed(OrnASObject::objectWithInt(amount), "amount"));
    orn::appendAmfArgument(row, keyed(OrnASObject::objectWithInt(1), "bonusType"));
    return row;
}

// Saves a player, a server, a uuid and a credential before launch, so that the boot tries the
// automatic login the tests answer.
class LoginReplies : public StartupFixture {
protected:
    void prepare() override {
        saveAccount("Ayla");
        engine::UserDefault::getInstance().setStringForKey("PLAYER_SERVER_KEY", "s1");
        engine::UserDefault::getInstance().setStringForKey("PLAYER_UUID", "Ayla");
        // The error-one test searches the log for this same text and expects not to find it.
        // Change both together, or that check no longer tests anything.
        ASSERT_TRUE(ProtectedCredential::store("pw-login"));
    }
    void SetUp() override {
        StartupFixture::SetUp();
        // Needs the data manager of the running game, so it can only be built after the base
        // SetUp().
        replies = std::make_unique<ReplyInjector>(*game()->dataManager);
    }
    void TearDown() override {
        // The injector was built on the data manager, so it goes before the base takes the game
        // down.
        replies.reset();
        StartupFixture::TearDown();
    }
    bool reachedChooser() {
        return runUntil([this] { return logs().mentions("start-up: login chooser"); });
    }
    std::unique_ptr<ReplyInjector> replies;
};

TEST_F(LoginReplies, ErrorOneShowsTheMessageAndItsButtonEndsTheGame) {
    replies->answer("PlayerAction.autoLogin", ReplyInjector::errorReply(1, "Account closed"));
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Account closed"});
    // Must exist before the button is pressed, or the call that ends the game would not be
    // counted.
    testing_support::EndHookRecorder ends;
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(2);
    EXPECT_TRUE(logs().mentions("uuid获取用户数据失败 exit"));
    EXPECT_EQ(ends.calls(), 1);
    EXPECT_FALSE(logs().mentions("pw-login"));
}

// Error -1, unlike error 1, shows no dialog and goes straight on to the chooser.
TEST_F(LoginReplies, OtherErrorsAndAReplyWithoutAPlayerLeadToTheChooser) {
    replies->answer("PlayerAction.autoLogin", ReplyInjector::errorReply(-1, "no"));
    ASSERT_TRUE(reachedChooser());
    EXPECT_TRUE(dialogs.texts().empty());
}

TEST_F(LoginReplies, AReplyWithoutAPlayerNeverEntersThroughTheLogin) {
    replies->answer("PlayerAction.autoLogin", ReplyInjector::objectReply(loginReply(false)));
    ASSERT_TRUE(reachedChooser());
    const std::vector<int> states = statesSeen();
    // A login with a player logs state 23, as the next test relies on. Here 24 must appear and 23
    // must not.
    EXPECT_NE(std::find(states.begin(), states.end(), 24), states.end());
    EXPECT_EQ(std::find(states.begin(), states.end(), 23), states.end())
        << "enterGame is not reached from it";
}

TEST_F(LoginReplies, TheDailyBonusListKeepsEachNonNullChildAndALaterReplyReleasesIt) {
    OrnASObject* bonuses = OrnASObject::objectArrayWithCapacity(3);
    orn::appendAmfArgument(bonuses, bonusRow(10));
    // A null between the two rows. It is skipped and leaves no gap, so three children give a count
    // of 2 and the row with 20 moves up to index 1.
    orn::appendAmfArgument(bonuses, amf_test::decode(amf_test::fromHex("01")));
    orn::appendAmfArgument(bonuses, bonusRow(20));
    replies->answer("PlayerAction.autoLogin", ReplyInjector::objectReply(loginReply(true, bonuses)));
    InitViewController* start = screen();
    ASSERT_TRUE(runUntil([this] { return logs().mentions("start-up: state 23"); }));
    engine::Array* list = game()->dayRewardList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(static_cast<DailyBonusIDConfig*>(list->objectAtIndex(0))->amount, 10);
    EXPECT_EQ(static_cast<DailyBonusIDConfig*>(list->objectAtIndex(1))->amount, 20);
    EXPECT_EQ(game()->sessionToken, "tok");
    // Makes sure the pointer taken before the boot is still the current screen before a method is
    // called through it.
    ASSERT_EQ(screen(), start);
    // This second reply carries no bonus list, so both lists must end up null. The pointer in list
    // must not be used after this call.
    start->onPlayerInfoReadSucc(loginReply(true));
    EXPECT_EQ(game()->dayRewardList, nullptr);
    EXPECT_EQ(game()->otherDayRewardList, nullptr);
}

}  // namespace
