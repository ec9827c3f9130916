/*
 * Shows particle effects at the command of movie clip events. Each clip instance gets its own
 * callback object, which keeps the running nodes by effect key, while the parsed event texts are
 * cached in the shared observer. A begin or continue event creates the node if needed and places
 * it; an end event takes it out of the map and stops it, either at once or slowly. Slowly stopping
 * nodes that are not left to the stage are held until they report their stop, and are stopped
 * outright when the instance is removed.
 */
#include "ui/particles/QFXPyroOb.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

const char* const kPyroEvent = "EVENT_PYRO";

std::string lower(std::string text) {
    // The unsigned parameter matters: tolower() is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A finite decimal number that is the whole value, or nothing.
bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing text such as "1.5x" is refused. On failure the output is left untouched, so the
    // caller's default stands. The bound keeps the value within the range of float.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value) ||
        std::fabs(value) > 3.0e38)
        return false;
    out = static_cast<float>(value);
    return true;
}

bool parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // long may be wider than int, so the range is checked as well as strtol's own overflow report.
    if (end != text.c_str() + text.size() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// A file the stage does not embed is read from the package: a plain relative name only.
bool isPackageName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        // Only a whole ".." segment is refused: "fx/../a" fails, while "fx/a..b" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Degrees into [0, 360); a remainder, so a huge angle costs no more than a small one.
float normalisedAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    float angle = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -750 gives -30 and then 330. A tiny negative angle can round up to
    // exactly 360 here, which the next line turns into 0.
    if (angle < 0.0f) angle += 360.0f;
    return angle >= 360.0f ? 0.0f : angle;
}

}  // namespace

// ---- event data ----

