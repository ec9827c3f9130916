/*
 * Checks how the gateway, DataManager, turns requests and replies into callbacks, notifications
 * and changes in GameData. Requests go through send, where an emulated reply is parked in a single
 * slot, and tick delivers it; other tests skip the slot and hand a reply straight to
 * handleServiceReply. Screen, the spies and the recorders note what arrives, so a test acts first
 * and compares lists afterwards. The fixture gives each test a new GameData, a new notification
 * centre and a virtual clock, and at the end compares the number of live engine objects to find
 * leaks.
 */
#include "app/DataManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/MainSceneHooks.h"
#include "data/GameError.h"
#include "engine/base/Clock.h"
#include "engine/platform/NotificationCenter.h"
#include "net/amf/OrnAMFCodec.h"
#include "platform/ZURManager.h"
#include "tests/app/TestPlayer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RequestRecorder.h"

using orn::OrnASObject;

namespace {

// A screen that sends requests: two proxies bound to its handlers, invalidated in its destructor.
class Screen {
public:
    // The payload is held by a retaining pointer, so it can still be examined after the callback
    // has returned.
    struct Success {
        engine::Retained<OrnASObject> payload;
        std::string action;
    };
    // Code and message are copied out, so the record does not depend on the error object living
    // on.
    struct Failure {
        int code;
        std::string message;
        std::string action;
    };

    // Each proxy gets one handler only: success can deliver a payload and failure an error, but
    // not the other way round. AProxyCallsOnlyWhatIsBound looks at what happens when the wrong
    // kind of call is made.
    Screen() : success(this, &Screen::onSuccCallBack), failure(this, &Screen::onFailCallBack) {}
    // The gateway is given the addresses of these two members, and a reply may still be parked
    // when the screen dies. Invalidating them here, while they still exist, is the last chance to
    // stop a later delivery.
    ~Screen() {
        success.setInvalid();
        failure.setInvalid();
    }

    // The result is recorded before the hook runs, so a hook sees a count that includes the
    // current reply. The chaining test uses this to send again on the first success only.
    void onSuccCallBack(OrnASObject* payload, std::string action) {
        successes.push_back({payload, action});
        if (onSuccess) onSuccess();
    }
    void onFailCallBack(orn::GameError* error, std::string action) {
        failures.push_back({error->errorCode, error->errorMessage, action});
    }

