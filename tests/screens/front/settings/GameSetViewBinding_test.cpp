// The settings page's outside sign-in binding on the running scene, against the recording host with
// scripted sign-in answers and events posted from the host's own thread: the first step by sign-in
// state, the dialogs by state, the events by state, the bind request with the emulation's refusal and
// injected replies, the localised texts, and a page gone before its reply.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/Player.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnASObject.h"
#include "platform/NativeCallbacks.h"
#include "screens/front/settings/GameSetViewController.h"
#include "tests/screens/front/settings/AccountPagesFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"
#include "util/I18nManager.h"

namespace {

using settings_test::AccountPageTest;
using testing_support::ReplyInjector;
using State = GameSetViewController::FacebookState;

// These are the names the host passes to naviteNotifyEvent(). hostEvent() hands the pointer to
// another thread, which works because the literals live as long as the program.
constexpr const char* kSignedIn = "EVENT_FACEBOOK_GETUSERID_SUCC";
constexpr const char* kSignedOut = "EVENT_FACEBOOK_LOGOUT";
constexpr const char* kBind = "PlayerAction.bindPlayerToFacebook";

// The name Ann is the default of signedIn(), and Bob in the texts below is the default of
// boundTo(). Changing either default breaks these comparisons. The case tables keep c_str()
// pointers into these strings, so they must stay constants that outlive the tests.
const std::string kUnbindText =
    "您目前的游戏角色已经和当前FACEBOOK账号Ann绑定，点击确定退出FACEBOOK（将会退出游戏,"
    "下次只能使用FACEBOOK账号或者"
    "用户名和密码登陆本账号，请确认是否设置了用户名和密码），点击取消返回！";
// "FACEBOOK_BIND_NAME_1" on opening, and after a sign-in or error 68, for the names Bob and Ann.
const std::string kSwitchText =
    "您目前的游戏角色已经绑定另一个FACEBOOK账号Bob,"
    "并不是当前FACEBOOK账号Ann，点击确定切换FACEBOOK账号，点击取消返回!";
// Differs from the text above only near the end, where the word for "account" after the last
// FACEBOOK is left out. The two are not interchangeable in the comparisons.
const std::string kSwitchAgainText =
    "您目前的游戏角色已经绑定另一个FACEBOOK账号Bob,"
    "并不是当前FACEBOOK账号Ann，点击确定切换FACEBOOK，点击取消返回!";
// Names only the signed-in account, so the player's stored name does not affect it.
const std::string kTakenText =
    "您当前的FACEBOOK账号Ann已经绑定了另外一个角色,不能绑定当前角色，点击确定切换FACEBOOK，点击取消返回!";
const std::string kSwitchFailedText =
    "FACEBOOK账号切换失败,可能是您装有FACEBOOK APP,您必须手动去FACEBOOK "
    "APP切换账号，点击确定去切换账号（会退出游戏）,"
    "点击取消返回!";

// Asks for the instance on each call. A reference kept across resetInstance() would miss the fresh
// read that the unbinding test relies on.
engine::UserDefault& settings() {
    return engine::UserDefault::getInstance();
}

// The settings page itself, as the settings tab shows it.
class BindingTest : public AccountPageTest {
protected:
    // The binding belongs to the settings page that the base fixture has already put up, so no
    // second page is created. The cast is checked here because every test goes through this
    // pointer.
    void SetUp() override {
        AccountPageTest::SetUp();
        page = dynamic_cast<GameSetViewController*>(settingsPage);
        ASSERT_NE(page, nullptr);
    }
    // The player's outside account; "" for none.
    void boundTo(const std::string& id, const std::string& name = "Bob") {
        // An empty id also clears the name, whatever name was passed. A test that needs a name
        // without an id has to set the field directly.
        player()->facebookId = id;
        player()->facebookName = id.empty() ? "" : name;
    }
    // What the bridge answers about the outside account from now on.
    void signedIn(const std::string& id, const std::string& name = "Ann", const std::string& item = "tok") {
        // 402 answers whether someone is signed in, 403 the id, 404 the item that becomes the
        // second bind argument and 405 the name. The replies are only stored here; the page learns
        // of them when it next asks, so they must be set before the action or event under test.
        host->setOptReply(402, "1");
        host->setOptReply(403, id);
        host->setOptReply(404, item);
        host->setOptReply(405, name);
    }
    void signedOut() {
        // Clears the id, item and name too, so nothing of an earlier signedIn() can be read back.
        host->setOptReply(402, "0");
        for (int code : {403, 404, 405}) host->setOptReply(code, "");
    }
    // The host posts the event from its own thread; it is handled at the next frame.
    void hostEvent(const char* name) {
        // The event only gets queued on the host's thread, and the single step that follows lets
        // the scene handle it. Any bridge answers the handler needs must be in place before this
        // call.
        host->runOnHostThread([name] { naviteNotifyEvent(name); });
        step(1);
    }
    // Bridge operations with the code, each with its argument.
    std::size_t opts(int code) const {
        // Counts calls since the start of the test, so a test that cares about later ones has to
        // remember an earlier count. In these tests 401 is the sign-out and 400 the sign-in. The
        // empty check keeps the first argument from being read where there is none.
        std::size_t count = 0;
        for (const auto& call : host->callsOf("thirdpartOpt"))
            if (!call.arguments.empty() && call.arguments[0] == std::to_string(code)) ++count;
        return count;
    }
    std::size_t exits() const { return host->callsOf("exitCurGame").size(); }
    // The list is emptied at each bind request, so the result belongs to the last one; with no
    // bind request it is empty. The order is id, item, name.
    std::vector<std::string> bindArguments() const {
        std::vector<std::string> texts;
        for (const auto& request : requests->requests()) {
            if (request.action != kBind) continue;
            texts.clear();
            for (engine::Object* child : *request.arguments.get()->getChildren())
                texts.push_back(static_cast<orn::OrnASObject*>(child)->getStringValue());
        }
        return texts;
    }
    std::size_t binds() const {
        std::size_t count = 0;
        // The comparison adds 1 or 0, so requests for other actions leave the count alone.
        for (const auto& request : requests->requests()) count += request.action == kBind;
        return count;
    }
    std::vector<std::string> dialogTexts() const { return dialogs.texts(); }
    // Presses the only dialog's button and lets it close.
    void press(int button) {
        // A failed assertion here leaves only this helper, and the calling test goes on. Button 1
        // is OK and 0 is Cancel.
        ASSERT_EQ(dialogs.shown().size(), 1u) << ::testing::PrintToString(dialogTexts());
        ASSERT_TRUE(dialogs.press(0, button));
        settle();
    }
    // The values are pasted into the JSON without escaping, so they must not contain quotes or
    // backslashes. For u2 and Ann the fragment is "facebookId":"u2","facebookName":"Ann".
    static std::string playerReply(const std::string& id, const std::string& name) {
        return playerJson(R"("facebookId":")" + id + R"(","facebookName":")" + name + R"(")");
    }

