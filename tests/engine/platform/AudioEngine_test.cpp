/*
 * Checks the audio engine through its state and the log it keeps of the calls made to it. The
 * engine is a single shared instance, so the fixture resets it around a test; effect ids, volumes
 * and log then start anew, which the exact comparisons rely on. Sound files are small placeholders
 * in the test's data directory, as the tests look at whether a name is found and not at what would
 * be heard.
 */
#include "engine/platform/AudioEngine.h"

#include <cmath>
#include <filesystem>

#include "tests/engine/platform/PlatformFixture.h"

namespace {

using engine::AudioEngine;
using Lines = std::vector<std::string>;

class AudioEngineTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Must follow the base set-up, which prepares the directory the sounds are written to.
        AudioEngine::resetInstance();
        std::filesystem::create_directories(data.path() + "sounds");
        // The content is no real audio; existence alone decides between found and missing in the
        // log.
        for (const char* name : {"sounds/gameinit.mp3", "sounds/open.wav", "sounds/close.wav"}) {
            data.write(name, "audio");
        }
    }
    void TearDown() override {
        // Undone in the reverse order of set-up, so the engine goes before the base fixture does.
        AudioEngine::resetInstance();
        PlatformTest::TearDown();
    }

    AudioEngine& audio() { return AudioEngine::getInstance(); }
    // The path the log shows for a sound that was found; a missing one is logged under the name it
    // was given.
    std::string full(const std::string& name) { return data.path() + name; }
};

TEST_F(AudioEngineTest, MusicIsPlayingFromPlayUntilStopThroughPauseAndResume) {
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("sounds/gameinit.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().currentBackgroundMusic(), full("sounds/gameinit.mp3"));

    audio().pauseBackgroundMusic();
    // Paused music still counts as playing. Callers that need to tell the two apart must also ask
    // for the paused state.
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().isBackgroundMusicPaused());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_FALSE(audio().isBackgroundMusicPaused());

    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().currentBackgroundMusic(), "");
    // Pausing with nothing playing leaves nothing paused.
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPaused());

    // The log records requests and not effects: the last pause changed nothing and still has its
    // line.
    EXPECT_EQ(audio().logLines(), (Lines{
                                      "playBackgroundMusic " + full("sounds/gameinit.mp3") + " found loop",
                                      "pauseBackgroundMusic",
                                      "resumeBackgroundMusic",
                                      "stopBackgroundMusic",
                                      "pauseBackgroundMusic",
                                  }));
}

TEST_F(AudioEngineTest, EffectsGetIdsFromOneAndEveryCallIsLoggedInOrder) {
    audio().preloadEffect("sounds/open.wav");
    EXPECT_EQ(audio().playEffect("sounds/open.wav"), 1u);
    EXPECT_EQ(audio().playEffect("sounds/close.wav", true), 2u);
    // A missing file still takes an id and is listed as active, so ids do not depend on which
    // files are present.
    EXPECT_EQ(audio().playEffect("sounds/missing.wav"), 3u);
    EXPECT_EQ(audio().activeEffects(), (std::vector<unsigned int>{1, 2, 3}));
    audio().stopEffect(2);
    EXPECT_EQ(audio().activeEffects(), (std::vector<unsigned int>{1, 3}));
    audio().stopAllEffects();
    EXPECT_TRUE(audio().activeEffects().empty());
    audio().unloadEffect("sounds/open.wav");
    audio().end();

    EXPECT_EQ(audio().logLines(), (Lines{
                                      "preloadEffect " + full("sounds/open.wav") + " found",
                                      "playEffect " + full("sounds/open.wav") + " found id=1",
                                      "playEffect " + full("sounds/close.wav") + " found loop id=2",
                                      "playEffect sounds/missing.wav missing id=3",
                                      "stopEffect id=2",
                                      "stopAllEffects",
                                      "unloadEffect " + full("sounds/open.wav") + " found",
                                      "end",
                                  }));
    // The log is indexed from zero, so entry 3 is the missing effect: preload, two plays, then
    // this one.
    auto missing = audio().log()[3];
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.name, "sounds/missing.wav");
    EXPECT_EQ(missing.fullPath, "");
    // Ids keep counting after end: an id that was stopped is never handed out again.
    EXPECT_EQ(audio().playEffect("sounds/open.wav"), 4u);
    // The eight lines above plus this play; neither end nor stopping the effects clears the log.
    EXPECT_EQ(audio().logSize(), 9u);
}

TEST_F(AudioEngineTest, MissingMusicIsLoggedAndStillCountsAsPlaying) {
    audio().playBackgroundMusic("sounds/none.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // No "loop" in the line, so looping is off when the argument is left out.
    EXPECT_EQ(audio().logLines(), (Lines{"playBackgroundMusic sounds/none.mp3 missing"}));
    // A new track replaces the old one.
    audio().playBackgroundMusic("sounds/gameinit.mp3", false);
    EXPECT_EQ(audio().currentBackgroundMusic(), full("sounds/gameinit.mp3"));
}

TEST_F(AudioEngineTest, VolumesAreKeptWithinZeroAndOne) {
    struct Case {
        float given;
        float kept;
    };
    // NaN compares false with any bound, so plain range checks would let it through; it has to end
    // as 0. Values already in range come back unchanged, which allows the exact comparison.
    for (Case c : {Case{0.4f, 0.4f}, Case{-0.5f, 0.0f}, Case{1.7f, 1.0f}, Case{std::nanf(""), 0.0f}}) {
        audio().setBackgroundMusicVolume(c.given);
        audio().setEffectsVolume(c.given);
        EXPECT_EQ(audio().getBackgroundMusicVolume(), c.kept) << c.given;
        EXPECT_EQ(audio().getEffectsVolume(), c.kept) << c.given;
    }
    // Drops the lines written by the loop, so that the next comparison sees a single call. Volumes
    // are logged with two decimals.
    audio().clearLog();
    audio().setEffectsVolume(0.8f);
    EXPECT_EQ(audio().logLines(), (Lines{"setEffectsVolume volume=0.80"}));
}

}  // namespace
