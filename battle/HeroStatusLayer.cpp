/*
 * Shows a skill's lasting effect over the battle and takes back what it changed when it ends.
 * startAction runs once: it picks a particle sequence or a clip package from the skill row,
 * attaches the layer to the top layer, then branches on the special type to place clips and take
 * board, column or touch holds. The effect counts as valid while timeLeft is above 0; tick lowers
 * it, and a clip's wrap zeroes it through the listener. statusEnd and cleanup are the two ways
 * out, and ended_ stops the second from repeating the first. The setup fields must be filled
 * before startAction reads them.
 */
#include "battle/HeroStatusLayer.h"

#include <cstdio>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillActionView.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchHolds.h"
#include "ui/kit/RiLoTopLayer.h"
#include "ui/kit/ScreenKit.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/QFPPLayer.h"
#include "ui/particles/QFPPNode.h"

namespace {

constexpr const char* kMainClip = "main";

engine::TouchHolds* touchHolds() {
    return engine::Director::getInstance()->getTouchHolds();
}

// "%d,%d" (column, row); false for anything else.
bool readCell(engine::Object* object, int& column, int& row) {
    auto* text = dynamic_cast<engine::String*>(object);
    if (!text) return false;
    // Both numbers must convert: "3,4" gives 2 and passes, while "3" gives 1 and is refused,
    // although column has been written by then. Callers therefore use the outputs only after a
    // true result.
    return std::sscanf(text->getCString(), "%d,%d", &column, &row) == 2;
}

// Rows may arrive as integer objects or as decimal text; both forms are accepted.
bool readRow(engine::Object* object, int& row) {
    if (auto* value = dynamic_cast<engine::Integer*>(object)) {
        row = value->getValue();
        return true;
    }
    if (auto* text = dynamic_cast<engine::String*>(object))
        return std::sscanf(text->getCString(), "%d", &row) == 1;
    return false;
}

}  // namespace

// --- the clip-end listener ---

HeroStatusActionListener* HeroStatusActionListener::create(HeroStatusLayer* status) {
    auto* listener = new HeroStatusActionListener();
    listener->status_ = status;
    if (status) listener->token_ = status->livenessToken();
    // Autoreleased, so the caller has to retain it; startPackage keeps it in listener_ for as long
    // as the layer lives.
    listener->autorelease();
    return listener;
}

bool HeroStatusActionListener::onRound(QFXMovieClipInstance*, const char*, const char*, int, qfxEventExData*,
                                       _qfxContinueEventState, void*) {
    // The token shows whether status_ still points at a live layer, so it is tested before the
    // pointer is used. Only the time is zeroed: the layer is not torn down from inside its own
    // clip's event, and the next isInvalid check answers true.
    if (!token_.expired() && status_) status_->timeLeft = 0;
    return true;
}

// --- the effect ---

HeroStatusLayer::HeroStatusLayer() : liveness_(std::make_shared<int>(0)) {}

HeroStatusLayer::~HeroStatusLayer() {
    // The token expires first, so a listener called during the rest of the teardown finds the
    // layer gone.
    liveness_.reset();
    // Touches always come back, whichever way the effect goes.
    releaseTouches();
}

bool HeroStatusLayer::init() {
    if (!CustomerLayer::init()) return false;
    // An empty list from the start lets startAction and statusEnd loop over effectData without a
    // null test.
    effectData.reset(engine::Array::create());
    return true;
}

void HeroStatusLayer::setSkillView(SkillActionView* skill) {
    skillView.reset(skill);
}

void HeroStatusLayer::setTarget(HeroViewController* view) {
    target_ = view;
    // The view is not retained; its token lets getTarget answer null once the view has been
    // destroyed.
    targetToken_ = view ? view->livenessToken() : std::weak_ptr<void>();
}

HeroViewController* HeroStatusLayer::getTarget() const {
    return targetToken_.expired() ? nullptr : target_;
}

SkillConfig* HeroStatusLayer::skillConfig() const {
    Skill* skill = skillView ? skillView->getSkill() : nullptr;
    return skill ? skill->getConfig() : nullptr;
}

int HeroStatusLayer::getSpecialType() const {
    Skill* skill = skillView ? skillView->getSkill() : nullptr;
    return skill ? skill->getSpecialType() : 0;
}

int HeroStatusLayer::getSKillConfigId() const {
    SkillConfig* config = skillConfig();
    return config ? config->gid : 0;
}

void HeroStatusLayer::menuCallback(engine::Object* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : 0;
    (void)tag;
}

void HeroStatusLayer::tick(float dt) {
    timeLeft -= dt;
}

bool HeroStatusLayer::holdsTouches() const {
    // A non-zero id is not proof of a hold, because the hold can lapse by its own time limit; the
    // holder is asked as well.
    return touchHold_ != 0 && touchHolds()->isHolding(touchHold_);
}

