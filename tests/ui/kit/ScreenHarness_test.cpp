// The screen-test harness itself: reply injection, time and the touch reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/MainSceneHooks.h"
#include "app/cppCallback.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "engine/base/Dictionary.h"
#include "engine/core/TouchHolds.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/ScreenFixture.h"

using orn::OrnASObject;
using testing_support::amf;
using testing_support::ReplyInjector;

namespace {

// Receives the reply to one request and keeps what came back. send gets the addresses of the two
// proxies, which point back at this object, so a Sender has to stay alive until its reply has been
// ticked through.
class Sender : public engine::Object {
public:
    Sender() : success(this, &Sender::onSuccess), failure(this, &Sender::onFailure) {}
    void onSuccess(OrnASObject* payload, std::string action) {
        ++answers;
        // The payload is retained so that the test can still read it after the callback has
        // returned.
        object.reset(payload);
        lastAction = action;
    }
    void onFailure(orn::GameError* error, std::string) {
        ++answers;
        // A null error leaves 0, the same value as no failure at all, so 0 alone does not prove a
        // success.
        errorCode = error ? error->errorCode : 0;
    }
    callback_proxy<Sender> success;
    callback_proxy<Sender> failure;
    int answers = 0;
    int errorCode = 0;
    std::string lastAction;
    engine::Retained<OrnASObject> object;
};

// Stands in for the main scene, counting session timeouts and keeping the latest maintenance text;
// sync requests are ignored.
class Hooks : public MainSceneHooks {
public:
    void sessionTimeOut() override { ++timeOuts; }
    void playerDataNeedSync() override {}
    void systemMainTainning(const std::string& message) override { maintenance = message; }
    int timeOuts = 0;
    std::string maintenance;
};

class ScreenHarnessTest : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        GameData* game = GameData::getInstance();
        game->setConfigRegistry(engine::Dictionary::create());
        player_.reset(new orn::Player());
        // reset has taken a reference of its own, so the one from new is given back here and
        // player_ keeps the player alive.
        player_->release();
        // The balance tells who answered a sale of ten: 100 means the emulation did not run, 90
        // means it ran once.
        player_->money = 100;
        game->setHostPlayer(player_.get());
    }
    void TearDown() override {
        player_.reset();
        ScreenFixture::TearDown();
    }
    DataManager& gateway() { return *GameData::getInstance()->dataManager; }
    // Sends the sale with a one-element argument array holding 10. The reply arrives in a later
    // tick, so callers have to tick the gateway before they look at the sender.
    void sellTen(Sender& sender) {
        OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(1);
        arguments->appendChild(OrnASObject::objectWithInt(10));
        gateway().send("PlayerAction.sellMoneyToGold", &sender.success, &sender.failure, arguments, false,
                       false, false);
    }

    engine::Retained<orn::Player> player_;
};

}  // namespace

TEST_F(ScreenHarnessTest, AnInjectedAnswerReachesTheSenderAtTheNextTickAheadOfTheEmulation) {
    ReplyInjector replies(gateway());
    replies.answer("PlayerAction.sellMoneyToGold", amf(R"({"object": {"note": "from the test"}})"));
    Sender sender;
    sellTen(sender);
    EXPECT_EQ(sender.answers, 0) << "nothing inside send";
    gateway().tick(0.1f);
    ASSERT_EQ(sender.answers, 1);
    ASSERT_TRUE(sender.object);
    // The injected JSON wraps the note in "object", but the sender finds it at the top level: the
    // callback receives the content of that field and not the whole reply.
    ASSERT_NE(sender.object->valueForKey("note"), nullptr);
    EXPECT_EQ(sender.object->valueForKey("note")->getStringValue(), "from the test");
    EXPECT_EQ(player_->money, 100) << "the emulation did not run";
    EXPECT_EQ(replies.pending("PlayerAction.sellMoneyToGold"), 0u);

    // An injected answer serves one request. The second sale finds none left and goes to the
    // emulation, which takes 10 from the 100.
    Sender after;
    sellTen(after);
    gateway().tick(0.1f);
    EXPECT_EQ(after.answers, 1);
    EXPECT_EQ(player_->money, 90) << "used up, the emulation answers again";
}

