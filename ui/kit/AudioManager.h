#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Object.h"

// The older root view's music and effects, with delayed sounds. It sits beside riloAudio::AudioManager
// (which the game uses) and shares its setting names and sound folder. Main thread only.
class AudioManager : public engine::Object {
public:
    static AudioManager* getInstance();
    // Stops everything, clears both lists and drops the instance.
    static void Destroy();

    // Volumes 0.4 and 0.8, initSound, then an update every frame.
    void initialize();
    void initSound();

    void setAllowMusic(bool on);
    bool isAllowMusic() const { return allowMusic_; }
    void setAllowSoundEffect(bool on);
    bool isAllowSoundEffect() const { return allowSoundEffect_; }

    void playBackgroundMusic(const std::string& name, bool loop = true);
    // The effect id, 0 while effects are off.
    unsigned int playSound(const std::string& name, bool loop = false);
    // The path as it stands, not looped; 0 while effects are off.
    unsigned int playSound1(const std::string& path);
    // The sound plays once, `seconds` from now.
    void playSoundWithDelay(const std::string& name, float seconds);
    // The next update plays the last sound added and drops the list.
    void addSoundToList(const std::string& name);
    void stopSoundPlayer(unsigned int id);
    void stopAllEffect();
    void preLoadGameEffect(const std::string& name);
    void unloadGameEffect(const std::string& name);
    void releaseAllLoadEffect();
    void setBgMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float getMusicDuration() const { return 108.0f; }
    void update(float dt);

    const std::string& getCurrentMusic() const { return currentMusic_; }

private:
    AudioManager() = default;
    ~AudioManager() override;

    bool allowMusic_ = true;
    bool allowSoundEffect_ = true;
    std::string currentMusic_;
    float musicVolume_ = 0.4f;
    float effectsVolume_ = 0.8f;
    std::vector<std::string> queued_;
    std::map<std::string, std::vector<float>> delayed_;
};
