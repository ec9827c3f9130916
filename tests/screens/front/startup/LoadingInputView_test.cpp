/*
 * Works the name and password form on top of the login chooser through simulated typing and taps.
 * The fixture boots to the chooser and opens the form; a test then installs its recorder or
 * injected reply, presses a button and pumps frames until the reply has been handled. Without an
 * injected reply the emulation answers, and it refuses the form's login. The checks cover what is
 * sent, what an accepted reply stores, and that a refused one leaves the player at the chooser
 * with the typed text intact.
 */
#include "screens/front/startup/LoadingInputView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/Player.h"
#include "data/PlayerModel.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/EditBox.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/startup/ChooseLoginView.h"
#include "screens/front/startup/InitViewController.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"

namespace {

using orn::OrnASObject;
using startup_test::near;
using startup_test::StartupFixture;
using testing_support::commitEditBoxText;
using testing_support::ReplyInjector;
using testing_support::RequestRecorder;

// MD5 of "ABC", upper case.
constexpr const char* kDigestOfABC = "902FBDD2B1DF0C4F70B4A5D23525E932";

GameData* game() {
    return GameData::getInstance();
}

// Returns the object it was given, so that a value can be named and appended in one expression.
OrnASObject* keyed(OrnASObject* value, const char* key) {
    orn::setValueKey(value, key);
    return value;
}

OrnASObject* textOf(const char* text) {
    return OrnASObject::objectWithString(text, orn::kStringLength);
}

// A login reply of the server: the player (unless left out), its session token and credential.
OrnASObject* loginReply(bool withPlayer) {
    // The member called "password" carries the credential issued by the server, not what the
    // player typed. Leaving out the player gives a reply that looks successful but cannot be used.
    OrnASObject* object = OrnASObject::objectWithoutClassName(3);
    if (withPlayer) {
        orn::Player* player = orn::Player::createPlayer("Zed", 1001);
        player->uuid = "Zed";
        orn::appendAmfArgument(object, keyed(player->generateASObject(), "player"));
    }
    orn::appendAmfArgument(object, keyed(textOf("tok-z"), "sessionToken"));
    orn::appendAmfArgument(object, keyed(textOf("cred-z"), "password"));
    return object;
}

// Tests call open() first and assert its result, then type() and pressOk() on the form it
// returned. Input goes through the touch simulation, so the form's own handlers decide what
// happens.
class LoginForm : public StartupFixture {
protected:
    // The chooser with its hero choice gone, then the form of the given mode on it.
    LoadingInputView* open(int mode = LoadingInputView::kLoginMode) {
        if (!bootToChooser()) return nullptr;
        engine::NotificationCenter::getInstance().postNotification("TUTO_HIDE_HERO_ATTRIBUTE");
        ChooseLoginView* view = chooser();
        if (mode == LoadingInputView::kLoginMode) {
            // The chooser builds the login form itself and does not hand it back, so the form is
            // searched for among its children.
            view->enterPasswordView();
            return testing_support::findByType<LoadingInputView>(view);
        }
        // Other modes are built by hand. A mode that initWithType refuses gives null before
        // anything is added to the chooser.
        LoadingInputView* form = LoadingInputView::create(view->getTouchPriority() - 1000);
        if (!form || !form->initWithType(mode)) return nullptr;
        view->addChild(form, 100);
        return form;
    }
    bool type(LoadingInputView* form, const std::string& name, const std::string& password) {
        bool ok = commitEditBoxText(form->getNameBox(), name, touches);
        // The commit stands before "&& ok" so that the password is typed even when the name
        // failed. The create form has no password box, and the password is then ignored.
        if (form->getPasswordBox()) ok = commitEditBoxText(form->getPasswordBox(), password, touches) && ok;
        return ok;
    }
    bool pressOk(LoadingInputView* form) {
        return testing_support::tapMenuItem(form, LoadingInputView::kOkTag, touches);
    }
};

struct OkCase {
    const char* what;
    const char* name;
    const char* password;
    bool enabled;
};

class OkRule : public LoginForm, public ::testing::WithParamInterface<OkCase> {};

// OK needs 1 to 8 bytes of name and 1 to 12 bytes of password, counted in UTF-8. Three CJK
// characters take 3 bytes each, so 9 is too long; eleven plain letters and "é" make 11 + 2 = 13,
// one over although only 12 characters are visible.
TEST_P(OkRule, CountsBytes) {
    const OkCase& c = GetParam();
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->getOkButton()->isEnabled()) << "disabled at first";
    ASSERT_TRUE(type(form, c.name, c.password)) << c.what;
    // Text over the limit is not cut. The limit shows in the button alone, so the player can see
    // and shorten what was typed.
    EXPECT_EQ(form->getNameBox()->getText(), c.name) << "the box keeps every character";
    EXPECT_EQ(form->getOkButton()->isEnabled(), c.enabled) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    LoginForm, OkRule,
    ::testing::Values(OkCase{"three CJK characters are 9 bytes", "甲乙丙", "pw", false},
                      OkCase{"8 bytes", "abcdefgh", "pw", true},
                      OkCase{"a password of 12 bytes", "ab", "abcdefghijkl", true},
                      OkCase{"a password of 12 characters and 13 bytes", "ab", "abcdefghijké", false},
                      OkCase{"no name", "", "pw", false}, OkCase{"no password", "ab", "", false}));

