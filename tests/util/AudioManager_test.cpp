/*
 * Drives the audio manager and compares what reaches the audio engine, line by line, with the
 * engine's own log. The manager reads its two switches from the settings store when it is created
 * and sets the two volumes on the engine, so a test that needs certain switches must store them
 * before the first getInstance after a reset. The settings are checked through a newly created
 * store, which shows that a change got as far as the file.
 */
#include "util/AudioManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/SaveDirFixture.h"

namespace {

using riloAudio::AudioManager;

class AudioManagerTest : public testing_support::SaveDirTest {
protected:
    // Both singletons outlive a single test, so they are dropped here to keep one test's log,
    // track and switches out of the next. The base fixture is set up before these resets and torn
    // down after the ones in TearDown.
    void SetUp() override {
        SaveDirTest::SetUp();
        engine::AudioEngine::resetInstance();
        AudioManager::resetInstance();
    }
    void TearDown() override {
        AudioManager::resetInstance();
        engine::AudioEngine::resetInstance();
        SaveDirTest::TearDown();
    }
    static std::vector<std::string> audioLog() { return engine::AudioEngine::getInstance().logLines(); }
    // What a fresh settings store reads back from the file.
    static std::string stored(const char* key) {
        // This replaces the settings store for the code that runs afterwards too, so callers fetch
        // the store again instead of keeping an earlier reference.
        engine::UserDefault::resetInstance();
        return engine::UserDefault::getInstance().getStringForKey(key, "<absent>");
    }
};

TEST_F(AudioManagerTest, AFreshInstallTurnsBothSwitchesOnAndStoresThem) {
    AudioManager* audio = AudioManager::getInstance();
    EXPECT_TRUE(audio->isAllowMusic());
    EXPECT_TRUE(audio->isAllowSoundEffect());
    // The whole log is compared, so this also shows that creating the manager starts no track.
    EXPECT_EQ(audioLog(), (std::vector<std::string>{"setBackgroundMusicVolume volume=0.40",
                                                    "setEffectsVolume volume=0.80"}));
    EXPECT_EQ(stored(AudioManager::kMusicSetting), "1");
    EXPECT_EQ(stored(AudioManager::kSoundEffectSetting), "1");
}

TEST_F(AudioManagerTest, StoredSwitchesAreReadAtStart) {
    struct Case {
        const char* music;
        const char* effects;
        bool musicOn;
        bool effectsOn;
    };
    // A stored "1" is on, while "0" and the unknown word "yes" are off.
    const Case cases[] = {{"0", "0", false, false},
                          {"1", "0", true, false},
                          {"", "1", true, true},
                          {"0", "", false, true},
                          {"yes", "1", false, true}};
    for (const Case& c : cases) {
        // Fetched again on each round because stored() reset the store at the end of the round
        // before.
        engine::UserDefault& settings = engine::UserDefault::getInstance();
        settings.setStringForKey(AudioManager::kMusicSetting, c.music);
        settings.setStringForKey(AudioManager::kSoundEffectSetting, c.effects);
        // The switches are read on creation, so the manager has to be dropped after the new values
        // are stored and before it is next asked for.
        AudioManager::resetInstance();
        AudioManager* audio = AudioManager::getInstance();
        EXPECT_EQ(audio->isAllowMusic(), c.musicOn) << c.music;
        EXPECT_EQ(audio->isAllowSoundEffect(), c.effectsOn) << c.effects;
        // The value written back is in plain form: "yes" is read as off and is then found in the
        // file as "0".
        EXPECT_EQ(stored(AudioManager::kMusicSetting), c.musicOn ? "1" : "0");
        EXPECT_EQ(stored(AudioManager::kSoundEffectSetting), c.effectsOn ? "1" : "0");
    }
}

// Each row runs its steps on a new manager with both switches on and lists the exact engine calls
// expected. A step that should do nothing is therefore proved by the absence of a line.
TEST_F(AudioManagerTest, SwitchSequences) {
    struct Case {
        const char* name;
        std::function<void(AudioManager*)> steps;
        std::vector<std::string> log;  // after start-up
    };
    const Case cases[] = {
        {"music off stops the track, on restarts it from the start",
         [](AudioManager* a) {
             a->playBackgroundMusic("gameinit.mp3");
             a->setAllowMusic(false);
             // The manager remembers the last track asked for, so turning music on plays it again
             // without a new request.
             a->setAllowMusic(true);
         },
         {"playBackgroundMusic sounds/gameinit.mp3 missing loop", "stopBackgroundMusic",
          "playBackgroundMusic sounds/gameinit.mp3 missing loop"}},
        {"a track asked for while off plays when music comes on",
         [](AudioManager* a) {
             a->playBackgroundMusic("gameinit.mp3");
             a->setAllowMusic(false);
             // Nothing is logged for this request while music is off, but it replaces the
             // remembered track. The false loop argument is not carried over: when music comes
             // back on, win.mp3 is logged with loop.
             a->playBackgroundMusic("win.mp3", false);
             a->setAllowMusic(true);
         },
         {"playBackgroundMusic sounds/gameinit.mp3 missing loop", "stopBackgroundMusic",
          "playBackgroundMusic sounds/win.mp3 missing loop"}},
        {"on while playing does not restart",
         [](AudioManager* a) {
             a->playBackgroundMusic("gameinit.mp3", false);
             // The switch is already on and the track is playing, so the log keeps its single play
             // line.
             a->setAllowMusic(true);
         },
         {"playBackgroundMusic sounds/gameinit.mp3 missing"}},
        {"on with nothing asked for plays nothing", [](AudioManager* a) { a->setAllowMusic(true); }, {}},
        {"the default track",
         [](AudioManager* a) { a->playBackgroundMusic(); },
         {"playBackgroundMusic sounds/background_music_ren.mp3 missing loop"}},
        {"effects off: nothing recorded and id 0",
         [](AudioManager* a) {
             a->setAllowSoundEffect(false);
             // The engine numbers its sounds from 1 here, so 0 can stand for no sound played.
             EXPECT_EQ(a->playSound("open.wav"), 0u);
             EXPECT_EQ(a->playSound1("sounds/close.wav"), 0u);
             a->playBallDisSoundEffect(3, 10);
         },
         {}},
        {"effects on: the folder is added except for full paths",
         [](AudioManager* a) {
             EXPECT_EQ(a->playSound("open.wav"), 1u);
             // Sound ids count up by one from the engine reset, which makes this looping sound
             // number 2, the one stopped below.
             EXPECT_EQ(a->playSound("loop.wav", true), 2u);
             // playSound1 passes its path on as given, while playSound puts "sounds/" in front of
             // the name.
             EXPECT_EQ(a->playSound1("animation/hit.wav"), 3u);
             a->stopSoundPlayer(2);
         },
         {"playEffect sounds/open.wav missing id=1", "playEffect sounds/loop.wav missing loop id=2",
          "playEffect animation/hit.wav missing id=3", "stopEffect id=2"}},
        {"combo numbers cycle through 1 to 6",
         [](AudioManager* a) {
             // The file number is the combo's remainder by 6, plus 1: 0 gives combo1, 5 gives
             // combo6, and 6 starts again at combo1. The second argument, 99, leaves no trace in
             // the log.
             for (int combo : {0, 1, 5, 6, 7}) a->playBallDisSoundEffect(combo, 99);
         },
         {"playEffect sounds/combo1.wav missing id=1", "playEffect sounds/combo2.wav missing id=2",
          "playEffect sounds/combo6.wav missing id=3", "playEffect sounds/combo1.wav missing id=4",
          "playEffect sounds/combo2.wav missing id=5"}},
        {"volumes pass to the engine",
         [](AudioManager* a) {
             a->setBgMusicVolume(0.25f);
             a->setEffectsVolume(1.0f);
         },
         {"setBackgroundMusicVolume volume=0.25", "setEffectsVolume volume=1.00"}},
    };
    for (const Case& c : cases) {
        // A new engine starts its sound ids at 1 again, which the expected lines rely on.
        engine::AudioEngine::resetInstance();
        AudioManager::resetInstance();
        // Stored before the manager is created, since an earlier row may have left a switch off in
        // the settings, as the row that turns effects off does.
        engine::UserDefault::getInstance().setStringForKey(AudioManager::kMusicSetting, "1");
        engine::UserDefault::getInstance().setStringForKey(AudioManager::kSoundEffectSetting, "1");
        AudioManager* audio = AudioManager::getInstance();
        // Creating the manager logged the two volume lines. They are cleared so that the log holds
        // only what the steps cause.
        engine::AudioEngine::getInstance().clearLog();
        c.steps(audio);
        EXPECT_EQ(audioLog(), c.log) << c.name;
    }
}

TEST_F(AudioManagerTest, SwitchesAreStoredAsTheyChange) {
    AudioManager* audio = AudioManager::getInstance();
    audio->setAllowMusic(false);
    audio->setAllowSoundEffect(false);
    EXPECT_EQ(stored(AudioManager::kMusicSetting), "0");
    EXPECT_EQ(stored(AudioManager::kSoundEffectSetting), "0");
    EXPECT_FALSE(audio->isAllowMusic());
    EXPECT_FALSE(audio->isAllowSoundEffect());
    // The manager has been kept while stored() replaced the settings store, so this change must
    // reach the current store to be found in the file.
    audio->setAllowSoundEffect(true);
    EXPECT_EQ(stored(AudioManager::kSoundEffectSetting), "1");
}

TEST_F(AudioManagerTest, ReturningToTheForegroundKeepsTheTrackAndTheStoredSwitches) {
    AudioManager* audio = AudioManager::getInstance();
    audio->playBackgroundMusic("gameinit.mp3");
    // Drops the start-up and play lines, so that only the calls made by initSound are compared.
    engine::AudioEngine::getInstance().clearLog();
    audio->initSound();
    // A second initSound sets the volumes again but neither stops nor restarts the track, as the
    // log has no other line.
    EXPECT_EQ(audioLog(), (std::vector<std::string>{"setBackgroundMusicVolume volume=0.40",
                                                    "setEffectsVolume volume=0.80"}));
    EXPECT_TRUE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ReleaseEndsTheEngineAndTheDurationIsFixed) {
    AudioManager* audio = AudioManager::getInstance();
    audio->playBackgroundMusic("gameinit.mp3");
    audio->releaseAllLoadEffect();
    EXPECT_FALSE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());
    // The length is still 108 after the release, when no track is playing, so it does not depend
    // on the engine's state.
    EXPECT_FLOAT_EQ(audio->getMusicDuration(), 108.0f);
}

}  // namespace