    GameSetViewController* page = nullptr;
};

// --- opening the binding ------------------------------------------------------------------------

struct OpenCase {
    const char* what;
    bool signedIn;
    const char* outsideId;  // the signed-in account
    const char* boundId;    // the player's "facebookId"
    int state;
    std::size_t signOuts;
    bool sendsBind;
    const char* dialog;  // the text shown, or null
};
// GoogleTest finds this by its argument type and prints the case's description in place of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.what;
}

class BindingOpens : public BindingTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(BindingOpens, TheFirstStepFollowsTheSignInAndThePlayersAccount) {
    const OpenCase& c = GetParam();
    // Both sides are set up before runAction(3), because the first step is chosen from what the
    // player and the bridge say at that moment.
    boundTo(c.boundId);
    if (c.signedIn)
        signedIn(c.outsideId);
    else
        signedOut();
    page->runAction(3);
    step(1);
    EXPECT_EQ(page->getFacebookState(), c.state) << c.what;
    EXPECT_EQ(opts(401), c.signOuts) << c.what;
    // Even without a sign-in the page only signs out at first. The new sign-in is requested later,
    // when the signed-out event arrives.
    EXPECT_EQ(opts(400), 0u) << c.what;
    EXPECT_EQ(binds(), c.sendsBind ? 1u : 0u) << c.what;
    if (c.dialog) {
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.what;
        EXPECT_EQ(dialogs.shown()[0].text, c.dialog) << c.what;
        EXPECT_EQ(dialogs.shown()[0].style, 2) << c.what;
    } else {
        EXPECT_TRUE(dialogs.shown().empty()) << c.what << ::testing::PrintToString(dialogTexts());
    }
    // The page remembers the id it saw on opening. A later sign-in is compared with it to tell
    // whether the account has really changed.
    EXPECT_EQ(page->getLastOuterUserId(), c.signedIn ? c.outsideId : "") << c.what;
}

