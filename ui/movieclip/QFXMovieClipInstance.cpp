/*
 * Plays one clip over time and copies the quads of its current frame for drawing. The frame is
 * derived from the clock: startTime_ is the moment frame 0 was due, so jumps and delays move
 * startTime_, and doUpdate walks from currentFrame_ to the frame now due, firing listeners on the
 * way. Drawing works from quads_, a scaled and moved copy of the whole clip that is rebuilt when
 * quadsDirty_ is set, while batchDirty_ says that what was copied out is stale. Listeners may
 * remove the instance in mid-walk, so dropping them waits until the update is finished.
 */
#include "ui/movieclip/QFXMovieClipInstance.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/base/Clock.h"
#include "ui/movieclip/QFXMemFile.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

constexpr const char* kEventStop = "STOP";
constexpr const char* kEventGotoStop = "GOTO_STOP";
constexpr const char* kEventGotoPlay = "GOTO_PLAY";

double now() {
    return engine::Clock::get().monotonicSeconds();
}

// The decimal number at the start of an event's data (0 without one), saturated to the int range.
int frameOfData(const char* data) {
    if (!data) return 0;
    long long value = std::strtoll(data, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The list must end with a negative number, or va_arg reads past the arguments. A negative first
// item gives an empty list.
std::vector<int> listUntilNegative(int first, va_list rest) {
    std::vector<int> items;
    for (int item = first; item >= 0; item = va_arg(rest, int)) items.push_back(item);
    return items;
}

void texCoords(const qfxV3F_C4B2_T2F_Quad& q, float out[8]) {
    const qfxV3F_C4B2_T2F* v[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    for (int i = 0; i < 4; ++i) {
        out[i * 2] = v[i]->u;
        out[i * 2 + 1] = v[i]->v;
    }
}

}  // namespace

QFXMovieClipInstance::QFXMovieClipInstance(QFXMovieClip* clip, double now) : clip_(clip), startTime_(now) {
    // The base setters are called directly, so this class's own, with their dirty flags, are not
    // run. Instances start at half the clip's size.
    engine::Node::setScaleX(0.5f);
    engine::Node::setScaleY(0.5f);
}

QFXMovieClipInstance::~QFXMovieClipInstance() = default;

void QFXMovieClipInstance::markDirty(bool quads) {
    batchDirty_ = true;
    if (quads) quadsDirty_ = true;
}

void QFXMovieClipInstance::setPosition(const engine::Point& position) {
    if (position == getPosition()) return;
    engine::Node::setPosition(position);
    markDirty(true);
}

void QFXMovieClipInstance::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
}

void QFXMovieClipInstance::setScaleX(float scale) {
    if (scale == getScaleX()) return;
    engine::Node::setScaleX(scale);
    markDirty(true);
}

void QFXMovieClipInstance::setScaleY(float scale) {
    if (scale == getScaleY()) return;
    engine::Node::setScaleY(scale);
    markDirty(true);
}

void QFXMovieClipInstance::setEnable(bool enable) {
    if (enable == enable_) return;
    enable_ = enable;
    batchDirty_ = true;
}

void QFXMovieClipInstance::setZorder(int zorder) {
    if (zorder == zorder_) return;
    zorder_ = zorder;
    if (getStage()) getStage()->setZorderDirty();
}

bool QFXMovieClipInstance::takeDirty() {
    bool dirty = batchDirty_;
    batchDirty_ = false;
    return dirty;
}

double QFXMovieClipInstance::rate() const {
    QFXMovieClipStage* stage = getStage();
    return static_cast<double>(stage ? stage->getFrameRate() : 0) * accelerate_;
}

// At 30 frames a second a delay of 15 sets the start 0.5 seconds ahead. Until then doUpdate works
// out negative frames and walks nothing.
void QFXMovieClipInstance::delay(float frames) {
    double r = rate();
    if (r > 0) startTime_ = now() + frames / r;
}

void QFXMovieClipInstance::setCurrentFrame(int frame) {
    setCurrentFrame(frame, now());
}

void QFXMovieClipInstance::setCurrentFrame(int frame, double now) {
    int count = getFrameCount();
    if (count <= 0) return;
    // Jumps land inside the clip, so every update's walk meets its target.
    if (frame < 0) frame = 0;
    // In a clip of 10, frame 12 becomes 2.
    if (frame >= count) frame %= count;
    double r = rate();
    // Backdated so that the clock agrees with the jump: at 30 frames a second, frame 15 puts the
    // start 0.5 seconds before now. Otherwise the next update would follow the old schedule.
    if (r > 0) startTime_ = now - frame / r;
    if (frame != currentFrame_) batchDirty_ = true;
    currentFrame_ = frame;
}

void QFXMovieClipInstance::gotoAndPlay(int frame) {
    stopped_ = false;
    setCurrentFrame(frame);
    startFrame_ = currentFrame_;
}

void QFXMovieClipInstance::gotoAndStop(int frame) {
    stopped_ = true;
    setCurrentFrame(frame);
    startFrame_ = currentFrame_;
}

// Moves on one frame because a frame's events fire as the walk leaves it; staying on a frame with
// STOP would stop the clip again. From the last frame it wraps to 0.
void QFXMovieClipInstance::play() {
    stopped_ = false;
    playTo_ = -1;
    setCurrentFrame(currentFrame_ + 1);
}

void QFXMovieClipInstance::playFromTo(int from, int to) {
    setCurrentFrame(from);
    startFrame_ = currentFrame_;
    stopped_ = false;
    playTo_ = to;
}

// From here doUpdate goes straight to the frame due and fires round events but no frame events.
void QFXMovieClipInstance::ignoreEvent() {
    ignoreEvents_ = true;
    stopped_ = false;
    playTo_ = -1;
    setCurrentFrame(currentFrame_ + 1);
}

// Items 2 and 0 give the flags true, false, true. An empty list leaves no flags, which switches
// this filter off.
void QFXMovieClipInstance::setItems(std::vector<bool>& flags, const std::vector<int>& items) {
    flags.clear();
    for (int item : items) {
        if (item < 0) break;
        if (static_cast<std::size_t>(item) >= flags.size())
            flags.resize(static_cast<std::size_t>(item) + 1, false);
        flags[static_cast<std::size_t>(item)] = true;
    }
}

void QFXMovieClipInstance::setHiddenLayers(int first, ...) {
    va_list rest;
    va_start(rest, first);
    std::vector<int> items = listUntilNegative(first, rest);
    va_end(rest);
    setItems(hiddenItems_, items);
}

void QFXMovieClipInstance::setHiddenLayersByArray(const std::vector<int>& items) {
    setItems(hiddenItems_, items);
}

void QFXMovieClipInstance::setShowLayers(int first, ...) {
    va_list rest;
    va_start(rest, first);
    std::vector<int> items = listUntilNegative(first, rest);
    va_end(rest);
    setItems(shownItems_, items);
}

void QFXMovieClipInstance::setShowLayersByArray(const std::vector<int>& items) {
    setItems(shownItems_, items);
}

// Only clips of one frame with one quad qualify, as the swap is a single set of texture
// coordinates for another; other requests are ignored. The swap is stored here and done in
// recomputeQuads.
void QFXMovieClipInstance::replaceMovieByName(const std::string& clipA, const std::string& clipB, int item) {
    QFXMovieClipStage* stage = getStage();
    QFXMovieClip* a = stage ? stage->getMovieClipByName(clipA) : nullptr;
    QFXMovieClip* b = stage ? stage->getMovieClipByName(clipB) : nullptr;
    if (!a || !b || a->getFrameCount() != 1 || b->getFrameCount() != 1 || a->getItemCount(0) != 1 ||
        b->getItemCount(0) != 1)
        return;
    Replacement replacement;
    texCoords(*a->getQuad(0), replacement.from);
    texCoords(*b->getQuad(0), replacement.to);
    replacement.item = item;
    replacements_.push_back(replacement);
    markDirty(true);
}

// Starts again from the clip's own quads each time, so scale and position don't pile up.
void QFXMovieClipInstance::recomputeQuads() {
    const int total = clip_->getTotalQuad();
    quads_.assign(clip_->getQuads(), clip_->getQuads() + total);
    const float sx = getScaleX(), sy = getScaleY();
    const engine::Point& at = getPosition();
    const int itemsOfFirstFrame = clip_->getItemCount(0);
    for (int index = 0; index < total; ++index) {
        qfxV3F_C4B2_T2F_Quad& quad = quads_[static_cast<std::size_t>(index)];
        qfxV3F_C4B2_T2F* v[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
        for (qfxV3F_C4B2_T2F* vertex : v) {
            vertex->x = vertex->x * sx + at.x;
            vertex->y = vertex->y * sy + at.y;
        }
        // The coordinates are read afresh for each replacement, so A to B followed by B to C ends
        // at C. The match is exact to the bit. Where frame 0 has 4 items, quad 9 counts as item 1.
        for (const Replacement& r : replacements_) {
            float coords[8];
            texCoords(quad, coords);
            if (std::memcmp(coords, r.from, sizeof coords) != 0) continue;
            // Without items on frame 0 there is nothing to count items by: the filter is skipped.
            if (r.item != -1 && itemsOfFirstFrame > 0 && index % itemsOfFirstFrame != r.item) continue;
            for (int i = 0; i < 4; ++i) {
                v[i]->u = r.to[i * 2];
                v[i]->v = r.to[i * 2 + 1];
            }
        }
    }
    quadsDirty_ = false;
}

void QFXMovieClipInstance::copyQuad(QFXDataBuffer& buffer, int frame) {
    const int count = getFrameCount();
    if (count <= 0) return;
    frame %= count;
    if (frame < 0) frame += count;
    if (quadsDirty_) recomputeQuads();
    batchDirty_ = false;
    const int start = clip_->getFrameItemStart(frame);
    const int n = clip_->getItemCount(frame);
    if (n <= 0) return;
    const qfxV3F_C4B2_T2F_Quad* quads = quads_.data() + start;
    if (hiddenItems_.empty() && shownItems_.empty()) {
        buffer.appand(quads, n * static_cast<int>(sizeof(qfxV3F_C4B2_T2F_Quad)));
        return;
    }
    auto flagged = [](const std::vector<bool>& flags, int i) {
        return static_cast<std::size_t>(i) < flags.size() && flags[static_cast<std::size_t>(i)];
    };
    for (int i = 0; i < n; ++i) {
        // A show list outranks a hide list. Items beyond the end of the flags count as unflagged:
        // hidden under a show list, shown under a hide list.
        bool show = shownItems_.empty() ? !flagged(hiddenItems_, i) : flagged(shownItems_, i);
        if (show) buffer.appand(quads + i, static_cast<int>(sizeof(qfxV3F_C4B2_T2F_Quad)));
    }
}

void QFXMovieClipInstance::copyCurrentQuad(QFXDataBuffer& buffer) {
    copyQuad(buffer, currentFrame_);
}

void QFXMovieClipInstance::addEventListener(const std::string& name, SEL_QFXMovieEvent member,
                                            engine::Object* target) {
    if (!member || !target) return;
    auto& list = listeners_[name];
    // Adding the same pair twice keeps one entry, so it is called once per firing and one removal
    // is enough.
    for (const Listener& listener : list)
        if (listener.target.get() == target && listener.member == member) return;
    list.push_back(Listener{engine::Retained<engine::Object>(target), member});
}

void QFXMovieClipInstance::removeEventListener(const std::string& name, SEL_QFXMovieEvent member,
                                               engine::Object* target) {
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return;
    auto& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->target.get() == target && it->member == member) {
            list.erase(it);
            break;
        }
    }
    if (list.empty()) listeners_.erase(found);
}

