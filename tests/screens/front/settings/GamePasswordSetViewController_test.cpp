// The password page on the running scene: its two modes, the fields typed through the dispatcher, the
// input rules, the digests it sends, the reply with the protected credential, the forced first
// password that locks the tabs without ever leaving them locked, and both modes' screenshots.
#include "screens/front/settings/GamePasswordSetViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/SystemConfig.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/MenuItem.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/screens/front/settings/AccountPagesFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenShot.h"
#include "ui/kit/MenuItemImageLabel1.h"

namespace {

using settings_test::AccountPageTest;
using settings_test::PageSetup;
using testing_support::ReplyInjector;
using Page = GamePasswordSetViewController;

// Puts password pages on the settings page's layer stack and checks what they show, send and leave
// behind. A test writes an account into the shared player, opens a page, types into its fields and
// taps a menu item; settle() then lets the reply arrive. A reply has to be registered before that,
// and with none registered the emulation answers -1. Results are read from the game state, the
// stored settings, the toasts, the message dialogs and the log. Since that state is shared, the
// loops over cases let one page go before the next opens and clear the records they compare
// exactly.
constexpr const char* kAction = "PlayerAction.changePassword";
// Expected for "Secret7", and also for "secret7" and "SECRET7": the digest tests rely on letter
// case making no difference to it.
constexpr const char* kHashOfSecret7 = "A3C5FDFCC58E479F79E25FCFFCEC46D0";
// What the reply hands back: the new login and session.
constexpr const char* kNewCredential = "P2";
constexpr const char* kNewToken = "session-token-77";

GameData* game() {
    return GameData::getInstance();
}

// Fetches the instance on each call instead of keeping a reference, because a test drops it with
// resetInstance() and must then reach the one reloaded from the file.
engine::UserDefault& settings() {
    return engine::UserDefault::getInstance();
}

// The two player fields that decide how the page opens. A zero passwordChangeTime gives set mode,
// a non-zero one change mode. Zero together with a non-empty facebookId makes the password forced
// while the setting asks for it. The defaults therefore give an unforced page for a first
// password.
struct Account {
    int passwordChangeTime = 0;
    const char* facebookId = "";
};

class PasswordTest : public AccountPageTest {
protected:
    explicit PasswordTest(PageSetup setup = PageSetup()) : AccountPageTest(setup) {}
    // The tutorial director is a shared instance, so a stage set by the lesson test would carry
    // over into later tests without this reset.
    void TearDown() override {
        TutoHelper::getInstance()->reset();
        AccountPageTest::TearDown();
    }
    // Writes the account into the player before the page is created and stacked, so the page finds
    // it at both points. The returned pointer holds no reference; a test that reads the page after
    // it has closed must keep it in a Retained.
    Page* open(Account account = Account()) {
        player()->passwordChangeTime = account.passwordChangeTime;
        player()->facebookId = account.facebookId;
        Page* page = Page::create(-301000);
        stack(page);
        return page;
    }
    // The empty facebookId matters as much as the time: it keeps these pages clear of the forced
    // case.
    Page* openChangeMode() { return open(Account{1600000000, ""}); }
    // Types the texts into the mode's fields, top first.
    void fill(Page* page, const std::vector<std::string>& texts) {
        std::vector<engine::EditBox*> fields;
        // The current-password field is null in set mode, so that mode takes two texts and change
        // mode three.
        if (page->getMode() == Page::kChangeMode) fields.push_back(page->getCurrentField());
        fields.push_back(page->getNewField());
        fields.push_back(page->getConfirmField());
        // A wrong number of texts stops here, before texts[i] could run past the end. The
        // assertion leaves only this helper: the calling test records the failure and carries on.
        ASSERT_EQ(fields.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_TRUE(type(fields[i], texts[i])) << i;
    }
    // Collects the visible fields, top first, and skips the null current field of set mode. An
    // empty result means that the whole form is hidden, which is how the tests see that a message
    // or a running request covers it.
    static std::vector<engine::EditBox*> shownFields(Page* page) {
        std::vector<engine::EditBox*> shown;
        for (engine::EditBox* field : {page->getCurrentField(), page->getNewField(), page->getConfirmField()})
            if (field && field->isVisible()) shown.push_back(field);
        return shown;
    }
    // Compares addresses without reading the page, so the answer does not depend on the page still
    // being alive after it was popped.
    bool stacked(Page* page) const {
        const auto& stack = settingsPage->getLayerStack();
        return std::find(stack.begin(), stack.end(), page) != stack.end();
    }
    // A success reply with the player and, when given, the new session and login.
    static orn::OrnASObject* success(bool withToken, bool withCredential) {
        // The time 1600000100 differs from both the 0 and the 1600000000 the tests open with, so
        // finding it in the player proves that the reply's player was taken over. The object stays
        // open here and gets its closing brace after the optional members.
        std::string json = std::string(R"({"player":)") + playerJson(R"("passwordChangeTime":1600000100)");
        if (withToken) json += std::string(R"(,"sessionToken":")") + kNewToken + "\"";
        if (withCredential) json += std::string(R"(,"password":")") + kNewCredential + "\"";
        return ReplyInjector::objectReply(testing_support::amf(json + "}"));
    }
    // Sends a valid first password and lets the reply arrive.
    void sendAndAnswer(Page* page) {
        // Two texts fit set mode only; in change mode fill() would stop on the count.
        fill(page, {"Secret7", "Secret7"});
        ASSERT_TRUE(tapItem(page, Page::kOkTag));
        // Counts all requests recorded so far, so a test that sends twice must clear the record
        // before it calls this helper again.
        ASSERT_EQ(sentCount(kAction), 1u);
        settle();
    }
};

// --- the modes -----------------------------------------------------------------------------------

TEST_F(PasswordTest, TheModeFollowsThePasswordChangeTime) {
    struct Case {
        int passwordChangeTime;
        int mode;
        int shownBackground, hiddenBackground;
        std::size_t fields;
    };
    // The background tags are swapped between the two rows: the background one mode shows is the
    // one the other must hide, so a page showing both fails.
    const Case cases[] = {
        {0, Page::kSetMode, Page::kSetBackgroundTag, Page::kChangeBackgroundTag, 2},
        {1600000000, Page::kChangeMode, Page::kChangeBackgroundTag, Page::kSetBackgroundTag, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passwordChangeTime);
        Page* page = open(Account{c.passwordChangeTime, ""});
        EXPECT_EQ(page->getMode(), c.mode);
        EXPECT_TRUE(testing_support::isShown(page->getChildByTag(c.shownBackground)));
        EXPECT_FALSE(page->getChildByTag(c.hiddenBackground)->isVisible());
        // In set mode the field must be absent, not merely hidden, which is why the helpers here
        // test for null before they use it.
        EXPECT_EQ(page->getCurrentField() != nullptr, c.mode == Page::kChangeMode);
        const std::vector<engine::EditBox*> fields = shownFields(page);
        ASSERT_EQ(fields.size(), c.fields);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            engine::EditBox* field = fields[i];
            EXPECT_EQ(field->getContentSize(), engine::Size(120, 30));
            EXPECT_EQ(field->getInputFlag(), engine::EditBoxInputFlag::Password);
            EXPECT_EQ(field->getMaxLength(), 12);
            EXPECT_EQ(field->getReturnType(), engine::KeyboardReturnType::Done);
            EXPECT_EQ(field->getPlaceHolder(), "");
            EXPECT_EQ(field->getBackground(), nullptr);
            // The fields sit 500 below the -301000 that open() passes to create().
            EXPECT_EQ(testing_support::touchStateOf(field).priority, -301500);
            if (i > 0) {
                // Y grows upwards, so a smaller value is further down. This also confirms the
                // top-first order that fill() and shownFields() depend on.
                EXPECT_LT(field->getPositionY(), fields[i - 1]->getPositionY()) << "one under the other";
            }
        }
        EXPECT_FALSE(page->getOkButton()->isEnabled());
        EXPECT_FALSE(page->isForcing()) << "no outside sign-in";
        EXPECT_FALSE(game()->tabSwitchLocked);
        settingsPage->popNormalLayer(page, false);
    }
}

// --- typing and the OK button --------------------------------------------------------------------

TEST_F(PasswordTest, OkIsEnabledOnlyWhileEveryFieldOfTheModeHoldsOneToTwelveBytes) {
    struct Case {
        bool change;
        std::vector<std::string> texts;
        bool enabled;
    };
    // Five CJK characters fit the twelve-character field but are fifteen bytes.
    const std::string fifteenBytes = "密码密码密";
    // The button looks at byte counts only. "a" and "b" differ and are too short for a password,
    // yet they enable it, because matching and the lower limit of six are checked after the tap.
    // Four CJK characters of three bytes make 12 and pass; five make 15 and do not, in the current
    // field as well as in a new one.
    const Case cases[] = {
        {false, {"a", "b"}, true},
        {false, {"abcdefghijkl", "abcdefghijkl"}, true},
        {false, {"abcde", "abcde"}, true},  // too short for the rules, still enabled
        {false, {"abc", ""}, false},
        {false, {"", "abc"}, false},
        {false, {fifteenBytes, "abc"}, false},
        {false, {"密码密码", "abc"}, true},  // twelve bytes
        {true, {"", "abcdef", "abcdef"}, false},
        {true, {"old", "abcdef", "abcdef"}, true},
        {true, {fifteenBytes, "abcdef", "abcdef"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.texts));
        Page* page = c.change ? openChangeMode() : open();
        fill(page, c.texts);
        EXPECT_EQ(page->getOkButton()->isEnabled(), c.enabled);
        settingsPage->popNormalLayer(page, false);
    }
}

// The checks run in a fixed order: empty current password, empty new one, empty confirmation,
// length and characters of the new one, then equality. The first broken rule gives the message and
// ends the attempt, so one dialog appears even when several rules are broken.
TEST_F(PasswordTest, TheInputRulesRefuseInTheirOrderAndSendNothing) {
    struct Case {
        bool change;
        std::vector<std::string> texts;
        const char* message;
    };
    // The second row breaks three rules at once: no current password, a new one of three letters
    // and a different confirmation. Only the first is reported. The last row differs in the case
    // of one letter and is still a mismatch, so the typed texts are compared and not their
    // digests, which ignore case.
    const Case cases[] = {
        // An empty current password comes before every other rule.
        {true, {"", "", ""}, "请输入原始密码"},
        {true, {"", "abc", "abcdef"}, "请输入原始密码"},
        {false, {"", "abcdef"}, "请输入密码"},
        {true, {"old", "", "abcdef"}, "请输入密码"},
        {false, {"abcdef", ""}, "请输入确认密码"},
        {false, {"abcde", "abcde"}, "请输入6-12位数字、字母或者符号"},
        {false, {"密码密码密", "密码密码密"}, "请输入6-12位数字、字母或者符号"},
        {false, {"abcdef", "abcdeg"}, "两次密码输入不一致"},
        {true, {"old", "abcdefghijkl", "abcdefghijkL"}, "两次密码输入不一致"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.texts));
        Page* page = c.change ? openChangeMode() : open();
        fill(page, c.texts);
        // Disabled OK buttons are passed by: the rules stand on their own.
        if (c.change)
            page->modifyPassword();
        else
            page->setPassword();
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(shownFields(page).empty()) << "the fields stay hidden under the message";
        EXPECT_EQ(sentCount(kAction), 0u);
        // The message is answered before its page is popped, so the next case starts without it
        // and can expect exactly one text.
        ASSERT_TRUE(dialogs.press(0, 1));
        step(1);
        settingsPage->popNormalLayer(page, false);
    }
}

