#pragma once

#include <string>

namespace riloAudio {

// A switch of the settings store: missing, empty or "1" is on.
bool isSwitchOn(const char* key);
// Stores "1" or "0" and flushes.
void storeSwitch(const char* key, bool on);

// The one way the game plays music and effects: names are files under "sounds/", and the two switches
// of the settings screen live in the settings store ("Music", "SoundEffectFX": "1" on, "0" off; missing
// or empty counts as on). Main thread only.
class AudioManager {
public:
    static constexpr const char* kMusicSetting = "Music";
    static constexpr const char* kSoundEffectSetting = "SoundEffectFX";
    static constexpr const char* kSoundFolder = "sounds/";

    // Created and initialised on first use.
    static AudioManager* getInstance();
    // Drops the instance; the next getInstance reads the settings again (tests).
    static void resetInstance();

    // The volumes, then initSound.
    void initialize();
    // Reads both switches and applies them and the volumes (also on return to the foreground).
    void initSound();

    // Stored and flushed. Off stops the music; on with nothing playing plays the last track asked for.
    void setAllowMusic(bool allow);
    void setAllowSoundEffect(bool allow);
    bool isAllowMusic() const { return allowMusic; }
    bool isAllowSoundEffect() const { return allowSoundEffect; }

    // The name is remembered even while music is off, so switching it on plays the newest track.
    void playBackgroundMusic(const std::string& name, bool loop);
    void playBackgroundMusic(const std::string& name);
    void playBackgroundMusic();

    // The engine's effect id, 0 while effects are off.
    unsigned int playSound(const std::string& name, bool loop);
    unsigned int playSound(const std::string& name);
    // An effect by its full path (no folder added), not looped; 0 while effects are off.
    unsigned int playSound1(const std::string& path);
    // "combo%d.wav" numbered combo % 6 + 1; the ball count is not used.
    void playBallDisSoundEffect(int combo, int count);

    void setBgMusicVolume(float volume);
    void setEffectsVolume(float volume);
    void stopSoundPlayer(unsigned int effectId);
    // Ends the engine's audio, releasing everything loaded.
    void releaseAllLoadEffect();
    // The length of the game's music tracks, in seconds.
    float getMusicDuration() const { return 108.0f; }

    std::string currentMusic;
    float musicVolume = 0.4f;
    float effectsVolume = 0.8f;
    bool allowMusic = true;
    bool allowSoundEffect = true;

private:
    AudioManager() = default;
};

}  // namespace riloAudio
