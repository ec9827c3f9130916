#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "kits/particles/Pyro.h"
#include "ui/particles/EmitterProp.h"
#include "ui/particles/PPContext.h"
#include "util/QFNotificationCenter.h"
#include "util/QFTimer.h"

namespace engine {
class ShaderProgram;
}

namespace PPLib {

class PPNode;

// The engine object behind a protocol, for reference counting (null when there is none).
class PPObjectProtocol {
public:
    virtual engine::Object* getCCObject() = 0;

protected:
    virtual ~PPObjectProtocol() = default;
};

// What nodes and groups do alike.
class PPNodeProtocol : public PPObjectProtocol {
public:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void delayStart(int ticks) = 0;
    virtual void slowStop() = 0;
};

// Told when a node starts, begins to stop slowly and stops (with the node's start stamp).
class PPNodeCallback : public PPObjectProtocol {
public:
    virtual void ppNodeStartCallback(PPNode* node) = 0;
    // Never called by nodes.
    virtual void ppNodeStepCallback(PPNode* node, float time) = 0;
    virtual void ppNodeBeginSlowStopCallback(PPNode* node, float time) = 0;
    virtual void ppNodeStopCallback(PPNode* node, float time) = 0;
};

// Callbacks in the order they were added, each retained (through getCCObject) while in the set.
// A call goes to the members of the moment; one added or removed during it counts from the next.
class PPNodeCallbackCollection : public PPNodeCallback {
public:
    PPNodeCallbackCollection() = default;
    PPNodeCallbackCollection(const PPNodeCallbackCollection&) = delete;
    PPNodeCallbackCollection& operator=(const PPNodeCallbackCollection&) = delete;
    ~PPNodeCallbackCollection() override;

    // A callback already present is not added again.
    void add(PPNodeCallback* callback);
    void remove(PPNodeCallback* callback);
    bool contains(PPNodeCallback* callback) const;
    size_t size() const { return members_.size(); }

    engine::Object* getCCObject() override { return nullptr; }
    void ppNodeStartCallback(PPNode* node) override;
    void ppNodeStepCallback(PPNode* node, float time) override;
    void ppNodeBeginSlowStopCallback(PPNode* node, float time) override;
    void ppNodeStopCallback(PPNode* node, float time) override;

private:
    template <typename Call>
    void forEach(Call&& call);

    std::vector<PPNodeCallback*> members_;
};

// An observer's member: (node, node's start stamp, stopping, flag, user data).
using SEL_PPNodeObserver = void (engine::Object::*)(PPNode*, float, bool, bool, void*);

// Starts (or delay-starts) a target when the node it observes reaches the link's time.
class PPLinkStartOb : public engine::Object {
public:
    PPLinkStartOb(PPNodeProtocol* target, float time, float delay);
    ~PPLinkStartOb() override;
    void onNotify(PPNode* node, float time, bool stopping, bool flag, void* user);

    PPNodeProtocol* getTarget() const { return target_; }
    float getTime() const { return time_; }
    float getDelay() const { return delay_; }

private:
    PPNodeProtocol* target_;
    engine::Object* targetObject_;
    float time_;
    float delay_;
};

// Starts one item after a delay in seconds, through a single scheduled call.
class PPDelayStartUtil : public engine::Object {
public:
    static PPDelayStartUtil* create(PPNodeProtocol* item);
    PPDelayStartUtil() = default;
    ~PPDelayStartUtil() override;
    bool init(PPNodeProtocol* item);

    // Cancels a pending delay first.
    void startDelay(float seconds);
    void stopDelay();

private:
    void onDelay(float dt);

    PPNodeProtocol* item_ = nullptr;
    engine::Retained<engine::Object> itemObject_;
};

// Plays one particle effect, or one emitter of it. While started it advances its emitters in
// fixed steps each time it is drawn, places them by the properties in their names, draws them
// with the particle shader, and stops itself when it has drawn nothing for the idle time or has
// reached its maximum life. Times given to observers and links are node time (seconds since the
// start); kit failures stop the node (flag true) with a log line and never leave the call.
class PPNode : public engine::Node, public PPNodeProtocol {
public:
    using t_emitterProp = PPLib::t_emitterProp;

    // Posted on the node's own centre with the stop flag (bool) whenever it stops.
    static constexpr const char* kEndEvent = "PPNODE_END_EVENT";
    // A frame advances each emitter this many steps at most; the rest is skipped.
    static constexpr int kMaxStepsPerFrame = 1000;
    // Steps below this count as this.
    static constexpr double kMinStep = 0.001;
    // Delayed starts wait this many seconds a tick.
    static constexpr float kDelayTick = 0.1f;

    // Null when the effect cannot be loaded (logged). A null emitter name means every emitter.
    static PPNode* createWithPPFilePath(const char* path, const char* emitterName, bool startNow);
    static PPNode* createWithPPFileData(void* data, int size, const char* name, const char* emitterName,
                                        bool startNow);
    static PPNode* createWithPPFile(PPFile* file, const char* emitterName, bool startNow);