    callback_proxy<Screen> success;
    callback_proxy<Screen> failure;
    std::vector<Success> successes;
    std::vector<Failure> failures;
    std::function<void()> onSuccess;
};

// Writes all calls into one list, so a test checks which hooks ran, how often and in what order
// with a single comparison.
class MainSceneSpy : public MainSceneHooks {
public:
    void sessionTimeOut() override { calls.push_back("sessionTimeOut"); }
    void playerDataNeedSync() override { calls.push_back("playerDataNeedSync"); }
    void systemMainTainning(const std::string& message) override {
        calls.push_back("systemMainTainning:" + message);
    }
    std::vector<std::string> calls;
};

// The callback receives an object but not the notification's name, so each spy listens to one name
// and carries it along. All spies write to the same list, which keeps the order between different
// names.
class NotificationSpy : public engine::Object {
public:
    // The list is borrowed and must outlive the spy. In the fixture it is declared before the
    // spies, so it is destroyed after them.
    NotificationSpy(std::vector<std::string>* heard, std::string name)
        : heard_(heard), name_(std::move(name)) {}
    void onNotification(engine::Object*) { heard_->push_back(name_); }

private:
    std::vector<std::string>* heard_;
    std::string name_;
};

OrnASObject* keyedText(const char* key, const char* value) {
    return OrnASObject::objectWithKeyAndValueForString(key, value);
}
OrnASObject* keyedInt(const char* key, int value) {
    return OrnASObject::objectWithKeyAndValues<int>(key, value, 0);
}
// Starts from an integer node and retypes it to null, which gives a member that is present but
// holds nothing. That is a different input from a member that is absent, and the gateway is
// checked with both.
OrnASObject* keyedNull(const char* key) {
    OrnASObject* node = OrnASObject::objectWithInt(0);
    node->setValue<bool>(false, orn::kTypeNull);
    orn::setValueKey(node, key);
    return node;
}
// Returns the same node it was given, so a key can be set in the middle of an expression.
OrnASObject* keyed(const char* key, OrnASObject* node) {
    orn::setValueKey(node, key);
    return node;
}

// A reply as the server sends it: through the real codec, from the given members.
OrnASObject* reply(std::vector<OrnASObject*> members) {
    // The members are written to bytes and read back, so the result is a new tree that shows what
    // survives the codec. A test that wants to compare with the input still has its own member
    // nodes.
    OrnASObject* root = OrnASObject::objectWithoutClassName(4);
    for (OrnASObject* member : members) orn::appendAmfArgument(root, member);
    orn::OrnAMFCodec* writer = orn::OrnAMFCodec::create();
    EXPECT_TRUE(writer->inputASObject(root));
    orn::OrnAMFCodec* reader = orn::OrnAMFCodec::create();
    reader->appendBytes(writer->data(), writer->length());
    return reader->getASObject();
}

// The class name is what marks the object as an error; the same shape under another class counts
// as a success. A null message leaves the field out altogether, which is not the same as sending
// an empty text.
OrnASObject* errorObject(int code, const char* message) {
    OrnASObject* error = OrnASObject::objectWithClassname(orn::GameError::kClassName, 2);
    orn::appendAmfArgument(error, keyedInt("errorCode", code));
    if (message) orn::appendAmfArgument(error, keyedText("errorMessage", message));
    return keyed("object", error);
}

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what earlier tests left in the pool, so that their objects cannot disturb the
        // count taken below.
        engine::AutoreleasePool::getInstance().drain();
        // Time stands still except when a test calls tick, which makes time offsets exact enough
        // to check.
        clock_ = std::make_shared<engine::VirtualClock>(1700000000.0);
        engine::Clock::install(clock_);
        engine::NotificationCenter::resetInstance();
        for (const char* name : {"NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING", "NEED_DOWNLOAD_CLIENT_ERROR",
                                 "WARN_STATUS_NOTIFY"}) {
            // The spies are engine objects too. They are made before the count is taken and are
            // destroyed with the fixture, after TearDown, so they appear in both counts.
            spies_.push_back(std::make_unique<NotificationSpy>(&notifications, name));
            engine::NotificationCenter::getInstance().addObserver(
                spies_.back().get(), callfuncO_selector(NotificationSpy::onNotification), name);
        }
        ZURManager::getInstance();  // a process-wide object the save step reaches
        GameData::getInstance();    // every instance holds its own two reply proxies
        // Taken once the long-lived objects exist, so that creating them does not look like a leak
        // of whichever test happens to run first.
        liveAtStart_ = engine::Object::liveObjectCount();
        GameData::resetInstance();
        game = GameData::getInstance();
        game->initialize();
        gateway = game->dataManager;
        game->mainScene = &mainScene;
        game->setMessagePresenter(&presenter);
        // Answers with the number of arguments it received, or -1 when there was no argument list,
        // so a test can tell that the arguments got through.
        gateway->addEmulatedAction("Test.echo", [](OrnASObject* arguments, OrnASObject* out) {
            OrnASObject* object = OrnASObject::objectWithoutClassName(1);
            orn::appendAmfArgument(
                object, keyedInt("count", arguments ? (int)arguments->getChildren()->count() : -1));
            orn::appendAmfArgument(out, keyed("object", object));
            return DataManager::Emulation::Answered;
        });
        // Stands for a request that is turned down before any reply is made.
        gateway->addEmulatedAction(
            "Test.tooPoor", [](OrnASObject*, OrnASObject*) { return DataManager::Emulation::Refused; });
    }

    void TearDown() override {
        GameData::resetInstance();
        // The centre holds plain pointers to the spies and must be reset while they are still
        // alive.
        engine::NotificationCenter::resetInstance();
        engine::Clock::install(nullptr);
        // Objects waiting in the pool still count as live, so the pool has to be emptied before
        // the comparison.
        engine::AutoreleasePool::getInstance().drain();
        EXPECT_EQ(engine::Object::liveObjectCount(), liveAtStart_) << "engine objects leaked";
    }

    // Fixes the two flags the tests do not vary, the first to false and the third to true, and
    // TheRecorderSeesEveryRequestInOrder checks that they arrive that way. Only the waiting view
    // can be chosen.
    void send(const char* action, Screen& screen, OrnASObject* arguments = nullptr, bool showWaiting = true) {
        gateway->send(action, &screen.success, &screen.failure, arguments, false, showWaiting, true);
    }

    // The main scene's tick: 0.1 s of time, then the gateway.
    void tick() {
        // Time moves before the gateway runs, so a reply is already 0.1 s old when it is
        // delivered.
        clock_->advance(0.1);
        gateway->tick(0.1f);
    }

    GameData* game = nullptr;
    DataManager* gateway = nullptr;
    MainSceneSpy mainScene;
    std::vector<std::string> notifications;
    std::vector<std::string> messages;
    testing_support::MessageRecorder presenter;
    std::shared_ptr<engine::VirtualClock> clock_;

