/*
 * Models the state of a music and effects player and appends an AudioEvent for each playback,
 * volume or loading command. State and log entry change under one lock, so the log order matches
 * the order in which the state changed. Commands that take a file first resolve it through
 * FileUtils in fileEvent, before taking the lock, then hand the finished event to record. Clearing
 * the log and resetting the engine leave no entry of their own.
 */
#include "engine/platform/AudioEngine.h"

#include <cstdio>

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

float clampVolume(float volume) {
    // The negated test catches negatives and NaN together, since every comparison with NaN is
    // false; -0.5 becomes 0, and 1.5 becomes 1 below.
    if (!(volume >= 0.0f)) return 0.0f;  // also NaN
    return volume > 1.0f ? 1.0f : volume;
}

// Leaves the other fields at their defaults, which toString mostly reads as "this call has no such
// part".
AudioEvent callEvent(const char* call) {
    AudioEvent event;
    event.call = call;
    return event;
}

}  // namespace

// The order of the parts is fixed: a looping first effect gives "playEffect /a/b.wav found loop
// id=1", a missing one "playEffect b.wav missing loop id=1".
std::string AudioEvent::toString() const {
    std::string text = call;
    if (!name.empty()) {
        text += ' ';
        text += found ? fullPath : name;
        text += found ? " found" : " missing";
    }
    if (loop) text += " loop";
    if (effectId != 0) text += " id=" + std::to_string(effectId);
    // Chosen by call name and not by value, because 0 is a valid volume and must still be printed,
    // as "volume=0.00".
    if (call == "setBackgroundMusicVolume" || call == "setEffectsVolume") {
        char value[32];
        std::snprintf(value, sizeof value, " volume=%.2f", static_cast<double>(volume));
        text += value;
    }
    return text;
}

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

// Resets the fields in place, so references from getInstance stay valid. Unlike end(), it also
// restores the volumes, the effect counter and the log.
void AudioEngine::resetInstance() {
    AudioEngine& engine = getInstance();
    std::lock_guard<std::mutex> lock(engine.mutex_);
    engine.log_.clear();
    engine.music_.clear();
    engine.musicPlaying_ = false;
    engine.musicPaused_ = false;
    engine.musicVolume_ = 1.0f;
    engine.effectsVolume_ = 1.0f;
    engine.nextEffectId_ = 1;
    engine.effects_.clear();
}

// Touches no member of the engine, so callers run it without the lock and the disk lookup does not
// block other calls. An empty path skips the lookup and ends as not found with an empty name, so
// toString prints no file part.
AudioEvent AudioEngine::fileEvent(const char* call, const std::string& path) const {
    AudioEvent event = callEvent(call);
    event.name = path;
    event.fullPath = path.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(path);
    event.found = !event.fullPath.empty();
    return event;
}

// The caller must hold mutex_. Locking here would deadlock, as std::mutex is not recursive.
void AudioEngine::record(AudioEvent event) {
    log_.push_back(std::move(event));
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    AudioEvent event = fileEvent("preloadBackgroundMusic", path);
    std::lock_guard<std::mutex> lock(mutex_);
    record(std::move(event));
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    AudioEvent event = fileEvent("playBackgroundMusic", path);
    event.loop = loop;
    std::lock_guard<std::mutex> lock(mutex_);
    // A new track replaces the old one; a one-shot track has no length here, so it plays until stopped.
    music_ = event.found ? event.fullPath : event.name;
    // Playing also ends a pause, and a missing file sets the same state as one that was found.
    musicPlaying_ = true;
    musicPaused_ = false;
    record(std::move(event));
}

void AudioEngine::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    music_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
    record(callEvent("stopBackgroundMusic"));
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pausing without music leaves the flag false, so a track started later is not affected; the
    // call is logged either way.
    if (musicPlaying_) musicPaused_ = true;
    record(callEvent("pauseBackgroundMusic"));
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    musicPaused_ = false;
    record(callEvent("resumeBackgroundMusic"));
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPlaying_;
}

bool AudioEngine::isBackgroundMusicPaused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPaused_;
}

std::string AudioEngine::currentBackgroundMusic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_;
}

float AudioEngine::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicVolume_;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = clampVolume(volume);
    AudioEvent event = callEvent("setBackgroundMusicVolume");
    // The event gets the clamped value, so a request for 3 is logged as "volume=1.00".
    event.volume = musicVolume_;
    record(std::move(event));
}

float AudioEngine::getEffectsVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsVolume_;
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = clampVolume(volume);
    AudioEvent event = callEvent("setEffectsVolume");
    event.volume = effectsVolume_;
    record(std::move(event));
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop) {
    AudioEvent event = fileEvent("playEffect", path);
    event.loop = loop;
    std::lock_guard<std::mutex> lock(mutex_);
    // The id is drawn under the lock, so two callers cannot receive the same one from a single
    // counter value.
    event.effectId = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;  // 0 stays free even after wrapping
    effects_[event.effectId] = event.found ? event.fullPath : event.name;
    // Copied out before the event is moved into the log.
    unsigned int id = event.effectId;
    record(std::move(event));
    return id;
}

void AudioEngine::stopEffect(unsigned int effectId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown id, 0 or an already stopped one erases nothing, yet the call is logged with that
    // id.
    effects_.erase(effectId);
    AudioEvent event = callEvent("stopEffect");
    event.effectId = effectId;
    record(std::move(event));
}

void AudioEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.clear();
    record(callEvent("stopAllEffects"));
}

std::vector<unsigned int> AudioEngine::activeEffects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<unsigned int> ids;
    // The map is ordered by id, so the result is ascending, which is the order of starting until
    // the counter wraps.
    for (const auto& effect : effects_) ids.push_back(effect.first);
    return ids;
}

void AudioEngine::preloadEffect(const std::string& path) {
    AudioEvent event = fileEvent("preloadEffect", path);
    std::lock_guard<std::mutex> lock(mutex_);
    record(std::move(event));
}

void AudioEngine::unloadEffect(const std::string& path) {
    AudioEvent event = fileEvent("unloadEffect", path);
    std::lock_guard<std::mutex> lock(mutex_);
    record(std::move(event));
}

// Both volumes survive as well, so music started afterwards plays at the volume set before.
void AudioEngine::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    music_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
    effects_.clear();
    record(callEvent("end"));
}

// Returns a copy, so the caller can walk it while new commands are being logged.
std::vector<AudioEvent> AudioEngine::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<std::string> AudioEngine::logLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> lines;
    lines.reserve(log_.size());
    for (const auto& event : log_) lines.push_back(event.toString());
    return lines;
}

std::size_t AudioEngine::logSize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_.size();
}

void AudioEngine::clearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

}  // namespace engine