// The button's limit and the rule's limit differ on purpose in this case: five bytes lie within
// the 1 to 12 that enable OK but below the 6 the rule asks for. Here the refusal is reached
// through a real tap, not by calling the page's method.
TEST_F(PasswordTest, AFiveBytePasswordEnablesOkAndIsRefusedByTheRule) {
    Page* page = open();
    fill(page, {"abcde", "abcde"});
    ASSERT_TRUE(tapItem(page, Page::kOkTag));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"请输入6-12位数字、字母或者符号"});
    EXPECT_EQ(sentCount(kAction), 0u);
}

// Hiding the form under a message must not empty it. All three texts have to come back, the
// current password included, so that a player can correct one field without typing the others
// again.
TEST_F(PasswordTest, ConfirmingAMismatchShowsTheFieldsAgainWithTheirTexts) {
    Page* page = openChangeMode();
    fill(page, {"old-one", "abcdef", "abcdefg"});
    ASSERT_TRUE(tapItem(page, Page::kOkTag));
    ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"两次密码输入不一致"});
    EXPECT_TRUE(shownFields(page).empty());
    ASSERT_TRUE(dialogs.press(0, 1));
    step(1);
    const std::vector<engine::EditBox*> fields = shownFields(page);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->getText(), "old-one");
    EXPECT_EQ(fields[1]->getText(), "abcdef");
    EXPECT_EQ(fields[2]->getText(), "abcdefg");
}