private:
    std::vector<std::unique_ptr<NotificationSpy>> spies_;
    long liveAtStart_ = 0;
};

// Callers may rely on send returning before any callback runs. The reply waits in the slot, even
// across a drain of the pool, and the tick delivers it once, takes down the waiting view and
// updates the time offset.
TEST_F(DataManagerTest, ARequestIsAnsweredOnTheNextTickNeverInsideSend) {
    Screen screen;
    OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(2);
    orn::appendAmfArgument(arguments, OrnASObject::objectWithInt(3));
    send("Test.echo", screen, arguments);
    EXPECT_TRUE(screen.successes.empty());
    EXPECT_TRUE(screen.failures.empty());
    EXPECT_EQ(notifications, std::vector<std::string>{"NOTIFIC_WAITING"});
    EXPECT_TRUE(gateway->hasParkedReply());

    engine::AutoreleasePool::getInstance().drain();  // a frame ends between send and tick
    tick();
    ASSERT_EQ(screen.successes.size(), 1u);
    EXPECT_EQ(screen.successes[0].action, "Test.echo");
    // One argument was sent, so the echo counts 1.
    EXPECT_EQ(screen.successes[0].payload->valueForKey("count")->getIntValue(), 1);
    EXPECT_TRUE(screen.failures.empty());
    EXPECT_EQ(notifications, (std::vector<std::string>{"NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING"}));
    // "systime" was the clock at send time, read back 0.1 s later.
    EXPECT_NEAR(game->serverTimeOffset, -0.1f, 1e-5);

    tick();
    EXPECT_EQ(screen.successes.size(), 1u) << "the slot is empty after delivery";
    EXPECT_FALSE(gateway->hasParkedReply());
}

// An unknown action is not dropped in silence: it parks a failure that travels the same way as a
// real reply. As no waiting view was requested, neither the show nor the cancel notification may
// appear.
TEST_F(DataManagerTest, AnActionNobodyEmulatesFailsWithMinusOne) {
    Screen screen;
    send("GuildAction.getGuildList", screen, nullptr, false);
    EXPECT_TRUE(notifications.empty()) << "no waiting view was asked for";
    tick();
    ASSERT_EQ(screen.failures.size(), 1u);
    EXPECT_EQ(screen.failures[0].code, -1);
    EXPECT_EQ(screen.failures[0].message, "未知错误");
    EXPECT_EQ(screen.failures[0].action, "GuildAction.getGuildList");
    EXPECT_TRUE(screen.successes.empty());
    EXPECT_TRUE(notifications.empty());
}