void QFXMovieClipInstance::fire(const char* name, const char* data, int length, qfxEventExData* ex,
                                _qfxContinueEventState state, QFXMovieEvent* event) {
    auto found = listeners_.find(name);
    if (found == listeners_.end() || found->second.empty()) return;
    // A copy: listeners added or removed by a listener count from the next firing, and every
    // target stays alive through its call.
    std::vector<Listener> listeners = found->second;
    engine::Retained<engine::Object> keepSelf(this);
    for (const Listener& listener : listeners) {
        engine::Object* target = listener.target.get();
        // A listener that returns false keeps the later ones from being called.
        if (!(target->*listener.member)(this, name, data, length, ex, state, event)) break;
    }
}

void QFXMovieClipInstance::removeSelf() {
    if (dead_) return;
    // Set before any listener runs, so a listener calling removeSelf again does nothing.
    dead_ = true;
    engine::Retained<engine::Object> keepSelf(this);
    // Continuing events still active are ended first, so their listeners learn of the end before
    // the removal event.
    auto active = activeContinuing_;
    activeContinuing_.clear();
    for (auto& entry : active) {
        QFXMovieEvent* e = entry.second;
        fire(e->getName(), e->getData(), e->getLength(), nullptr, kQfxContinueEnd, e);
    }
    fire(kEventInstanceRemove, nullptr, 0, nullptr, kQfxContinueNone, nullptr);
    if (QFXMovieClipStage* stage = getStage()) {
        stage->notifyDestroying(this);
        stage->setBatchDirty();
    }
    cleanup();
}

