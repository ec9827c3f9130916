#pragma once

#include <cstdarg>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"

class BallViewController;
class BoardFighter;

// heroShowActionType: what a node of the show-action tree does.
enum heroShowActionType {
    kShowAttack = 0,
    kShowBeAttack = 1,
    kShowAttributeChange = 2,
    kShowDie = 3,
    kShowUseSkill = 4,
    kShowBallChange = 5,
    kShowSkillIconRelease = 6,
    kShowSkillStart = 7,
    kShowSkillEnd = 8,
    kShowBallLine = 9,
    kShowAttackAttribute = 10,
    kShowCloneShow = 11,
    kShowCloneAttack = 12,
    kShowSound = 13,
    kShowSummon = 14,
    kShowLastBallDis = 15,
    kShowDodge = 16,
    kShowCritical = 17,
    kShowBallDis = 18,
    kShowStatus = 19,
    kShowCombined = 20,
    kShowSequence = 21,
    kShowDelay = 22,
};

// One node of the battle's show-action tree: a leaf plays one thing on a fighter, a skill or the
// board; combined nodes run their children together, sequences one after another, delays pause.
// The battle layer starts a tree with startAction and polls isFinish every frame until it gives 1.
class HeroShowAction : public engine::Object {
public:
    // A leaf waiting for its view's call gives up after this long.
    static constexpr double kWatchdogSeconds = 10.0;

    static HeroShowAction* generateHeroAction(int type, BoardFighter* hero);
    // Children up to the first null.
    static HeroShowAction* generateCombinHeroShowAction(HeroShowAction* first, ...);
    static HeroShowAction* generateSequenHeroShowAction(HeroShowAction* first, ...);

    void addChildActionForHero(HeroShowAction* child);
    void startAction();
    // 1 when done, else 0.
    int isFinish();
    void setAniFinish();
    void ballActionFinish() { setAniFinish(); }
    void skillActionFinish() { setAniFinish(); }
    void heroActionFinish() { setAniFinish(); }

    // Type 18: the group dissolves and is counted.
    void showDisAction();
    int isBallDisFinish();

    engine::Retained<engine::Array> balls;
    int comboAdd = 0;
    int ballKind = 0;
    int ballMultiplier = 1;
    int comboMultiplier = 1;
    int comboIndex = 1;
    int hpLabelFlag = 0;
    engine::Retained<engine::Object> statusLayer;
    float value = 0;
    int attribute = 0;
    std::string soundName;
    int operation = 0;
    int actionType = 0;
    BoardFighter* hero = nullptr;        // not retained
    engine::Object* skill = nullptr;     // not retained
    BallViewController* ball = nullptr;  // not retained
    int hpSource = 0;
    float delay = 0;
    float duration = 0;
    HeroShowAction* currentChild = nullptr;  // not retained
    int argA = -1;
    int argB = -1;
    int sequenceIndex = -1;
    engine::Retained<engine::Array> children;
    HeroShowAction* parent = nullptr;  // not retained
    bool showNumbers = false;
    engine::Retained<engine::Object> hpValue;
    engine::WallTime startTime;
    engine::WallTime finishTime;
    bool finished = false;

private:
    static HeroShowAction* withChildren(int type, HeroShowAction* first, va_list rest);
    // Seconds since startTime on the wall clock, to the microsecond.
    double elapsed() const;
    int childCount() const { return children ? static_cast<int>(children->count()) : 0; }
    HeroShowAction* child(int index) const;
};