TEST_F(LoginForm, TheBoxesAreSetUpAsTheFormAsks) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    for (engine::EditBox* box : {form->getNameBox(), form->getPasswordBox()}) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getContentSize(), engine::Size(162, 26));
        EXPECT_EQ(box->getFontName(), "Arial");
        EXPECT_EQ(box->getFontSize(), 14);
        EXPECT_EQ(box->getFontColor(), engine::Color3B(255, 247, 231));
        EXPECT_EQ(box->getReturnType(), engine::KeyboardReturnType::Done);
        EXPECT_EQ(testing_support::touchStateOf(box).priority, -102500);
    }
    EXPECT_EQ(form->getNameBox()->getMaxLength(), 8);
    EXPECT_EQ(form->getPasswordBox()->getMaxLength(), 12);
    EXPECT_EQ(form->getPasswordBox()->getInputFlag(), engine::EditBoxInputFlag::Password);
    EXPECT_EQ(form->getNameBox()->getPlaceHolder(), "请输入用户名");
    EXPECT_EQ(form->getPasswordBox()->getPlaceHolder(), "请输入密码");
    // A mode the form does not know is refused by the return value.
    EXPECT_FALSE(LoadingInputView::create(0)->initWithType(3));
}

TEST_F(LoginForm, OkSendsTheNameAndTheUpperCaseDigestAndReleasesThePlayer) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    // Planted so that the null check after the press proves a release; without it the player could
    // have been null all along.
    game()->setHostPlayer(orn::Player::createPlayer("Old", 1001));
    ASSERT_TRUE(type(form, "abc", "abc"));
    // Made after the boot, so that the form's login is the only request counted.
    RequestRecorder requests(*game()->dataManager);
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(pressOk(form));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    ASSERT_EQ(requests.requests().size(), 1u);
    const RequestRecorder::Request& login = requests.requests().front();
    EXPECT_EQ(login.action, "PlayerAction.login");
    EXPECT_FALSE(login.first);
    EXPECT_TRUE(login.showWaiting);
    EXPECT_TRUE(login.third);
    engine::Array* arguments = login.arguments.get()->getChildren();
    ASSERT_EQ(arguments->count(), 2u);
    EXPECT_EQ(static_cast<OrnASObject*>(arguments->objectAtIndex(0))->getStringValue(), "abc");
    // "abc" was typed but the digest of "ABC" is expected: the password is turned to upper case
    // before it is hashed, and the hex digits are upper case too.
    EXPECT_EQ(static_cast<OrnASObject*>(arguments->objectAtIndex(1))->getStringValue(), kDigestOfABC);
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
    // Lets the reply and its handling run, so that whatever they log is part of the search below.
    // Both letter cases of the digest are looked for.
    frames(12);
    for (const std::string& line : logs().lines()) {
        EXPECT_EQ(line.find(kDigestOfABC), std::string::npos) << line;
        EXPECT_EQ(line.find("902fbdd2b1df0c4f70b4a5d23525e932"), std::string::npos) << line;
    }
}