// What decides is the "object" member. Any value there counts as success, even 0 or an empty
// array, while null, absence and an error record lead to the failure callback. An error record
// without a message gives an empty text, not the general one used for null and absent.
TEST_F(DataManagerTest, EveryFormOfObjectReachesTheRightCallback) {
    struct Case {
        const char* what;
        std::vector<OrnASObject*> members;
        bool succeeds;
        int code;
        const char* message;
    };
    // The class name alone must not turn an object into an error, so this case uses a named class
    // that is not the error class.
    OrnASObject* otherClass = keyed("object", OrnASObject::objectWithClassname("com.example.Player", 1));
    orn::appendAmfArgument(otherClass, keyedInt("gid", 1));
    const std::vector<Case> cases = {
        {"integer 0", {keyedInt("object", 0)}, true, 0, ""},
        {"text", {keyedText("object", "fightKey")}, true, 0, ""},
        {"array", {keyed("object", OrnASObject::objectArrayWithCapacity(0))}, true, 0, ""},
        {"object of another class", {otherClass}, true, 0, ""},
        {"null", {keyedNull("object")}, false, -1, "未知错误"},
        {"absent", {keyedInt("other", 1)}, false, -1, "未知错误"},
        {"error record", {errorObject(12, "busy")}, false, 12, "busy"},
        {"error record without a message", {errorObject(13, nullptr)}, false, 13, ""},
    };
    for (const Case& c : cases) {
        // A new screen for each case keeps the counts at 0 or 1.
        Screen screen;
        gateway->handleServiceReply("A.b", reply(c.members), &screen.success, &screen.failure);
        EXPECT_EQ(screen.successes.size(), c.succeeds ? 1u : 0u) << c.what;
        ASSERT_EQ(screen.failures.size(), c.succeeds ? 0u : 1u) << c.what;
        if (!c.succeeds) {
            EXPECT_EQ(screen.failures[0].code, c.code) << c.what;
            EXPECT_EQ(screen.failures[0].message, c.message) << c.what;
        } else {
            // The callback gets the "object" member itself and not the whole reply, and its type
            // has to survive the codec.
            EXPECT_EQ(screen.successes[0].payload->getType(), c.members[0]->getType()) << c.what;
        }
    }
}

// The root of a reply has to be an object. A null pointer, an array and an integer are each
// refused with one failure, so the caller still hears back.
TEST_F(DataManagerTest, AMissingOrNonObjectReplyFailsWithMinusOne) {
    for (OrnASObject* bad : {static_cast<OrnASObject*>(nullptr), OrnASObject::objectArrayWithCapacity(0),
                             OrnASObject::objectWithInt(5)}) {
        Screen screen;
        gateway->handleServiceReply("A.b", bad, &screen.success, &screen.failure);
        ASSERT_EQ(screen.failures.size(), 1u);
        EXPECT_EQ(screen.failures[0].code, -1);
        EXPECT_TRUE(screen.successes.empty());
    }
}

// There is only one slot, so the second send replaces the first reply and the first screen hears
// nothing, neither success nor failure. The log line names the same action twice because both
// requests used it.
TEST_F(DataManagerTest, OnlyTheLastRequestOfATickIsAnswered) {
    Screen first, second;
    testing_support::LogCapture log;
    send("Test.echo", first);
    // This request asks for no waiting view, yet the cancel must still come, because the replaced
    // request had put one up.
    send("Test.echo", second, nullptr, false);
    EXPECT_TRUE(log.mentions("the reply to Test.echo is replaced by the reply to Test.echo"));
    tick();
    EXPECT_TRUE(first.successes.empty());
    EXPECT_TRUE(first.failures.empty());
    EXPECT_EQ(second.successes.size(), 1u);
    // The first request's waiting view is still taken down.
    EXPECT_EQ(notifications, (std::vector<std::string>{"NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING"}));
}

// A refused request leaves no trace: no callback, no waiting view and no change to the slot. The
// earlier request is sent without a waiting view, so any notification seen here could only come
// from the refused one.
TEST_F(DataManagerTest, AShortageParksNothingAndCallsNobody) {
    Screen earlier, poor;
    send("Test.echo", earlier, nullptr, false);
    send("Test.tooPoor", poor);
    EXPECT_TRUE(notifications.empty()) << "no waiting view for a refused request";
    tick();
    EXPECT_TRUE(poor.successes.empty());
    EXPECT_TRUE(poor.failures.empty());
    EXPECT_EQ(earlier.successes.size(), 1u) << "the reply parked before stays in the slot";
    EXPECT_TRUE(notifications.empty());
}

// The slot has to be emptied before the callback runs. If it were cleared afterwards, the reply
// parked by the callback would be lost, and if it were read again in the same tick, the second
// answer would come too early.
TEST_F(DataManagerTest, ACallbackThatSendsAgainIsAnsweredOnTheFollowingTick) {
    Screen chained;
    chained.onSuccess = [&] {
        // Sends again only for the first success, so the chain ends after two requests.
        if (chained.successes.size() == 1) send("GuildAction.next", chained);
    };
    send("Test.echo", chained);
    tick();
    ASSERT_EQ(chained.successes.size(), 1u);
    EXPECT_TRUE(gateway->hasParkedReply());
    tick();
    ASSERT_EQ(chained.failures.size(), 1u);
    EXPECT_EQ(chained.failures[0].action, "GuildAction.next");
}

