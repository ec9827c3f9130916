/*
 * Plays a fight's show as a tree of timed nodes: combined nodes run their children together,
 * sequence nodes one after another, and leaves call a fighter view, a skill icon, a ball or the
 * sound player. The factories build the tree; startAction begins it, and isFinish must then be
 * polled until it returns 1, because polling is what ends delays and moves sequences on. A leaf
 * ends through setAniFinish, its duration, its balls' dissolving flags or a watchdog. Views may go
 * before their nodes, so they are reached through liveness tokens.
 */
#include "battle/HeroShowAction.h"

#include <cstdlib>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleContext.h"
#include "battle/BoardFighter.h"
#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/HpValueObject.h"
#include "battle/SkillActionView.h"
#include "data/Numbers.h"
#include "data/SkillConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "util/AudioManager.h"

namespace {

engine::WallTime now() {
    return engine::Clock::get().wallTime();
}

}  // namespace

// --- factories ---

float HeroShowAction::frameRateOf(const BoardFighter* fighter) {
    const auto* view = dynamic_cast<const HeroViewController*>(fighter);
    return view ? view->getFrameRate() : HeroViewController::kDefaultFrameRate;
}

// The view may be null for nodes that need no fighter, such as groups, sounds and balls.
HeroShowAction* HeroShowAction::generateHeroAction(int type, BoardFighter* view) {
    HeroShowAction* node = create();
    node->actionType = type;
    node->setHero(view);
    return node;
}

// A null item ends the list: with (a, null, b) only a becomes a child and b is dropped.
HeroShowAction* HeroShowAction::generateWithChildren(int type, std::initializer_list<HeroShowAction*> list) {
    HeroShowAction* node = generateHeroAction(type, nullptr);
    for (HeroShowAction* item : list) {
        if (!item) break;
        node->addChildActionForHero(item);
    }
    return node;
}

HeroShowAction* HeroShowAction::generateAttackAction(BoardFighter* view, int kind) {
    HeroShowAction* node = generateHeroAction(kShowAttack, view);
    node->attribute = kind;
    return node;
}

HeroShowAction* HeroShowAction::generateBeAttackAction(BoardFighter* view) {
    HeroShowAction* node = generateHeroAction(kShowBeAttack, view);
    // The delay is given in frames and stored in seconds: 5 frames at 10 frames a second wait 0.5
    // s. Without a view it stays at its initial value.
    if (view) node->delay = 5.0f / frameRateOf(view);
    return node;
}

// Adds a be-attacked animation beside the change, but just for a decrease that is a hit; otherwise
// the change comes back as it was. The added node carries the source but no hpValue, so the hit
// point queries do not count the same loss twice.
HeroShowAction* HeroShowAction::withHit(HeroShowAction* change, BoardFighter* view, int op, bool hit,
                                        int source) {
    if (op != kOptDesc || !hit) return change;
    HeroShowAction* beAttack = generateHeroAction(kShowBeAttack, view);
    beAttack->hpSource = source;
    return generateCombinHeroShowAction(change, beAttack);
}

HeroShowAction* HeroShowAction::addAttributeChangeAction(BoardFighter* view, float changed, int attr, int op,
                                                         bool hit, float delayFrames) {
    HeroShowAction* change = generateHeroAction(kShowAttributeChange, view);
    change->value = changed;
    change->attribute = attr;
    change->operation = op;
    HeroShowAction* result = withHit(change, view, op, hit, 0);
    // The delay goes on the returned node, not on change: when a hit was joined in, number and hit
    // animation wait together.
    if (view) result->delay = delayFrames / frameRateOf(view);
    return result;
}

// Like addAttributeChangeAction, but the amount travels in an HpValueObject. A non-zero source is
// what makes getHpChangeList and getHpChangeValue count this node; with 0 it is shown but left out
// of both.
HeroShowAction* HeroShowAction::addHpChangeAction(BoardFighter* view, HpValueObject* hp, int attr, int op,
                                                  bool hit, float delayFrames, int source, bool numbers,
                                                  int labelFlag) {
    HeroShowAction* change = generateHeroAction(kShowAttributeChange, view);
    change->hpValue.reset(hp);
    change->attribute = attr;
    change->operation = op;
    change->hpSource = source;
    change->showNumbers = numbers;
    change->hpLabelFlag = labelFlag;
    HeroShowAction* result = withHit(change, view, op, hit, source);
    if (view) result->delay = delayFrames / frameRateOf(view);
    return result;
}

