/*
 * Drives the emulated server the way the game does: an action name and an argument list go in, a
 * tick follows, and the caller records either an object or an error code. The fixture gives each
 * test a fresh game state over a temporary save directory and installs TestPlayer as the reader of
 * saved players. Login tests first save a player and make its account, because login is answered
 * from the saved data and not from a player in memory. The last test checks the argument rules
 * directly, without sending anything.
 */
#include "app/ServerEmulation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/cppCallback.h"
#include "data/GameError.h"
#include "data/PlayerModel.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnASObject.h"
#include "tests/app/EmulationWorld.h"
#include "tests/app/TestPlayer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SaveDirFixture.h"
#include "util/Keys.h"

namespace {

using orn::OrnASObject;
using testing_support::TestPlayer;

using emulation_test::args;
using emulation_test::Caller;
using emulation_test::withInt;
using emulation_test::withText;

class ServerEmulationTest : public testing_support::SaveDirTest {
protected:
    // The settings are reset before GameData is initialized, so that the new game state cannot
    // pick up settings cached by an earlier test. The save reader is a static hook, which is why
    // TearDown takes it out again.
    void SetUp() override {
        SaveDirTest::SetUp();
        engine::UserDefault::resetInstance();
        GameData::resetInstance();
        GameData::getInstance()->initialize();
        GameData::getInstance()->setMessagePresenter(&messages);
        orn::PlayerModel::installSaveReader(&TestPlayer::generateByAmf);
    }
    void TearDown() override {
        orn::PlayerModel::installSaveReader(nullptr);
        GameData::resetInstance();
        engine::UserDefault::resetInstance();
        SaveDirTest::TearDown();
    }

    // The callers are held by unique_ptr, so a returned reference stays valid when later sends
    // make the vector grow.
    Caller& send(const char* action, OrnASObject* arguments) {
        return emulation_test::sendAndTick(callers_, action, arguments);
    }

    // A saved player with its account, made while the credential setting holds `credential`.
    void saveAccount(const std::string& uuid, const std::string& credential = std::string()) {
        // An empty credential leaves the setting alone, and the account is then made with the
        // default credential.
        if (!credential.empty())
            engine::UserDefault::getInstance().setStringForKey(keys::kAccountCredentialSetting, credential);
        GameData* game = GameData::getInstance();
        // The host player is set just long enough to be saved. Clearing it afterwards lets a test
        // see that login works from the save and leaves the host player unset.
        game->setHostPlayer(TestPlayer::create(uuid, "Ayla"));
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(game->savePlayerInfo());
        game->setHostPlayer(nullptr);
        ASSERT_TRUE(emulation::account::create(uuid));
    }

    testing_support::MessageRecorder messages;
    std::vector<std::unique_ptr<Caller>> callers_;
};

TEST_F(ServerEmulationTest, TheConfigVersionAndTheNameNeverDependOnTheState) {
    // 42 differs from the expected answer, so getting 1100003 shows that the state's own version
    // is not used.
    GameData::getInstance()->configVersion = 42;
    Caller& version = send("GameConfigAction.getConfigVersion", args());
    ASSERT_TRUE(version.object);
    EXPECT_EQ(version.object->getType(), orn::kTypeInteger);
    EXPECT_EQ(version.object->getIntValue(), 1100003);

    Caller& name = send("PlayerAction.getRandomPlayerName", nullptr);
    ASSERT_TRUE(name.object);
    ASSERT_NE(name.object->valueForKey("name"), nullptr);
    EXPECT_EQ(name.object->valueForKey("name")->getStringValue(), "PLAYER");

    // An action that is not emulated is still answered, once, with error -1, so its caller is not
    // left waiting.
    Caller& unknown = send("PlayerAction.getPlayer", args());
    EXPECT_EQ(unknown.answers, 1);
    EXPECT_EQ(unknown.errorCode, -1);
}

TEST_F(ServerEmulationTest, AutomaticLoginNeedsTheAccountsCredential) {
    // No account exists yet, so even the right credential is refused.
    Caller& none = send("PlayerAction.autoLogin", withText(args(), keys::defaultAccountCredential()));
    EXPECT_EQ(none.errorCode, -1);

    saveAccount("u-1");
    struct Case {
        const char* what;
        OrnASObject* arguments;
        bool accepted;
    };
    // Only the first row may log in. The others cover a wrong text, an empty one, a missing
    // argument, a null list and an argument of the wrong kind, and each must give exactly one
    // answer with error -1.
    const Case cases[] = {
        {"the credential", withText(args(), keys::defaultAccountCredential()), true},
        {"another text", withText(args(), "guess"), false},
        {"an empty text", withText(args(), ""), false},
        {"no argument", args(), false},
        {"no argument list", nullptr, false},
        {"a number", withInt(args(), 7), false},
    };
    for (const Case& c : cases) {
        Caller& login = send("PlayerAction.autoLogin", c.arguments);
        EXPECT_EQ(login.answers, 1) << c.what;
        EXPECT_EQ(static_cast<bool>(login.object), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(login.errorCode, -1) << c.what;
            continue;
        }
        OrnASObject* player = login.object->valueForKey("player");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->valueForKey("uuid")->getStringValue(), "u-1");
        EXPECT_EQ(login.object->valueForKey("sessionToken")->getStringValue(), keys::defaultSessionToken());
        EXPECT_EQ(login.object->valueForKey("password")->getStringValue(), keys::defaultAccountCredential());
    }
    // Login hands the player to the caller; the host player is the caller's to set.
    EXPECT_EQ(GameData::getInstance()->getHostPlayer(), nullptr);
}

