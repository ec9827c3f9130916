// Skills a fighter has queued that act during the move phase.
#include <cstdlib>

#include "app/GameData.h"
#include "battle/BattleOnlineController.h"
#include "battle/BattleTutorial.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "engine/base/Value.h"

namespace {

constexpr int kMovePhaseEvent = 70;
// Counted in frames; takeBallChangeSkillAction divides it by frameRate to get the delay.
constexpr float kBallChangeDelayFrames = 10.0f;

// The target digit of the skill's first effect code, 0 without one.
int firstTarget(const Skill* skill) {
    const SkillConfig* config = skill ? skill->getConfig() : nullptr;
    if (!config || !config->effectes || config->effectes->empty()) return 0;
    const auto* code = dynamic_cast<const engine::String*>(config->effectes->objectAtIndex(0));
    return code ? Skill::getTarget(std::atoi(code->getCString())) : 0;
}

}  // namespace

// Handles one skill per call: the first ball-changing one leaves the queue and its actions are
// returned, while other matches stay queued for a later call. Null means none was found.
HeroShowAction* HeroViewController::takeBallChangeSkillAction() {
    for (engine::Object* object : *skillQueue) {
        auto* view = dynamic_cast<SkillViewController*>(object);
        Skill* skill = view ? view->getSkill() : nullptr;
        if (!skill || !skill->isChangeMyBallSkill()) continue;
        // The queue may hold the last reference, so this one keeps the view alive through
        // removeObject and the calls below.
        engine::Retained<SkillViewController> keep(view);
        // Removal stops a later call from finding the skill again. Changing the array inside its
        // own loop works because this path returns without advancing the iteration.
        skillQueue->removeObject(view);
        HeroShowAction* use = HeroShowAction::generateHeroAction(kShowUseSkill, this);
        use->setSkill(view);
        HeroShowAction* start = HeroShowAction::generateHeroAction(kShowSkillStart, this);
        start->setSkill(view);
        HeroShowAction* icon = HeroShowAction::generateHeroAction(kShowSkillIconRelease, this);
        icon->setSkill(view);
        HeroShowAction* later = HeroShowAction::generateCombinHeroShowAction(start, icon);
        // At a frameRate of 30 the delay is 10 / 30, about 0.33. A rate of zero or less gives no
        // delay instead of a division by zero.
        later->delay = frameRate > 0.0f ? kBallChangeDelayFrames / frameRate : 0.0f;
        later->addChildActionForHero(view->useBallChangeSkill(
            skill->getChangeBallFrom(), skill->getChangeBallTo(), skill->getChangeBallValue()));
        return HeroShowAction::generateCombinHeroShowAction(use, later);
    }
    return nullptr;
}

bool HeroViewController::hasRoundReleaseSkill() const {
    for (engine::Object* object : *skillQueue) {
        auto* view = dynamic_cast<SkillActionView*>(object);
        if (view && view->getSkill() && view->getSkill()->isRoundReleaseSkill()) return true;
    }
    return false;
}

// Unlike the ball change, this does not take the skill off the queue itself. The first match ends
// the search, even when its action is null.
HeroShowAction* HeroViewController::takeRoundReleaseAction() {
    for (engine::Object* object : *skillQueue) {
        auto* view = dynamic_cast<SkillViewController*>(object);
        Skill* skill = view ? view->getSkill() : nullptr;
        if (!skill || !skill->isRoundReleaseSkill()) continue;
        engine::Retained<SkillViewController> keep(view);
        HeroShowAction* action = view->onGamePhase(kMovePhaseEvent, 1);
        // The opponent hears of a player's skill that reaches it.
        const int target = firstTarget(skill);
        // A null action is not sent, nor is a skill without a readable effect code, since
        // firstTarget then gives 0.
        if (action && getSide() == 0 && GameData::getInstance()->fightMode == 1 &&
            !BattleTutorial::current()->inTutorial() && (target == 2 || target == 3))
            BattleOnlineController::current()->sendSkill(view->getSkillIndex());
        return action;
    }
    return nullptr;
}

// A queue that was never created counts as empty.
bool HeroViewController::hasQueuedSkills() const {
    return skillQueue && !skillQueue->empty();
}
