#pragma once

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "ui/movieclip/QFXMovieClip.h"

class QFXDataBuffer;
class QFXMovieClipInstance;
class QFXMovieClipStage;

// 0 an ordinary event; for a continuing event 1 it starts, 2 it goes on, 3 it ends.
enum _qfxContinueEventState {
    kQfxContinueNone = 0,
    kQfxContinueBegin = 1,
    kQfxContinueGoOn = 2,
    kQfxContinueEnd = 3,
};

// A listener: a member of an engine object getting (instance, event name, data, length, placement
// or null, continue state, the QFXMovieEvent that fired or null). False stops the later listeners
// of this firing.
using SEL_QFXMovieEvent = bool (engine::Object::*)(QFXMovieClipInstance*, const char*, const char*, int,
                                                   qfxEventExData*, _qfxContinueEventState, void*);
#define qfxevent_selector(SEL) static_cast<SEL_QFXMovieEvent>(&SEL)

// Told when a stage creates an instance and before it destroys one (the particle events listen
// this way). The stage retains getCCObject() while the observer is registered.
class QFXMovieClipInstanceLifeOb {
public:
    virtual ~QFXMovieClipInstanceLifeOb() = default;
    virtual engine::Object* getCCObject() = 0;
    virtual void afterCreateMovieClipInstance(QFXMovieClipInstance* instance) = 0;
    virtual void beforeDestroyMovieClipInstance(QFXMovieClipInstance* instance) = 0;
};

// One playing clip of a stage. The stage creates, owns and draws it (it is never in the node
// tree); callers keep the pointer until the instance is removed and never release it.
//
// Frame events fire when the playhead leaves their frame. Built-in events: "ENTER_FRAME" for every
// frame processed, "EVENT_ROUND" when the clip wraps, "INSTANCE_REMOVE" when it is removed.
class QFXMovieClipInstance : public engine::Node {
public:
    static constexpr const char* kEventEnterFrame = "ENTER_FRAME";
    static constexpr const char* kEventRound = "EVENT_ROUND";
    static constexpr const char* kEventInstanceRemove = "INSTANCE_REMOVE";

    QFXMovieClipInstance(QFXMovieClip* clip, double now);
    ~QFXMovieClipInstance() override;

    // Placement of the clip's vertices: x * scaleX + position x (default scale 0.5).
    void setPosition(const engine::Point& position) override;
    using engine::Node::setPosition;
    void setScale(float scale) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;

    void setRepeat(int repeat) { repeat_ = repeat; }  // extra rounds; -1 forever
    int getRepeat() const { return repeat_; }
    void setAccelerate(float accelerate) { accelerate_ = accelerate; }  // 0 or less holds the frame
    float getAccelerate() const { return accelerate_; }
    void setEnable(bool enable);
    bool isEnable() const { return enable_; }
    // A free label for lookup and removal (this hides the node's integer tag).
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setZorder(int zorder);
    int getZorder() const { return zorder_; }

    const std::string& getName() const { return clip_->getName(); }
    QFXMovieClip* getClip() const { return clip_; }
    int getFrameCount() const { return clip_->getFrameCount(); }
    QFXMovieClipStage* getStage() const { return clip_->getStage(); }
    int getCurrentFrame() const { return currentFrame_; }
    // The frame the last gotoAndPlay, gotoAndStop or playFromTo sent it to (reduced into the clip);
    // 0 before any.
    int getStartFrame() const { return startFrame_; }
    int getRound() const { return round_; }
    bool isInUpdate() const { return inUpdate_; }
    bool isDead() const { return dead_; }
    bool isStopped() const { return stopped_; }
    // Returns whether the stage must rebuild its batch and clears the mark.
    bool takeDirty();

    // Postpones the start by n frames from now.
    void delay(float frames);
    // Jumps to frame n (reduced into the clip: n modulo frameCount, 0 for a negative n).
    void setCurrentFrame(int frame);
    void setCurrentFrame(int frame, double now);
    void gotoAndPlay(int frame);
    void gotoAndStop(int frame);
    void play();
    void stop() { stopped_ = true; }
    void playFromTo(int from, int to);
    void ignoreEvent();

    // Item indices of every frame; a negative value ends the list.
    void setHiddenLayers(int first, ...);
    void setHiddenLayersByArray(const std::vector<int>& items);
    void setShowLayers(int first, ...);
    void setShowLayersByArray(const std::vector<int>& items);
    // Whether an item index is in the hidden set now.
    bool isLayerHidden(int item) const {
        return item >= 0 && static_cast<std::size_t>(item) < hiddenItems_.size() && hiddenItems_[item];
    }
    // Whether an item index is drawn now: in the shown set when one is set, else not hidden.
    bool isLayerShown(int item) const {
        if (item < 0) return false;
        const auto i = static_cast<std::size_t>(item);
        if (!shownItems_.empty()) return i < shownItems_.size() && shownItems_[i];
        return !isLayerHidden(item);
    }

    // Shows clipB's picture wherever the quads of this instance use clipA's (both one frame, one
    // item); item -1 for every item, else only the quads of that item.
    void replaceMovieByName(const std::string& clipA, const std::string& clipB, int item);

    void addEventListener(const std::string& name, SEL_QFXMovieEvent member, engine::Object* target);
    void removeEventListener(const std::string& name, SEL_QFXMovieEvent member, engine::Object* target);

    // Once only: ends the continuing events, fires "INSTANCE_REMOVE", tells the life observers and
    // cleans up; the stage deletes the instance in its next pass.
    void removeSelf();

    // Appends the visible quads of a frame (or of the current one) to the batch.
    void copyQuad(QFXDataBuffer& buffer, int frame);
    void copyCurrentQuad(QFXDataBuffer& buffer);

    void update(double now);
    using engine::Node::update;
    void cleanup() override;

private:
    struct Listener {
        engine::Retained<engine::Object> target;
        SEL_QFXMovieEvent member = nullptr;
    };
    struct Replacement {
        float from[8];
        float to[8];
        int item = -1;
    };

    void doUpdate(double now);
    double rate() const;
    void fire(const char* name, const char* data, int length, qfxEventExData* ex,
              _qfxContinueEventState state, QFXMovieEvent* event);
    void recomputeQuads();
    static void setItems(std::vector<bool>& flags, const std::vector<int>& items);
    void markDirty(bool quads);

    QFXMovieClip* clip_;
    int repeat_ = 0;
    double startTime_ = 0;
    int currentFrame_ = 0;
    int startFrame_ = 0;
    float accelerate_ = 1.0f;
    int round_ = 0;
    bool batchDirty_ = true;
    bool quadsDirty_ = true;
    bool enable_ = true;
    bool inUpdate_ = false;
    bool cleanupPending_ = false;
    int zorder_ = 0;
    std::string tag_;
    std::vector<qfxV3F_C4B2_T2F_Quad> quads_;
    std::vector<Replacement> replacements_;
    std::vector<bool> hiddenItems_;
    std::vector<bool> shownItems_;
    std::map<std::string, std::vector<Listener>> listeners_;
    int playTo_ = INT_MAX;
    bool stopped_ = false;
    bool ignoreEvents_ = false;
    bool dead_ = false;
    std::map<std::string, QFXMovieEvent*> activeContinuing_;
};