// --- the request ---------------------------------------------------------------------------------

TEST_F(PasswordTest, EachModeSendsTheDigestsItNeeds) {
    struct Case {
        bool change;
        std::vector<std::string> texts;
        // The new password's digest comes first and the current one's second. The second case
        // cannot show this, as both its digests are equal; the third can, because its current
        // password gives a different one.
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        // A first password has no current one: an empty text, not the digest of one.
        {false, {"Secret7", "Secret7"}, {kHashOfSecret7, ""}},
        {true, {"secret7", "Secret7", "Secret7"}, {kHashOfSecret7, kHashOfSecret7}},
        {true, {"p@ss-word_1", "SECRET7", "SECRET7"}, {kHashOfSecret7, "0049E80FD97E344AE5BFF43689A88119"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.texts));
        // Requests and log lines pile up over the cases. Without clearing them, sentTexts() would
        // also return the digests of earlier rounds and the log search would cover their lines
        // too.
        requests->clear();
        logs().clear();
        Page* page = c.change ? openChangeMode() : open();
        fill(page, c.texts);
        // Created after the typing, so what it records belongs to the tap.
        testing_support::SoundRecorder sounds;
        ASSERT_TRUE(tapItem(page, Page::kOkTag));
        EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
        EXPECT_EQ(sentTexts(kAction), c.sent);
        EXPECT_TRUE(shownFields(page).empty()) << "hidden while the request runs";
        // The empty text sent for a first password is no digest, so it is left out of the log
        // search.
        for (const std::string& digest : c.sent)
            if (!digest.empty()) {
                EXPECT_FALSE(logs().mentions(digest));
            }
        for (const std::string& text : c.texts) EXPECT_FALSE(logs().mentions(text)) << text;
        settingsPage->popNormalLayer(page, false);
        settle();  // the emulation's -1 reaches no page
    }
}