TEST_F(ScreenHarnessTest, InjectedFailuresReachTheFailureCallbackAndAGoneInjectorAnswersNothing) {
    Sender sender;
    {
        // The inner scope ends the injector while error 6 is still queued. That leftover must go
        // with it, or the later sale would fail with 6. The first sale was refused and cost
        // nothing, so the final balance is 90 and not 80.
        ReplyInjector replies(gateway());
        replies.answer("PlayerAction.sellMoneyToGold", ReplyInjector::errorReply(5, "refused"));
        replies.answer("PlayerAction.sellMoneyToGold", ReplyInjector::errorReply(6));
        sellTen(sender);
        gateway().tick(0.1f);
        EXPECT_EQ(sender.errorCode, 5);
        EXPECT_EQ(replies.pending("PlayerAction.sellMoneyToGold"), 1u);
    }
    Sender later;
    sellTen(later);
    gateway().tick(0.1f);
    EXPECT_EQ(later.errorCode, 0);
    EXPECT_EQ(player_->money, 90);
}

TEST_F(ScreenHarnessTest, ADeliveredReplyGoesToTheMainSceneWithNoCallbacks) {
    Hooks hooks;
    // mainScene is a plain pointer to a local object, so it has to be cleared again before the
    // test returns.
    GameData::getInstance()->mainScene = &hooks;
    ReplyInjector replies(gateway());
    // deliver needs neither a send nor a tick. Error 64 ends in sessionTimeOut, and 67 ends in
    // systemMainTainning with its text.
    replies.deliver("PlayerAction.autoLogin", ReplyInjector::errorReply(64));
    replies.deliver("PlayerAction.autoLogin", ReplyInjector::errorReply(67, "back soon"));
    EXPECT_EQ(hooks.timeOuts, 1);
    EXPECT_EQ(hooks.maintenance, "back soon");
    GameData::getInstance()->mainScene = nullptr;
}

TEST_F(ScreenHarnessTest, AdvanceRunsWholeFramesOfTheVirtualClock) {
    const double before = director()->getTotalTime();
    advance(0.2);
    // 0.2 seconds make 12 frames, so a frame lasts a sixtieth of a second. The count is absolute,
    // which also means that the fixture may not run a frame of its own beforehand. The next 0.01
    // seconds are 0.6 of a frame and cost a whole one.
    EXPECT_EQ(director()->getTotalFrames(), 12u);
    EXPECT_NEAR(director()->getTotalTime() - before, 0.2, 1e-9);
    advance(0.01);
    EXPECT_EQ(director()->getTotalFrames(), 13u) << "rounded up to a whole frame";
}

TEST_F(ScreenHarnessTest, TouchReportsNameTheTakerOrSayThatDispatchIsOff) {
    EXPECT_EQ(tap(engine::Point(10, 10)).describe(), "nobody");
    // While a hold is active the report has to differ from that of a tap that merely found no
    // taker. releaseAll ends the hold without running the clock.
    director()->getTouchHolds()->hold(nullptr, 1.0f);
    EXPECT_EQ(tap(engine::Point(10, 10)).describe(), "nobody (touch dispatch is off)");
    director()->getTouchHolds()->releaseAll();
    windowLayer()->setTag(7);
    EXPECT_EQ(testing_support::describeDelegate(windowLayer()), "WindowLayer tagged 7");
}

TEST_F(ScreenHarnessTest, TablesFromJsonBuildTheRegistry) {
    engine::Dictionary* registry =
        testing_support::registryFromJson(R"({"ItemConfig": [{"gid": 2, "price": 50}]})");
    ASSERT_NE(registry, nullptr);
    // The top-level key of the JSON becomes the name under which the registry holds the table.
    EXPECT_NE(registry->objectForKey("ItemConfig"), nullptr);
}
