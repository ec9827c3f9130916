#pragma once

#include <vector>

class HeroShowAction;
class SkillConfig;

// A skill of the player's fighter that stays locked until the player dissolves a group of a given
// shape this round.
class BoardShapeSkill {
public:
    virtual ~BoardShapeSkill() = default;
    // The skill's row, which holds the shape and the colours it needs.
    virtual const SkillConfig* shapeConfig() const = 0;
    // The shape was dissolved: the skill is unlocked for the round.
    virtual void unlockByShape() = 0;
};

// What the board asks of a fighter. The battle's fighter view implements it; the board never owns
// a fighter.
class BoardFighter {
public:
    virtual ~BoardFighter() = default;

    // 2 while one of its status effects doubles ball effects, else 1.
    virtual int ballDisAddEffect() const = 0;
    // Seconds a group of that kind (1 to 6) takes to dissolve.
    virtual float ballDisTime(int kind) const = 0;
    // A kind every new ball takes while a status effect forces it, else 0.
    virtual int getTypeBall() const = 0;
    // Adds to the round's count of a kind (1 to 5) or, for 6, to the combo count.
    virtual void changeBallNum(int kind, int amount) = 0;
    // The round's count of a kind, 6 the combo count.
    virtual int ballNum(int kind) const = 0;
    // The SP a combo count is worth.
    virtual int spGet(int combo) const = 0;
    virtual bool isSameHero(const BoardFighter* other) const { return other == this; }

    // Skills still waiting for a shape this round.
    virtual std::vector<BoardShapeSkill*> skillsWaitingForShape() { return {}; }
    // The first queued skill that changes own balls, taken off the queue and built into the show
    // action that plays it; null when none is queued.
    virtual HeroShowAction* takeBallChangeSkillAction() { return nullptr; }
    // The phase-70 action of the first queued round-release skill, null when there is none or it
    // yields nothing.
    virtual bool hasRoundReleaseSkill() const { return false; }
    virtual HeroShowAction* takeRoundReleaseAction() { return nullptr; }
    virtual bool hasQueuedSkills() const { return false; }
};
