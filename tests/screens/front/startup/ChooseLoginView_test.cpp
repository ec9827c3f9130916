/*
 * Drives the login chooser in a booted start-up screen: the hero choice laid over it, the stack of
 * buttons for a server status, what the buttons open, and the outside sign-in up to entering the
 * game. The prepare() overrides change a data file or the host's replies, and bootToChooser then
 * brings the screen up. Tests act by taps, notifications or host events, and read the outcome from
 * recorded requests, logged events, dialogs and the GameData singleton.
 */
#include "screens/front/startup/ChooseLoginView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/GameData.h"
#include "data/Player.h"
#include "data/PlayerModel.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/ui/ControlButton.h"
#include "net/amf/OrnASObject.h"
#include "platform/NativeCallbacks.h"
#include "screens/front/startup/InitViewController.h"
#include "screens/front/startup/LoadingInputView.h"
#include "screens/front/startup/SelectHeroView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"

namespace {

using orn::OrnASObject;
using startup_test::StartupFixture;
using testing_support::ReplyInjector;
using testing_support::RequestRecorder;

GameData* game() {
    return GameData::getInstance();
}

bool hasEvent(const std::vector<std::string>& events, const std::string& name) {
    return std::find(events.begin(), events.end(), name) != events.end();
}

// The button's top-left corner, where the stack places it.
engine::Point topLeft(engine::ControlButton* button) {
    // World y grows upward, so the top edge is the box's largest y.
    const engine::Rect box = testing_support::worldBox(button);
    return engine::Point(box.getMinX(), box.getMaxY());
}

using ChooserTest = StartupFixture;

TEST_F(ChooserTest, AFreshBootCoversTheChooserWithTheHeroChoiceAtOnce) {
    ASSERT_TRUE(bootToChooser());
    ChooseLoginView* view = chooser();
    EXPECT_EQ(testing_support::touchStateOf(view).priority, -101000);
    SelectHeroView* choice = heroChoice();
    EXPECT_EQ(choice->getParent(), view);
    EXPECT_EQ(choice->getZOrder(), 100);
    // Lower numbers get the touch first: -102000 comes before the chooser's -101000 and its
    // buttons' -101001, which is why the tap below cannot reach the button.
    EXPECT_EQ(testing_support::touchStateOf(choice).priority, -102000);
    EXPECT_TRUE(testing_support::isShown(choice));
    EXPECT_TRUE(hasEvent(loggedEvents(), "NEW_ACCOUNT"));

    // Covered: a tap on the user-name button reaches the hero choice, not the button.
    RequestRecorder requests(*game()->dataManager);
    touches.tap(testing_support::worldCentre(view->getButton(ChooseLoginView::kUserNameTag)));
    // The user-name button would open this form, as a later test shows, so its absence proves the
    // tap was caught.
    EXPECT_EQ(testing_support::findByType<LoadingInputView>(view), nullptr);
}

// The button stack for the server's "status".
struct StackCase {
    // Printed with failed checks, to tell the cases apart.
    const char* what;
    int status;
    std::vector<int> shown;  // tags from the top, at the heights 316, 260, ...
};

class ChooserStack : public StartupFixture, public ::testing::WithParamInterface<StackCase> {
protected:
    // Rewrites the status in the test's copy of the definition file, so the boot reads the case's
    // value. The search needs the exact text and changes its first occurrence only; the ASSERT
    // reports a file whose layout no longer matches, where the test would otherwise run with the
    // wrong status.
    void prepare() override {
        std::ifstream in(data.file("quastel_en.plist"));
        std::stringstream text;
        text << in.rdbuf();
        std::string definition = text.str();
        const std::string open = "<key>status</key><integer>1</integer>";
        const std::size_t at = definition.find(open);
        ASSERT_NE(at, std::string::npos);
        definition.replace(at, open.size(),
                           "<key>status</key><integer>" + std::to_string(GetParam().status) + "</integer>");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement.
        std::ofstream(data.file("quastel_en.plist")) << definition;
    }
};

TEST_P(ChooserStack, StacksTheVisibleButtonsFromTheTop) {
    const StackCase& c = GetParam();
    ASSERT_TRUE(bootToChooser()) << c.what;
    ChooseLoginView* view = chooser();
    // Steps of 56: a button 44 high and a gap of 12.
    const float heights[] = {316, 260, 204, 148};
    std::vector<int> shown;
    for (int tag : {ChooseLoginView::kFacebookTag, ChooseLoginView::kNewPlayerTag,
                    ChooseLoginView::kUserNameTag, ChooseLoginView::kServerListTag}) {
        engine::ControlButton* button = view->getButton(tag);
        ASSERT_NE(button, nullptr);
        // A hidden button takes up no slot, because the expected height is picked by the number of
        // buttons seen so far. With status 1 the new-player button is at 316 and the user-name
        // button at 260; with status 0 the user-name button moves up to 316.
        if (!button->isVisible()) continue;
        const engine::Point corner = topLeft(button);
        EXPECT_FLOAT_EQ(corner.x, 58) << c.what << " tag " << tag;
        EXPECT_FLOAT_EQ(corner.y, heights[shown.size()]) << c.what << " tag " << tag;
        EXPECT_EQ(button->getContentSize(), engine::Size(210, 44));
        // One below the chooser's own -101000, so a button gets the touch before the layer it lies
        // on.
        EXPECT_EQ(testing_support::touchStateOf(button).priority, -101001);
        EXPECT_FALSE(button->getZoomOnTouchDown());
        shown.push_back(tag);
    }
    EXPECT_EQ(shown, c.shown) << c.what;
    // The hero choice comes all the same.
    EXPECT_NE(heroChoice(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserStack,
                         ::testing::Values(StackCase{"closed server", 0, {ChooseLoginView::kUserNameTag}},
                                           StackCase{"open server",
                                                     1,
                                                     {ChooseLoginView::kNewPlayerTag,
                                                      ChooseLoginView::kUserNameTag}}));

TEST_F(ChooserTest, OnceTheHeroChoiceHasGoneTheUserNameButtonOpensTheLoginForm) {
    ASSERT_TRUE(bootToChooser());
    // Posting this takes the hero choice away without playing through it. The frame that follows
    // lets the removal take effect, and the check after it makes sure nothing covers the button
    // when it is tapped.
    engine::NotificationCenter::getInstance().postNotification("TUTO_HIDE_HERO_ATTRIBUTE");
    frames(1);
    ASSERT_EQ(heroChoice(), nullptr);
    ChooseLoginView* view = chooser();
    testing_support::SoundRecorder sounds;
    touches.tap(testing_support::worldCentre(view->getButton(ChooseLoginView::kUserNameTag)));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    auto* form = testing_support::findByType<LoadingInputView>(view);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getMode(), LoadingInputView::kLoginMode);
    EXPECT_EQ(form->getZOrder(), 100);
    EXPECT_EQ(testing_support::touchStateOf(form).priority, -102000);
    EXPECT_TRUE(hasEvent(loggedEvents(), "LOGIN"));
}

TEST_F(ChooserTest, TheNewPlayerButtonStartsTheFightLesson) {
    ASSERT_TRUE(bootToChooser());
    engine::NotificationCenter::getInstance().postNotification("TUTO_HIDE_HERO_ATTRIBUTE");
    frames(1);
    // The step list must be empty beforehand, or its presence after the tap would prove nothing.
    ASSERT_EQ(TutoHelper::getInstance()->getStepList(), nullptr);
    touches.tap(testing_support::worldCentre(chooser()->getButton(ChooseLoginView::kNewPlayerTag)));
    EXPECT_NE(TutoHelper::getInstance()->getStepList(), nullptr);
}

TEST_F(ChooserTest, TheTutorialCanOpenAnotherHeroChoice) {
    ASSERT_TRUE(bootToChooser());
    // The first hero choice is still there, so the count becomes two. No frame runs in between:
    // the notification has to act at once.
    engine::NotificationCenter::getInstance().postNotification("TUTO_ENTER_SELECT_HERO");
    EXPECT_EQ(testing_support::findAllByType<SelectHeroView>(chooser()).size(), 2u);
}

// ---- The outside sign-in ----

OrnASObject* keyed(OrnASObject* value, const char* key) {
    // Sets the key on the object passed in and returns that same object, so that calls can be
    // nested while a reply is built.
    orn::setValueKey(value, key);
    return value;
}

// Builds the account lookup's answer. Without a player the "player" entry is left out altogether,
// while the token and the password are still sent; the last test relies on that difference.
OrnASObject* lookupReply(bool withPlayer) {
    OrnASObject* object = OrnASObject::objectArrayWithCapacity(3);
    if (withPlayer) {
        orn::Player* player = orn::Player::createPlayer("Fen", 1001);
        // The uuid is set by hand because the test of a found account reads it back from the host
        // player.
        player->uuid = "Fen";
        orn::appendAmfArgument(object, keyed(player->generateASObject(), "player"));
    }
    orn::appendAmfArgument(object,
                           keyed(OrnASObject::objectWithString("tok-f", orn::kStringLength), "sessionToken"));
    orn::appendAmfArgument(object,
                           keyed(OrnASObject::objectWithString("cred-f", orn::kStringLength), "password"));
    return object;
}

class OutsideSignIn : public StartupFixture {
protected:
    void prepare() override {
        // Not signed in at start-up, so the route is the chooser.
        host->setOptReply(402, "0");
    }
    // The press, then the host reports the user id from its own thread.
    void signIn() {
        // Boots by itself, so a test needs to boot first only if it has something to set up in
        // between. A failed ASSERT here ends signIn, not the calling test.
        ASSERT_TRUE(bootToChooser());
        // The press has to come before the event, since an id that arrives without one is ignored.
        chooser()->facebookLogin();
        // These two replies become the first and second arguments of the lookup request.
        host->setOptReply(403, "u1");
        host->setOptReply(404, "f1");
        host->runOnHostThread([] { naviteNotifyEvent("EVENT_FACEBOOK_GETUSERID_SUCC"); });
        // The event was raised on the host's thread; this frame gives the game's own loop the
        // chance to handle it.
        frames(1);
    }
};

TEST_F(OutsideSignIn, AnIdWithoutAPressSendsNothing) {
    ASSERT_TRUE(bootToChooser());
    // Created after the boot, so requests made while starting up are not counted.
    RequestRecorder requests(*game()->dataManager);
    host->runOnHostThread([] { naviteNotifyEvent("EVENT_FACEBOOK_GETUSERID_SUCC"); });
    frames(2);
    EXPECT_TRUE(requests.requests().empty());
    EXPECT_FALSE(screen()->getOutsideAccount());
}

TEST_F(OutsideSignIn, APressStartsTheSignInAndTheIdLooksTheAccountUp) {
    ASSERT_TRUE(bootToChooser());
    RequestRecorder requests(*game()->dataManager);
    signIn();
    const auto opts = host->callsOf("thirdpartOpt");
    // Looks for the sign-in call among all recorded ones, as the host is also asked for other
    // options, such as 402.
    EXPECT_TRUE(std::any_of(opts.begin(), opts.end(), [](const auto& call) {
        return call.arguments.size() >= 2 && call.arguments[0] == "400" && call.arguments[1] == "1";
    }));
    ASSERT_EQ(requests.requests().size(), 1u) << ::testing::PrintToString(requests.actions());
    const RequestRecorder::Request& lookup = requests.requests().front();
    EXPECT_EQ(lookup.action, "PlayerAction.getPlayerByFacebook");
    EXPECT_FALSE(lookup.first);
    EXPECT_TRUE(lookup.showWaiting);
    EXPECT_TRUE(lookup.third);
    engine::Array* arguments = lookup.arguments.get()->getChildren();
    ASSERT_EQ(arguments->count(), 2u);
    EXPECT_EQ(static_cast<OrnASObject*>(arguments->objectAtIndex(0))->getStringValue(), "u1");
    EXPECT_EQ(static_cast<OrnASObject*>(arguments->objectAtIndex(1))->getStringValue(), "f1");
    EXPECT_TRUE(screen()->getOutsideAccount());
    // The id has used up the press. That is why the second event below sends nothing and the
    // request count stays at one.
    EXPECT_FALSE(chooser()->isFacebookRequested());

    // A second id without a press sends nothing more.
    host->runOnHostThread([] { naviteNotifyEvent("EVENT_FACEBOOK_GETUSERID_SUCC"); });
    frames(1);
    EXPECT_EQ(requests.requests().size(), 1u) << ::testing::PrintToString(requests.actions());
}

TEST_F(OutsideSignIn, AnAccountAlreadySignedInIsLookedUpAtOnce) {
    ASSERT_TRUE(bootToChooser());
    RequestRecorder requests(*game()->dataManager);
    // Changed only after the boot, because prepare()'s "0" is what leads the start-up to the
    // chooser.
    host->setOptReply(402, "1");
    host->setOptReply(403, "u1");
    chooser()->facebookLogin();
    // No host event is raised and no frame runs, so the request must have gone out within
    // facebookLogin itself.
    EXPECT_EQ(requests.actions(), std::vector<std::string>{"PlayerAction.getPlayerByFacebook"});
}

TEST_F(OutsideSignIn, ErrorOneShowsTheMessageWhoseButtonEndsTheGame) {
    ReplyInjector replies(*game()->dataManager);
    // The answer has to be in place before signIn, which already sends the lookup.
    replies.answer("PlayerAction.getPlayerByFacebook", ReplyInjector::errorReply(1, "Banned"));
    signIn();
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }, 30));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Banned"});
    // Must exist before the button is pressed in order to count the end of the game.
    testing_support::EndHookRecorder ends;
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(2);
    EXPECT_EQ(ends.calls(), 1);
}