void HeroShowAction::addChildActionForHero(HeroShowAction* item) {
    if (!item) return;
    if (!children) children.reset(engine::Array::create());
    children->addObject(item);
    item->parent = this;
}

// Copies the whole subtree so it can be played separately. The hit point value is duplicated,
// while the balls and views are the same ones the original points to. Play state such as finished,
// startTime and currentChild is not carried over, so the copy needs its own startAction. The delay
// is taken as it stands now: if the original has already waited it out, the copy has none.
HeroShowAction* HeroShowAction::copyAction() const {
    HeroShowAction* copy = create();
    copy->balls = balls;
    copy->comboAdd = comboAdd;
    copy->ballKind = ballKind;
    copy->ballMultiplier = ballMultiplier;
    copy->comboMultiplier = comboMultiplier;
    copy->comboIndex = comboIndex;
    copy->hpLabelFlag = hpLabelFlag;
    copy->statusLayer = statusLayer;
    copy->value = value;
    copy->attribute = attribute;
    copy->soundName = soundName;
    copy->operation = operation;
    copy->actionType = actionType;
    copy->fighter = fighter;
    copy->hero = hero;
    copy->heroAlive = heroAlive;
    copy->skill = skill;
    copy->skillAlive = skillAlive;
    copy->ball = ball;
    copy->hpSource = hpSource;
    copy->delay = delay;
    copy->duration = duration;
    copy->argA = argA;
    copy->argB = argB;
    copy->showNumbers = showNumbers;
    if (hpValue) copy->hpValue.reset(hpValue->copyValue());
    for (std::size_t i = 0; i < childCount(); ++i) copy->addChildActionForHero(child(i)->copyAction());
    return copy;
}

// --- views ---

void HeroShowAction::setHero(BoardFighter* view) {
    fighter = view;
    hero = dynamic_cast<HeroViewController*>(view);
    heroAlive = hero ? hero->livenessToken() : std::weak_ptr<void>();
}

// Ask again at each use and do not keep the result: the view can go between two polls. An empty
// token counts as expired, which also covers a node that never had a view.
HeroViewController* HeroShowAction::getHero() const {
    return heroAlive.expired() ? nullptr : hero;
}

void HeroShowAction::setSkill(SkillActionView* view) {
    skill = view;
    skillAlive = view ? view->livenessToken() : std::weak_ptr<void>();
}

SkillActionView* HeroShowAction::getSkill() const {
    return skillAlive.expired() ? nullptr : skill;
}

HeroShowAction* HeroShowAction::child(std::size_t index) const {
    return children ? children->at<HeroShowAction>(index) : nullptr;
}

// --- queries ---

bool HeroShowAction::isAttackActionByHero(const BoardFighter* view) const {
    if (actionType == kShowAttack && fighter == view) return true;
    for (std::size_t i = 0; i < childCount(); ++i) {
        if (child(i)->isAttackActionByHero(view)) return true;
    }
    return false;
}

// Appends to the caller's list, children before the node itself, and keeps just the values that
// belong to the given fighter.
void HeroShowAction::getHpChangeList(engine::Array* list, const BoardFighter* view) const {
    if (!list) return;
    for (std::size_t i = 0; i < childCount(); ++i) child(i)->getHpChangeList(list, view);
    if (hpSource != 0 && hpValue && fighter == view) list->addObject(hpValue.get());
}

// Net change over the subtree for all fighters together: a loss of 50 and a gain of 30 give -20.
int HeroShowAction::getHpChangeValue() const {
    int sum = 0;
    for (std::size_t i = 0; i < childCount(); ++i) sum += child(i)->getHpChangeValue();
    if (hpSource != 0 && hpValue) {
        const int amount = hpValue->getValue();
        sum += hpValue->getType() == HpValueObject::kLoss ? -amount : amount;
    }
    return sum;
}

// Label for the log text; an attack of a kind other than 1 to 3 and an unlisted type give an empty
// string.
std::string HeroShowAction::getActionName() const {
    switch (actionType) {
        case kShowAttack:
            if (attribute == 1) return "近攻";
            if (attribute == 2) return "远攻";
            if (attribute == 3) return "魔法攻击";
            return "";
        case kShowBeAttack:
            return "被攻击";
        case kShowAttributeChange:
            return "属性改变";
        case kShowDie:
            return "死亡";
        case kShowUseSkill:
            return "使用技能";
        case kShowBallChange:
            return "变珠子-";
        case kShowSkillIconRelease:
            return "技能图标移出-";
        case kShowSkillStart:
            return "技能动画--";
        case kShowSkillEnd:
            return "技能结束";
        case kShowBallLine:
            return "球飞啊----";
        case kShowAttackAttribute:
            return "攻击属性改变--";
        case kShowCloneShow:
            return "分身显示";
        case kShowCloneAttack:
            return "分身攻击";
        case kShowSound:
            return "播放声音";
        case kShowSummon:
            return "召唤英雄";
        case kShowLastBallDis:
            return "最后珠子消除动画";
        case kShowDodge:
            return "闪避动画";
        case kShowCritical:
            return "爆击动画";
        case kShowBallDis:
            return "球消除";
        case kShowStatus:
            return "技能状态动画";
        case kShowCombined:
            return "组合-";
        case kShowSequence:
            return "序列-";
        case kShowDelay:
            return "延迟-";
        default:
            return "";
    }
}