// --- the reply -----------------------------------------------------------------------------------

TEST_F(PasswordTest, ASuccessStoresTheNewLoginProtectedForTheBoundAccount) {
    // The stored id has to match the player, and a login has to be stored already, for the account
    // to count as bound. That is asserted before the page opens, because the new login reaches the
    // storage for the bound account but not for another one.
    settings().setStringForKey("PLAYER_UUID", settings_test::kPlayerUuid);
    ASSERT_TRUE(ProtectedCredential::store(settings_test::kCredential));
    ASSERT_TRUE(game()->isCurUserBind());
    Page* page = open();
    replies->answer(kAction, success(true, true));
    sendAndAnswer(page);

    EXPECT_EQ(game()->autoLoginCredential, kNewCredential);
    EXPECT_EQ(game()->sessionToken, kNewToken);
    engine::UserDefault::resetInstance();  // from the file: flushed
    // The stored text may neither equal the new login nor contain it, yet load() must turn it back
    // into that login. Reading after the reset shows that both hold for what was written to the
    // file, not just for values in memory.
    const std::string stored = settings().getStringForKey("PLAYER_SERVER_PASSWORD");
    EXPECT_FALSE(stored.empty());
    EXPECT_NE(stored, kNewCredential);
    EXPECT_EQ(stored.find(kNewCredential), std::string::npos);
    EXPECT_EQ(ProtectedCredential::load(), kNewCredential);
    EXPECT_EQ(player()->passwordChangeTime, 1600000100) << "the reply's player is the host";
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].text, "密码设置成功");
    EXPECT_EQ(toasts()[0].colour, kPlainToast);
    EXPECT_FALSE(stacked(page)) << "popped";
    // Covers what came with the reply as well as what was typed and sent.
    for (const char* secret : {kNewCredential, kNewToken, kHashOfSecret7, "Secret7"})
        EXPECT_FALSE(logs().mentions(secret)) << secret;
}