    PPNode() = default;
    ~PPNode() override;
    bool init() override;

    // A running node first stops (flag true), then starts again with its emitters reset.
    void start() override;
    // Clears pending delayed starts and stops with flag true.
    void stop() override;
    // Starts after ticks x 0.1 s.
    void delayStart(int ticks) override;
    // Keeps emitting; the node ends through its idle test or maximum life, then with flag true.
    void slowStop() override;
    virtual bool initWithPPFilePath(const char* path, const char* emitterName);
    virtual bool initWithPPFileData(void* data, int size, const char* name, const char* emitterName);
    // The node keeps the caller's reference on the file (never given back to the context while
    // it caches the file); false without a file.
    virtual bool initWithPPFile(PPFile* file, const char* emitterName);
    engine::Object* getCCObject() override { return this; }
    void draw() override;

    bool isStart() const { return started_; }
    const _PPConfig& getConfig() const { return config_; }
    void setConfig(const _PPConfig& config) { config_ = config; }
    // Seconds; -1 (the default) for none.
    float getMaxLifeTime() const { return maxLifeTime_; }
    void setMaxLifeTime(float seconds, bool slowEnd = true) {
        maxLifeTime_ = seconds;
        slowEnd_ = slowEnd;
    }
    bool isSlowEnd() const { return slowEnd_; }
    // Stored for callers; the node itself does not use it.
    engine::Node* getTargetNode() const { return targetNode_; }
    void setTargetNode(engine::Node* node) { targetNode_ = node; }
    bool isAutoRemoveFromParent() const { return autoRemove_; }
    void setAutoRemoveFromParent(bool remove) { autoRemove_ = remove; }

    void addCallback(PPNodeCallback* callback) { callbacks_.add(callback); }
    void removeCallback(PPNodeCallback* callback) { callbacks_.remove(callback); }
    // Called at the start for a time of 0 or less, in the first frame whose node time reaches
    // the time, or at the end when the time has not been reached or is -1. The target is
    // retained; duplicates are allowed.
    void addObserver(SEL_PPNodeObserver method, engine::Object* target, float time, void* user);
    // Removes the first entry with both equal.
    void removeObserver(SEL_PPNodeObserver method, engine::Object* target);
    // Starts the target (or delay-starts it by the delay's whole ticks) when this node reaches the
    // time, or at its own end for -1; never when it is stopped from outside.
    void linkStart(PPNodeProtocol* target, float time, float delay);
    void removeLinkStart(PPNodeProtocol* target);

    // This node's rotation plus that of every ancestor.
    float getAllRotation() const;
    QFNotificationCenter& getNotificationCenter() { return notifications_; }

    // The particle shader, shared with the sequence layer; null without a GL context.
    static engine::ShaderProgram* shared_Program();
    static constexpr const char* kShaderKey = "PPLib.PPNode.particle";

    // What the node runs (for its users and tests).
    size_t getEmitterCount() const { return emitters_.size(); }
    PyroParticles::IPyroParticleEmitter* getEmitter(size_t index) const { return emitters_[index]; }
    const t_emitterProp* getEmitterProp(size_t index) const { return props_[index].get(); }
    double getStartStamp() const { return startStamp_; }
    PPFile* getFile() const { return file_; }

private:
    struct Observer {
        engine::Retained<engine::Object> target;
        SEL_PPNodeObserver method;
        float time;
        void* user;
    };

    void stopWithFlag(bool flag);
    bool makeEmitters();
    void releaseEmitters();
    void renderEmitters();
    // Calls the entries `pick` selects, from a snapshot, after moving last-notified on.
    template <typename Pick>
    void notify(Pick&& pick, double notifiedTo, bool stopping, bool flag);
    void kitFailed(const char* during, const std::exception& error);

    PPFile* file_ = nullptr;
    std::string emitterName_;
    std::vector<PyroParticles::IPyroParticleEmitter*> emitters_;
    std::vector<std::unique_ptr<t_emitterProp>> props_;
    bool emittersMade_ = false;
    _PPConfig config_;
    float maxLifeTime_ = -1;
    bool slowEnd_ = true;
    bool autoRemove_ = false;
    engine::Node* targetNode_ = nullptr;

    bool started_ = false;
    double startStamp_ = 0;
    double lastDrawn_ = 0;
    bool drawnOnce_ = false;  // "never drawn" is its own flag: the clock may read exactly 0
    double steppedTo_ = 0;
    double lastNotified_ = -1;
    bool slowStopping_ = false;
    bool slowStopFlag_ = false;
    unsigned runs_ = 0;

    std::vector<Observer> observers_;
    std::map<PPNodeProtocol*, PPLinkStartOb*> links_;
    PPNodeCallbackCollection callbacks_;
    engine::Retained<QFTimer> timer_;
    QFNotificationCenter notifications_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace PPLib