// Signed in without an id is treated like not signed in: one sign-out, then waiting. An unbound
// player sends the bind at once and gets no dialog, yet ends in the same state as a player who was
// offered the switch.
INSTANTIATE_TEST_SUITE_P(
    Binding, BindingOpens,
    ::testing::Values(OpenCase{"not signed in", false, "", "", State::kWaitingSignIn, 1, false, nullptr},
                      OpenCase{"signed in without an id", true, "", "", State::kWaitingSignIn, 1, false,
                               nullptr},
                      OpenCase{"an unbound player", true, "u2", "", State::kSwitchOffered, 0, true, nullptr},
                      OpenCase{"bound to another account", true, "u2", "u1", State::kSwitchOffered, 0, false,
                               kSwitchText.c_str()},
                      OpenCase{"bound to this account", true, "u1", "u1", State::kUnbindOffered, 0, false,
                               kUnbindText.c_str()}));

TEST_F(BindingTest, AnUnboundPlayerSendsTheBindAndTakesThePlayerFromTheReply) {
    boundTo("");
    signedIn("u2", "Ann", "tok-2");
    // Scripted before the action because the bind goes out from within runAction(3).
    replies->answer(kBind, ReplyInjector::objectReply(testing_support::amf(playerReply("u2", "Ann"))));
    page->runAction(3);
    // Checked before settle(), which shows that the request is sent during the action and not some
    // frames later.
    EXPECT_EQ(bindArguments(), (std::vector<std::string>{"u2", "tok-2", "Ann"}));
    const auto& sent = requests->requests().back();
    EXPECT_FALSE(sent.first);
    EXPECT_TRUE(sent.showWaiting);
    EXPECT_TRUE(sent.third);
    settle();
    // boundTo("") left both fields empty, so these values can only have come from the reply.
    EXPECT_EQ(player()->facebookId, "u2");
    EXPECT_EQ(player()->facebookName, "Ann");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "绑定FACEBOOK成功");
    EXPECT_EQ(dialogs.shown()[0].style, 1) << "one OK";
}

TEST_F(BindingTest, UnbindingSignsOutEmptiesTheStoredLoginAndEndsTheGame) {
    // All three stored values are filled first; otherwise finding them empty at the end would
    // prove nothing.
    settings().setStringForKey("PLAYER_SERVER_KEY", settings_test::kServerKey);
    settings().setStringForKey("PLAYER_UUID", settings_test::kPlayerUuid);
    ASSERT_TRUE(ProtectedCredential::store(settings_test::kCredential));
    boundTo("u1");
    signedIn("u1");
    page->runAction(3);
    press(1);
    EXPECT_EQ(opts(401), 1u);
    EXPECT_EQ(exits(), 1u);
    // Flushed: a fresh read of the file finds all three empty.
    engine::UserDefault::resetInstance();
    // The fallback "(absent)" tells an emptied key from a missing one: the keys must still be
    // there and hold an empty text.
    for (const char* key : {"PLAYER_SERVER_KEY", "PLAYER_UUID", "PLAYER_SERVER_PASSWORD"})
        EXPECT_EQ(settings().getStringForKey(key, "(absent)"), "") << key;
    EXPECT_EQ(ProtectedCredential::load(), "");
    EXPECT_FALSE(logs().mentions(settings_test::kCredential));
}