// The mere presence of the member counts, so even false ends the handling. The address is still
// stored and the notification posted, but warnState stays 0 although the reply says 3, and neither
// callback is called although "object" is there.
TEST_F(DataManagerTest, NeedDownloadStopsTheHandlingWhateverItsValue) {
    Screen screen;
    OrnASObject* no = OrnASObject::objectWithInt(0);
    no->setValue<bool>(false, 0);
    gateway->handleServiceReply(
        "A.b",
        reply({keyed("needDownLoad", no), keyedText("downloadUrl", "http://dl/new.apk"),
               keyedInt("warnState", 3), keyedInt("object", 1)}),
        &screen.success, &screen.failure);
    EXPECT_EQ(game->clientDownloadUrl, "http://dl/new.apk");
    EXPECT_EQ(notifications, std::vector<std::string>{"NEED_DOWNLOAD_CLIENT_ERROR"});
    EXPECT_EQ(game->warnState, 0) << "no later field is read";
    EXPECT_TRUE(screen.successes.empty());
    EXPECT_TRUE(screen.failures.empty());
}

// A change that is still waiting to be handled keeps both its flag and its version: 2 and 5 stay
// although the reply brings 1 and 7. Once the flag is back to 0, the same reply is taken. The
// screen gets its success both times, so this rule does not hold back the answer.
TEST_F(DataManagerTest, APendingConfigurationChangeIsNotOverwritten) {
    Screen screen;
    game->configChange = 2;
    game->configVersion = 5;
    OrnASObject* fields = reply({keyedInt("gameConfig", 1), keyedInt("gcVersion", 7), keyedInt("object", 1)});
    gateway->handleServiceReply("A.b", fields, &screen.success, &screen.failure);
    EXPECT_EQ(game->configChange, 2);
    EXPECT_EQ(game->configVersion, 5);

    game->configChange = 0;
    gateway->handleServiceReply("A.b", fields, &screen.success, &screen.failure);
    EXPECT_EQ(game->configChange, 1);
    EXPECT_EQ(game->configVersion, 7);
    EXPECT_EQ(screen.successes.size(), 2u);
}

// A text without a type is ignored. With both fields, type 2 opens a dialog and type 0 shows a
// toast. The last two replies carry no "object", so the message is shown even when the request
// itself counts as failed.
TEST_F(DataManagerTest, FlashMessagesNeedBothFields) {
    Screen screen;
    gateway->handleServiceReply("A.b", reply({keyedText("flash", "lonely"), keyedInt("object", 1)}),
                                &screen.success, &screen.failure);
    EXPECT_TRUE(presenter.dialogs.empty());
    EXPECT_TRUE(presenter.toasts.empty());
    gateway->handleServiceReply("A.b", reply({keyedText("flash", "boxed"), keyedInt("flashType", 2)}),
                                &screen.success, &screen.failure);
    gateway->handleServiceReply("A.b", reply({keyedText("flash", "floating"), keyedInt("flashType", 0)}),
                                &screen.success, &screen.failure);
    EXPECT_EQ(presenter.dialogTexts(), std::vector<std::string>{"boxed"});
    ASSERT_EQ(presenter.toasts.size(), 1u);
    EXPECT_EQ(presenter.toasts[0].text, "floating");
    EXPECT_EQ(presenter.toasts[0].flag, 0);
}

// The same reply is handled twice. The first moves warnState from 0 to 4 and posts the
// notification; the second finds 4 already stored and posts nothing.
TEST_F(DataManagerTest, WarnStateAndGuildEventFlag) {
    Screen screen;
    OrnASObject* fields = reply({keyedInt("hasGHD", 2), keyedInt("warnState", 4), keyedInt("object", 1)});
    gateway->handleServiceReply("A.b", fields, &screen.success, &screen.failure);
    gateway->handleServiceReply("A.b", fields, &screen.success, &screen.failure);
    EXPECT_EQ(game->guildEventFlag, 2);
    EXPECT_EQ(game->warnState, 4);
    EXPECT_EQ(notifications, std::vector<std::string>{"WARN_STATUS_NOTIFY"}) << "posted on a change only";
}

