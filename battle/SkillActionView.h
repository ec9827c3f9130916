#pragma once

#include <memory>

#include "battle/GameListenerLayer.h"

class HeroShowAction;
class Skill;

// What show nodes and the fighter view call on a skill of the battle. The skill view of the battle
// implements it; it answers the phase events in the same slot as every GameListenerLayer.
class SkillActionView : public GameListenerLayer {
public:
    SkillActionView();
    ~SkillActionView() override;

    // The skill card this view shows.
    virtual Skill* getSkill() const = 0;
    // Each finishes the node when its animation ends (HeroShowAction::skillActionFinish).
    virtual void skillIconRelease(HeroShowAction* node) = 0;
    virtual void showSkillStartAni(HeroShowAction* node) = 0;
    virtual void showSkillEndAni(HeroShowAction* node) = 0;

    // Expires when the view is destroyed; nodes hold it beside their plain pointer.
    std::weak_ptr<void> livenessToken() const { return liveness_; }

private:
    std::shared_ptr<void> liveness_;
};