// The switch offered, signed out, signed in again, and the account the service came back with.
TEST_F(BindingTest, SwitchingAccountsWaitsForANewSignInAndAnUnchangedOneOffersToEndTheGame) {
    boundTo("u1");
    signedIn("u2");
    page->runAction(3);
    ASSERT_EQ(page->getFacebookState(), State::kSwitchOffered);
    press(1);
    EXPECT_EQ(opts(401), 1u);
    EXPECT_EQ(page->getFacebookState(), State::kWaitingSignIn);
    // The bridge's answers change before the event is posted, because the page may ask for them
    // while handling it.
    signedOut();
    hostEvent(kSignedOut);
    EXPECT_EQ(opts(400), 1u) << "signed in again";
    // The service signs in with the same account as before.
    signedIn("u2");
    hostEvent(kSignedIn);
    // The id u2 equals the one remembered on opening, so the page takes the switch as failed. Had
    // another id come back, it would have gone on to compare it with the player's own account.
    EXPECT_EQ(page->getFacebookState(), State::kSwitchFailed);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{kSwitchFailedText});
    // The player is already bound to u1, and a failed switch must not try to bind anything.
    EXPECT_EQ(binds(), 0u);
    press(1);
    EXPECT_EQ(exits(), 1u);
}

// A new sign-in, by what it signed in to.
struct SignInCase {
    const char* what;
    const char* boundId;
    const char* newId;
    int state;
    bool sendsBind;
    const char* dialog;
};
void PrintTo(const SignInCase& c, std::ostream* os) {
    *os << c.what;
}

class BindingSignIns : public BindingTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(BindingSignIns, ANewAccountAfterTheSwitchIsBoundOfferedOrLeft) {
    const SignInCase& c = GetParam();
    boundTo(c.boundId);
    // Starting signed out leaves no remembered id, so whichever account signs in counts as new and
    // the unchanged-account branch is not reached.
    signedOut();
    page->runAction(3);
    ASSERT_EQ(page->getFacebookState(), State::kWaitingSignIn);
    signedIn(c.newId);
    hostEvent(kSignedIn);
    EXPECT_EQ(page->getFacebookState(), c.state) << c.what;
    EXPECT_EQ(binds(), c.sendsBind ? 1u : 0u) << c.what;
    if (c.sendsBind) {
        EXPECT_EQ(bindArguments(), (std::vector<std::string>{c.newId, "tok", "Ann"})) << c.what;
    }
    // A null dialog turns into an empty list, so a single comparison covers both the expected text
    // and the absence of any dialog.
    EXPECT_EQ(dialogTexts(), c.dialog ? std::vector<std::string>{c.dialog} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(page->getLastOuterUserId(), c.newId) << c.what;
}

// After a sign-in the unbound player's bind leaves the page idle, while the same bind sent on
// opening leaves it at the offered switch. The account that already matches also ends idle, but
// sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Binding, BindingSignIns,
    ::testing::Values(SignInCase{"an unbound player", "", "u2", State::kBindIdle, true, nullptr},
                      SignInCase{"bound to another account", "u1", "u2", State::kSwitchOffered, false,
                                 kSwitchAgainText.c_str()},
                      SignInCase{"bound to this account", "u1", "u1", State::kBindIdle, false, nullptr}));

TEST_F(BindingTest, ASignInWithoutAnIdBindsNothing) {
    boundTo("");
    signedOut();
    page->runAction(3);
    // Signed in, yet with an empty id. On opening that would lead to another sign-out and more
    // waiting; after an event it ends the wait instead.
    signedIn("");
    hostEvent(kSignedIn);
    EXPECT_EQ(binds(), 0u);
    EXPECT_TRUE(dialogTexts().empty());
    EXPECT_EQ(page->getFacebookState(), State::kBindIdle);
}

// Events count only while the page waits for a sign-in; Cancel keeps the state the dialog came with.
struct IgnoredCase {
    const char* what;
    const char* boundId;
    const char* outsideId;  // null: not signed in
    int state;
};
void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.what;
}

