/*
 * Runs the start-up sequence frame by frame and judges it by the states it logs, the requests it
 * sends and the settings it leaves behind. Each fixture plants host replies and stored settings in
 * prepare(), and these decide whether the boot creates an account, logs in by itself or stops at
 * the login chooser. The tests then pump frames until the game is entered or a login decision
 * shows. Recorders are made before that pumping, because the requests go out during it.
 */
#include "screens/front/startup/InitViewController.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/PlayerModel.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/startup/ChooseLoginView.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "ui/kit/CustomerProgress.h"
#include "util/Crypto.h"
#include "util/Keys.h"

namespace {

using startup_test::StartupFixture;
using testing_support::ReplyInjector;
using testing_support::RequestRecorder;

GameData* game() {
    return GameData::getInstance();
}

engine::UserDefault& settings() {
    return engine::UserDefault::getInstance();
}

bool contains(const std::vector<int>& states, int state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The progress step each state shows (the last one set on the way there).
int progressFor(int state) {
    // Serves as a ceiling, not an exact value: state 11 allows step 2 at most, state 13 allows
    // step 3.
    if (state <= 4) return 1;
    if (state <= 11) return 2;
    if (state <= 18) return 3;
    return 4;
}

class FreshBoot : public StartupFixture {
protected:
    // No account or stored login is planted, so the boot has to create one. The reply "T" is the
    // same text that ReturningPlayer saves with its account, where no token request follows; here
    // one must.
    void prepare() override { host->setOptReply(102, "T"); }
};

TEST_F(FreshBoot, PassesEveryStateCreatesAnAccountAndEntersTheHomeTown) {
    RequestRecorder requests(*game()->dataManager);
    InitViewController* start = screen();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->getProgressBar(), nullptr);
    int lastStep = 0;
    std::vector<std::string> mismatches;
    // The condition runs again and again during the boot, so it collects mismatches instead of
    // asserting. A fatal gtest assertion cannot be used in a lambda that returns a value, and a
    // list shows every bad state of one run.
    ASSERT_TRUE(runUntil([&] {
        confirmHeroChoice();
        // Fetched anew on each pass, because the screen is gone once the home town is entered and
        // an older pointer would dangle.
        InitViewController* live = screen();
        if (!live || live->getState() == 0) return game()->enteredGame;
        const int state = live->getState();
        const int step = live->getProgressStep();
        CustomerProgress* bar = live->getProgressBar();
        // The bar is drawn by cropping its texture, so the cropped width over the full width is
        // the share the player sees.
        const float shown = bar->getBar()->getTextureRect().size.width / bar->getFullRect().size.width;
        // The step may never fall, and the bar must show step fifths: step 3 is 0.6, and the last
        // step, 4, leaves it at 0.8. From state 9 to 18 the step must also not run ahead of its
        // state.
        if (step < lastStep || std::abs(shown - step / 5.0f) > 1e-4f ||
            (state >= 9 && state <= 18 && step > progressFor(state)))
            mismatches.push_back("state " + std::to_string(state) + " step " + std::to_string(step));
        lastStep = step;
        return game()->enteredGame;
    })) << ::testing::PrintToString(statesSeen());
    EXPECT_TRUE(mismatches.empty()) << ::testing::PrintToString(mismatches);
    EXPECT_EQ(lastStep, 4);
    const std::vector<int> states = statesSeen();
    // Only presence is checked, not order. States 22 and 23 are missing from the list because they
    // belong to the automatic login.
    for (int state : {1, 4, 9, 10, 11, 13, 14, 15, 17, 18, 21, 26, 30, 32})
        EXPECT_TRUE(contains(states, state)) << state << " in " << ::testing::PrintToString(states);
    EXPECT_TRUE(logs().mentions("version info 1100003"));
    EXPECT_NE(game()->getConfigRegistry(), nullptr);
    EXPECT_EQ(game()->announcementPage, "http://127.0.0.1:8080/web/notice.html");
    EXPECT_EQ(game()->manifestUrl, "http://127.0.0.1:8080/res/md5.txt");

    // The creation of the first hero of world 1, the token and the login stored.
    const auto& sent = requests.requests();
    auto created = std::find_if(sent.begin(), sent.end(), [](const RequestRecorder::Request& r) {
        return r.action == "PlayerAction.createPlayerWithHero";
    });
    ASSERT_NE(created, sent.end());
    engine::Array* arguments = created->arguments.get()->getChildren();
    // The count is asserted before the indexed access below. The fourth argument is an empty
    // string that is still sent, so the count stays four.
    ASSERT_EQ(arguments->count(), 4u);
    auto argument = [&](std::size_t i) {
        return static_cast<orn::OrnASObject*>(arguments->objectAtIndex(i));
    };
    EXPECT_EQ(argument(0)->getStringValue(), "Ayla");
    EXPECT_EQ(argument(1)->getIntValue(), 1001);
    EXPECT_EQ(argument(2)->getStringValue(), game()->getDeviceID());
    EXPECT_EQ(argument(3)->getStringValue(), "");
    EXPECT_EQ(std::count_if(
                  sent.begin(), sent.end(),
                  [](const RequestRecorder::Request& r) { return r.action == "PlayerAction.regeditToken"; }),
              1);
    ASSERT_NE(game()->getHostPlayer(), nullptr);
    EXPECT_EQ(game()->getHostPlayer()->getUuid(), "Ayla");
    EXPECT_EQ(screen(), nullptr) << "the start-up screen is gone";
    EXPECT_EQ(mainScene()->getStartScreen(), nullptr);
    EXPECT_NE(mainScene()->getHomeView(), nullptr);
    // The host must hear of the login once for this player. The lambda tests for empty arguments
    // first, since front() on an empty list is undefined.
    auto logins = host->callsOf("onPlayerLoginSucc");
    EXPECT_EQ(std::count_if(logins.begin(), logins.end(),
                            [](const auto& call) {
                                return !call.arguments.empty() && call.arguments.front() == "Ayla";
                            }),
              1);

    EXPECT_EQ(settings().getStringForKey("PLAYER_SERVER_KEY"), "s1");
    EXPECT_EQ(settings().getStringForKey("PLAYER_SERVER_NAME"), "Sample One");
    EXPECT_EQ(settings().getStringForKey("PLAYER_UUID"), "Ayla");
    const std::string credential = keys::accountCredential();
    ASSERT_FALSE(credential.empty());
    const std::string sealed = settings().getStringForKey("PLAYER_SERVER_PASSWORD");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(sealed.rfind("1:", 0), 0u);
    // The stored text may hold the credential neither as it is nor in plain Base64, yet loading
    // must give it back unchanged.
    EXPECT_EQ(sealed.find(credential), std::string::npos);
    EXPECT_EQ(sealed.find(encodeBase64(credential)), std::string::npos);
    EXPECT_EQ(ProtectedCredential::load(), credential);
    struct stat info {};
    ASSERT_EQ(::stat(keyDir.file("keys").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(logs().mentions(credential));
    EXPECT_FALSE(logs().mentions(sealed));

    // The per-frame step has stopped: more frames change nothing.
    const size_t logged = statesSeen().size();
    frames(30);
    EXPECT_EQ(statesSeen().size(), logged);
}

// The saved account, its server key and its sealed credential from an earlier run.
class ReturningPlayer : public StartupFixture {
protected:
    void prepare() override {
        host->setOptReply(102, "T");
        saveAccount("Ayla", "T");
        // The same key that a fresh boot stores after entering the first server. Together with a
        // credential that loads, it opens the way to the automatic login.
        settings().setStringForKey("PLAYER_SERVER_KEY", "s1");
        settings().setStringForKey("PLAYER_UUID", "Ayla");
        ASSERT_TRUE(ProtectedCredential::store(keys::accountCredential()));
    }
};

TEST_F(ReturningPlayer, LogsInAutomaticallyThroughTheEmulation) {
    RequestRecorder requests(*game()->dataManager);
    ASSERT_TRUE(runUntil([] { return game()->enteredGame; })) << ::testing::PrintToString(statesSeen());
    const auto actions = requests.actions();
    // Both halves matter: the stored account is used, and no second one is created beside it.
    EXPECT_NE(std::find(actions.begin(), actions.end(), "PlayerAction.autoLogin"), actions.end());
    EXPECT_EQ(std::find(actions.begin(), actions.end(), "PlayerAction.createPlayerWithHero"), actions.end());
    const std::vector<int> states = statesSeen();
    EXPECT_TRUE(contains(states, 22));
    EXPECT_TRUE(contains(states, 23));
    EXPECT_FALSE(contains(states, 26));
    EXPECT_EQ(game()->sessionToken, keys::sessionToken());
    EXPECT_FALSE(logs().mentions(keys::accountCredential()));
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "PlayerAction.regeditToken"), 0)
        << "the player's device token is already \"T\"";
    EXPECT_EQ(ProtectedCredential::load(), keys::accountCredential()) << "stored again at entry";
}

// Routes: which request the stored login leads to.
struct Route {
    // Most rows leave out the last member and so get the empty default, which means the stored
    // credential stays undamaged.
    const char* what;
    const char* storedKey;
    bool credential;
    bool outsideSignIn;
    const char* expected;     // the request sent, or null for the chooser with nothing sent
    const char* damage = "";  // "flip": one character of the stored text changed; "key": key file deleted
};

class Routes : public StartupFixture, public ::testing::WithParamInterface<Route> {
protected:
    void prepare() override {
        const Route& route = GetParam();
        settings().setStringForKey("PLAYER_SERVER_KEY", route.storedKey);
        settings().setStringForKey("PLAYER_UUID", "Ayla");
        if (route.credential) {
            ASSERT_TRUE(ProtectedCredential::store("pw-route"));
        }
        // The damage comes after the store above, because it needs the stored text or the key file
        // to exist. Rows with damage must therefore also ask for a credential; an empty text has
        // no middle character to change.
        const std::string damage = route.damage;
        if (damage == "flip") {
            std::string text = settings().getStringForKey("PLAYER_SERVER_PASSWORD");
            // An 'A' becomes 'B' and everything else becomes 'A', so the character is certain to
            // differ from before.
            text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
            settings().setStringForKey("PLAYER_SERVER_PASSWORD", text);
        } else if (damage == "key") {
            std::filesystem::remove(keyDir.file("keys"));
        }
        // Replies 403 and 404 come back as the two arguments of the lookup request, in that order.
        if (route.outsideSignIn) {
            host->setOptReply(402, "1");
            host->setOptReply(403, "u1");
            host->setOptReply(404, "f1");
        }
    }
};

TEST_P(Routes, TheStoredLoginChoosesTheRoute) {
    const Route& route = GetParam();
    RequestRecorder requests(*game()->dataManager);
    // A reference to the recorder's own list, so the condition below sees requests as they are
    // added.
    const auto& sent = requests.requests();
    auto isLogin = [](const RequestRecorder::Request& r) {
        return r.action == "PlayerAction.autoLogin" || r.action == "PlayerAction.getPlayerByFacebook";
    };
    bool sawChooser = false;
    // Either outcome ends the wait. Stopping at the first one lets a row without an expected
    // request show that the chooser came up before any login was sent.
    ASSERT_TRUE(runUntil([&] {
        sawChooser = logs().mentions("start-up: login chooser");
        return sawChooser || std::any_of(sent.begin(), sent.end(), isLogin);
    })) << ::testing::PrintToString(statesSeen());
    // Looked up only after the run, because requests added later could invalidate the iterator.
    auto login = std::find_if(sent.begin(), sent.end(), isLogin);
    if (!route.expected) {
        EXPECT_EQ(login, sent.end()) << route.what;
        EXPECT_TRUE(sawChooser) << route.what;
        return;
    }
    ASSERT_NE(login, sent.end()) << route.what;
    EXPECT_EQ(login->action, route.expected) << route.what;
    EXPECT_FALSE(login->first);
    // Automatic logins go out without the waiting display, unlike the login sent from the form,
    // which asks for it.
    EXPECT_FALSE(login->showWaiting);
    EXPECT_TRUE(login->third);
    engine::Array* arguments = login->arguments.get()->getChildren();
    ASSERT_NE(arguments, nullptr);
    auto text = [&](std::size_t i) {
        return static_cast<orn::OrnASObject*>(arguments->objectAtIndex(i))->getStringValue();
    };
    if (login->action == "PlayerAction.autoLogin") {
        // The credential travels alone; the player's name is not sent with it.
        ASSERT_EQ(arguments->count(), 1u);
        EXPECT_EQ(text(0), "pw-route");
    } else {
        ASSERT_EQ(arguments->count(), 2u);
        EXPECT_EQ(text(0), "u1");
        EXPECT_EQ(text(1), "f1");
        // The emulation does not know the lookup: its -1 leads to the chooser.
        ASSERT_TRUE(runUntil([this] { return screen() && screen()->getState() == 26; }, 120));
    }
}

// Only "s1" leads to the automatic login. "s2" is a real server of the sample and still ends at
// the chooser, as does a credential that can no longer be opened. The outside sign-in goes first:
// its row has a credential and a foreign key, and the lookup is sent all the same.
INSTANTIATE_TEST_SUITE_P(
    StartUp, Routes,
    ::testing::Values(Route{"same key with a credential", "s1", true, false, "PlayerAction.autoLogin"},
                      Route{"same key without a credential", "s1", false, false, nullptr},
                      Route{"another key with a credential", "s9", true, false, nullptr},
                      Route{"the key of entry 1", "s2", true, false, nullptr},
                      Route{"a flipped character", "s1", true, false, nullptr, "flip"},
                      Route{"the key file deleted", "s1", true, false, nullptr, "key"},
                      Route{"outside sign-in under another key", "s9", true, true,
                            "PlayerAction.getPlayerByFacebook"}));

}  // namespace
