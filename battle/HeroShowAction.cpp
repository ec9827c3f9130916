#include "battle/HeroShowAction.h"

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BoardFighter.h"
#include "battle/GameLayer.h"
#include "data/SkillConfig.h"
#include "engine/base/Log.h"
#include "util/AudioManager.h"

namespace {

engine::WallTime now() {
    return engine::Clock::get().wallTime();
}

}  // namespace

HeroShowAction* HeroShowAction::generateHeroAction(int type, BoardFighter* hero) {
    auto* action = new HeroShowAction();
    action->actionType = type;
    action->hero = hero;
    action->autorelease();
    return action;
}

HeroShowAction* HeroShowAction::withChildren(int type, HeroShowAction* first, va_list rest) {
    HeroShowAction* node = generateHeroAction(type, nullptr);
    for (HeroShowAction* child = first; child; child = va_arg(rest, HeroShowAction*))
        node->addChildActionForHero(child);
    return node;
}

HeroShowAction* HeroShowAction::generateCombinHeroShowAction(HeroShowAction* first, ...) {
    va_list rest;
    va_start(rest, first);
    HeroShowAction* node = withChildren(kShowCombined, first, rest);
    va_end(rest);
    return node;
}

HeroShowAction* HeroShowAction::generateSequenHeroShowAction(HeroShowAction* first, ...) {
    va_list rest;
    va_start(rest, first);
    HeroShowAction* node = withChildren(kShowSequence, first, rest);
    va_end(rest);
    return node;
}

void HeroShowAction::addChildActionForHero(HeroShowAction* node) {
    if (!node) return;
    if (!children) children.reset(engine::Array::create());
    children->addObject(node);
    node->parent = this;
}

HeroShowAction* HeroShowAction::child(int index) const {
    return children ? children->at<HeroShowAction>(static_cast<std::size_t>(index)) : nullptr;
}

double HeroShowAction::elapsed() const {
    const engine::WallTime t = now();
    return static_cast<double>(t.seconds - startTime.seconds) +
           static_cast<double>(t.microseconds - startTime.microseconds) / 1e6;
}

void HeroShowAction::setAniFinish() {
    finishTime = now();
    finished = true;
}

void HeroShowAction::startAction() {
    duration = 0;
    finished = false;
    startTime = now();
    if (delay > 0) return;
    switch (actionType) {
        case kShowBallChange:
            if (ball) ball->changeBallType(argB, this);
            break;
        case kShowSound:
            riloAudio::AudioManager::getInstance()->playSound(soundName);
            setAniFinish();
            break;
        case kShowLastBallDis:
            if (ball) ball->showDisMissActionWithTime(static_cast<float>(ballMultiplier));
            break;
        case kShowBallDis:
            showDisAction();
            break;
        case kShowCombined:
            for (int i = 0; i < childCount(); ++i) child(i)->startAction();
            break;
        case kShowSequence:
            sequenceIndex = 0;
            currentChild = child(0);
            if (currentChild) {
                currentChild->startAction();
            } else {
                setAniFinish();
            }
            break;
        case kShowDelay:
            duration = value;
            break;
        default:
            // The fighter, skill and panel leaves play on their views; until those views report,
            // the watchdog ends them.
            break;
    }
}

int HeroShowAction::isFinish() {
    if (delay > 0) {
        if (elapsed() > delay) {
            delay = 0;
            startAction();
        }
        return 0;
    }
    if (finished) return 1;
    bool done = false;
    switch (actionType) {
        case kShowCombined: {
            done = true;
            for (int i = 0; i < childCount(); ++i)
                if (child(i)->isFinish() != 1) done = false;
            break;
        }
        case kShowSequence:
            if (childCount() == 0) return 1;
            if (!currentChild || currentChild->isFinish() != 1) return 0;
            ++sequenceIndex;
            if (sequenceIndex < childCount()) {
                currentChild = child(sequenceIndex);
                currentChild->startAction();
                return 0;
            }
            done = true;
            break;
        case kShowLastBallDis:
            if (ball && ball->dissolving) return 0;
            if (ball) ball->removeFromParentAndCleanup(true);
            done = true;
            break;
        case kShowBallDis:
            // Groups get the same watchdog as other leaves: a ball whose end never comes would hold
            // the board for ever.
            if (elapsed() > kWatchdogSeconds) {
                engine::log(engine::LogLevel::Warning, "ball dissolve of kind %d never ended", ballKind);
                if (balls)
                    for (engine::Object* object : *balls)
                        if (auto* b = dynamic_cast<BallViewController*>(object)) b->dissolving = false;
            }
            done = isBallDisFinish() == 1;
            break;
        default:
            if (duration > 0) {
                done = elapsed() > duration;
            } else if (elapsed() > kWatchdogSeconds) {
                setAniFinish();
                return 0;
            }
            break;
    }
    if (!done) return 0;
    setAniFinish();
    return 1;
}

void HeroShowAction::showDisAction() {
    GameLayer* layer = GameData::getInstance()->battleLayer;
    int sumX = 0, sumY = 0, n = 0;
    if (balls) {
        for (engine::Object* object : *balls) {
            auto* b = dynamic_cast<BallViewController*>(object);
            if (!b) continue;
            b->showDisMissActionWithTime(static_cast<float>(ballMultiplier));
            const engine::Point p = b->getBallPosition();
            sumX += static_cast<int>(p.x);
            sumY += static_cast<int>(p.y);
            ++n;
        }
    }
    const engine::Point centre(n ? static_cast<float>(sumX / n) : 0.f,
                               n ? static_cast<float>(sumY / n) : 0.f);
    if (ballKind != 6 && ballMultiplier != 0) {
        if (layer) {
            layer->addAttributeBall(ballKind, n * ballMultiplier);
            if (comboAdd != 0 && comboMultiplier != 0)
                layer->addComBom(comboMultiplier * comboAdd, comboIndex, ballKind, centre);
        }
    } else {
        riloAudio::AudioManager::getInstance()->playSound("shackle.wav");
    }
    if (comboMultiplier > 0 && layer && balls && balls->count() > 0) {
        BoardFighter* player = layer->playerFighter();
        auto* first = balls->at<BallViewController>(0);
        if (player && first) {
            for (BoardShapeSkill* waiting : player->skillsWaitingForShape()) {
                const SkillConfig* config = waiting ? waiting->shapeConfig() : nullptr;
                if (config && config->isSpecialXiaoChu(balls.get(), first->kind)) {
                    waiting->unlockByShape();
                    layer->updateSingleSkillIcon(waiting);
                }
            }
        }
    }
    startTime = now();
}

int HeroShowAction::isBallDisFinish() {
    if (!balls) return 1;
    for (engine::Object* object : *balls) {
        auto* b = dynamic_cast<BallViewController*>(object);
        if (b && b->dissolving) return 0;
    }
    for (engine::Object* object : *balls) {
        auto* b = dynamic_cast<BallViewController*>(object);
        if (!b) continue;
        b->changeBallStatus(0);
        if (b->willRemoveAfterDis()) {
            b->setVisible(false);
        } else {
            b->dissolving = false;
        }
    }
    return 1;
}