TEST_F(OutsideSignIn, AnUnknownAccountStartsTheFightLesson) {
    // The emulation does not answer the lookup: -1.
    signIn();
    ASSERT_TRUE(runUntil([] { return TutoHelper::getInstance()->getStepList() != nullptr; }, 30));
    EXPECT_TRUE(dialogs.texts().empty());
}

TEST_F(OutsideSignIn, AFoundAccountEntersTheGame) {
    ReplyInjector replies(*game()->dataManager);
    replies.answer("PlayerAction.getPlayerByFacebook", ReplyInjector::objectReply(lookupReply(true)));
    signIn();
    // A timeout prints the states the screen went through, which shows where the entry stopped.
    ASSERT_TRUE(runUntil([] { return game()->enteredGame; }, 60)) << ::testing::PrintToString(statesSeen());
    EXPECT_EQ(game()->getHostPlayer()->getUuid(), "Fen");
    EXPECT_EQ(game()->sessionToken, "tok-f");
}

TEST_F(OutsideSignIn, AFoundAccountWithoutAPlayerEntersNothing) {
    ReplyInjector replies(*game()->dataManager);
    replies.answer("PlayerAction.getPlayerByFacebook", ReplyInjector::objectReply(lookupReply(false)));
    signIn();
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }, 30));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DataManager::kUnknownError});
    // Gives a late entry time to happen, so the checks below don't pass merely because they came
    // too early.
    frames(30);
    EXPECT_FALSE(game()->enteredGame);
    EXPECT_EQ(screen()->getState(), 26);
    // The reply did carry "tok-f", so this shows that a token arriving without a player is not
    // kept.
    EXPECT_EQ(game()->sessionToken, "");
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
}

}  // namespace