// The settings hold the login of a different account, so the success may change the running
// session but not the storage. The raw stored text is compared as well as the loaded login, which
// also catches a rewrite that changes the text but still loads to the same value.
TEST_F(PasswordTest, AChangeSaysSoAndAnotherAccountsStoredLoginStaysAsItWas) {
    settings().setStringForKey("PLAYER_UUID", "someone-else");
    ASSERT_TRUE(ProtectedCredential::store(settings_test::kCredential));
    const std::string before = settings().getStringForKey("PLAYER_SERVER_PASSWORD");
    Page* page = openChangeMode();
    replies->answer(kAction, success(true, true));
    fill(page, {"old-pass", "Secret7", "Secret7"});
    ASSERT_TRUE(tapItem(page, Page::kOkTag));
    settle();
    EXPECT_EQ(game()->autoLoginCredential, kNewCredential) << "the game state changes";
    EXPECT_EQ(settings().getStringForKey("PLAYER_SERVER_PASSWORD"), before);
    EXPECT_EQ(ProtectedCredential::load(), settings_test::kCredential);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].text, "密码修改成功");
    EXPECT_FALSE(stacked(page));
}

// The session and the login are optional in a reply. When they are missing, the old values must
// stay instead of being overwritten with empty ones, and the log must say so without printing
// them. The token gets a known value first, so that keeping it can be told from clearing it.
TEST_F(PasswordTest, ASuccessWithoutLoginOrSessionKeepsTheOldOnes) {
    settings().setStringForKey("PLAYER_UUID", settings_test::kPlayerUuid);
    ASSERT_TRUE(ProtectedCredential::store(settings_test::kCredential));
    game()->sessionToken = "old-token";
    Page* page = open();
    replies->answer(kAction, success(false, false));
    sendAndAnswer(page);
    EXPECT_EQ(game()->autoLoginCredential, settings_test::kCredential);
    EXPECT_EQ(ProtectedCredential::load(), settings_test::kCredential);
    EXPECT_EQ(game()->sessionToken, "old-token");
    EXPECT_TRUE(logs().mentions("the old one is kept"));
    EXPECT_FALSE(logs().mentions(settings_test::kCredential));
    EXPECT_FALSE(logs().mentions("old-token"));
    // The rest of the success runs.
    EXPECT_EQ(player()->passwordChangeTime, 1600000100);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_FALSE(stacked(page));
}

TEST_F(PasswordTest, DuringALessonASuccessShowsTheNextStepOnce) {
    // The second round is the counter-check: with the tutorial finished, the same success must
    // leave the step index at 0.
    for (const bool lesson : {true, false}) {
        SCOPED_TRACE(lesson ? "in a lesson" : "no lesson");
        TutoHelper* director = TutoHelper::getInstance();
        director->reset();
        // Set between reset(), which clears what the previous round left, and initTutoLayer(), so
        // that the layer is set up with this round's stage.
        director->stage = lesson ? 5000 : TutoHelper::kFinishedStep;
        director->initTutoLayer();
        // sendAndAnswer() expects exactly one request, so the first round's must go.
        requests->clear();
        Page* page = open();
        replies->answer(kAction, success(true, true));
        sendAndAnswer(page);
        // Exactly 1 in a lesson: 0 would mean that the step was not shown, 2 that it was shown
        // twice.
        EXPECT_EQ(director->stepIndex, lesson ? 1 : 0);
    }
}

