/*
 * Plays music and effects through the engine's audio, with two stored switches deciding whether a
 * play request gets through. A direct request goes to the engine at once, while queued and delayed
 * names wait in lists until the frame update hands them to playSound, which checks the effects
 * switch at that moment. The first getInstance call creates the manager and registers it for
 * updates; Destroy takes both back.
 */
#include "ui/kit/AudioManager.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/AudioEngine.h"
#include "util/AudioManager.h"

namespace {

using Switches = riloAudio::AudioManager;
AudioManager* g_instance = nullptr;
// Frame steps do not sum exactly to a delay; a remainder this small counts as reached.
constexpr float kDue = 1e-4f;

std::string soundPath(const std::string& name) {
    return std::string(Switches::kSoundFolder) + name;
}

}  // namespace

AudioManager* AudioManager::getInstance() {
    if (!g_instance) {
        g_instance = new AudioManager();
        g_instance->initialize();
    }
    return g_instance;
}

void AudioManager::Destroy() {
    if (!g_instance) return;
    AudioManager* manager = g_instance;
    // Cleared before the teardown, so a getInstance call from here on builds a new manager and
    // does not return the one being dropped.
    g_instance = nullptr;
    manager->queued_.clear();
    manager->delayed_.clear();
    manager->stopAllEffect();
    // The scheduler entry has to go before the reference, or a later frame could call update on a
    // freed object.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(manager);
    manager->release();
}

AudioManager::~AudioManager() = default;

void AudioManager::initialize() {
    musicVolume_ = 0.4f;
    effectsVolume_ = 0.8f;
    initSound();
    engine::Director::getInstance()->getScheduler()->scheduleUpdateForTarget(
        this, schedule_selector(AudioManager::update), 0, false);
}

void AudioManager::initSound() {
    // The setters pass the volume on without storing it, so calling initSound again returns the
    // engine to the member values.
    setBgMusicVolume(musicVolume_);
    setEffectsVolume(effectsVolume_);
    allowMusic_ = riloAudio::isSwitchOn(Switches::kMusicSetting);
    allowSoundEffect_ = riloAudio::isSwitchOn(Switches::kSoundEffectSetting);
}

void AudioManager::setAllowMusic(bool on) {
    allowMusic_ = on;
    riloAudio::storeSwitch(Switches::kMusicSetting, on);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    // Switching off keeps currentMusic_, which is what lets switching on start the same track
    // again. That restart loops, whatever loop value the track was first given, and leaves music
    // that is already playing alone.
    if (!on)
        audio.stopBackgroundMusic();
    else if (!audio.isBackgroundMusicPlaying() && !currentMusic_.empty())
        audio.playBackgroundMusic(soundPath(currentMusic_), true);
}

void AudioManager::setAllowSoundEffect(bool on) {
    allowSoundEffect_ = on;
    riloAudio::storeSwitch(Switches::kSoundEffectSetting, on);
}

void AudioManager::playBackgroundMusic(const std::string& name, bool loop) {
    // Remembered even while music is off, so that setAllowMusic(true) has a track to start.
    currentMusic_ = name;
    if (allowMusic_) engine::AudioEngine::getInstance().playBackgroundMusic(soundPath(name), loop);
}

unsigned int AudioManager::playSound(const std::string& name, bool loop) {
    if (!allowSoundEffect_) return 0;
    return engine::AudioEngine::getInstance().playEffect(soundPath(name), loop);
}

unsigned int AudioManager::playSound1(const std::string& path) {
    if (!allowSoundEffect_) return 0;
    return engine::AudioEngine::getInstance().playEffect(path, false);
}

void AudioManager::playSoundWithDelay(const std::string& name, float seconds) {
    // Each call adds its own countdown, so one name can wait several times over.
    delayed_[name].push_back(seconds);
}

void AudioManager::addSoundToList(const std::string& name) {
    queued_.push_back(name);
}

void AudioManager::stopSoundPlayer(unsigned int id) {
    engine::AudioEngine::getInstance().stopEffect(id);
}

void AudioManager::stopAllEffect() {
    engine::AudioEngine::getInstance().stopAllEffects();
}

void AudioManager::preLoadGameEffect(const std::string& name) {
    engine::AudioEngine::getInstance().preloadEffect(soundPath(name));
}

void AudioManager::unloadGameEffect(const std::string& name) {
    engine::AudioEngine::getInstance().unloadEffect(soundPath(name));
}

void AudioManager::releaseAllLoadEffect() {
    engine::AudioEngine::getInstance().end();
}

void AudioManager::setBgMusicVolume(float volume) {
    engine::AudioEngine::getInstance().setBackgroundMusicVolume(volume);
}

void AudioManager::setEffectsVolume(float volume) {
    engine::AudioEngine::getInstance().setEffectsVolume(volume);
}

void AudioManager::update(float dt) {
    if (!queued_.empty()) {
        // Copied out before the clear destroys it. Adding a, b and c within one frame plays only
        // c.
        const std::string last = queued_.back();
        queued_.clear();
        playSound(last);
    }
    // A delay that reaches 0 plays once and leaves the list.
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        std::vector<float>& delays = it->second;
        int due = 0;
        for (auto d = delays.begin(); d != delays.end();) {
            *d -= dt;
            // With a delay of 0.05 and steps of 0.02 the remainder runs 0.03, 0.01, -0.01, so the
            // sound is due on the third update. Erasing already yields the next element, hence the
            // step forward only in the other branch.
            if (*d <= kDue) {
                ++due;
                d = delays.erase(d);
            } else {
                ++d;
            }
        }
        // Name and iterator are settled before anything plays, because erasing the entry destroys
        // its key. Two delays that fall due in the same frame play the sound twice.
        const std::string name = it->first;
        it = delays.empty() ? delayed_.erase(it) : std::next(it);
        for (int i = 0; i < due; ++i) playSound(name);
    }
}
