#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// One call made on the audio engine, as the log keeps it.
struct AudioEvent {
    std::string call;      // the method's name, e.g. "playBackgroundMusic"
    std::string name;      // the file asked for ("" for calls without one)
    std::string fullPath;  // through FileUtils; "" when the file was not found
    bool found = false;
    bool loop = false;
    unsigned int effectId = 0;  // the id given (playEffect) or named (stopEffect)
    float volume = 0.0f;        // volume calls: the value kept after clamping

    // "call", then whichever of these the call has: the full path (or the name when not found), "found"
    // or "missing", "loop", "id=N", "volume=V" with two decimals. Tests compare whole logs with it.
    std::string toString() const;
};

// The audio engine: one background music track and any number of short effects. Nothing plays sound
// here, so the engine records every command in an ordered log that tests read and the host counts.
// A missing file is no error: the call is logged as missing and otherwise behaves as if it played.
// Queries (is playing, volumes, the log itself) are not logged. Main thread only.
class AudioEngine {
public:
    static AudioEngine& getInstance();
    // Back to the start: no music, volumes 1, the next effect id 1, an empty log.
    static void resetInstance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True from play until stop (or end), paused or not.
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const;
    std::string currentBackgroundMusic() const;  // full path, or the name when missing; "" when none

    // Both volumes are kept within 0 to 1 (anything not a number becomes 0).
    float getBackgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume() const;
    void setEffectsVolume(float volume);

    // Ids count 1, 2, 3, ... for the life of the engine; 0 is never given, so callers may use it for
    // "no effect".
    unsigned int playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned int effectId);
    void stopAllEffects();
    // Effects started and not yet stopped (a one-shot effect counts until stopped, having no length).
    std::vector<unsigned int> activeEffects() const;
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

    // Stops everything and releases what was loaded; the log and the effect counter stay.
    void end();

    std::vector<AudioEvent> log() const;
    std::vector<std::string> logLines() const;
    std::size_t logSize() const;
    void clearLog();

private:
    AudioEngine() = default;
    AudioEvent fileEvent(const char* call, const std::string& path) const;
    void record(AudioEvent event);

    mutable std::mutex mutex_;
    std::vector<AudioEvent> log_;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned int nextEffectId_ = 1;
    std::map<unsigned int, std::string> effects_;
};

}  // namespace engine