std::string HeroShowAction::logActionInfo1(int n) const {
    return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' ') + getActionName();
}

// One line per node, indented one space more per level, so the text shows the tree's shape.
std::string HeroShowAction::logActionInfo(int n) const {
    std::string text = logActionInfo1(n);
    for (std::size_t i = 0; i < childCount(); ++i) text += "\n" + child(i)->logActionInfo(n + 1);
    return text;
}

// --- playing ---

void HeroShowAction::setAniFinish() {
    finishTime = now();
    finished = true;
}

double HeroShowAction::secondsSinceStart() const {
    const engine::WallTime at = now();
    // The microsecond part may be negative and still adds up: from 10 s 900000 to 12 s 100000 is 2
    // - 0.8 = 1.2 s.
    return static_cast<double>(at.seconds - startTime.seconds) +
           static_cast<double>(at.microseconds - startTime.microseconds) / 1e6;
}

// Runs twice for a delayed node: the first call only notes the time, then isFinish clears the
// delay and calls again. That second call resets startTime, so durations and the watchdog count
// from the real start, not from the wait.
void HeroShowAction::startAction() {
    duration = 0.0f;
    finished = false;
    startTime = now();
    if (delay > 0.0f) return;
    switch (actionType) {
        case kShowCombined:
            // Children keep their own delays, so a combined node can still stagger them.
            for (std::size_t i = 0; i < childCount(); ++i) child(i)->startAction();
            return;
        case kShowSequence:
            sequenceIndex = 0;
            // Only the first child starts here; isFinish starts each later one when its
            // predecessor is done.
            currentChild = child(0);
            if (currentChild) {
                currentChild->startAction();
            } else {
                setAniFinish();
            }
            return;
        case kShowDelay:
            // A pure wait: the default branch of isFinish ends it once this many seconds have
            // passed.
            duration = value;
            return;
        default:
            startLeaf();
            return;
    }
}

void HeroShowAction::startLeaf() {
    // Ball and sound nodes are handled before the fighter lookup below, since they have no fighter
    // and would otherwise be ended without playing.
    switch (actionType) {
        case kShowBallChange:
            if (ball) ball->changeBallType(argB, this);
            return;
        case kShowLastBallDis:
            if (ball) ball->showDisMissActionWithTime(static_cast<float>(ballMultiplier));
            return;
        case kShowBallDis:
            showDisAction();
            return;
        default:
            break;
    }
    if (actionType == kShowSound) {
        riloAudio::AudioManager::getInstance()->playSound(soundName);
        setAniFinish();
        return;
    }
    // The range test needs the three skill icon types to have consecutive values; a type placed
    // between them would be played as a skill end.
    if (actionType >= kShowSkillIconRelease && actionType <= kShowSkillEnd) {
        SkillActionView* view = getSkill();
        // An icon that has gone ends the node at once, so a sequence does not stall on it.
        if (!view) {
            setAniFinish();
            return;
        }
        if (actionType == kShowSkillIconRelease) {
            if (showNumbers) {
                if (BattleContext* context = BattleContext::current()) context->jsPlaySkill(view);
            }
            view->skillIconRelease(this);
        } else if (actionType == kShowSkillStart) {
            view->showSkillStartAni(this);
        } else {
            view->showSkillEndAni(this);
        }
        return;
    }
    HeroViewController* view = getHero();
    if (!view) {
        // No fighter view, or it has gone: nothing to play, nothing to wait for.
        setAniFinish();
        return;
    }
    switch (actionType) {
        case kShowBallLine:
            // Ended before the view is called: the effect plays on by itself and the show does not
            // wait for it. The other cases that begin with setAniFinish work the same way.
            setAniFinish();
            if (ball)
                view->showBallChangeSkillAni(
                    engine::formatString("tline.%d.%d", 5 - ball->row(), ball->column() + 1));
            return;
        case kShowAttack:
            // The attack gets this node and is not ended here, so the following step of a sequence
            // waits for its setAniFinish.
            if (attribute == 1) view->Attack1(this);
            if (attribute == 2) view->Attack2(this);
            if (attribute == 3) view->Attack3(this);
            return;
        case kShowBeAttack:
            view->beAttack(this, hpSource);
            return;
        case kShowAttributeChange:
            startAttributeChange(view);
            return;
        case kShowDie:
            view->heroDieAni(this);
            return;
        case kShowUseSkill: {
            SkillActionView* skillView = getSkill();
            // The skill may be null here when its icon has gone; the fighter's animation is still
            // requested.
            view->useSkillAni(skillView ? skillView->getSkill() : nullptr, this);
            return;
        }
        case kShowAttackAttribute:
            setAniFinish();
            view->changeHeroAttackAttribute(argA, argB);
            return;
        case kShowCloneShow:
            setAniFinish();
            view->fenshenShow();
            return;
        case kShowCloneAttack:
            view->fenShenAttack(attribute, this);
            return;
        case kShowSummon:
            setAniFinish();
            view->zhaohuanHero(truncateToInt(value), this);
            return;
        case kShowDodge:
            setAniFinish();
            view->shanbiAni();
            return;
        case kShowCritical:
            setAniFinish();
            view->baojiAni();
            return;
        case kShowStatus:
            view->showSkillStatusAni(this);
            setAniFinish();
            return;
        default:
            return;
    }
}

