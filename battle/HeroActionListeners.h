#pragma once

#include <memory>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Object.h"
#include "ui/movieclip/QFXMovieClipInstance.h"

// What a clip-end listener reports to: a fighter view or a skill icon.
class ClipFinishTarget {
public:
    virtual ~ClipFinishTarget() = default;
    virtual void movieClipFinish(const std::string& clipName) = 0;
};

// Reports the end of one clip (its "EVENT_ROUND") to its owner's movieClipFinish, once. The owner
// may go first: it is reached only while its liveness token lives.
class HeroActionListener : public engine::Object {
public:
    static HeroActionListener* create(const std::string& clipName, ClipFinishTarget* owner,
                                      std::weak_ptr<void> alive);
    bool onEventListener(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                         qfxEventExData* ex, _qfxContinueEventState state, void* event);
    const std::string& clipName() const { return clipName_; }

private:
    std::string clipName_;
    ClipFinishTarget* owner_ = nullptr;
    std::weak_ptr<void> alive_;
};

// Removes a floating label's clip from its stage at the clip's end; the stage goes once idle.
class PiaoActionListener : public engine::Object {
public:
    ENGINE_CREATE_FUNC(PiaoActionListener)
    bool init() { return true; }
    bool onEventListener(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                         qfxEventExData* ex, _qfxContinueEventState state, void* event);
};

// Removes a summoned fighter's clip at its end; its stage goes once idle.
class zhaoHuanActionListener : public engine::Object {
public:
    ENGINE_CREATE_FUNC(zhaoHuanActionListener)
    bool init() { return true; }
    bool onEventListener(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                         qfxEventExData* ex, _qfxContinueEventState state, void* event);
};

// Show nodes waiting for a clip's end, listed by clip name: adds one to its clip's list.
inline void addWaitingNode(engine::Dictionary* waitingByClip, engine::Object* node, const std::string& clipName) {
    if (!waitingByClip || !node) return;
    auto* waiting = waitingByClip->get<engine::Array>(clipName);
    if (!waiting) {
        waiting = engine::Array::create();
        waitingByClip->setObject(waiting, clipName);
    }
    waiting->addObject(node);
}