class BindingIgnores : public BindingTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(BindingIgnores, EventsOutsideTheWaitAreIgnoredAndCancelKeepsTheState) {
    const IgnoredCase& c = GetParam();
    boundTo(c.boundId);
    if (c.outsideId)
        signedIn(c.outsideId);
    else
        signedOut();
    // The fresh page is tested without any action, since runAction(3) would move it out of the
    // idle state.
    if (c.state != State::kBindIdle) page->runAction(3);
    // Only the cases with a dialog are cancelled. The pending bind shows none, and press() would
    // fail there.
    if (!dialogs.shown().empty()) press(0);
    ASSERT_EQ(page->getFacebookState(), c.state) << c.what;
    const std::size_t accesses = opts(400);
    // A third account that matches neither the player nor the earlier sign-in. If an event were
    // handled after all, it would show as a changed state, a dialog or another bind.
    signedIn("u9", "Zed");
    hostEvent(kSignedOut);
    hostEvent(kSignedIn);
    EXPECT_EQ(page->getFacebookState(), c.state) << c.what;
    EXPECT_EQ(opts(400), accesses) << c.what;
    // The one bind allowed is the one runAction(3) sent for the unbound player. The other cases
    // must stay at zero even after both events.
    EXPECT_EQ(binds(), c.state == State::kSwitchOffered && std::string(c.boundId).empty() ? 1u : 0u)
        << c.what;
    EXPECT_TRUE(dialogTexts().empty()) << c.what << ::testing::PrintToString(dialogTexts());
    EXPECT_EQ(exits(), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Binding, BindingIgnores,
                         ::testing::Values(IgnoredCase{"a fresh page", "u1", "u1", State::kBindIdle},
                                           IgnoredCase{"unbind cancelled", "u1", "u1", State::kUnbindOffered},
                                           IgnoredCase{"switch cancelled", "u1", "u2", State::kSwitchOffered},
                                           IgnoredCase{"bind pending", "", "u2", State::kSwitchOffered}));

TEST_F(BindingTest, AHostEventIsHandledAtTheNextFrameNotOnTheHostsThread) {
    boundTo("u1");
    signedOut();
    page->runAction(3);
    // Posts the event without hostEvent(), because that helper steps a frame and would hide the
    // moment being checked.
    host->runOnHostThread([] { naviteNotifyEvent(kSignedOut); });
    EXPECT_EQ(opts(400), 0u) << "nothing ran on the host's thread";
    step(1);
    EXPECT_EQ(opts(400), 1u);
}

TEST_F(BindingTest, AFreshPageStartsIdleSoALateSignInIsIgnored) {
    boundTo("");
    signedOut();
    page->runAction(3);
    ASSERT_EQ(page->getFacebookState(), State::kWaitingSignIn);
    pages()->popCurNormalLayer(false);
    // Releases the popped page before its successor is created, so the old page's wait cannot
    // answer the event.
    drainPool();
    // The member is pointed at the new page because the later checks go through it.
    page = GameSetViewController::create(-301000);
    pages()->pushNormalLayer(page, false);
    step(1);
    signedIn("u2");
    hostEvent(kSignedIn);
    EXPECT_EQ(page->getFacebookState(), State::kBindIdle);
    EXPECT_EQ(binds(), 0u);
}

// --- the bind reply -----------------------------------------------------------------------------

struct FailureCase {
    // Exactly one of dialog and toast is set in each case, and the test branches on dialog.
    const char* what;
    int code;  // 0: not injected, the emulation's own refusal
    const char* dialog;
    const char* toast;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class BindingFailures : public BindingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BindingFailures, ARefusedBindOffersTheSwitchOrToastsInYellow) {
    const FailureCase& c = GetParam();
    // Bound elsewhere on the server, though this copy of the player names no account.
    player()->facebookName = "Bob";
    signedIn("u2");
    // With code 0 nothing is scripted and the emulation answers by itself.
    if (c.code) replies->answer(kBind, ReplyInjector::errorReply(c.code, "Refused"));
    page->runAction(3);
    ASSERT_EQ(binds(), 1u);
    settle();
    if (c.dialog) {
        ASSERT_EQ(dialogTexts(), std::vector<std::string>{c.dialog}) << c.what;
        EXPECT_EQ(dialogs.shown()[0].style, 2) << c.what;
        EXPECT_EQ(page->getFacebookState(), State::kSwitchOffered) << c.what;
        // Its OK leads to a new sign-in.
        press(1);
        // The bind was sent without any sign-out, so this single one comes from the dialog's OK.
        EXPECT_EQ(opts(401), 1u) << c.what;
        EXPECT_EQ(page->getFacebookState(), State::kWaitingSignIn) << c.what;
    } else {
        EXPECT_TRUE(dialogTexts().empty()) << c.what;
        expectToast(c.toast, kGoodToast);
    }
    // No refusal may leave an account on the player, whichever way it was reported.
    EXPECT_EQ(player()->facebookId, "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Binding, BindingFailures,
    ::testing::Values(FailureCase{"68: the player is bound elsewhere", 68, kSwitchAgainText.c_str(), nullptr},
                      FailureCase{"69: the account is bound elsewhere", 69, kTakenText.c_str(), nullptr},
                      FailureCase{"another error", 12, nullptr, "Refused"},
                      FailureCase{"the emulation's refusal", 0, nullptr, DataManager::kUnknownError}));

TEST_F(BindingTest, ASuccessWithoutAPlayerKeepsTheHostPlayer) {
    signedIn("u2");
    // A reply that reports success but carries no object.
    replies->answer(kBind, ReplyInjector::objectReply(nullptr));
    // The pointer is kept to prove that the host player is not swapped for another one, or for
    // null, when there is nothing to take over.
    orn::Player* before = player();
    page->runAction(3);
    settle();
    EXPECT_EQ(player(), before);
    EXPECT_EQ(player()->facebookId, "");
    EXPECT_TRUE(dialogTexts().empty()) << ::testing::PrintToString(dialogTexts());
    expectToast(DataManager::kUnknownError, kGoodToast);
}

TEST_F(BindingTest, APageGoneBeforeTheBindReplyIsNotCalled) {
    signedIn("u2");
    replies->answer(kBind, ReplyInjector::objectReply(testing_support::amf(playerReply("u2", "Ann"))));
    page->runAction(3);
    ASSERT_EQ(binds(), 1u);
    pages()->popCurNormalLayer(false);
    // Cleared because the pool is drained next and the page may be gone after that.
    page = nullptr;
    drainPool();
    settle();
    EXPECT_TRUE(dialogTexts().empty()) << ::testing::PrintToString(dialogTexts());
    EXPECT_EQ(player()->facebookId, "") << "the reply reached no page";
    // Shows that the scripted reply was really used up. Without this check the test would also
    // pass if the reply had simply never arrived.
    EXPECT_EQ(replies->pending(kBind), 0u);
}

// --- localised texts ----------------------------------------------------------------------------

struct TextCase {
    const char* what;
    const char* stored;  // the strings file's "FACEBOOK_BIND_NAME_1"
    std::string shown;
};
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.what;
}

class BindingTexts : public BindingTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BindingTexts, AStoredTextIsFilledOnlyWhenItsConversionsFit) {
    const TextCase& c = GetParam();
    orn::I18nManager* strings = orn::I18nManager::instance();
    // Loading comes before the text is replaced, so that the strings file cannot overwrite the
    // case's value.
    if (!strings->isLoaded()) strings->loadLocalString(orn::I18nManager::DefaultLanguage);
    ASSERT_TRUE(strings->isLoaded());
    strings->setLocalStringByKey("FACEBOOK_BIND_NAME_1", c.stored);
    // Bound to u1 and signed in as u2 is the combination whose dialog is built from this text on
    // opening.
    boundTo("u1");
    signedIn("u2");
    page->runAction(3);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{c.shown}) << c.what;
}

// The stored text is used only when it takes exactly the two names, bound account first: "Bound to
// %s, now %s" becomes "Bound to Bob, now Ann". One %s too few, a %d or a %n makes the page fall
// back to its built-in text. In C formatting %n writes through its argument, so it must never
// reach the formatter.
INSTANTIATE_TEST_SUITE_P(Binding, BindingTexts,
                         ::testing::Values(TextCase{"one name only", "Bound to %s", kSwitchText},
                                           TextCase{"a write conversion", "Bound to %s %n %s", kSwitchText},
                                           TextCase{"a number", "Bound to %d, now %s", kSwitchText},
                                           TextCase{"both names", "Bound to %s, now %s",
                                                    "Bound to Bob, now Ann"}));

}  // namespace