// Without a registered reply the request is refused. An unforced page closes even so, unlike a
// forced one, and the login in the game state stays as it was.
TEST_F(PasswordTest, ARefusalToastsAndClosesThePage) {
    Page* page = open();
    sendAndAnswer(page);  // the emulation answers -1
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].colour, kGoodToast) << "style 1";
    EXPECT_FALSE(stacked(page));
    EXPECT_EQ(game()->autoLoginCredential, settings_test::kCredential);
}

// The page is off the stack as soon as the tap returns; no settle() is needed in between.
TEST_F(PasswordTest, CancelPlaysItsSoundAndClosesThePage) {
    engine::Retained<Page> held(open());  // read after it has gone
    Page* page = held.get();
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(page, Page::kCancelTag));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    EXPECT_TRUE(shownFields(page).empty());
    EXPECT_FALSE(stacked(page));
}

TEST_F(PasswordTest, APageClosedWhileItsRequestRunsIsNotCalledBack) {
    // The reference keeps the page usable for the tap and the pop. It must be dropped before
    // settle(), or the page would still be alive when the reply comes and the test would show
    // nothing about a destroyed one.
    engine::Retained<Page> page(open());
    replies->answer(kAction, success(true, true));
    fill(page.get(), {"Secret7", "Secret7"});
    ASSERT_TRUE(tapItem(page.get(), Page::kOkTag));
    settingsPage->popNormalLayer(page.get(), false);
    page.reset();  // gone before the reply
    settle();
    // A success reply was registered, so no toast and an unchanged login mean that its handler did
    // not run.
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(game()->autoLoginCredential, settings_test::kCredential);
}

// --- the forced first password --------------------------------------------------------------------

class ForcedPassword : public PasswordTest {
protected:
    // Leaves the force setting as the fixture has it. The tests using this helper need it to be
    // on, since without it the page would open unforced.
    Page* openForced() { return open(Account{0, "fb-42"}); }
};

TEST_F(ForcedPassword, OnlyAnOutsideSignInWithoutPasswordIsForcedWhileTheSettingAsks) {
    struct Case {
        Account account;
        int setting;
        bool forced;
    };
    // The first row meets all three conditions: no password yet, an outside sign-in and the
    // setting at 1. Each later row breaks exactly one of them, in the order facebookId,
    // passwordChangeTime, setting, and none of those may lock the tabs.
    const Case cases[] = {{{0, "fb-42"}, 1, true},
                          {{0, ""}, 1, false},
                          {{1600000000, "fb-42"}, 1, false},
                          {{0, "fb-42"}, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.account.passwordChangeTime << " " << c.account.facebookId
                                          << " setting " << c.setting);
        // Must be in place before the page opens, as the lock is read straight afterwards.
        game()->systemConfig->needforceSetPassowrd = c.setting;
        Page* page = open(c.account);
        EXPECT_EQ(game()->tabSwitchLocked, c.forced);
        EXPECT_EQ(page->isForcing(), c.forced);
        // The parent can take even a forced page away directly; what a forced page refuses is
        // Cancel and closeCurLayer(). The tabs have to be free after this pop too, or the next
        // case would start locked.
        settingsPage->popNormalLayer(page, false);
        EXPECT_FALSE(game()->tabSwitchLocked) << "the page's going unlocks";
    }
}

// Three ways out are tried in turn: the Cancel item, closing from the container and closing the
// page itself. A refused Cancel must do nothing at all, so there is no sound and both fields stay
// visible.
TEST_F(ForcedPassword, NeitherCancelNorTheBackKeyRoadClosesThePage) {
    engine::Retained<Page> held(openForced());  // readable even when a fault lets it go
    Page* page = held.get();
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(page, Page::kCancelTag));
    // The back key reaches the container, which hands it to the settings page.
    pages()->closeCurLayer();
    page->closeCurLayer();
    settle();
    EXPECT_TRUE(sounds.effects().empty());
    EXPECT_TRUE(stacked(page));
    // The settings page must survive as well. If the back key closed it, the forced page would go
    // with it.
    ASSERT_EQ(pages()->getLayerStack().size(), 1u);
    EXPECT_EQ(pages()->getLayerStack()[0], settingsPage);
    EXPECT_EQ(shownFields(page).size(), 2u);
    EXPECT_TRUE(game()->tabSwitchLocked);
}