TEST_F(LoginForm, AnAcceptedLoginStoresTheCredentialAndEntersTheGame) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    // The answer must be in place before OK is pressed, or the emulation would answer with its
    // refusal.
    ReplyInjector replies(*game()->dataManager);
    replies.answer("PlayerAction.login", ReplyInjector::objectReply(loginReply(true)));
    ASSERT_TRUE(type(form, "Zed", "secret"));
    ASSERT_TRUE(pressOk(form));
    ASSERT_TRUE(runUntil([] { return game()->enteredGame; }, 60)) << ::testing::PrintToString(statesSeen());
    const std::vector<int> states = statesSeen();
    EXPECT_NE(std::find(states.begin(), states.end(), 30), states.end());
    EXPECT_EQ(game()->sessionToken, "tok-z");
    EXPECT_EQ(game()->getHostPlayer()->getUuid(), "Zed");
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey("PLAYER_UUID"), "Zed");
    // What is kept for the next start is the credential from the reply, not the typed password.
    // Neither may appear in the log.
    EXPECT_EQ(ProtectedCredential::load(), "cred-z");
    EXPECT_FALSE(logs().mentions("cred-z"));
    EXPECT_FALSE(logs().mentions("secret"));
}

TEST_F(LoginForm, ARefusalHidesTheBoxesUntilTheDialogIsClosed) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(type(form, "abc", "abc"));
    // The emulation does not answer the login: -1.
    ASSERT_TRUE(pressOk(form));
    // The reply arrives some frames after the press, so the dialog has to be waited for.
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }, 30));
    for (engine::EditBox* box : {form->getNameBox(), form->getPasswordBox()}) {
        EXPECT_FALSE(box->isVisible());
        // The placeholder is emptied as well as the box hidden, so both must come back when the
        // dialog closes.
        EXPECT_EQ(box->getPlaceHolder(), "");
    }
    ASSERT_TRUE(dialogs.press(0, 1));
    for (engine::EditBox* box : {form->getNameBox(), form->getPasswordBox()}) EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(form->getNameBox()->getPlaceHolder(), "请输入用户名");
    EXPECT_EQ(form->getPasswordBox()->getPlaceHolder(), "请输入密码");
    // The typed text survives the refusal, which lets the player correct it and try again without
    // leaving the chooser's state.
    EXPECT_EQ(form->getNameBox()->getText(), "abc");
    EXPECT_EQ(form->getPasswordBox()->getText(), "abc");
    EXPECT_EQ(screen()->getState(), 26);
}

// The reply has a token and a credential but no player. It must be rejected as a whole: keeping
// either value would leave a half-finished login behind.
TEST_F(LoginForm, ALoginReplyWithoutAPlayerIsAFailure) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    ReplyInjector replies(*game()->dataManager);
    replies.answer("PlayerAction.login", ReplyInjector::objectReply(loginReply(false)));
    ASSERT_TRUE(type(form, "Zed", "secret"));
    ASSERT_TRUE(pressOk(form));
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }, 30));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DataManager::kUnknownError});
    EXPECT_FALSE(form->getNameBox()->isVisible());
    // Gives the start-up screen time to move on if the reply had been accepted; state 26 must
    // still hold afterwards.
    frames(30);
    EXPECT_EQ(screen()->getState(), 26);
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
    EXPECT_EQ(game()->sessionToken, "");
    EXPECT_EQ(game()->autoLoginCredential, "");
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey("PLAYER_UUID"), "");
}

TEST_F(LoginForm, BackAndTheBackKeyRemoveTheForm) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(testing_support::tapMenuItem(form, LoadingInputView::kBackTag, touches));
    // No frame runs between the tap and this check, so the form must be removed at once. The
    // pointer to it is not used again.
    EXPECT_EQ(testing_support::findByType<LoadingInputView>(chooser()), nullptr);
    // Opens a second form, because the first press has already removed the one above. The back key
    // must then do the same as the button, with the same sound.
    chooser()->enterPasswordView();
    ASSERT_NE(testing_support::findByType<LoadingInputView>(chooser()), nullptr);
    touches.backKey();
    EXPECT_EQ(testing_support::findByType<LoadingInputView>(chooser()), nullptr);
    EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"sounds/close.wav", "sounds/close.wav"}));
}