void QFXMovieClipInstance::cleanup() {
    stopAllActions();
    // During an update the walk may still need these listeners, so update calls this again once
    // the walk is done.
    if (inUpdate_) {
        cleanupPending_ = true;
        return;
    }
    cleanupPending_ = false;
    // Moved out first: listeners_ is already empty when the targets are released, in case a
    // target's destructor reaches back here.
    auto listeners = std::move(listeners_);
    listeners_.clear();
}

void QFXMovieClipInstance::update(double now) {
    engine::Retained<engine::Object> keepSelf(this);
    inUpdate_ = true;
    doUpdate(now);
    inUpdate_ = false;
    if (cleanupPending_) cleanup();
}

void QFXMovieClipInstance::doUpdate(double now) {
    const int count = getFrameCount();
    const double r = rate();
    // A speed of 0 or less holds the frame.
    if (count <= 0 || !(r > 0)) return;
    // Floor, not a cut toward zero: a delayed start shows nothing until its time has come.
    double fd = std::floor((now - startTime_) * r);
    if (fd > INT_MAX) fd = INT_MAX;
    if (fd < INT_MIN) fd = INT_MIN;
    const int f = static_cast<int>(fd);
    if (f < 0) {
        currentFrame_ = f;
        return;
    }
    if (currentFrame_ < 0) {
        currentFrame_ = 0;
        batchDirty_ = true;
    }
    // With 10 frames, f = 23 gives 3. The walk goes round by single steps to reach it, so whole
    // rounds missed during a long gap are not replayed.
    int t = f % count;

    if (ignoreEvents_) {
        if (t < currentFrame_) {
            fire(kEventRound, nullptr, 0, nullptr, kQfxContinueNone, nullptr);
            ++round_;
            // From round_ 0, a repeat_ of 2 removes the instance at the end of its third round; a
            // negative one never does.
            if (repeat_ >= 0 && round_ > repeat_) {
                removeSelf();
                return;
            }
        }
        if (currentFrame_ != t) batchDirty_ = true;
        currentFrame_ = t;
        return;
    }

    if (currentFrame_ == playTo_) stopped_ = true;
    // Each pass handles the frame being left, then steps. So the events of the target frame wait
    // for a later update.
    while (!stopped_ && currentFrame_ != t && !dead_) {
        const int c = currentFrame_;
        fire(kEventEnterFrame, nullptr, 0, nullptr, kQfxContinueNone, nullptr);
        // Holds the continuing events of the frame before. One named again goes on and is struck
        // off; what remains has ended. With a key on frames 3 and 4 but not 5, leaving 3 begins
        // it, leaving 4 goes on and leaving 5 ends it.
        auto previous = activeContinuing_;
        if (const std::vector<QFXEventInfo>* refs = clip_->getEvent(c)) {
            for (const QFXEventInfo& ref : *refs) {
                QFXMovieEvent* e = ref.event;
                const std::string& name = e->name;
                if (name == kEventStop) {
                    stopped_ = true;
                } else if (name == kEventGotoStop || name == kEventGotoPlay) {
                    stopped_ = name == kEventGotoStop;
                    setCurrentFrame(frameOfData(e->getData()), now);
                    // Without this the walk would go on to the frame that was due before the jump.
                    t = currentFrame_;
                }
                _qfxContinueEventState state = kQfxContinueNone;
                if (e->continuing) {
                    auto was = previous.find(e->continueKey);
                    if (was != previous.end()) {
                        state = kQfxContinueGoOn;
                        previous.erase(was);
                    } else {
                        state = kQfxContinueBegin;
                    }
                    activeContinuing_[e->continueKey] = e;
                }
                qfxEventExData ex = ref.exData;
                fire(e->getName(), e->getData(), e->getLength(), ref.exData.width > 0 ? &ex : nullptr, state,
                     e);
                if (dead_) return;
            }
        }
        for (auto& entry : previous) {
            // Out of the active set before the call, so if the listener removes the instance this
            // event isn't ended twice.
            activeContinuing_.erase(entry.first);
            QFXMovieEvent* e = entry.second;
            fire(e->getName(), e->getData(), e->getLength(), nullptr, kQfxContinueEnd, e);
            if (dead_) return;
        }
        // STOP keeps the clip on this frame, and a jump is already at its target, so neither takes
        // the step.
        if (stopped_ || currentFrame_ == t) break;
        ++currentFrame_;
        if (currentFrame_ >= count) {
            fire(kEventRound, nullptr, 0, nullptr, kQfxContinueNone, nullptr);
            ++round_;
            if (repeat_ >= 0 && round_ > repeat_) {
                removeSelf();
                return;
            }
            currentFrame_ = 0;
        }
        batchDirty_ = true;
    }
}