// Passes one changed attribute to the fighter view and, when showNumbers is set, reports it to the
// battle context as well.
void HeroShowAction::startAttributeChange(HeroViewController* view) {
    // Every change holds the show for a fixed second, whichever attribute it is, so no finish
    // report from the view is needed.
    duration = 1.0f;
    BattleContext* context = showNumbers ? BattleContext::current() : nullptr;
    // Value is a factor around 1 for attack and defence: 1.5 is reported as 50, 0.75 as -25. The
    // other attributes use value or hpValue directly.
    const int percent = truncateToInt((value - 1.0f) * 100.0f);
    switch (attribute) {
        case 0:
        case 1:
        case 2:
        case 3:
            view->attackChangeAni(attribute, operation, value);
            if (context) context->jsPlayAddAttack(percent);
            return;
        case kAttrDefence:
            view->defenceChangeAni(operation, value);
            if (context) context->jsPlayAddDefence(percent);
            return;
        case kAttrHp: {
            const int amount = hpValue ? hpValue->getValue() : 0;
            view->hpChangeAni(amount, operation, true, hpLabelFlag);
            // Only sources 1 to 3 are reported as attacks; other hit point changes still appear on
            // the fighter.
            if (context && hpSource >= 1 && hpSource <= 3) context->jsPlayAttack(hpSource, amount);
            return;
        }
        case kAttrBallDisTime:
            view->changeBallDisTimeAni(value, operation);
            return;
        case kAttrSp:
            view->spChangeAni(value, operation, true);
            return;
        case kAttrSpFactor:
            view->spFacterChange(value, operation);
            return;
        case kAttrComboFactor:
            view->comboFactorChange(value, operation);
            return;
        case kAttrMoveTime:
            view->moveTimeChange(value, operation);
            return;
        case kAttrBeAttack:
            view->attributeBeAttackChange(value);
            return;
        case kAttrAupDupBall:
            view->aupDupBallChange(argA, argB);
            return;
        case kAttrGrayBall:
            view->changeBallToGray(value);
            return;
        case kAttrAgility:
            view->changeAGI(value, operation);
            return;
        case kAttrDexterity:
            view->changeDEX(value, operation);
            return;
        case kAttrTypeBall:
            view->changeTypeBall(value, operation);
            return;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            view->attributeAttackChangeAni(attribute, operation, value);
            return;
        default:
            return;
    }
}

