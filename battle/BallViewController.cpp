/*
 * Gives a board ball its picture, its movements and its clips, and answers whether the board may
 * select, drop, dissolve or recolour it. The resting picture is cut out of the batch texture with
 * the quads of a stage clip; a running clip is drawn by the stage at the ball's cell while the
 * sprite itself is hidden. A ball has at most one clip, started by playClip. Drops, dissolves and
 * kind changes end in movieClipFinish, which resets their flag and tells the show actions waiting
 * for that effect. Flights between cells are scene actions instead and end in moveActionFinish.
 */
#include "battle/BallViewController.h"

#include <algorithm>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "battle/HeroShowAction.h"
#include "engine/base/Format.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "ui/kit/RiLoTopLayer.h"
#include "ui/kit/ScreenKit.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/AudioManager.h"

namespace {

// Marks the swap flight among the ball's actions, so that a new flight can stop the old one
// without touching a pending drop or end report.
constexpr int kFlightTag = 0x5a17;
constexpr float kSideShift = 50;
constexpr float kDiagonalShift = 25;
constexpr float kClipScale = 0.5f;


// The picture rectangle, in points, of one item of a clip's first frame.
bool clipRect(const QFXMovieClip* clip, int item, engine::Texture2D* texture, engine::Rect& rect) {
    // Texture coordinates are fractions of the texture, and the minimum and maximum over the four
    // corners give the rectangle even when the quad is flipped or turned. On a texture 1024 wide,
    // u from 0.25 to 0.5 becomes x 256 and width 256. On failure rect is left untouched.
    const qfxV3F_C4B2_T2F_Quad* quad = clip ? clip->getQuad(0, item) : nullptr;
    if (!quad || !texture) return false;
    const engine::Size size = texture->getContentSize();
    const float u0 = std::min({quad->tl.u, quad->bl.u, quad->tr.u, quad->br.u});
    const float u1 = std::max({quad->tl.u, quad->bl.u, quad->tr.u, quad->br.u});
    const float v0 = std::min({quad->tl.v, quad->bl.v, quad->tr.v, quad->br.v});
    const float v1 = std::max({quad->tl.v, quad->bl.v, quad->tr.v, quad->br.v});
    rect = engine::Rect(u0 * size.width, v0 * size.height, (u1 - u0) * size.width, (v1 - v0) * size.height);
    return true;
}

}  // namespace

// --- the listener ---

BallActionListener* BallActionListener::create(BallViewController* ball, int kind) {
    auto* listener = new BallActionListener();
    listener->ball_ = ball;
    listener->token_ = ball->ballEffectToken();
    listener->kind = kind;
    listener->autorelease();
    return listener;
}

bool BallActionListener::onRound(QFXMovieClipInstance* instance, const char*, const char*, int,
                                 qfxEventExData*, _qfxContinueEventState, void*) {
    // A report from a clip that has since been replaced is dropped here; otherwise it would end
    // the effect that is running now.
    if (token_.expired() || !ball_ || ball_->runningClip() != instance) return true;
    ball_->movieClipFinish(kind);
    return true;
}

// --- the ball ---

BallViewController* BallViewController::create() {
    auto* ball = new BallViewController();
    if (!ball->engine::Sprite::init()) {
        delete ball;
        return nullptr;
    }
    // The index into listeners_ is also the kind the listener reports, which lets playClip pick
    // one by number. The ball retains its listeners while they hold it only by pointer and weak
    // token, so neither keeps the other alive in a circle.
    for (int kind = 0; kind < 3; ++kind) ball->listeners_[kind].reset(BallActionListener::create(ball, kind));
    ball->autorelease();
    return ball;
}

// The clip belongs to the stage, not to the ball's children, so it has to be taken off explicitly
// or it would stay on the board.
BallViewController::~BallViewController() {
    removeClip();
}

// Waiting show actions are released here without being told that the effect ended.
void BallViewController::cleanup() {
    removeClip();
    waiting_.clear();
    engine::Sprite::cleanup();
}

// Cell (0, 0) has its centre at (30, 31): half of 52 plus the origin of 4 and 5. Cell (3, 2) gives
// (186, 135).
engine::Point BallViewController::cellCentre(int column, int row) {
    return engine::Point((column + 0.5f) * kCell + kOriginX, (row + 0.5f) * kCell + kOriginY);
}

// The stage must be set before changeBall, because the picture is looked up in it. Without a
// battle layer the stage is null and the ball keeps no picture, but its effects still end through
// playClip's fallback.
bool BallViewController::initWithType(int newKind, int column, int row) {
    GameLayer* layer = GameLayer::current();
    stage_.reset(layer ? layer->ballStage() : nullptr);
    ballTag = engine::formatString("ballTag.%d.%d", column, row);
    changeBall(newKind, kBallPlain, column, row);
    return true;
}