// These three codes concern the whole game and not the request, so the screen's own failure
// callback is bypassed. Code 64 leads to sessionTimeOut, 66 to playerDataNeedSync and 67 to
// systemMainTainning, the only one that passes the message on. The expected list follows the order
// of the loop.
TEST_F(DataManagerTest, SessionSyncAndMaintenanceCodesGoToTheMainScene) {
    testing_support::LogCapture log;
    for (int code : {64, 66, 67}) {
        Screen screen;
        gateway->handleServiceReply("A.b", reply({errorObject(code, "back at noon")}), &screen.success,
                                    &screen.failure);
        EXPECT_TRUE(screen.failures.empty()) << code;
        EXPECT_TRUE(screen.successes.empty()) << code;
    }
    EXPECT_EQ(mainScene.calls, (std::vector<std::string>{"sessionTimeOut", "playerDataNeedSync",
                                                         "systemMainTainning:back at noon"}));
    EXPECT_TRUE(log.contains("用户数据不同步"));
    EXPECT_TRUE(log.contains("系统维护中"));
}

TEST_F(DataManagerTest, TheSaveRunsAfterEveryDeliveredReplyOnlyForANamedHostPlayer) {
    Screen screen;
    // The save step builds the player's tree each time it runs (with no save directory the write
    // itself fails, which the gateway ignores).
    const char* names[] = {nullptr, "", "Ayla"};
    const int expectedSaves[] = {0, 0, 2};
    // Each round delivers one success and one failure and then ticks with an empty slot. A named
    // player therefore ends with two trees: the failure saves as well and the idle tick does not.
    // With no player, or one with an empty name, the count stays 0.
    for (int i = 0; i < 3; ++i) {
        testing_support::TestPlayer* player =
            names[i] ? testing_support::TestPlayer::create("u-1", names[i]) : nullptr;
        game->setHostPlayer(player);
        send("Test.echo", screen);
        tick();
        send("GuildAction.fails", screen);
        tick();
        tick();  // nothing parked: no save
        EXPECT_EQ(player ? player->treesBuilt : 0, expectedSaves[i]) << i;
    }
    // Injected replies are not deliveries of the slot.
    auto* player = testing_support::TestPlayer::create("u-2", "Bryn");
    game->setHostPlayer(player);
    gateway->handleServiceReply("A.b", reply({keyedInt("object", 1)}), &screen.success, &screen.failure);
    EXPECT_EQ(player->treesBuilt, 0);
    game->setHostPlayer(nullptr);
}

// This reply is built by hand and carries no "systime", so the offset set before must survive. The
// value 12.5 has an exact float form, which allows an exact comparison, and now() has to be the
// wall clock plus that offset.
TEST_F(DataManagerTest, AReplyWithoutSystimeKeepsTheOffset) {
    Screen screen;
    game->serverTimeOffset = 12.5f;
    gateway->handleServiceReply("A.b", reply({keyedInt("object", 9)}), &screen.success, &screen.failure);
    EXPECT_EQ(game->serverTimeOffset, 12.5f);
    ASSERT_EQ(screen.successes.size(), 1u);
    EXPECT_EQ(screen.successes[0].payload->getIntValue(), 9);
    EXPECT_DOUBLE_EQ(game->now(), engine::Clock::get().wallSeconds() + 12.5);
}

// Covers two ways for an owner to go away with a reply parked: being destroyed, and staying alive
// with its proxies invalidated. In the second case the unknown action would normally report -1, so
// the empty failure list shows that the delivery was dropped.
TEST_F(DataManagerTest, AnOwnerThatIsGoneIsNeverCalled) {
    auto screen = std::make_unique<Screen>();
    send("Test.echo", *screen);
    screen.reset();  // the screen closes before the tick
    tick();          // ASan reports any read of the freed proxies

    Screen invalidated;
    send("GuildAction.x", invalidated);
    invalidated.success.setInvalid();
    invalidated.failure.setInvalid();
    tick();
    EXPECT_TRUE(invalidated.failures.empty());
    EXPECT_TRUE(invalidated.successes.empty());
}

