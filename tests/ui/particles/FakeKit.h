#pragma once

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "kits/particles/Pyro.h"
#include "ui/particles/PPContext.h"
#include "ui/particles/PPNode.h"

namespace testing_support {

// An effect whose emitters only write down what they are asked, for the stepping and guarding
// tests of nodes.
struct FakeLog {
    // Each entry is the emitter's name and the call with its numbers, as in "spark Reset" or
    // "spark RenderWithCount 3 0". Place and Advance are kept apart in the fields below.
    std::vector<std::string> calls;
    struct Place {
        std::string emitter;
        float time, step, x, y;
    };
    std::vector<Place> places;
    // One total for all emitters that share this log.
    int advances = 0;
    // Calls that throw.
    std::string throwOn;
    // Whether emitters report live particles.
    bool live = true;
};

// The private destructor leaves Release() as the way to destroy an emitter, so it has to be
// created with new and must not be touched after its release.
class FakeEmitter : public PyroParticles::IPyroParticleEmitter {
public:
    FakeEmitter(std::string name, FakeLog* log) : name_(std::move(name)), log_(log) {}
    void Reset() override { call("Reset"); }
    void Render() override { call("Render"); }
    void RenderWithCount(int count, int flag) override {
        call("RenderWithCount " + std::to_string(count) + " " + std::to_string(flag));
    }
    void Place(float time, float step, float x, float y, float /*z*/, bool /*emit*/) override {
        // Comes before the recording, so a call that throws leaves no entry behind.
        maybeThrow("Place");
        log_->places.push_back({name_, time, step, x, y});
    }
    void Advance(float /*time*/, float /*step*/) override {
        maybeThrow("Advance");
        ++log_->advances;
    }
    const char* GetName() const override { return name_.c_str(); }
    // Read from the log at each call, so a test can end the particles of all emitters at once
    // while they exist.
    bool HasParticles() const override { return log_->live; }
    void Release() override { delete this; }

private:
    ~FakeEmitter() override = default;
    void maybeThrow(const std::string& what) {
        if (log_->throwOn == what) throw PyroParticles::CPyroException("fake " + what + " failed");
    }
    void call(const std::string& what) {
        // The numbers are cut off before the comparison: "RenderWithCount 3 0" is matched as
        // "RenderWithCount". A text without a space is used whole.
        maybeThrow(what.substr(0, what.find(' ')));
        log_->calls.push_back(name_ + " " + what);
    }

    std::string name_;
    FakeLog* log_;
};

class FakeEffect : public PyroParticles::IPyroFile {
public:
    FakeEffect(std::vector<std::string> names, FakeLog* log) : log_(log) {
        for (auto& name : names) prototypes_.push_back(std::make_unique<Prototype>(name));
    }
    void CreateTextures() override {}
    void DestroyTextures() override {}
    // The throw is tested first, so it also happens for an unknown name, which otherwise gives
    // null. The caller must call Release() on each emitter it gets.
    PyroParticles::IPyroParticleEmitter* CreateEmitter(const char* name) override {
        if (log_->throwOn == "CreateEmitter")
            throw PyroParticles::CPyroException("fake CreateEmitter failed");
        for (auto& p : prototypes_)
            if (p->name == name) return new FakeEmitter(name, log_);
        return nullptr;
    }
    int GetNumEmitters() const override { return static_cast<int>(prototypes_.size()); }
    // The index is not checked and has to lie between 0 and GetNumEmitters() - 1.
    const PyroParticles::IPyroParticleEmitter* GetEmitter(int index) const override {
        return prototypes_[static_cast<size_t>(index)].get();
    }
    void RestoreTextures() override {}
    void Release() override { delete this; }
    ~FakeEffect() override = default;

private:
    // Only answers for its name when the effect's emitters are listed. Its Release() does nothing
    // because the unique_ptr in prototypes_ owns it, and deleting itself there would destroy it
    // twice.
    struct Prototype : PyroParticles::IPyroParticleEmitter {
        explicit Prototype(std::string n) : name(std::move(n)) {}
        void Reset() override {}
        void Render() override {}
        void RenderWithCount(int, int) override {}
        void Place(float, float, float, float, float, bool) override {}
        void Advance(float, float) override {}
        const char* GetName() const override { return name.c_str(); }
        bool HasParticles() const override { return false; }
        void Release() override {}
        ~Prototype() override = default;
        std::string name;
    };
    FakeLog* log_;
    std::vector<std::unique_ptr<Prototype>> prototypes_;
};

// A file of the fake effect (not reference counted: the test owns it).
class FakeFile : public PPLib::PPFile {
public:
    FakeFile(std::vector<std::string> names, FakeLog* log) : effect_(new FakeEffect(std::move(names), log)) {}
    // The effect deletes itself here. Emitters already created stay usable, since they hold their
    // own name and the log but nothing of the effect.
    ~FakeFile() override { effect_->Release(); }
    PyroParticles::IPyroFile* getData() override { return effect_; }

private:
    FakeEffect* effect_;
};

// A node-like item that writes down what it is asked.
class RecordingItem : public engine::Object, public PPLib::PPNodeProtocol {
public:
    // In the order of the calls; a delay is kept with its ticks, as in "delayStart 3".
    std::vector<std::string> calls;
    engine::Object* getCCObject() override { return this; }
    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    void delayStart(int ticks) override { calls.push_back("delayStart " + std::to_string(ticks)); }
    void slowStop() override { calls.push_back("slowStop"); }
};

// Writes down every notification a node gives: callbacks, observers and the end event.
class NodeWatcher : public engine::Object, public PPLib::PPNodeCallback {
public:
    // Callbacks, observers and the end event share this one list, so a test can check their order
    // relative to each other.
    std::vector<std::string> events;
    engine::Object* getCCObject() override { return this; }
    void ppNodeStartCallback(PPLib::PPNode*) override { events.push_back("start"); }
    void ppNodeStepCallback(PPLib::PPNode*, float) override { events.push_back("step"); }
    void ppNodeBeginSlowStopCallback(PPLib::PPNode*, float) override { events.push_back("slowStop"); }
    void ppNodeStopCallback(PPLib::PPNode*, float) override { events.push_back("stop"); }
    // A non-null user must point to a zero-terminated string. The label "x" with both flags gives
    // "observed x stopping flag", while a null user leaves two spaces, as in "observed  stopping".
    void onObserved(PPLib::PPNode*, float, bool stopping, bool flag, void* user) {
        std::ostringstream line;
        line << "observed " << (user ? static_cast<const char*>(user) : "") << (stopping ? " stopping" : "")
             << (flag ? " flag" : "");
        events.push_back(line.str());
    }
    // Watches everything the node reports.
    void watch(PPLib::PPNode* node) {
        node->addCallback(this);
        // The lambda keeps a bare pointer to this watcher, which must therefore still exist
        // whenever the node sends its end event.
        node->getNotificationCenter().addObserver<bool>(PPLib::PPNode::kEndEvent, [this](int, bool flag) {
            events.push_back(flag ? "end event flag" : "end event");
        });
    }
};

}  // namespace testing_support