int BallViewController::pictureKind() const {
    if (inSubStatus(kBallBlock)) return 6;
    if (inSubStatus(kBallBlack)) return 7;
    return kind;
}

// The children go first because the ice overlay is one of them and must not survive a change of
// status. If the texture or the clip is missing, the sprite keeps the picture it had.
void BallViewController::updatePicture() {
    removeAllChildrenWithCleanup(true);
    GameLayer* layer = GameLayer::current();
    auto* batch = layer ? dynamic_cast<engine::SpriteBatchNode*>(layer->ballParent()) : nullptr;
    engine::Texture2D* texture = batch ? batch->getTexture() : nullptr;
    if (!texture) return;
    const bool iced = inSubStatus(kBallIce);
    const QFXMovieClip* clip =
        stage_ ? stage_->getMovieClipByName(engine::formatString("ball.%d.%d", pictureKind(), iced ? 1 : 0))
               : nullptr;
    engine::Rect rect;
    if (!clipRect(clip, 0, texture, rect)) return;
    setTexture(texture);
    setTextureRect(rect);
    engine::Rect overlayRect;
    // Item 0 of the clip is the ball itself and item 1 the ice over it, laid on from the same
    // corner.
    if (iced && clipRect(clip, 1, texture, overlayRect)) {
        engine::Sprite* overlay = engine::Sprite::createWithTexture(texture, overlayRect);
        overlay->setAnchorPoint(engine::Point(0, 0));
        overlay->setPosition(engine::Point(0, 0));
        addChild(overlay);
    }
}

void BallViewController::changeBall(int newKind, int bits, int column, int row, bool) {
    kind = newKind;
    statusBits = bits;
    ballColumn = column;
    ballRow = row;
    setPosition(cellCentre(column, row));
    updatePicture();
}

// Replaces the status bits as a whole, so an earlier ice or black status is lost. Ice and black
// keep the ball's colour in kind; only a block overwrites it. The old kind is saved first because
// the clip name needs both: a change from 2 to 4 plays "discolor.2.4".
void BallViewController::changeBallType(int newKind, HeroShowAction* showAction) {
    preKind = kind;
    std::string clipName;
    if (newKind == 6) {
        kind = 6;  // the crumble node and the top layer's effect both take blocks as kind 6
        statusBits = kBallBlock;
        clipName = "discolor.block";
    } else if (newKind == 7) {
        statusBits = kBallIce;
        clipName = "discolor.ice";
    } else if (newKind == 8) {
        statusBits = kBallBlack;
        clipName = "discolor.black";
    } else {
        kind = newKind;
        statusBits = kBallPlain;
        clipName = engine::formatString("discolor.%d.%d", preKind, newKind);
    }
    updatePicture();
    // The new picture is already in place but hidden until movieClipFinish(2) shows it. The show
    // action may be added after playClip, since even a missing clip reports its end through a
    // queued action and not inside the call.
    changing = true;
    setVisible(false);
    changePending = false;
    playClip(clipName, 0, 1, 2);
    addBallActionListener(showAction, "discolor.");
}

// Status 0 is rest, 1 the looping shake and 2 the dissolve. Whatever clip was running is removed
// before the new status takes hold.
void BallViewController::changeBallStatus(int status) {
    if (status == 0 && subStatus == 0 && !inMotion) return;
    removeClip();
    subStatus = status;
    if (status == 0) {
        setVisible(true);
    } else if (status == 1) {
        if (inSubStatus(kBallBlock)) return;
        std::vector<int> layers;
        // The shake clip holds all balls as layers, of which only the matching ones are shown: 0
        // for black, 6 - kind for a colour (kind 2 uses layer 4), and layer 6 added for ice.
        if (inSubStatus(kBallBlack)) {
            layers = {0};
        } else {
            layers = {6 - kind};
            if (inSubStatus(kBallIce)) layers.push_back(6);
        }
        QFXMovieClipInstance* shake = playClip("shake.new", -1, 1, -1);
        // The sprite is hidden only once the clip exists; with no clip the ball simply stays
        // visible and still.
        if (shake) {
            shake->setShowLayersByArray(layers);
            setVisible(false);
        }
    } else if (status == 2) {
        setVisible(false);
        removeAllChildrenWithCleanup(true);
        // Only blocks and iced balls have a fragment clip. For the others
        // showDisMissActionWithTime arranges the end.
        const char* name = inSubStatus(kBallBlock) ? "frag.0" : inSubStatus(kBallIce) ? "frag.1" : nullptr;
        if (!name) return;
        if (inSubStatus(kBallIce)) riloAudio::AudioManager::getInstance()->playSound("icebomb.mp3");
        GameLayer* layer = GameLayer::current();
        // The clip's speed is the inverse of the dissolve time, so 0.5 plays at 2. A time of zero
        // falls back to normal speed instead of dividing by it. The raised stage is lowered again
        // in movieClipFinish.
        const float time = layer ? layer->getXiaoChuTimeForBall(kind) : GameLayer::kDefaultDisTime;
        if (layer) layer->setBallStageRaised(true);
        playClip(name, 0, time > 0 ? 1.0f / time : 1.0f, 0);
    }
}