// A forced page treats a refusal differently from an unforced one: it stays, shows its fields
// again and keeps the tabs locked. The second attempt runs on the same page without new typing,
// and its success must both unlock the tabs and close the page.
TEST_F(ForcedPassword, ARefusalKeepsThePageOpenToTryAgainAndASuccessUnlocks) {
    engine::Retained<Page> held(openForced());
    Page* page = held.get();
    sendAndAnswer(page);  // -1
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].colour, kGoodToast);
    EXPECT_TRUE(stacked(page));
    EXPECT_EQ(shownFields(page).size(), 2u) << "ready for another try";
    EXPECT_TRUE(game()->tabSwitchLocked);

    requests->clear();
    replies->answer(kAction, success(true, true));
    ASSERT_TRUE(tapItem(page, Page::kOkTag)) << "the texts are still there";
    settle();
    EXPECT_FALSE(game()->tabSwitchLocked);
    EXPECT_FALSE(stacked(page));
    // Now the back key closes the settings page again.
    pages()->closeCurLayer();
    settle();
    EXPECT_TRUE(pages()->getLayerStack().empty());
}

// Clearing the container uses none of the page's own ways of closing, so the unlocking has to be
// tied to the page going away and not to Cancel or a success. Otherwise the tabs would stay locked
// with no page left to free them.
TEST_F(ForcedPassword, APageTakenAwayByOtherMeansUnlocksTheTabs) {
    openForced();
    ASSERT_TRUE(game()->tabSwitchLocked);
    pages()->clearAllChild();
    step(2);
    EXPECT_FALSE(game()->tabSwitchLocked);
}

// --- the pictures --------------------------------------------------------------------------------

class PasswordShot : public PasswordTest {
protected:
    PasswordShot() : PasswordTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(PasswordShot, BothModesDrawTheirBackgroundFieldsAndButtons) {
    struct Case {
        Account account;
        const char* file;
        unsigned background;
    };
    // The modes have different background colours, so a page drawn with the wrong mode's image
    // fails the comparison.
    const Case cases[] = {{{0, ""}, "password_set.png", 0x7896C8},
                          {{1600000000, ""}, "password_change.png", 0xB48CC8}};
    const testing_support::Rgb button = testing_support::rgbFromHex(0xF0C85A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Page* page = open(c.account);
        // The number of texts has to follow the mode, or fill() stops. Filled fields also leave OK
        // enabled for the picture.
        fill(page, std::vector<std::string>(page->getMode() == Page::kChangeMode ? 3 : 2, "abcdef"));
        step(1);
        testing_support::ScreenShot shot(c.file);
        ASSERT_TRUE(shot.ok());
        // Serves for the fields too. They have no background of their own, so pixels in a field's
        // box that differ from this colour come from its text.
        const testing_support::Rgb background = testing_support::rgbFromHex(c.background);
        EXPECT_TRUE(testing_support::nearColour(shot.at(40, 330), background));
        EXPECT_TRUE(testing_support::nearColour(shot.at(280, 200), background));
        for (int tag : {Page::kOkTag, Page::kCancelTag}) {
            auto* item = dynamic_cast<MenuItemImageLabel1*>(testing_support::findByTag(page, tag));
            ASSERT_NE(item, nullptr);
            // Two checks per button: enough of its box has the button colour, and the label's box
            // holds some pixels of another colour. The first shows that the image is drawn, the
            // second that its text is on it.
            EXPECT_GT(shot.countNear(testing_support::worldBox(item), button), 1500) << tag;
            EXPECT_GT(shot.countUnlike(testing_support::worldBox(item->getLabel()), button), 20) << tag;
        }
        // The masked texts of the fields.
        for (engine::EditBox* field : shownFields(page))
            EXPECT_GT(shot.countUnlike(testing_support::worldBox(field), background), 20);
        // Popped and stepped once so that the next mode's picture does not contain this page.
        settingsPage->popNormalLayer(page, false);
        step(1);
    }
}

}  // namespace
