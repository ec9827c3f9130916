// The options screen on the running scene: the two sound switches, the device binding with the
// protected credential, the hidden language button, closing, and its screenshot.
#include "screens/front/settings/GameOptionsViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "screens/front/settings/GameLocaleSetView.h"
#include "tests/screens/front/settings/SettingsFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"
#include "util/AudioManager.h"

namespace {

using settings_test::PageSetup;
using settings_test::SettingsTest;
using testing_support::SoundRecorder;

// On this screen a switch that is on shows the "off" picture and one that is off shows the "on"
// picture. The constants are named by the state of the switch so that the tests need not repeat
// the reversal.
constexpr const char* kShownWhenOn = "ui/others/other_off.png";
constexpr const char* kShownWhenOff = "ui/others/other_on.png";

// Fetches the instance anew on every call. Tests here call resetInstance(), after which a
// reference kept from before must not be used.
engine::UserDefault& settings() {
    return engine::UserDefault::getInstance();
}

// Opens the options screen before each test and records dialogs for the whole of it, so a binding
// test can look at a question and answer it without a drawn dialog.
class OptionsTest : public SettingsTest {
protected:
    explicit OptionsTest(PageSetup setup = PageSetup()) : SettingsTest(setup) {}
    void SetUp() override {
        // The base set-up comes first, because open() pushes onto the page stack that it provides.
        SettingsTest::SetUp();
        open();
    }
    // Apart from SetUp, a test can call this again to build a new screen from settings it has just
    // stored.
    void open() {
        options = GameOptionsViewController::create(-301000);
        pages()->pushNormalLayer(options, false);
        step(1);
    }
    // The picture is the visible state of a switch. An item whose normal image is not a sprite
    // reaches showsTexture() as null.
    static bool shows(engine::MenuItemImage* item, const char* file) {
        return testing_support::showsTexture(dynamic_cast<engine::Sprite*>(item->getNormalImage()), file);
    }
    GameOptionsViewController* options = nullptr;
    // A member, so it exists before SetUp opens the screen.
    testing_support::DialogRecorder dialogs;
};

// --- the sound switches -------------------------------------------------------------------------

struct SwitchCase {
    // The menu tag to tap; it also decides which switch and which audio flag the fixture looks at.
    int tag;
    // The key under which the state is stored, as the string "1" for on and "0" for off.
    const char* setting;
};

class OptionSwitches : public OptionsTest, public ::testing::WithParamInterface<SwitchCase> {
protected:
    engine::MenuItemImage* item() const {
        // A tag other than the music one is taken as the sound switch, so a third kind of switch
        // would need its own branch here and in allowed().
        return GetParam().tag == GameOptionsViewController::kMusicTag ? options->getMusicSwitch()
                                                                      : options->getSoundSwitch();
    }
    // Asks the audio manager itself, so that a press is proved to change what may be played and
    // not just the picture and the stored string.
    bool allowed() const {
        riloAudio::AudioManager* audio = riloAudio::AudioManager::getInstance();
        return GetParam().tag == GameOptionsViewController::kMusicTag ? audio->isAllowMusic()
                                                                      : audio->isAllowSoundEffect();
    }
};

TEST_P(OptionSwitches, StartOnWithNothingStoredAndTwoPressesComeBackStoringBothTimes) {
    const SwitchCase& c = GetParam();
    // A precondition: the fallback text comes back only when the key is missing, which tells
    // "never stored" from "stored as empty". The test ends here if an earlier value is left over.
    ASSERT_EQ(settings().getStringForKey(c.setting, "(absent)"), "(absent)");
    EXPECT_TRUE(shows(item(), kShownWhenOn)) << "an on switch shows the off picture";
    SoundRecorder sounds;
    ASSERT_TRUE(tapItem(options, c.tag));
    EXPECT_FALSE(allowed());
    EXPECT_EQ(settings().getStringForKey(c.setting), "0");
    EXPECT_TRUE(shows(item(), kShownWhenOff));
    ASSERT_TRUE(tapItem(options, c.tag));
    EXPECT_TRUE(allowed());
    EXPECT_EQ(settings().getStringForKey(c.setting), "1");
    EXPECT_TRUE(shows(item(), kShownWhenOn));
    // Both stored to the file, not only in memory.
    engine::UserDefault::resetInstance();
    EXPECT_EQ(settings().getStringForKey(c.setting), "1");
    // The first press's sound is played before effects may have been switched off.
    EXPECT_FALSE(sounds.effects().empty());
    // Only the first sound is checked. In the sound switch's case effects are off by the time of
    // the second press, so the total is left open.
    EXPECT_EQ(sounds.effects().front(), "sounds/open.wav");
}

INSTANTIATE_TEST_SUITE_P(Switches, OptionSwitches,
                         ::testing::Values(SwitchCase{GameOptionsViewController::kMusicTag, "Music"},
                                           SwitchCase{GameOptionsViewController::kSoundTag,
                                                      "SoundEffectFX"}));

TEST_F(OptionsTest, AStoredOffSwitchStartsOff) {
    settings().setStringForKey("Music", "0");
    // A key that is present but empty, the case between "0" and no key at all.
    settings().setStringForKey("SoundEffectFX", "");
    // The screen from SetUp was built before these values were stored, so it is removed and a new
    // one opened to read them.
    options->removeFromParentAndCleanup(true);
    open();
    EXPECT_TRUE(shows(options->getMusicSwitch(), kShownWhenOff));
    EXPECT_TRUE(shows(options->getSoundSwitch(), kShownWhenOn)) << "empty counts as on";
}

// --- closing and the language button ------------------------------------------------------------

TEST_F(OptionsTest, OkClosesTheScreen) {
    SoundRecorder sounds;
    ASSERT_TRUE(tapItem(options, GameOptionsViewController::kOkTag));
    // Lets the closing finish before the stack is examined.
    settle();
    EXPECT_TRUE(pages()->getLayerStack().empty());
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
}

TEST_F(OptionsTest, TheLanguageButtonIsHiddenAndWouldPushTheLanguageScreenBelowIt) {
    auto* language = dynamic_cast<engine::MenuItem*>(testing_support::findByTag(options, 5));
    ASSERT_NE(language, nullptr);
    EXPECT_FALSE(language->isVisible());
    // A hidden item cannot be tapped, and tapItem() reports that by returning false.
    EXPECT_FALSE(tapItem(options, GameOptionsViewController::kLanguageTag));
    // The callback is called directly, since the hidden button offers no way to reach it by touch.
    options->menuCallback(language);
    // The language screen goes onto the options screen's own stack, not onto the one that holds
    // the options screen.
    ASSERT_EQ(options->getLayerStack().size(), 1u);
    auto* locale = dynamic_cast<GameLocaleSetView*>(options->getLayerStack().back());
    ASSERT_NE(locale, nullptr);
    // 1000 below the -301000 of the options screen that opened it.
    EXPECT_EQ(locale->getTouchPriority(), -302000);
}

// --- the binding --------------------------------------------------------------------------------

TEST_F(OptionsTest, BindingStoresTheLoginProtectedAndUnbindingEmptiesItAgain) {
    EXPECT_TRUE(shows(options->getBindSwitch(), kShownWhenOff));
    EXPECT_NE(testing_support::findLabelWithText(options, "绑定设备"), nullptr);
    ASSERT_TRUE(tapItem(options, GameOptionsViewController::kBindTag));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "绑定后将用该账号直接登陆?");
    EXPECT_EQ(dialogs.shown()[0].style, 2);
    // Dialog 0, button 1, which confirms. Button 0 is the cancelling one.
    ASSERT_TRUE(dialogs.press(0, 1));
    step(1);