// Returns 1 when done and 0 while running, and does the work of advancing the tree. It must be
// called regularly on the root after startAction; a node that is not polled neither leaves its
// delay nor moves to its next child.
int HeroShowAction::isFinish() {
    if (delay > 0.0f) {
        if (secondsSinceStart() > delay) {
            delay = 0.0f;
            startAction();
        }
        // Still 0 on the poll that ends the delay, even if the action finished at once; the
        // following poll reports it.
        return 0;
    }
    if (finished) return 1;
    switch (actionType) {
        case kShowCombined: {
            bool all = true;
            // Each child is polled even after one has answered 0. Stopping early would freeze the
            // delays and sequences of the later children until the earlier ones were done.
            for (std::size_t i = 0; i < childCount(); ++i) {
                if (child(i)->isFinish() != 1) all = false;
            }
            if (!all) return 0;
            break;
        }
        case kShowSequence: {
            if (childCount() == 0) return 1;
            if (!currentChild || currentChild->isFinish() != 1) return 0;
            // One step per poll: three children that each finish at once need three polls, the
            // first two starting the next child and the third ending the sequence.
            ++sequenceIndex;
            if (static_cast<std::size_t>(sequenceIndex) < childCount()) {
                currentChild = child(static_cast<std::size_t>(sequenceIndex));
                currentChild->startAction();
                return 0;
            }
            break;
        }
        case kShowLastBallDis:
            // The same watchdog as other leaves: a dissolve whose end never comes ends after 10 s.
            if (ball && ball->dissolving) {
                if (secondsSinceStart() > kWatchdogSeconds) {
                    engine::log(engine::LogLevel::Warning, "last ball dissolve never ended");
                    // Clearing the flag lets the next poll fall through to the removal below, so a
                    // stuck ball leaves the board like any other.
                    ball->dissolving = false;
                }
                return 0;
            }
            // The ball is taken off only after its dissolve has ended, since removing it earlier
            // would cut the animation short.
            if (ball) ball->removeFromParentAndCleanup(true);
            break;
        case kShowBallDis:
            // Groups get the same watchdog as other leaves: a ball whose end never comes would hold
            // the board for ever.
            if (isBallDisFinish() == 1) break;
            if (secondsSinceStart() > kWatchdogSeconds) {
                engine::log(engine::LogLevel::Warning, "ball dissolve of kind %d never ended", ballKind);
                // Only the flags are cleared here; the next poll then finds the group done and
                // runs the usual clean-up in isBallDisFinish.
                if (balls)
                    for (engine::Object* object : *balls)
                        if (auto* b = dynamic_cast<BallViewController*>(object)) b->dissolving = false;
            }
            return 0;
            break;
        default: {
            const double elapsed = secondsSinceStart();
            // A leaf with a duration ends by time alone. One without waits for setAniFinish, and
            // after kWatchdogSeconds it is ended here and reported on the next poll.
            if (duration > 0.0f) {
                if (elapsed <= duration) return 0;
                break;
            }
            if (elapsed > kWatchdogSeconds) setAniFinish();
            return 0;
        }
    }
    // Stores the result, so later polls return 1 straight away and do not repeat the removal or
    // move a sequence past its end.
    setAniFinish();
    return 1;
}

// Starts the dissolve of a matched group and books its effects at the same moment: attribute
// points, combo and skills unlocked by the group's shape.
void HeroShowAction::showDisAction() {
    GameLayer* layer = GameLayer::current();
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
    // The centre is the average position in whole numbers: x values 10, 11 and 13 give 34 / 3 =
    // 11. With no balls it is the origin, which also avoids dividing by zero.
    const engine::Point centre(n ? static_cast<float>(sumX / n) : 0.f,
                               n ? static_cast<float>(sumY / n) : 0.f);
    // Kind 6 and groups with multiplier 0 earn nothing and just play a sound. Otherwise three
    // balls with multiplier 2 add 6 to their kind, and the combo is added only when both of its
    // factors are non-zero.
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
                // The group is tested with the kind of its first ball. A skill that matches is
                // unlocked and its icon refreshed at once.
                if (config && config->isSpecialXiaoChu(balls.get(), first->kind)) {
                    waiting->unlockByShape();
                    layer->updateSingleSkillIcon(waiting);
                }
            }
        }
    }
    // Restarts the clock after the setup, so the watchdog measures the dissolve alone.
    startTime = now();
}

// Not a pure query: once no ball is dissolving it also resets the balls, so call it only when the
// group may really be closed. A missing ball list counts as finished.
int HeroShowAction::isBallDisFinish() {
    if (!balls) return 1;
    // The whole group is checked before any ball is touched, so no ball is reset or hidden while
    // another is still dissolving.
    for (engine::Object* object : *balls) {
        auto* b = dynamic_cast<BallViewController*>(object);
        if (b && b->dissolving) return 0;
    }
    for (engine::Object* object : *balls) {
        auto* b = dynamic_cast<BallViewController*>(object);
        if (!b) continue;
        b->changeBallStatus(0);
        if (b->willRemoveAfterDis()) {
            // Balls marked for removal are only hidden here, not detached from their parent.
            b->setVisible(false);
        } else {
            b->dissolving = false;
        }
    }
    return 1;
}
