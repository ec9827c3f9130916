#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"

class HeroStatusLayer;
class HeroViewController;
class QFPPLayer;
class QFPPNode;
class QFXMovieClipStage;
class SkillActionView;
class SkillConfig;

// Ends its effect when the effect's clip wraps ("EVENT_ROUND"): such effects last as long as their
// animation. It holds the effect weakly, so a clip that outlives it tells nobody.
class HeroStatusActionListener : public engine::Object {
public:
    static HeroStatusActionListener* create(HeroStatusLayer* status);
    bool onRound(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                 qfxEventExData* ex, _qfxContinueEventState state, void* event);

private:
    HeroStatusLayer* status_ = nullptr;
    std::weak_ptr<void> token_;
};

// The lasting part of a special skill: a timed overlay on the top layer that marks the cells, rows
// or columns the skill works on and, while it lasts, may hold the board, lock a column, blacken
// balls, block touches or double the dissolved balls.
//
// The skill makes it (not shown) and wraps it in a status show node; the target fighter view adds
// it to its effects and starts it, counts it down in its tick and ends it (statusEnd) when it runs
// out, after every move, and when the view itself goes (a duel's end, a revive, the battle's end),
// so no effect outlives its fighter. A touch block is a touch hold this layer owns: statusEnd, the
// layer's removal and the hold's fallback each release it, and holds count, so two overlapping
// blocks keep touches off until the second ends.
class HeroStatusLayer : public CustomerLayer {
public:
    static constexpr int kTouchPriority = -301000;
    // Its place on the top layer.
    static constexpr int kZOrder = 1000;
    // The one skill row whose effect plays a particle sequence instead of a clip package.
    static constexpr int kParticleSkillRow = 2120;
    // Where that sequence plays, and the frame at which it starts again.
    static constexpr float kParticleX = 0;
    static constexpr float kParticleY = 320;
    static constexpr int kParticleRestartFrame = 25;
    // Board cells: centre (c x 52 + 30, r x 52 + 30) in the layer.
    static constexpr float kCellSize = 52;
    static constexpr float kCellOffset = 30;
    // A touch block's fallback lasts its lifetime plus this.
    static constexpr float kHoldMarginSeconds = 2.0f;

    CUSTOMER_LAYER_CREATE(HeroStatusLayer)
    ~HeroStatusLayer() override;
    bool init() override;

    // Board-free setup the skill side gives before the status node plays.
    void setSkillView(SkillActionView* skill);
    SkillActionView* getSkillView() const { return skillView.get(); }
    // The fighter the effect belongs to (its view ends it).
    void setTarget(HeroViewController* view);
    HeroViewController* getTarget() const;

    // timeLeft -= dt; invalid once it is 0 or less.
    void tick(float dt);
    bool isInvalid() const { return timeLeft <= 0; }
    // Shows it on the top layer and applies its hold, lock or block by special type.
    void startAction();
    // Undoes what startAction applied and removes the layer from its parent; a second call does
    // nothing.
    void statusEnd();
    // The skill row's id (0 without a skill).
    int getSKillConfigId() const;
    // Reads the sender's tag, nothing more.
    void menuCallback(engine::Object* sender);

    // The skill row (null without a skill) and its special type (0 without one).
    SkillConfig* skillConfig() const;
    int getSpecialType() const;
    bool isStarted() const { return started_; }
    bool isEnded() const { return ended_; }
    // What startAction made: the package's stage (null when none), its clips, the touch hold.
    QFXMovieClipStage* getStage() const { return stage_; }
    QFPPLayer* getParticleLayer() const { return particleLayer.get(); }
    std::shared_ptr<QFPPNode> getParticleNode() const { return particleNode_; }
    bool holdsTouches() const;
    bool holdsBoard() const { return boardHeld_; }
    // The centre of a board cell in the layer.
    static engine::Point cellCentre(int column, int row);
    // Expires in the destructor; clip listeners hold it.
    std::weak_ptr<void> livenessToken() const { return liveness_; }

    // Touch: began passes to the screen base (it claims the touch while shown); the rest do nothing.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void cleanup() override;

    // Type 4 and 7: cell texts "%d,%d" (column, row); type 5: the changed ball views; type 6: rows.
    engine::Retained<engine::Array> effectData;
    float timeLeft = 0;
    // Type 1: the area's corner column and row; type 2: the column; other types: the skill value.
    int param1 = 0;
    int param2 = 0;

protected:
    HeroStatusLayer();

private:
    friend class CustomerLayer;
    bool startParticle(SkillConfig* config);
    bool startPackage(SkillConfig* config);
    // A clip "main" of the stage at `at`, looping; with `endsEffect` its wrap ends the effect.
    QFXMovieClipInstance* playMain(const engine::Point& at, bool endsEffect);
    void addToTopLayer();
    void setColumnLocked(bool locked);
    void holdBoard();
    void releaseBoard();
    void releaseTouches();

    engine::Retained<SkillActionView> skillView;
    HeroViewController* target_ = nullptr;
    std::weak_ptr<void> targetToken_;
    engine::Retained<QFPPLayer> particleLayer;
    std::shared_ptr<QFPPNode> particleNode_;
    QFXMovieClipStage* stage_ = nullptr;  // a child
    engine::Retained<HeroStatusActionListener> listener_;
    uint64_t touchHold_ = 0;
    bool boardHeld_ = false;
    bool columnLocked_ = false;
    bool started_ = false;
    bool ended_ = false;
    std::shared_ptr<void> liveness_;
};