    EXPECT_EQ(settings().getStringForKey("PLAYER_SERVER_KEY"), settings_test::kServerKey);
    EXPECT_EQ(settings().getStringForKey("PLAYER_UUID"), settings_test::kPlayerUuid);
    const std::string stored = settings().getStringForKey("PLAYER_SERVER_PASSWORD");
    EXPECT_FALSE(stored.empty());
    // The stored text must not contain the credential anywhere, so a value that merely adds
    // something around it would fail as well.
    EXPECT_EQ(stored.find(settings_test::kCredential), std::string::npos) << "never in the clear";
    // The counterpart of the check before it: the stored form has to give the original credential
    // back through load().
    EXPECT_EQ(ProtectedCredential::load(), settings_test::kCredential);
    EXPECT_FALSE(logs().mentions(settings_test::kCredential));
    EXPECT_TRUE(GameData::getInstance()->isCurUserBind());
    EXPECT_TRUE(shows(options->getBindSwitch(), kShownWhenOn));
    // Forces a read from the file, so that a binding held in memory alone would fail.
    engine::UserDefault::resetInstance();
    EXPECT_EQ(ProtectedCredential::load(), settings_test::kCredential) << "flushed";

    ASSERT_TRUE(tapItem(options, GameOptionsViewController::kBindTag));
    // Still one and not two: the answered dialog has left the list, so index 0 now means the new
    // question.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "解除后需要使用账号和密码登陆？");
    ASSERT_TRUE(dialogs.press(0, 1));
    step(1);
    engine::UserDefault::resetInstance();
    // Unbinding leaves the keys in place with empty values. Had they been removed, the fallback
    // "(absent)" would come back instead.
    for (const char* key : {"PLAYER_SERVER_KEY", "PLAYER_UUID", "PLAYER_SERVER_PASSWORD"})
        EXPECT_EQ(settings().getStringForKey(key, "(absent)"), "") << key;
    EXPECT_FALSE(GameData::getInstance()->isCurUserBind());
    EXPECT_TRUE(shows(options->getBindSwitch(), kShownWhenOff));
}