// A call of a kind for which no handler is bound does nothing. Being valid is a separate matter: a
// proxy made without a target starts out valid and becomes invalid only through setInvalid.
TEST_F(DataManagerTest, AProxyCallsOnlyWhatIsBound) {
    Screen owner;
    callback_proxy<Screen> successOnly(&owner, &Screen::onSuccCallBack);
    successOnly.callWithError(orn::GameError::create(3, "x"), "A.b");
    successOnly.callWithString("text");
    successOnly.voidCallback();
    EXPECT_TRUE(owner.failures.empty());

    callback_proxy<Screen> unbound;
    unbound.callWithPayload(OrnASObject::objectWithInt(1), "A.b");
    EXPECT_TRUE(owner.successes.empty());
    EXPECT_TRUE(unbound.isValid());
    unbound.setInvalid();
    EXPECT_FALSE(unbound.isValid());
    EXPECT_FALSE(unbound.valid);

    // Given an error, a failure proxy without an error handler does nothing; the gateway survives it.
    callback_proxy<Screen> noHandler;
    // The target is set but no handler is, so this case cannot be caught by a check of the target
    // alone.
    noHandler.target = &owner;
    gateway->handleServiceReply("A.b", reply({errorObject(5, "e")}), &owner.success, &noHandler);
    EXPECT_TRUE(owner.failures.empty());
}

// The recorder notes requests as they are sent, so refused ones and ones nobody emulates are
// listed too. It must be created before the first send.
TEST_F(DataManagerTest, TheRecorderSeesEveryRequestInOrder) {
    testing_support::RequestRecorder recorder(*gateway);
    Screen screen;
    OrnASObject* arguments = OrnASObject::objectArrayWithCapacity(2);
    orn::appendAmfArgument(arguments, OrnASObject::objectWithInt(101));
    orn::appendAmfArgument(arguments, OrnASObject::objectWithString("3", -1));
    send("FightAction.fightStart", screen, arguments);
    send("Test.tooPoor", screen, nullptr, false);
    send("Test.echo", screen);
    // After the drain the arguments can only be read if the recorder keeps them alive itself.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(recorder.actions(),
              (std::vector<std::string>{"FightAction.fightStart", "Test.tooPoor", "Test.echo"}));
    const auto& first = recorder.requests()[0];
    ASSERT_TRUE(first.arguments);
    EXPECT_EQ(first.arguments->getChildren()->at<OrnASObject>(0)->getIntValue(), 101);
    EXPECT_EQ(first.arguments->getChildren()->at<OrnASObject>(1)->getStringValue(), "3");
    EXPECT_FALSE(first.first);
    EXPECT_TRUE(first.showWaiting);
    EXPECT_TRUE(first.third);
    EXPECT_FALSE(recorder.requests()[1].showWaiting);
    // A request sent without arguments is recorded as having none, not as having an empty list.
    EXPECT_FALSE(recorder.requests()[1].arguments);
}

// Sends the same reply once through the slot and once directly and expects the same effects. This
// is what allows the other tests to use handleServiceReply as a shortcut, apart from the save
// step, which belongs to the slot.
TEST_F(DataManagerTest, AnInjectedReplyActsLikeAParkedOne) {
    auto run = [&](bool parked) {
        Screen screen;
        // Both runs need the same start. If warnState kept the 1 from the first run, the second
        // would see no change and post nothing.
        game->warnState = 0;
        notifications.clear();
        OrnASObject* payload = reply({keyedInt("warnState", 1), keyedText("object", "ok")});
        if (parked) {
            gateway->parkReply("A.b", payload, &screen.success, &screen.failure, false);
            tick();
        } else {
            gateway->handleServiceReply("A.b", payload, &screen.success, &screen.failure);
        }
        EXPECT_EQ(notifications, std::vector<std::string>{"WARN_STATUS_NOTIFY"});
        EXPECT_EQ(game->warnState, 1);
        // The marker makes a missing or doubled callback fail the comparison with "ok" instead of
        // reading from an empty list.
        return screen.successes.size() == 1 ? screen.successes[0].payload->getStringValue() : "<none>";
    };
    EXPECT_EQ(run(true), "ok");
    EXPECT_EQ(run(false), "ok");
}

// The first text arrives before any handler is set, and the gateway has to cope with that. Once a
// handler is there, it gets the text unchanged, without any parsing.
TEST_F(DataManagerTest, SocketRepliesGoToTheirHandler) {
    std::string received;
    gateway->handleSocketReply(engine::String::create("ignored"));
    gateway->setSocketReplyHandler([&](engine::String* text) { received = text->getString(); });
    gateway->handleSocketReply(engine::String::create("{\"cmd\":1}"));
    EXPECT_EQ(received, "{\"cmd\":1}");
}

}  // namespace