// The cell changes at once, while the picture follows in kSwapSeconds, so the rules already see
// the ball at its target. The control point is pushed off the midpoint by an amount that depends
// on direction: two balls trading places in a row get +50 and -50 in y and pass on opposite sides,
// each 25 from the straight line at halfway.
void BallViewController::changeBallPosition(int column, int row) {
    const int dc = column - ballColumn, dr = row - ballRow;
    const engine::Point from = getPosition();
    ballColumn = column;
    ballRow = row;
    const engine::Point to = cellCentre(column, row);
    engine::Point control((from.x + to.x) / 2, (from.y + to.y) / 2);
    if (dr == 0) {
        control.y += dc >= 0 ? kSideShift : -kSideShift;
    } else if (dc == 0) {
        control.x += dr > 0 ? kSideShift : -kSideShift;
    } else if (dc > 0) {
        control.x += kDiagonalShift;
        control.y -= kDiagonalShift;
    } else {
        control.x -= kDiagonalShift;
        control.y += kDiagonalShift;
    }
    // Stopping the earlier flight also drops its final callback, so moveActionFinish runs once,
    // for the latest target. The new curve starts wherever the ball was at that moment.
    stopActionByTag(kFlightTag);
    engine::BezierConfig curve{from, control, to};
    engine::Action* flight =
        engine::Sequence::create(engine::BezierTo::create(kSwapSeconds, curve),
                                 engine::CallFunc::create([this] { moveActionFinish(); }));
    flight->setTag(kFlightTag);
    inMotion = true;
    runAction(flight);
}

void BallViewController::moveActionFinish() {
    // Snaps to the exact centre and clears inMotion before check1, so the layer finds this ball at
    // rest when it looks over the board.
    setPosition(getBallPosition());
    inMotion = false;
    if (GameLayer* layer = GameLayer::current()) layer->check1();
}

void BallViewController::showBallDownLoadAni(float delay, const engine::Point& origin) {
    dropOrigin = origin;
    // Set before the delay, so a ball still waiting to drop already counts as moving;
    // movieClipFinish(1) clears it.
    inMotion = true;
    if (delay > 0) {
        runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                           engine::CallFunc::create([this] { startDrop(); })));
    } else {
        startDrop();
    }
}

void BallViewController::startDrop() {
    setVisible(false);
    setPosition(getBallPosition());
    // The y of dropOrigin is a number of rows that selects the clip, not a coordinate, and x is
    // not read. A plain ball of kind 3 with y 4 plays "jump.3.4.0", an iced one "jump.3.4.1". The
    // clip sits on the target cell and draws the fall itself.
    const int rows = static_cast<int>(dropOrigin.y);
    const bool straight = inSubStatus(kBallPlain) || inSubStatus(kBallBlack);
    playClip(engine::formatString(straight ? "jump.%d.%d.0" : "jump.%d.%d.1", pictureKind(), rows), 0, 1, 1);
}

void BallViewController::showDisMissActionWithTime(float) {
    dissolving = true;
    changeBallStatus(2);
    setPosition(getBallPosition());
    RiLoTopLayer* top = screenKitPresenter().getTopLayer();
    if (top) {
        // No path: the effect's own end finishes the ball.
        top->showBallPyro(ballColumn, ballRow, kind, this, 0);
    } else if (!inSubStatus(kBallBlock) && !inSubStatus(kBallIce)) {
        // Plain and black balls have no fragment clip to report an end, so without a top layer one
        // is queued; otherwise dissolving would stay set.
        runAction(engine::CallFunc::create([this] { movieClipFinish(0); }));
    }
}

void BallViewController::showAlphaChange(float alpha) {
    // Expects alpha from 0 to 1; 0.5 becomes 127.
    setOpacity(static_cast<uint8_t>(static_cast<int>(alpha * 255)));
}

// The prefix must be one that movieClipFinish uses ("frag.", "jump." or "discolor."), or the
// action is never told. It is retained until then, and an action added twice is told twice.
void BallViewController::addBallActionListener(HeroShowAction* action, const std::string& prefix) {
    if (action) waiting_[prefix].emplace_back(action);
}

const std::vector<HeroShowAction*> BallViewController::waitingActions(const std::string& prefix) const {
    std::vector<HeroShowAction*> out;
    auto found = waiting_.find(prefix);
    if (found != waiting_.end())
        for (const auto& action : found->second) out.push_back(action.get());
    return out;
}

