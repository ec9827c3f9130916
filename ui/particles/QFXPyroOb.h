#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/base/Object.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/particles/PPNode.h"

class QFXMovieClipStage;

// What an "EVENT_PYRO" data text asks for: "file[@emitter] key=value ...". The first token keeps
// its case; the pairs are read lower-cased; unknown keys, tokens without "=" and numbers that are
// not finite are ignored.
struct PyroQFXEventData {
    explicit PyroQFXEventData(const char* text);

    std::string key;      // the first token as written: names the node within one instance
    std::string file;     // effect file, or the name of a file embedded in the stage
    std::string emitter;  // empty: every emitter
    bool slowstop = true;
    float scale = 1.0f;
    float rotation = 0.0f;  // degrees
    bool emanate = false;   // recorded only
    int zorder = 0;
    bool maxlifeStage = false;  // "maxlife=stage": a slow-stopped node outlives its instance
};

// A life observer of a movie-clip stage: every instance it creates turns its "EVENT_PYRO" events
// into particle nodes on the stage. Main thread only.
class QFXPyroOb : public engine::Object, public QFXMovieClipInstanceLifeOb {
public:
    static QFXPyroOb* create(QFXMovieClipStage* stage);

    engine::Object* getCCObject() override { return this; }
    void afterCreateMovieClipInstance(QFXMovieClipInstance* instance) override;
    void beforeDestroyMovieClipInstance(QFXMovieClipInstance* instance) override;

    // The parsed data of one event record, parsed once; null (and not kept) without a file.
    const PyroQFXEventData* eventData(void* event, const char* text, int length);
    QFXMovieClipStage* getStage() const { return stage_; }

private:
    QFXMovieClipStage* stage_ = nullptr;  // not retained: the stage owns this observer
    std::map<void*, std::unique_ptr<PyroQFXEventData>> cache_;
};

// The "EVENT_PYRO" listener of one instance: a node per key, placed with the event's box while the
// event goes on, stopped or left to finish at its end.
class QFXPyroEventCallback : public engine::Object, public PPLib::PPNodeCallback {
public:
    static QFXPyroEventCallback* create(QFXPyroOb* owner, QFXMovieClipStage* stage);

    // Always true, so later listeners still run.
    bool onPyroEvent(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                     qfxEventExData* ex, _qfxContinueEventState state, void* user);
    bool onInstanceRemoveEvent(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                               qfxEventExData* ex, _qfxContinueEventState state, void* user);

    engine::Object* getCCObject() override { return this; }
    void ppNodeStartCallback(PPLib::PPNode*) override {}
    void ppNodeStepCallback(PPLib::PPNode*, float) override {}
    void ppNodeBeginSlowStopCallback(PPLib::PPNode*, float) override {}
    // Off the slow-stopping set and off the stage.
    void ppNodeStopCallback(PPLib::PPNode* node, float time) override;

    std::size_t getNodeCount() const { return nodes_.size(); }
    PPLib::PPNode* getNode(const std::string& key) const;
    std::size_t getSlowStoppingCount() const { return slowStopping_.size(); }

private:
    PPLib::PPNode* createNode(const PyroQFXEventData& data);
    void place(PPLib::PPNode* node, QFXMovieClipInstance* instance, const qfxEventExData& ex,
               const PyroQFXEventData& data);

    // Held until their key leaves, so a node that other code removes is never touched once freed.
    std::map<std::string, engine::Retained<PPLib::PPNode>> nodes_;
    QFXMovieClipStage* stage_ = nullptr;
    engine::Retained<QFXPyroOb> owner_;
    std::map<PPLib::PPNode*, engine::Retained<PPLib::PPNode>> slowStopping_;
    bool listensForRemoval_ = false;
    std::set<std::string> refusedKeys_;  // tried once and logged once each
};
