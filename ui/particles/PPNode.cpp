/*
 * Plays particle effects by elapsed clock time and tells others how the run goes. A node takes
 * over a reference to its effect file at init, makes its emitters at the first start() and resets
 * them at later ones. draw() then advances, places and renders them, calls the observers that have
 * come due and ends the run through stopWithFlag(). Links are observers that start another item.
 * Callbacks and observers may stop, restart or remove the node from inside a call, so started_,
 * runs_ and lastNotified_ guard the steps after such calls, and lists are copied before they are
 * walked.
 */
#include "ui/particles/PPNode.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/GLContext.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderProgram.h"
#include "ui/particles/ParticleClock.h"

namespace PPLib {

namespace {

constexpr int kDelayStartTimer = 1;

// The kit's y grows downwards; the shader turns it up and places or mirrors the quads for the
// sequence layer through u_position and u_factor.
const char* const kParticleVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
uniform vec2 u_position;
uniform vec2 u_factor;
uniform vec4 tint_color;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    vec4 p = a_position;
    if (u_factor.x != 0.0 && u_factor.y != 0.0) {
        p = vec4(u_factor.x * p.x + u_position.x, -u_factor.y * p.y + u_position.y, p.z, p.w);
    } else {
        p = vec4(p.x + u_position.x, -p.y + u_position.y, p.z, p.w);
    }
    gl_Position = u_MVPMatrix * p;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// OpenGL ES gives fragment shaders no default float precision, so one is declared there.
const char* const kParticleFragment = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Drops the fraction: 2.7 becomes 2 ticks. The negated test also catches NaN, which, like a delay
// too large for an int, becomes INT_MAX; casting either one directly would be undefined.
int wholeTicks(float delay) {
    if (!(delay < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(delay);
}

}  // namespace

// --- callbacks ---

PPNodeCallbackCollection::~PPNodeCallbackCollection() {
    // Emptied before the releases, so a destructor that calls back into the collection finds no
    // half-released members.
    std::vector<PPNodeCallback*> members;
    members.swap(members_);
    for (PPNodeCallback* member : members)
        if (engine::Object* object = member->getCCObject()) object->release();
}

void PPNodeCallbackCollection::add(PPNodeCallback* callback) {
    if (!callback || contains(callback)) return;
    if (engine::Object* object = callback->getCCObject()) object->retain();
    members_.push_back(callback);
}

void PPNodeCallbackCollection::remove(PPNodeCallback* callback) {
    auto found = std::find(members_.begin(), members_.end(), callback);
    if (found == members_.end()) return;
    members_.erase(found);
    if (engine::Object* object = callback->getCCObject()) object->release();
}

bool PPNodeCallbackCollection::contains(PPNodeCallback* callback) const {
    return std::find(members_.begin(), members_.end(), callback) != members_.end();
}

template <typename Call>
void PPNodeCallbackCollection::forEach(Call&& call) {
    const std::vector<PPNodeCallback*> snapshot = members_;
    // Keeps a member alive until the last call even when an earlier callback removes it from the
    // collection.
    std::vector<engine::Retained<engine::Object>> keep;
    keep.reserve(snapshot.size());
    for (PPNodeCallback* member : snapshot) keep.emplace_back(member->getCCObject());
    for (PPNodeCallback* member : snapshot) call(member);
}

void PPNodeCallbackCollection::ppNodeStartCallback(PPNode* node) {
    forEach([node](PPNodeCallback* c) { c->ppNodeStartCallback(node); });
}
void PPNodeCallbackCollection::ppNodeStepCallback(PPNode* node, float time) {
    forEach([node, time](PPNodeCallback* c) { c->ppNodeStepCallback(node, time); });
}
void PPNodeCallbackCollection::ppNodeBeginSlowStopCallback(PPNode* node, float time) {
    forEach([node, time](PPNodeCallback* c) { c->ppNodeBeginSlowStopCallback(node, time); });
}
void PPNodeCallbackCollection::ppNodeStopCallback(PPNode* node, float time) {
    forEach([node, time](PPNodeCallback* c) { c->ppNodeStopCallback(node, time); });
}

// --- link starts ---

PPLinkStartOb::PPLinkStartOb(PPNodeProtocol* target, float time, float delay)
    : target_(target), targetObject_(target ? target->getCCObject() : nullptr), time_(time), delay_(delay) {
    // The object pointer is stored beside the target so that the destructor releases exactly what
    // was retained here. A target without an engine object is not kept alive by the link.
    if (targetObject_) targetObject_->retain();
}

PPLinkStartOb::~PPLinkStartOb() {
    if (targetObject_) targetObject_->release();
}

void PPLinkStartOb::onNotify(PPNode* /*node*/, float /*time*/, bool stopping, bool flag, void* /*user*/) {
    // Both set means the node was stopped from outside, failed or was slow-stopped; the chain ends
    // there. A natural end arrives with flag false and goes on to the start.
    if (stopping && flag) return;
    if (!target_) return;
    engine::Retained<engine::Object> keep(targetObject_);
    // The target's own tick decides the real wait: a delay of 2.7 gives 2 ticks, which is 0.2 s
    // for a node but 2 s for a group.
    if (delay_ > 0) {
        target_->delayStart(wholeTicks(delay_));
    } else {
        target_->start();
    }
}

// --- delayed start of one item ---

PPDelayStartUtil* PPDelayStartUtil::create(PPNodeProtocol* item) {
    return engine::createObject<PPDelayStartUtil>(item);
}

bool PPDelayStartUtil::init(PPNodeProtocol* item) {
    if (!item) return false;
    item_ = item;
    itemObject_.reset(item->getCCObject());
    return true;
}

PPDelayStartUtil::~PPDelayStartUtil() = default;  // the scheduler retains it while a delay is pending

void PPDelayStartUtil::startDelay(float seconds) {
    // Dropping the pending call first means that a second startDelay() replaces the wait instead
    // of adding another start.
    stopDelay();
    engine::Director::getInstance()->getScheduler()->scheduleSelector(
        schedule_selector(PPDelayStartUtil::onDelay), this, 0, 0, seconds, false);
}

void PPDelayStartUtil::stopDelay() {
    engine::Director::getInstance()->getScheduler()->unscheduleSelector(
        schedule_selector(PPDelayStartUtil::onDelay), this);
}

void PPDelayStartUtil::onDelay(float /*dt*/) {
    stopDelay();
    if (item_) item_->start();
}

// --- node ---

PPNode* PPNode::createWithPPFilePath(const char* path, const char* emitterName, bool startNow) {
    PPNode* node = engine::createObjectWith<PPNode>(&PPNode::initWithPPFilePath, path, emitterName);
    if (node && startNow) node->start();
    return node;
}

PPNode* PPNode::createWithPPFileData(void* data, int size, const char* name, const char* emitterName,
                                     bool startNow) {
    PPNode* node =
        engine::createObjectWith<PPNode>(&PPNode::initWithPPFileData, data, size, name, emitterName);
    if (node && startNow) node->start();
    return node;
}

PPNode* PPNode::createWithPPFile(PPFile* file, const char* emitterName, bool startNow) {
    PPNode* node = engine::createObjectWith<PPNode>(
        [](PPNode* made, PPFile* f, const char* name) {
            // initWithPPFile() takes over one reference, so an extra one is made here and the
            // caller keeps its own.
            if (f)
                if (auto* counted = dynamic_cast<engine::Object*>(f)) counted->retain();
            return made->initWithPPFile(f, name);
        },
        file, emitterName);
    // Emitters are made by start(), not by init: with an unknown emitter name this still returns a
    // node, but one that is not running.
    if (node && startNow) node->start();
    return node;
}

bool PPNode::init() {
    if (!Node::init()) return false;
    // A copy of the context's defaults, so a later setConfig() on this node leaves other nodes
    // alone.
    config_ = PPContext::sharedPPContext()->getDefaultConfig();
    if (!timer_) {
        timer_.reset(QFTimer::create(kDelayTick));
        timer_->start();
    }
    return true;
}

bool PPNode::initWithPPFilePath(const char* path, const char* emitterName) {
    return initWithPPFile(PPContext::sharedPPContext()->takePPFile(path), emitterName);
}

bool PPNode::initWithPPFileData(void* data, int size, const char* name, const char* emitterName) {
    return initWithPPFile(PPContext::sharedPPContext()->takePPFile(data, size, name), emitterName);
}

bool PPNode::initWithPPFile(PPFile* file, const char* emitterName) {
    // The caller's reference on the file now belongs to the node, also when this fails.
    file_ = file;
    if (!file || !init()) return false;
    // Null and empty names mean the same from here on: makeEmitters() then creates every emitter
    // of the effect.
    emitterName_ = emitterName ? emitterName : "";
    return true;
}

PPNode::~PPNode() {
    *alive_ = false;
    // Runs while emitters, observers and links still exist, so a node destroyed in mid-run reports
    // its end like any other. The emitters go next, before the file whose effect made them, and
    // links_ holds plain pointers to objects owned by the observer entries, so it is cleared right
    // after them.
    stopWithFlag(true);
    if (timer_) timer_->stop();
    releaseEmitters();
    observers_.clear();
    links_.clear();
    if (auto* impl = dynamic_cast<PPFileImpl*>(file_)) impl->releaseHeld();
}

void PPNode::kitFailed(const char* during, const std::exception& error) {
    engine::logLine(engine::LogLevel::Error,
                    std::string("particle node: the kit failed while ") + during + ": " + error.what());
}

bool PPNode::makeEmitters() {
    PyroParticles::IPyroFile* effect = file_ ? file_->getData() : nullptr;
    if (!effect) return false;
    auto add = [this, effect](const std::string& name) {
        PyroParticles::IPyroParticleEmitter* emitter = effect->CreateEmitter(name.c_str());
        if (!emitter) {
            engine::logLine(engine::LogLevel::Warning,
                            "particle node: the effect has no emitter \"" + name + "\"");
            return;
        }
        // Emitters and properties are pushed in pairs: draw() relies on props_[i] belonging to
        // emitters_[i]. The property may be null.
        emitters_.push_back(emitter);
        props_.push_back(getProp(name));
    };
    try {
        if (!emitterName_.empty()) {
            add(emitterName_);
        } else {
            const int count = effect->GetNumEmitters();
            for (int i = 0; i < count; ++i) {
                const PyroParticles::IPyroParticleEmitter* prototype = effect->GetEmitter(i);
                if (prototype) add(prototype->GetName());
            }
        }
    } catch (const std::exception& e) {
        kitFailed("creating emitters", e);
        // Gives back the emitters made before the failure, so the node is left with none instead
        // of a partial effect.
        releaseEmitters();
        return false;
    }
    return !emitters_.empty();
}

void PPNode::releaseEmitters() {
    std::vector<PyroParticles::IPyroParticleEmitter*> emitters;
    emitters.swap(emitters_);
    props_.clear();
    for (auto* emitter : emitters) emitter->Release();
}

void PPNode::start() {
    // A node whose count has already dropped to 0 is being destroyed; retaining it then would
    // destroy it a second time on release.
    engine::Retained<PPNode> keep(retainCount() > 0 ? this : nullptr);
    if (started_) stopWithFlag(true);
    if (!emittersMade_) {
        // Set before the attempt, so a failed creation is not repeated: later starts find the list
        // empty and return below.
        emittersMade_ = true;
        if (!makeEmitters()) return;
    } else {
        try {
            for (auto* emitter : emitters_) emitter->Reset();
        } catch (const std::exception& e) {
            kitFailed("resetting", e);
            return;
        }
    }
    if (emitters_.empty()) return;
    startStamp_ = particleClock();
    steppedTo_ = 0;
    lastDrawn_ = 0;
    drawnOnce_ = false;
    // -1 opens the notification window for a new run. The call at the end of start() picks times
    // above -1 up to 0, so -0.5 and 0 are due at once while -1 waits for the end.
    lastNotified_ = -1;
    // The run's state is complete before anyone is told, so a callback can already stop or restart
    // the node.
    started_ = true;
    slowStopping_ = false;
    slowStopFlag_ = false;
    callbacks_.ppNodeStartCallback(this);
    ++runs_;
    notify([](float t, double last) { return t > last && t <= 0; }, 0, false, false);
}

void PPNode::stop() {
    if (timer_) timer_->reset();
    stopWithFlag(true);
}

void PPNode::slowStop() {
    // Comes before the started_ test, so a node that is still waiting for its delayed start is
    // cancelled too.
    if (timer_) timer_->reset();
    if (!started_) return;
    // Only marks the run. draw() goes on as before and hands slowStopFlag_ to stopWithFlag() when
    // the idle or lifetime test ends it.
    slowStopping_ = true;
    slowStopFlag_ = true;
    callbacks_.ppNodeBeginSlowStopCallback(this, static_cast<float>(startStamp_));
}

void PPNode::delayStart(int ticks) {
    if (!timer_) return;
    // The timer's call may come after the node is gone; the flag is checked before any member is
    // touched.
    std::weak_ptr<bool> alive = alive_;
    timer_->timer(
        [this, alive] {
            const auto live = alive.lock();
            if (!live || !*live) return;
            engine::Retained<PPNode> keep(this);
            start();
        },
        ticks, 1, kDelayStartTimer);
}

void PPNode::stopWithFlag(bool flag) {
    if (!started_) return;
    engine::Retained<PPNode> keep(retainCount() > 0 ? this : nullptr);
    try {
        for (auto* emitter : emitters_) emitter->Reset();
    } catch (const std::exception& e) {
        kitFailed("resetting", e);
    }
    // Cleared before the notifications, so a stop() from inside one of them returns at once and
    // the end is reported a single time.
    started_ = false;
    slowStopping_ = false;
    notifications_.postNotification(kEndEvent, flag);
    callbacks_.ppNodeStopCallback(this, static_cast<float>(startStamp_));
    // Picks what the run did not reach: stopped at 1.5 s, an observer at 2 is called and one at 1
    // is not, having had its turn. -1 is picked in every case.
    notify([](float t, double last) { return t > last || t == -1; }, -2, true, flag);
    lastNotified_ = -2;
    if (autoRemove_ && getParent()) removeFromParentAndCleanup(true);
}

template <typename Pick>
void PPNode::notify(Pick&& pick, double notifiedTo, bool stopping, bool flag) {
    // Below -1 the run's end has been reported; nothing more is sent until start() sets the mark
    // back to -1.
    if (lastNotified_ < -1) return;
    // The copied entries retain their targets, so an observer that removes itself or others during
    // the calls leaves this round intact.
    std::vector<Observer> due;
    for (const Observer& entry : observers_)
        if (pick(entry.time, lastNotified_)) due.push_back(entry);
    lastNotified_ = notifiedTo;  // before the calls: one of them may start or stop the node again
    const auto stamp = static_cast<float>(startStamp_);
    for (const Observer& entry : due)
        (entry.target.get()->*entry.method)(this, stamp, stopping, flag, entry.user);
}

void PPNode::addObserver(SEL_PPNodeObserver method, engine::Object* target, float time, void* user) {
    if (!method || !target) return;
    observers_.push_back(Observer{engine::Retained<engine::Object>(target), method, time, user});
}

void PPNode::removeObserver(SEL_PPNodeObserver method, engine::Object* target) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if (it->method == method && it->target == target) {
            observers_.erase(it);
            return;
        }
    }
}

void PPNode::linkStart(PPNodeProtocol* target, float time, float delay) {
    if (!target) return;
    // One link per target: linking again replaces the earlier time and delay.
    removeLinkStart(target);
    auto* link = new PPLinkStartOb(target, time, delay);
    addObserver(static_cast<SEL_PPNodeObserver>(&PPLinkStartOb::onNotify), link, time, nullptr);
    links_[target] = link;
    link->release();  // the observer entry holds it
}

void PPNode::removeLinkStart(PPNodeProtocol* target) {
    auto found = links_.find(target);
    if (found == links_.end()) return;
    PPLinkStartOb* link = found->second;
    // Erased first, because removing the observer entry may destroy the link the map points to.
    links_.erase(found);
    // All links share one method, so the link object itself is what tells their entries apart.
    removeObserver(static_cast<SEL_PPNodeObserver>(&PPLinkStartOb::onNotify), link);
}

float PPNode::getAllRotation() const {
    float rotation = 0;
    // Angles are simply added, so a node turned by 15 under a parent turned by 30 gives 45.
    for (const engine::Node* node = this; node; node = node->getParent()) rotation += node->getRotation();
    return rotation;
}

engine::ShaderProgram* PPNode::shared_Program() {
    if (!engine::hasContext()) return nullptr;
    engine::ShaderCache& cache = engine::ShaderCache::getInstance();
    if (engine::ShaderProgram* program = cache.findProgram(kShaderKey)) return program;
    engine::ShaderProgram* program =
        engine::ShaderProgram::createWithSources(kParticleVertex, kParticleFragment);
    // Linked before it is cached: a program that fails is not stored, and the next call tries
    // again.
    if (!program || !program->link()) {
        engine::logLine(engine::LogLevel::Error, "particle node: the particle shader cannot be made");
        return nullptr;
    }
    cache.addProgram(program, kShaderKey);
    return program;
}

void PPNode::renderEmitters() {
    if (engine::hasContext()) {
        if (engine::ShaderProgram* program = shared_Program()) {
            program->use();
            program->setUniformsForBuiltins();
            // The sequence layer moves and mirrors through these; particle nodes draw in place.
            const GLint position = program->getUniformLocation("u_position");
            // A location of -1 means that the program has no such active uniform.
            if (position >= 0) program->setUniform2f(position, 0, 0);
            const GLint factor = program->getUniformLocation("u_factor");
            if (factor >= 0) program->setUniform2f(factor, 1, 1);
        }
    }
    for (auto* emitter : emitters_) {
        if (config_.renderOption < 1) {
            emitter->Render();
        } else {
            emitter->RenderWithCount(config_.renderOption, 1);
        }
    }
}

void PPNode::draw() {
    if (!started_) return;
    engine::Retained<PPNode> keep(this);  // a callback or the end test may remove it from its parent
    const double now = particleClock();
    const double elapsed = now - startStamp_;
    try {
        bool live = false;
        for (size_t i = 0; i < emitters_.size(); ++i) {
            const t_emitterProp* p = props_[i].get();
            const double delay = p ? p->delay : 0;
            // A step in the emitter's properties wins over the configured one; the minimum keeps a
            // zero or negative step from stalling the loop below.
            const double step =
                std::max(p && p->step > 0 ? static_cast<double>(p->step) : config_.step, kMinStep);
            // Compared with the time reached by the previous frame. With a delay of 0.5 and frames
            // at 0.4, 0.6 and 0.7, the emitter first moves in the frame at 0.7, from 0.6 on.
            // Counting the wait as drawn keeps the idle test from ending the node early.
            if (delay > steppedTo_) {  // still waiting: counts as drawn
                lastDrawn_ = now;
                drawnOnce_ = true;
                continue;
            }
            PyroParticles::IPyroParticleEmitter* emitter = emitters_[i];
            int steps = 0;
            // Steps have full length and start where the last frame ended: from 1.0 to 1.6 with a
            // step of 0.25 there are three, at 1.0, 1.25 and 1.5.
            for (double t = steppedTo_; t < elapsed && steps < kMaxStepsPerFrame; t += step, ++steps) {
                // Emitters, and the path in their properties, work in time since their own delay
                // ran out.
                const auto local = static_cast<float>(t - delay);
                emitter->Advance(local, static_cast<float>(step));
                engine::Point position(0, 0);
                if (p) {
                    if (p->path) position = p->path(local);
                    position.x += p->x;
                    position.y += p->y;
                }
                emitter->Place(local, static_cast<float>(step), position.x, position.y, 0, true);
            }
            live = live || emitter->HasParticles();
        }
        // Moves to the present even when the step limit cut the loop short. At a step of 0.001 the
        // limit covers one second, so after a five-second gap the other four are skipped, not
        // caught up later.
        steppedTo_ = elapsed;
        // Without particles lastDrawn_ stays as it is, which lets the idle time build up.
        if (live) {
            renderEmitters();
            lastDrawn_ = now;
            drawnOnce_ = true;
        }
    } catch (const std::exception& e) {
        kitFailed("drawing", e);
        stopWithFlag(true);
        return;
    }
    // started_ alone cannot show that an observer stopped the node and started it again; the run
    // number can. elapsed belongs to the old run and must not end the new one.
    const unsigned run = runs_;
    // The window is open below and closed above: after 0.9, a frame at 1.1 calls observers at 1.0
    // and 1.1, but not one at 0.9. Each time therefore falls into one frame.
    notify([elapsed](float t, double last) { return t > last && t <= elapsed; }, elapsed, false, false);
    if (!started_ || run != runs_) return;  // an observer stopped or restarted it

    const double idleTime = config_.idleStopTime;
    // Before anything has been drawn, idleness is measured from the start, as lastDrawn_ holds no
    // real time yet.
    const bool idle = drawnOnce_ ? now - lastDrawn_ > idleTime : elapsed > idleTime;
    // A lifetime of 0 or less sets no limit. The end is natural (flag false) unless a slow stop is
    // under way, and links waiting for the end start their targets just in the natural case.
    if (idle || (maxLifeTime_ > 0 && elapsed >= maxLifeTime_))
        stopWithFlag(slowStopping_ ? slowStopFlag_ : false);
}

}  // namespace PPLib