// Reached from a clip's listener, from a queued fallback or from an outside effect through
// BallEffectTarget. State is reset before anyone is told, so the show actions see a finished ball.
// After a dissolve the sprite stays hidden, unlike the other two kinds.
void BallViewController::movieClipFinish(int finishKind) {
    if (GameLayer* layer = GameLayer::current()) layer->setBallStageRaised(false);
    std::string prefix;
    switch (finishKind) {
        case 0:
            dissolving = false;
            removeClip();
            prefix = "frag.";
            break;
        case 1:
            setVisible(true);
            inMotion = false;
            removeClip();
            prefix = "jump.";
            break;
        case 2:
            setVisible(true);
            changing = false;
            removeClip();
            prefix = "discolor.";
            break;
        default:
            return;
    }
    auto found = waiting_.find(prefix);
    if (found == waiting_.end()) return;
    // The list is moved out before the calls, so an action that registers again from
    // ballActionFinish does not disturb the loop. A second end of the same kind finds an empty
    // list.
    std::vector<engine::Retained<HeroShowAction>> told;
    told.swap(found->second);
    for (const auto& action : told) action->ballActionFinish();
}

QFXMovieClipInstance* BallViewController::playClip(const std::string& name, int repeat, float speed,
                                                   int listenerKind) {
    removeClip();
    QFXMovieClipInstance* instance = stage_ ? stage_->createMovieClipInstanceByName(name) : nullptr;
    if (!instance) {
        // As if it had played: a drop, a dissolve or a kind change must still end.
        if (listenerKind >= 0 && repeat >= 0)
            runAction(engine::CallFunc::create([this, listenerKind] { movieClipFinish(listenerKind); }));
        return nullptr;
    }
    instance->setPosition(getBallPosition());
    instance->setTag(ballTag);
    instance->setScale(kClipScale);
    instance->setRepeat(repeat);
    instance->setAccelerate(speed);
    // The upper bound protects the index into listeners_. Looping clips get no listener, as each
    // round would otherwise count as an end.
    if (repeat >= 0 && listenerKind >= 0 && listenerKind < 3)
        instance->addEventListener(QFXMovieClipInstance::kEventRound,
                                   qfxevent_selector(BallActionListener::onRound),
                                   listeners_[listenerKind].get());
    clip_ = instance;
    return instance;
}

void BallViewController::removeClip() {
    if (!clip_) return;
    QFXMovieClipInstance* instance = clip_;
    // Cleared before the stage call, so a report made during removal no longer matches runningClip
    // and is ignored.
    clip_ = nullptr;
    if (stage_) stage_->removeMovieClipInstance(instance);
}

// --- the rules ---

bool BallViewController::canBeSelect() const {
    // Ice forbids selecting a ball, yet below it may still be dissolved and may fall; a block
    // allows none of the three.
    return !locked && !inSubStatus(kBallIce | kBallBlock);
}
bool BallViewController::canbeDis() const {
    return !locked && !inSubStatus(kBallBlock);
}
bool BallViewController::canBeDown() const {
    return !locked && !inSubStatus(kBallBlock);
}

// A from of 6 asks for a block and is granted even to a locked one, which is why it comes before
// the lock test. A from of 0 means any colour: to 4 is accepted on a plain ball of kind 2 but
// refused on one that is already 4.
bool BallViewController::canBeChangeType(int from, int to) const {
    if (from == 6 && inSubStatus(kBallBlock)) return true;
    if (locked || to == kind || changePending || inSubStatus(kBallIce)) return false;
    return from == kind || (from == 0 && !inSubStatus(kBallBlock));
}

bool BallViewController::isNomalBall() const {
    // Rest and shaking (0 and 1) pass; a dissolving ball (2) does not.
    return !locked && subStatus <= 1 && !inSubStatus(kBallBlock);
}

bool BallViewController::willRemoveAfterDis() const {
    GameLayer* layer = GameLayer::current();
    return !layer || layer->ballAt(ballColumn, ballRow) != this;
}

// The points are captured by value, so the function may outlive its arguments. Time is clamped to
// the curve's ends, and a duration of zero gives the end point at once. With 0, 50 and 0 as
// values, halfway yields 0.5 * 50 = 25.
std::function<engine::Point(float)> Bezier(const engine::Point& start, const engine::Point& control,
                                           const engine::Point& end, float duration) {
    return [start, control, end, duration](float elapsed) {
        const float t = duration > 0 ? std::min(std::max(elapsed / duration, 0.f), 1.f) : 1.f;
        const float a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
        return engine::Point(a * start.x + b * control.x + c * end.x,
                             a * start.y + b * control.y + c * end.y);
    };
}