TEST_F(ServerEmulationTest, TheAccountKeepsOnlyASaltedDigestOfTheCredentialItWasMadeWith) {
    saveAccount("u-2", "changed-secret");
    // The account was made while the setting held "changed-secret", so the default credential no
    // longer opens it.
    EXPECT_EQ(send("PlayerAction.autoLogin", withText(args(), keys::defaultAccountCredential())).errorCode,
              -1);
    EXPECT_TRUE(send("PlayerAction.autoLogin", withText(args(), "changed-secret")).object);
    // Bound to the saved player's uuid.
    EXPECT_FALSE(emulation::account::verify("u-3", "changed-secret"));

    // The account file is read as raw bytes: the uuid may stand there in the clear, the credential
    // may not.
    std::ifstream file(data.file(emulation::account::kFileName), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("u-2"), std::string::npos);
    EXPECT_EQ(stored.find("changed-secret"), std::string::npos);
    EXPECT_FALSE(logs().mentions("changed-secret"));
    EXPECT_FALSE(logs().mentions(keys::defaultAccountCredential()));

    // Two accounts made with the same credential do not share a digest.
    const std::string first = stored;
    // The uuid and the credential setting are unchanged, so the two files can differ only through
    // something drawn anew for each account, such as the salt.
    ASSERT_TRUE(emulation::account::create("u-2"));
    std::ifstream again(data.file(emulation::account::kFileName), std::ios::binary);
    const std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(first, second);
}

class EmulationArguments : public testing_support::EngineFixture {};

TEST_F(EmulationArguments, EveryDeclaredArgumentMustBePresentWithItsKind) {
    // Declares an Int at index 0 and a Text at index 1 as required, and an Int at index 2 that may
    // be left out but must have its kind when present. So (1, "a") and (1, "a", 5) fit, while (1,
    // "a", "5") does not.
    emulation::Action action{"x",
                             {{0, emulation::ArgKind::Int}, {1, emulation::ArgKind::Text}},
                             2,
                             emulation::ArgKind::Int,
                             nullptr};
    EXPECT_TRUE(emulation::argumentsFit(action, withText(withInt(args(), 1), "a")));
    EXPECT_TRUE(emulation::argumentsFit(action, withInt(withText(withInt(args(), 1), "a"), 5)));
    EXPECT_FALSE(emulation::argumentsFit(action, withInt(args(), 1)));
    // The text "1" is not converted to a number, so it does not pass for the Int at index 0.
    EXPECT_FALSE(emulation::argumentsFit(action, withText(withText(args(), "1"), "a")));
    EXPECT_FALSE(emulation::argumentsFit(action, withText(withText(withInt(args(), 1), "a"), "5")));
    EXPECT_FALSE(emulation::argumentsFit(action, nullptr));
}

}  // namespace