TEST_F(OptionsTest, CancelLeavesTheBindingAsItWas) {
    ASSERT_TRUE(tapItem(options, GameOptionsViewController::kBindTag));
    ASSERT_TRUE(dialogs.press(0, 0));
    step(1);
    // The key was never written, which is different from the empty value that unbinding leaves.
    EXPECT_EQ(settings().getStringForKey("PLAYER_UUID", "(absent)"), "(absent)");
    EXPECT_TRUE(shows(options->getBindSwitch(), kShownWhenOff));
}

class OptionsWithoutBinding : public OptionsTest {
protected:
    // The second value is 0 here and 1 in the other setups spelled out; with 0 the binding row is
    // not offered.
    OptionsWithoutBinding() : OptionsTest(PageSetup{1, 0, false, false, true}) {}
};

TEST_F(OptionsWithoutBinding, NeitherTheLabelNorTheSwitchShows) {
    EXPECT_EQ(testing_support::findLabelWithText(options, "绑定设备"), nullptr);
    // The switch object still exists and is merely hidden, whereas no label with the text is
    // found.
    EXPECT_FALSE(options->getBindSwitch()->isVisible());
    EXPECT_FALSE(tapItem(options, GameOptionsViewController::kBindTag));
    EXPECT_TRUE(dialogs.shown().empty());
}

class OptionsWithoutPlayer : public OptionsTest {
protected:
    // The last value is false in this setup alone, which leaves the test without a host player.
    OptionsWithoutPlayer() : OptionsTest(PageSetup{1, 1, false, false, false}) {}
};

TEST_F(OptionsWithoutPlayer, BindingWritesNothing) {
    // Calls the dialog's answer handler directly with 1, the button that confirms a binding, so
    // the missing player is met without going through the dialog.
    options->dialogBtnClik(1);
    EXPECT_EQ(settings().getStringForKey("PLAYER_UUID", "(absent)"), "(absent)");
    EXPECT_EQ(settings().getStringForKey("PLAYER_SERVER_PASSWORD", "(absent)"), "(absent)");
    // The refusal leaves a line in the log, which shows that the handler ran and stopped for this
    // reason.
    EXPECT_TRUE(logs().mentions("no host player"));
}

// --- the picture --------------------------------------------------------------------------------

class OptionsShot : public OptionsTest {
protected:
    OptionsShot() : OptionsTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(OptionsShot, TheDialogSwitchesAndLabelsAreDrawn) {
    step(1);
    testing_support::ScreenShot shot("options.png");
    ASSERT_TRUE(shot.ok());
    const testing_support::Rgb dialog = testing_support::rgbFromHex(0xEBD6AA);
    EXPECT_TRUE(testing_support::nearColour(shot.at(40, 170), dialog));
    EXPECT_TRUE(testing_support::nearColour(shot.at(280, 310), dialog));
    // The music and sound switches (on: the "off" picture), the binding switch (off).
    for (engine::MenuItemImage* item : {options->getMusicSwitch(), options->getSoundSwitch()})
        EXPECT_GT(shot.countNear(testing_support::worldBox(item), testing_support::rgbFromHex(0xA05050)),
                  1500);
    // Nothing is bound in this test, so the switch is off and shows the "on" picture's colour.
    EXPECT_GT(shot.countNear(testing_support::worldBox(options->getBindSwitch()),
                             testing_support::rgbFromHex(0x50A050)),
              1500);
    // The row labels' glyphs on the dialog picture.
    for (const char* text : {"背景音乐：", "音   效：", "绑定设备"}) {
        // The labels are found by their text, so a changed caption fails here before any pixels
        // are counted.
        engine::Node* label = testing_support::findLabelWithText(options, text);
        ASSERT_NE(label, nullptr) << text;
        EXPECT_GT(shot.countUnlike(testing_support::worldBox(label), dialog), 40) << text;
    }
}

}  // namespace