PyroQFXEventData::PyroQFXEventData(const char* text) {
    if (!text) return;
    std::vector<std::string> tokens;
    const std::string all(text);
    std::size_t start = 0;
    for (;;) {
        // Each single space separates, so doubled spaces give empty tokens, which are skipped
        // below for want of "=". A leading space leaves the key and file empty.
        const std::size_t space = all.find(' ', start);
        tokens.push_back(all.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    // For "fire@smoke scale=2" the key is "fire@smoke", the file "fire" and the emitter "smoke".
    // The key keeps both parts, so two emitters of one file run as separate nodes.
    key = tokens[0];
    const std::size_t at = key.find('@');
    file = key.substr(0, at);
    if (at != std::string::npos) emitter = key.substr(at + 1);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        // Only options are lowered; the file and emitter names keep their case.
        const std::string token = lower(tokens[i]);
        const std::size_t eq = token.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = token.substr(0, eq);
        const std::string value = token.substr(eq + 1);
        if (name == "slowstop") {
            // Any value but "false" turns the option on, even an empty one.
            slowstop = value != "false";
        } else if (name == "scale") {
            parseFloat(value, scale);
        } else if (name == "rotation") {
            parseFloat(value, rotation);
        } else if (name == "emanate") {
            emanate = value != "false";
        } else if (name == "zorder") {
            parseInt(value, zorder);
        } else if (name == "maxlife") {
            maxlifeStage = value == "stage";
        }
    }
}

// ---- observer ----

QFXPyroOb* QFXPyroOb::create(QFXMovieClipStage* stage) {
    auto* observer = new QFXPyroOb();
    observer->stage_ = stage;
    observer->autorelease();
    return observer;
}

void QFXPyroOb::afterCreateMovieClipInstance(QFXMovieClipInstance* instance) {
    if (!instance) return;
    // A callback for each instance keeps nodes apart when several instances play the same effect
    // key.
    QFXPyroEventCallback* callback = QFXPyroEventCallback::create(this, stage_);
    instance->addEventListener(kPyroEvent, qfxevent_selector(QFXPyroEventCallback::onPyroEvent), callback);
}

void QFXPyroOb::beforeDestroyMovieClipInstance(QFXMovieClipInstance*) {}

const PyroQFXEventData* QFXPyroOb::eventData(void* event, const char* text, int length) {
    // The event pointer alone is the key, so the text is parsed once and a later text for the same
    // event is not looked at.
    const auto hit = cache_.find(event);
    if (hit != cache_.end()) return hit->second.get();
    // Up to the first zero byte, and never past the length given.
    const std::string bounded(text, strnlen(text, static_cast<std::size_t>(length)));
    auto parsed = std::make_unique<PyroQFXEventData>(bounded.c_str());
    // An event that names no file is not cached and gives null, which the caller treats as nothing
    // to do.
    if (parsed->file.empty()) return nullptr;
    return cache_.emplace(event, std::move(parsed)).first->second.get();
}

// ---- instance callback ----

QFXPyroEventCallback* QFXPyroEventCallback::create(QFXPyroOb* owner, QFXMovieClipStage* stage) {
    auto* callback = new QFXPyroEventCallback();
    callback->owner_ = owner;
    callback->stage_ = stage;
    callback->autorelease();
    return callback;
}

// Finds running nodes only. A node that has begun its slow stop has already left this map.
PPLib::PPNode* QFXPyroEventCallback::getNode(const std::string& key) const {
    const auto found = nodes_.find(key);
    return found == nodes_.end() ? nullptr : found->second.get();
}

PPLib::PPNode* QFXPyroEventCallback::createNode(const PyroQFXEventData& data) {
    const char* emitter = data.emitter.empty() ? nullptr : data.emitter.c_str();
    PPLib::PPNode* node = nullptr;
    // A file embedded in the stage wins over one in the package, and its name is not subject to
    // the package name check.
    if (QFXMemFile* embedded = stage_ ? stage_->getMemFile(data.file) : nullptr) {
        node = PPLib::PPNode::createWithPPFileData(const_cast<uint8_t*>(embedded->getData()), embedded->getLen(),
                                                   embedded->getKey().c_str(), emitter, false);
    } else if (!isPackageName(data.file)) {
        // Inserting succeeds only the first time, so each key is logged once. The same set tells
        // onPyroEvent() not to try the key again.
        if (refusedKeys_.insert(data.key).second)
            engine::logLine(engine::LogLevel::Error, "EVENT_PYRO: refused effect name \"" + data.file + "\"");
        return nullptr;
    } else {
        node = PPLib::PPNode::createWithPPFilePath(data.file.c_str(), emitter, false);
    }
    if (!node && refusedKeys_.insert(data.key).second)
        engine::logLine(engine::LogLevel::Error, "EVENT_PYRO: no particle effect \"" + data.key + "\"");
    return node;
}

void QFXPyroEventCallback::place(PPLib::PPNode* node, QFXMovieClipInstance* instance, const qfxEventExData& ex,
                                 const PyroQFXEventData& data) {
    const float sx = instance->getScaleX();
    const float sy = instance->getScaleY();
    const engine::Point p = instance->getPosition();
    // The event's centre is scaled by the instance and then moved by its position. With scale 2,
    // centre (10, 5) and position (100, 50), the node goes to (120, 60). A result that is not
    // finite leaves the previous position.
    const engine::Point at(sx * ex.centerX + p.x, sy * ex.centerY + p.y);
    if (std::isfinite(at.x) && std::isfinite(at.y)) node->setPosition(at);
    const float scale = sx * ex.scale * data.scale;
    if (std::isfinite(scale)) node->setScale(scale);
    node->setRotation(normalisedAngle(ex.rotation + data.rotation));
    // Placement runs again on each continue event, so a node already running must not be
    // restarted.
    if (!node->isStart()) node->start();
}

bool QFXPyroEventCallback::onPyroEvent(QFXMovieClipInstance* instance, const char*, const char* data, int length,
                                       qfxEventExData* ex, _qfxContinueEventState state, void* user) {
    if (!instance || !data || length <= 0) return true;
    if (state != kQfxContinueBegin && state != kQfxContinueGoOn && state != kQfxContinueEnd) return true;
    // An end event does not place the node, so it alone may come without the extra data.
    if (state != kQfxContinueEnd && !ex) return true;
    const PyroQFXEventData* parsed = owner_->eventData(user, data, length);
    if (!parsed) return true;
    // Kept alive through this call, whatever the node's own callbacks do.
    engine::Retained<QFXPyroEventCallback> keep(this);
    const auto found = nodes_.find(parsed->key);

    // A continue event also creates the node, so an effect whose begin was not seen still appears.
    if (found == nodes_.end()) {
        // A key whose node could not be made is not tried again by this instance.
        if (state == kQfxContinueEnd || refusedKeys_.count(parsed->key)) return true;
        PPLib::PPNode* node = createNode(*parsed);
        if (!node) return true;
        nodes_.emplace(parsed->key, node);
        if (stage_) stage_->addChild(node, parsed->zorder, 0);
        place(node, instance, *ex, *parsed);
        return true;
    }

    // This reference keeps the node alive after its map entry is erased below.
    engine::Retained<PPLib::PPNode> node = found->second;
    if (state != kQfxContinueEnd) {
        place(node.get(), instance, *ex, *parsed);
        return true;
    }
    // Erased before stopping, so a new begin for the same key makes a fresh node while the old one
    // fades out.
    nodes_.erase(found);
    // Here the node is left to remove itself from the stage and is not tracked, so removing the
    // instance does not cut it short.
    if (parsed->slowstop && parsed->maxlifeStage) {
        node->setAutoRemoveFromParent(true);
        node->slowStop();
    } else if (parsed->slowstop) {
        slowStopping_.emplace(node.get(), node);
        // Registered before slowStop() so that a stop reported during that call is not missed.
        node->addCallback(this);
        if (!listensForRemoval_) {
            listensForRemoval_ = true;
            instance->addEventListener(QFXMovieClipInstance::kEventInstanceRemove,
                                       qfxevent_selector(QFXPyroEventCallback::onInstanceRemoveEvent), this);
        }
        node->slowStop();
    } else {
        node->stop();
        node->removeFromParent();
    }
    return true;
}

bool QFXPyroEventCallback::onInstanceRemoveEvent(QFXMovieClipInstance*, const char*, const char*, int,
                                                 qfxEventExData*, _qfxContinueEventState, void*) {
    engine::Retained<QFXPyroEventCallback> keep(this);
    // Iterates over a copy, because a stop can lead to ppNodeStopCallback(), which erases from the
    // original map.
    const auto stopping = slowStopping_;
    for (const auto& entry : stopping) entry.second->stop();
    return true;
}

void QFXPyroEventCallback::ppNodeStopCallback(PPLib::PPNode* node, float) {
    const auto found = slowStopping_.find(node);
    if (found == slowStopping_.end()) return;
    // The map entry may hold the last reference besides the parent's, so the node is kept until it
    // has been detached.
    engine::Retained<PPLib::PPNode> keep = found->second;
    slowStopping_.erase(found);
    node->removeCallback(this);
    node->removeFromParent();
}
