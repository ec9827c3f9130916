/*
 * Plays music and effects through the engine, gated by two switches kept in the settings store.
 * The first getInstance creates the manager and runs initialize, which sets the volumes and lets
 * initSound load and apply the switches. After that the play methods consult the in-memory flags,
 * while the setters update flag and store together. The last requested track is remembered so that
 * music can start again when its switch is turned on.
 */
#include "util/AudioManager.h"

#include <string>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/UserDefault.h"

namespace riloAudio {

namespace {

AudioManager* g_instance = nullptr;

}  // namespace

bool isSwitchOn(const char* key) {
    const std::string stored = engine::UserDefault::getInstance().getStringForKey(key);
    // Any other text, "0" included, is off.
    return stored.empty() || stored == "1";
}

void storeSwitch(const char* key, bool on) {
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.setStringForKey(key, on ? "1" : "0");
    settings.flush();
}

AudioManager* AudioManager::getInstance() {
    if (!g_instance) {
        g_instance = new AudioManager();
        g_instance->initialize();
    }
    return g_instance;
}

void AudioManager::resetInstance() {
    // Pointers obtained earlier from getInstance dangle after this.
    delete g_instance;
    g_instance = nullptr;
}

void AudioManager::initialize() {
    musicVolume = 0.4f;
    effectsVolume = 0.8f;
    initSound();
}

void AudioManager::initSound() {
    const bool music = isSwitchOn(kMusicSetting);
    // Applying a switch also writes it back, so a missing setting is stored as "1" after the first
    // run. On a new manager no track is remembered yet, so nothing starts here.
    setAllowMusic(music);
    const bool effects = isSwitchOn(kSoundEffectSetting);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.setBackgroundMusicVolume(musicVolume);
    audio.setEffectsVolume(effectsVolume);
    setAllowMusic(music);
    setAllowSoundEffect(effects);
}

void AudioManager::setAllowMusic(bool allow) {
    allowMusic = allow;
    storeSwitch(kMusicSetting, allow);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    // Music already playing is left alone when allowed, so repeated calls do not restart the
    // track.
    if (audio.isBackgroundMusicPlaying()) {
        if (!allow) audio.stopBackgroundMusic();
    } else if (allow && !currentMusic.empty()) {
        // The restart loops, whatever loop value the track was first requested with.
        audio.playBackgroundMusic(kSoundFolder + currentMusic, true);
    }
}

void AudioManager::setAllowSoundEffect(bool allow) {
    allowSoundEffect = allow;
    storeSwitch(kSoundEffectSetting, allow);
}

void AudioManager::playBackgroundMusic(const std::string& name, bool loop) {
    // Remembered before the switch is checked, so a request made while music is off is not lost.
    if (name != currentMusic) currentMusic = name;
    if (!allowMusic) return;
    engine::AudioEngine::getInstance().playBackgroundMusic(kSoundFolder + name, loop);
}

void AudioManager::playBackgroundMusic(const std::string& name) {
    playBackgroundMusic(name, true);
}

void AudioManager::playBackgroundMusic() {
    playBackgroundMusic("background_music_ren.mp3", true);
}

unsigned int AudioManager::playSound(const std::string& name, bool loop) {
    if (!allowSoundEffect) return 0;
    return engine::AudioEngine::getInstance().playEffect(kSoundFolder + name, loop);
}

unsigned int AudioManager::playSound(const std::string& name) {
    return playSound(name, false);
}

unsigned int AudioManager::playSound1(const std::string& path) {
    if (!allowSoundEffect) return 0;
    return engine::AudioEngine::getInstance().playEffect(path, false);
}

void AudioManager::playBallDisSoundEffect(int combo, int /*count*/) {
    // The six files repeat: combo 0 plays combo1.wav, 5 plays combo6.wav and 6 plays combo1.wav
    // again. The range 1 to 6 holds for combos of zero or more.
    playSound("combo" + std::to_string(combo % 6 + 1) + ".wav");
}

void AudioManager::setBgMusicVolume(float volume) {
    // Only the engine's volume changes; the `musicVolume` field keeps its value, and the next
    // initSound applies that field again. The effects volume below works the same way.
    engine::AudioEngine::getInstance().setBackgroundMusicVolume(volume);
}

void AudioManager::setEffectsVolume(float volume) {
    engine::AudioEngine::getInstance().setEffectsVolume(volume);
}

void AudioManager::stopSoundPlayer(unsigned int effectId) {
    engine::AudioEngine::getInstance().stopEffect(effectId);
}

void AudioManager::releaseAllLoadEffect() {
    engine::AudioEngine::getInstance().end();
}

}  // namespace riloAudio