engine::Point HeroStatusLayer::cellCentre(int column, int row) {
    // Column 2, row 1 gives x = 2 x 52 + 30 = 134 and y = 1 x 52 + 30 = 82.
    return engine::Point(static_cast<float>(column) * kCellSize + kCellOffset,
                         static_cast<float>(row) * kCellSize + kCellOffset);
}

// --- start ---

void HeroStatusLayer::startAction() {
    if (started_ || ended_) return;
    // Set before the skill row is looked up, so an effect without a row still counts as started
    // and a later call does not try again.
    started_ = true;
    SkillConfig* config = skillConfig();
    if (!config) return;
    if (config->gid == kParticleSkillRow) {
        startParticle(config);
        addToTopLayer();
        return;
    }
    // Without its package the effect shows nothing and holds nothing; it ends by its time.
    if (config->hasSkillAni == 0 || !startPackage(config)) return;
    // Attached before the switch, because type 8 asks isRunning(), which depends on having a
    // running parent.
    addToTopLayer();
    switch (getSpecialType()) {
        case 1:
            holdBoard();
            playMain(cellCentre(param1, param2), true);
            break;
        case 2:
            // Only the column matters here: param1 = 3 puts the clip at x = 186, y = 0. Its wrap
            // does not end the effect, so the column stays locked until timeLeft runs out.
            playMain(engine::Point(cellCentre(param1, 0).x, 0), false);
            setColumnLocked(true);
            break;
        case 3:
        case 10:
            playMain(engine::Point(0, 0), false);
            break;
        case 4: {
            holdBoard();
            std::vector<int> layers;
            for (engine::Object* object : *effectData) {
                int column = 0;
                int row = 0;
                if (!readCell(object, column, row)) continue;
                // Each cell owns two neighbouring layers of one shared clip. Column 2, row 3 gives
                // (12 - 3 + 12) x 2 = 42, so layers 42 and 43; one column further adds 12, one row
                // further takes 2 away.
                const int first = (column * 6 - row + 12) * 2;
                layers.push_back(first);
                layers.push_back(first + 1);
            }
            if (QFXMovieClipInstance* clip = playMain(engine::Point(0, 0), true))
                clip->setShowLayersByArray(layers);
            break;
        }
        case 6: {
            holdBoard();
            const std::size_t rows = effectData->count();
            for (std::size_t i = 0; i < rows; ++i) {
                int row = 0;
                if (!readRow(effectData->objectAtIndex(i), row)) continue;
                // One clip per row, with row 2 at y = 134. Only the clip of the last entry carries
                // the listener, so a single wrap ends the whole effect.
                playMain(engine::Point(0, cellCentre(0, row).y), i + 1 == rows);
            }
            break;
        }
        case 7: {
            const std::size_t cells = effectData->count();
            for (std::size_t i = 0; i < cells; ++i) {
                int column = 0;
                int row = 0;
                if (!readCell(effectData->objectAtIndex(i), column, row)) continue;
                if (QFXMovieClipInstance* clip = playMain(cellCentre(column, row), i + 1 == cells))
                    clip->setShowLayersByArray({0, row + 1, 11 - column});
            }
            holdBoard();
            break;
        }
        case 8:
            playMain(engine::Point(0, 0), false);
            holdBoard();
            // Counted: another block still running keeps touches off when this one ends.
            touchHold_ = touchHolds()->hold(isRunning() ? this : nullptr, timeLeft + kHoldMarginSeconds,
                                            "status effect touch block");
            break;
        case 9:
            playMain(engine::Point(0, 0), false);
            holdBoard();
            break;
        default:
            // Type 5 shows nothing: the skill's own ball changes blacken the balls.
            break;
    }
}

bool HeroStatusLayer::startParticle(SkillConfig* config) {
    particleLayer.reset(QFPPLayer::create());
    if (!particleLayer) return false;
    addChild(particleLayer.get());
    const std::string file = config->getAniName();
    particleNode_ = QFPPNode::createWithANIZipFile(file);
    // On failure the empty particle layer stays a child until statusEnd removes it, and the effect
    // still runs out by its time.
    if (!particleNode_) {
        engine::log(engine::LogLevel::Warning, "status effect %d: no sequence %s", config->gid, file.c_str());
        return false;
    }
    particleNode_->setPosition(engine::Point(kParticleX, kParticleY));
    // Starts again at its frame 25, so it repeats for as long as the effect lasts (it is a child).
    std::weak_ptr<QFPPNode> weak = particleNode_;
    // The callback belongs to the node itself, so it captures the node weakly; a strong capture
    // would make the node own itself and never be freed.
    particleNode_->addEnterFrameEvent(kParticleRestartFrame, [weak](int, int) {
        if (std::shared_ptr<QFPPNode> node = weak.lock()) node->reset();
    });
    particleLayer->addPPNode(particleNode_);
    return true;
}