TEST_F(LoginForm, TheRandomNameFillsTheBoxAndAnEmptyOneChangesNothing) {
    LoadingInputView* form = open(LoadingInputView::kCreateMode);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getPasswordBox(), nullptr);
    RequestRecorder requests(*game()->dataManager);
    ASSERT_TRUE(testing_support::tapMenuItem(form, LoadingInputView::kRandomNameTag, touches));
    // The request is marked pending until its reply is handled, which gives the waits in this test
    // their end.
    EXPECT_TRUE(form->isRandomNamePending());
    EXPECT_EQ(requests.actions(), std::vector<std::string>{"PlayerAction.getRandomPlayerName"});
    ASSERT_TRUE(runUntil([&] { return !form->isRandomNamePending(); }, 30));
    EXPECT_EQ(form->getNameBox()->getText(), "PLAYER");
    // "PLAYER" is 6 bytes and fits the limit of 8, so OK becomes enabled although nothing was
    // typed.
    EXPECT_TRUE(form->getOkButton()->isEnabled());

    // A fresh form with an empty box, so that the second reply is not judged against the name
    // already filled in. The first form must not be touched after its removal below.
    LoadingInputView* other = LoadingInputView::create(chooser()->getTouchPriority() - 1000);
    ASSERT_TRUE(other->initWithType(LoadingInputView::kCreateMode));
    form->removeFromParentAndCleanup(true);
    chooser()->addChild(other, 100);
    ReplyInjector replies(*game()->dataManager);
    OrnASObject* empty = OrnASObject::objectWithoutClassName(1);
    orn::appendAmfArgument(empty, keyed(textOf(""), "name"));
    replies.answer("PlayerAction.getRandomPlayerName", ReplyInjector::objectReply(empty));
    ASSERT_TRUE(testing_support::tapMenuItem(other, LoadingInputView::kRandomNameTag, touches));
    // An empty name still ends the pending mark; otherwise the button's request would seem to run
    // forever. The box stays as it was and no dialog appears.
    ASSERT_TRUE(runUntil([&] { return !other->isRandomNamePending(); }, 30));
    EXPECT_EQ(other->getNameBox()->getText(), "");
    EXPECT_FALSE(other->getOkButton()->isEnabled());
    EXPECT_TRUE(dialogs.texts().empty());
}

TEST_F(LoginForm, TheScreenshotShowsTheFieldsAndTheDisabledOk) {
    LoadingInputView* form = open();
    ASSERT_NE(form, nullptr);
    // One frame is needed to draw the newly opened form before the picture is taken.
    frames(1);
    const startup_test::Shot shot = screenshot("form.png");
    ASSERT_NE(shot.image, nullptr);
    // Each field's picture beside its box, the disabled OK beside its label, the backdrop's corner.
    EXPECT_TRUE(near(shot.at(62, 300), 0x8C, 0x5A, 0x28)) << shot.at(62, 300);
    EXPECT_TRUE(near(shot.at(62, 244), 0x8C, 0x5A, 0x28)) << shot.at(62, 244);
    EXPECT_TRUE(near(shot.at(72, 184), 0x8C, 0x8C, 0x8C)) << shot.at(72, 184);
    EXPECT_TRUE(near(shot.at(2, 2), 0x3C, 0x3C, 0xDC)) << shot.at(2, 2);
    // Both boxes show their placeholder text: ink inside the name field's box.
    int ink = 0;
    // Samples every half point: 308 columns by 32 rows, 9856 in all. Each sample that differs from
    // the field's colour counts as ink, and asking for more than 20 keeps a few stray pixels from
    // passing as text.
    for (float x = 84; x < 238; x += 0.5f)
        for (float y = 292; y < 308; y += 0.5f) ink += !near(shot.at(x, y), 0x8C, 0x5A, 0x28);
    EXPECT_GT(ink, 20);
}

TEST_F(LoginForm, WithoutAStartUpScreenNothingIsSent) {
    LoadingInputView* form = open(LoadingInputView::kCreateMode);
    ASSERT_NE(form, nullptr);
    RequestRecorder requests(*game()->dataManager);
    // The pointer is cleared only around the call and put back straight after, so that the fixture
    // finds its screen again when the test ends.
    InitScreenRole* start = game()->initScreen;
    game()->initScreen = nullptr;
    // Called directly instead of through OK, which keeps the time without a screen down to this
    // one call. The attempt must end in a log line and send no request.
    form->createPlayer("Ayla");
    game()->initScreen = start;
    EXPECT_TRUE(requests.requests().empty());
    EXPECT_TRUE(logs().mentions("account creation: no start-up screen"));
}

}  // namespace
