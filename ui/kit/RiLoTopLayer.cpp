/*
 * Runs floating toasts and ball effects from one update per frame. Toasts are queued as labels and
 * handed to toasts::showColumn, while ball effects are particle nodes on a layer that outlives the
 * single top layer. A ball hears of its effect's end through finishBall, called from an event of
 * the effect or, when no effect could be made, from a pending entry that update works off.
 */
#include "ui/kit/RiLoTopLayer.h"

#include "app/GameData.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/BallEffectTarget.h"
#include "ui/kit/ScreenKit.h"
#include "ui/kit/Toasts.h"
#include "ui/particles/QFPPLayer.h"
#include "ui/particles/QFPPNode.h"

namespace {

// Toasts at fixed design points, the band scaled to 320 points.
const toasts::Column kToastColumn{engine::Point(160, 150), "ui/guild/guildHD_bg1.png", 320};

constexpr int kNoEffectKind = 6;
constexpr float kCellSize = 52;
constexpr float kCellOrigin = 30;
constexpr const char* kBallSequence = "pyro/fight/ball%d.pd";
constexpr const char* kBallImages = "pyro/fight/ball1";  // one prefix for every kind
constexpr const char* kPathSequence = "pyro/fight/path/ball_%d_%d_%d.pd";
constexpr const char* kPathImages = "pyro/fight/path/ball";
constexpr int kPathFinishFrame = 5;

QFPPLayer* g_sequenceLayer = nullptr;  // one reference, held by the process

}  // namespace

RiLoTopLayer::~RiLoTopLayer() {
    // The presenter holds a plain pointer, which must not outlast this layer.
    screenKitPresenter().setTopLayer(this, false);
}

bool RiLoTopLayer::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    scheduleUpdate();
    // Registers before the layer enters a scene, so a toast shown in between already lands in the
    // queue.
    screenKitPresenter().setTopLayer(this, true);
    initNeedPyro();
    return true;
}

void RiLoTopLayer::onEnter() {
    CustomerLayer::onEnter();
    screenKitPresenter().setTopLayer(this, true);
}

void RiLoTopLayer::onExit() {
    screenKitPresenter().setTopLayer(this, false);
    CustomerLayer::onExit();
}

bool RiLoTopLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}

void RiLoTopLayer::addShowPiao(const std::string& text, int good) {
    queue_.emplace_back(toasts::makeLabel(text, good));
}

void RiLoTopLayer::update(float) {
    ++updates_;
    if (!pendingFinishes_.empty()) {
        // Due entries are taken out before any ball is told, because a ball's reaction may call
        // showBallPyro and add to the list being walked.
        std::vector<PendingFinish> due;
        for (auto it = pendingFinishes_.begin(); it != pendingFinishes_.end();) {
            // An entry made when the count is 7 is due once it reaches 8.
            if (it->frame < updates_) {
                due.push_back(*it);
                it = pendingFinishes_.erase(it);
            } else {
                ++it;
            }
        }
        for (const PendingFinish& p : due) finishBall(p.ball, p.token);
    }
    toasts::showColumn(this, queue_, kToastColumn, [this](engine::Node* node) { removeLabel(node); });
}

void RiLoTopLayer::removeLabel(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void RiLoTopLayer::showVisibleLabel(engine::Node* node) {
    if (node) node->setVisible(true);
}

QFPPLayer* RiLoTopLayer::sharedSequenceLayer() {
    return g_sequenceLayer;
}

void RiLoTopLayer::initNeedPyro() {
    if (!g_sequenceLayer) {
        g_sequenceLayer = QFPPLayer::create();
        // This extra reference keeps the layer alive when the top layer that holds it goes away.
        g_sequenceLayer->retain();
    }
    // A later top layer (a new main scene) takes over the layer its predecessor left.
    if (!g_sequenceLayer->getParent()) addChild(g_sequenceLayer);
}

void RiLoTopLayer::removeUnuserLayer() {
    engine::Retained<QFPPLayer> keep(g_sequenceLayer);
    removeAllChildrenWithCleanup(true);
    if (g_sequenceLayer) addChild(g_sequenceLayer);
}

void RiLoTopLayer::finishBall(BallEffectTarget* ball, const std::weak_ptr<void>& token) {
    // The token is tested before the ball is touched, since the ball is a plain pointer that may
    // be gone. A null ball comes with an empty token, which counts as expired, so it stops here
    // too.
    if (token.expired() || !GameData::getInstance()->fightRunning) return;
    ball->movieClipFinish(0);
}

void RiLoTopLayer::showBallPyro(int column, int row, int kind, BallEffectTarget* ball, int withPath) {
    if (kind == kNoEffectKind) return;
    initNeedPyro();
    // The cell at column 2, row 3 lies at (134, 186).
    const engine::Point at(column * kCellSize + kCellOrigin, row * kCellSize + kCellOrigin);
    std::weak_ptr<void> token = ball ? ball->ballEffectToken() : std::weak_ptr<void>();
    auto finish = [ball, token] { finishBall(ball, token); };

    std::shared_ptr<QFPPNode> effect =
        QFPPNode::createWithANIFileAndTextureFile(engine::formatString(kBallSequence, kind), kBallImages);
    if (effect) {
        effect->setPosition(at);
        g_sequenceLayer->addPPNode(effect);
    } else if (ball) {
        pendingFinishes_.push_back({ball, token, updates_});
    }
    if (withPath != 0) {
        // The ball's own effect gives the signal, not the path sequence, so a path that cannot be
        // made does not hold the ball up.
        if (effect && ball) effect->addEnterFrameEvent(kPathFinishFrame, [finish](int, int) { finish(); });
        // The file number is one below the kind: kind 3 at column 2, row 4 loads
        // "pyro/fight/path/ball_2_4_2.pd".
        std::shared_ptr<QFPPNode> path = QFPPNode::createWithANIFileAndTextureFile(
            engine::formatString(kPathSequence, column, row, kind - 1), kPathImages);
        if (path) {
            path->setPosition(at);
            g_sequenceLayer->addPPNode(path);
        }
    } else if (effect && ball) {
        effect->addCompleteEvent([finish](int) { finish(); });
    }
}