bool HeroStatusLayer::startPackage(SkillConfig* config) {
    const std::string file = config->getAniName();
    // An empty name is treated like a missing package and never reaches the loader.
    QFXMovieClipStage* stage = file.empty() ? nullptr : QFXMovieClipStage::createWithZipFile(file);
    if (!stage) {
        engine::log(engine::LogLevel::Warning, "status effect %d: no package %s", config->gid, file.c_str());
        return false;
    }
    stage_ = stage;
    addChild(stage_);
    // One listener serves all clips of this effect; it must exist before playMain registers it.
    listener_.reset(HeroStatusActionListener::create(this));
    return true;
}

QFXMovieClipInstance* HeroStatusLayer::playMain(const engine::Point& at, bool endsEffect) {
    if (!stage_) return nullptr;
    QFXMovieClipInstance* clip = stage_->createMovieClipInstanceByName(kMainClip);
    if (!clip) return nullptr;
    clip->setPosition(at);
    // The clip loops in every case. Without endsEffect it repeats until the layer is removed; with
    // it, the first wrap already zeroes timeLeft.
    clip->setRepeat(-1);
    if (endsEffect)
        clip->addEventListener(QFXMovieClipInstance::kEventRound,
                               qfxevent_selector(HeroStatusActionListener::onRound), listener_.get());
    return clip;
}

void HeroStatusLayer::addToTopLayer() {
    RiLoTopLayer* top = screenKitPresenter().getTopLayer();
    if (!top) {
        engine::log(engine::LogLevel::Warning, "status effect %d: no top layer to show on",
                    getSKillConfigId());
        return;
    }
    if (getParent() != top) {
        // Moved without cleanup: startAction has already set started_, so a cleanup here would
        // mark the effect ended before it had shown anything.
        removeFromParentAndCleanup(false);
        top->addChild(this, kZOrder);
    }
}

void HeroStatusLayer::setColumnLocked(bool locked) {
    columnLocked_ = locked;
    GameLayer* battle = GameLayer::current();
    if (!battle) return;
    // The lock sits on the ball views found in column param1 at this moment; empty cells are
    // skipped.
    for (int row = 0; row < GameLayer::kRows; ++row)
        if (BallViewController* ball = battle->ballAt(param1, row)) ball->locked = locked;
}

void HeroStatusLayer::holdBoard() {
    // Remembers that this effect set the shared flag, so cleanup clears it only when it was set
    // here.
    boardHeld_ = true;
    GameData::getInstance()->boardHold = true;
}

void HeroStatusLayer::releaseBoard() {
    boardHeld_ = false;
    GameData::getInstance()->boardHold = false;
}

void HeroStatusLayer::releaseTouches() {
    if (touchHold_ == 0) return;
    touchHolds()->releaseHold(touchHold_);
    // Zeroing the id makes further calls do nothing, which statusEnd, cleanup and the destructor
    // rely on, since all three call this.
    touchHold_ = 0;
}

// --- end ---

void HeroStatusLayer::statusEnd() {
    if (ended_) return;
    // Set before anything is undone: the removal at the end runs cleanup, which must find the
    // effect already ended. The extra reference below keeps the layer alive when its parent held
    // the last one.
    ended_ = true;
    engine::Retained<HeroStatusLayer> keep(this);
    switch (getSpecialType()) {
        case 2:
            setColumnLocked(false);
            break;
        case 5:
            if (!BattleTutorial::current()->inTutorial()) {
                for (engine::Object* object : *effectData) {
                    auto* ball = dynamic_cast<BallViewController*>(object);
                    // Each ball keeps its kind and cell and goes back to the plain state. Entries
                    // that are not ball views are skipped, and during the tutorial the balls stay
                    // as they are.
                    if (ball) ball->changeBall(ball->kind, kBallPlain, ball->column(), ball->row());
                }
            }
            break;
        case 8:
            releaseBoard();
            releaseTouches();
            break;
        case 1:
        case 4:
        case 6:
        case 7:
        case 9:
            releaseBoard();
            break;
        default:
            break;
    }
    // A touch hold never outlives its effect, whatever its type now reads.
    releaseTouches();
    if (particleLayer) particleLayer->removeFromParentAndCleanup(true);
    particleLayer.reset();
    particleNode_.reset();
    removeFromParentAndCleanup(true);
}

void HeroStatusLayer::cleanup() {
    // Taken down with its parent (the scene went): the effect ends without waiting for its fighter.
    if (started_ && !ended_) {
        ended_ = true;
        // Column and board are given back here as in statusEnd, but type 5 balls are not changed
        // back.
        if (getSpecialType() == 2) setColumnLocked(false);
        if (boardHeld_) releaseBoard();
    }
    releaseTouches();
    CustomerLayer::cleanup();
}

// --- touch ---

bool HeroStatusLayer::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return CustomerLayer::ccTouchBegan(touch, event);
}

void HeroStatusLayer::ccTouchMoved(engine::Touch*, engine::Event*) {}
void HeroStatusLayer::ccTouchEnded(engine::Touch*, engine::Event*) {}
void HeroStatusLayer::ccTouchCancelled(engine::Touch*, engine::Event*) {}
