#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "battle/HpValueObject.h"
#include "engine/base/Array.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"

class BallViewController;
class BoardFighter;
class HeroViewController;
class SkillActionView;

// The kinds of show node.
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

// Which value a type-2 node changes.
enum attributeEnumType {
    kAttrAttackAll = 0,
    kAttrDefence = 4,
    kAttrHp = 5,
    kAttrBallDisTime = 6,
    kAttrSp = 7,
    kAttrSpFactor = 8,
    kAttrComboFactor = 9,
    kAttrMoveTime = 10,
    kAttrBeAttack = 11,
    kAttrAupDupBall = 12,
    kAttrGrayBall = 13,
    kAttrAgility = 14,
    kAttrDexterity = 15,
    kAttrTypeBall = 16,
};

// 0 gain or raise, 1 loss or lower.
enum attributeOptType { kOptAdd = 0, kOptDesc = 1 };

// A node of the tree the battle plays an attack phase back from: leaves start one animation, sound
// or value change; combined nodes run their children together, sequences one after another, delays
// pause. The battle starts a tree once and polls isFinish every frame until it answers 1.
//
// hero, skill and ball are not retained: a node holds the fighter's and the skill's liveness token
// beside the pointer and never calls a view that has gone. The board's fighter (a BoardFighter that
// is no fighter view, as in the board's own tests) is carried but never called by a node.
class HeroShowAction : public engine::Object {
public:
    static constexpr double kWatchdogSeconds = 10.0;

    bool init() { return true; }
    ENGINE_CREATE_FUNC(HeroShowAction)

    // --- factories (autoreleased) ---
    static HeroShowAction* generateHeroAction(int type, BoardFighter* hero);
    // Children are the arguments up to the first null (a lone null gives an empty node).
    template <class... Rest>
    static HeroShowAction* generateCombinHeroShowAction(HeroShowAction* first, Rest... rest) {
        return generateWithChildren(kShowCombined, {first, static_cast<HeroShowAction*>(rest)...});
    }
    template <class... Rest>
    static HeroShowAction* generateSequenHeroShowAction(HeroShowAction* first, Rest... rest) {
        return generateWithChildren(kShowSequence, {first, static_cast<HeroShowAction*>(rest)...});
    }
    static HeroShowAction* generateAttackAction(BoardFighter* hero, int kind);
    // Delayed 5 frames of the fighter's clip.
    static HeroShowAction* generateBeAttackAction(BoardFighter* hero);
    // With operation 1 and withHit: a combined node of the change and a be-attacked node. The
    // returned node waits delayFrames of the fighter's clip.
    static HeroShowAction* addAttributeChangeAction(BoardFighter* hero, float value, int attribute,
                                                    int operation, bool withHit, float delayFrames);
    static HeroShowAction* addHpChangeAction(BoardFighter* hero, HpValueObject* hpValue, int attribute,
                                             int operation, bool withHit, float delayFrames, int hpSource,
                                             bool showNumbers, int hpLabelFlag);
    // Null is ignored.
    void addChildActionForHero(HeroShowAction* child);
    // Deep, unstarted, without parent or current child; HP values copied.
    HeroShowAction* copyAction() const;

    // --- queries ---
    bool isAttackActionByHero(const BoardFighter* hero) const;
    // Children first, then the node itself.
    void getHpChangeList(engine::Array* list, const BoardFighter* hero) const;
    // Losses negative, gains positive.
    int getHpChangeValue() const;
    std::string getActionName() const;
    // The debug text of the subtree (logActionInfo) or of this node (logActionInfo1), indented n.
    std::string logActionInfo(int n) const;
    std::string logActionInfo1(int n) const;

    // --- the views report the end of an animation ---
    void skillActionFinish() { setAniFinish(); }
    void ballActionFinish() { setAniFinish(); }
    void heroActionFinish() { setAniFinish(); }
    void setAniFinish();

    // --- playing ---
    void startAction();
    // 1 when done.
    int isFinish();
    // Type 18: the group dissolves and is counted; 1 once no ball of it dissolves any more.
    void showDisAction();
    int isBallDisFinish();

    // --- the views it acts on ---
    void setHero(BoardFighter* fighter);
    // The fighter view acted on; null for none, a board-only fighter or a view that has gone.
    HeroViewController* getHero() const;
    BoardFighter* getFighter() const { return fighter; }
    void setSkill(SkillActionView* view);
    SkillActionView* getSkill() const;
    HeroShowAction* getParent() const { return parent; }
    engine::Array* getChildren() const { return children.get(); }
    bool isFinished() const { return finished; }

    // Fields, in the order the tree's nodes keep them.
    engine::Retained<engine::Array> balls;
    int comboAdd = 0;
    int ballKind = 0;
    int ballMultiplier = 1;
    int comboMultiplier = 1;
    int comboIndex = 1;
    int hpLabelFlag = 0;
    engine::Retained<engine::Object> statusLayer;
    float value = 0.0f;
    int attribute = 0;
    std::string soundName;
    int operation = 0;
    int actionType = 0;

private:
    BoardFighter* fighter = nullptr;
    HeroViewController* hero = nullptr;  // the fighter as a view, when it is one
    SkillActionView* skill = nullptr;

public:
    BallViewController* ball = nullptr;
    int hpSource = 0;
    float delay = 0.0f;
    float duration = 0.0f;

private:
    HeroShowAction* currentChild = nullptr;

public:
    int argA = -1;
    int argB = -1;
    int sequenceIndex = -1;

private:
    engine::Retained<engine::Array> children;
    HeroShowAction* parent = nullptr;

public:
    bool showNumbers = false;
    engine::Retained<HpValueObject> hpValue;
    engine::WallTime startTime;
    engine::WallTime finishTime;

private:
    bool finished = false;
    std::weak_ptr<void> heroAlive;
    std::weak_ptr<void> skillAlive;

    static HeroShowAction* generateWithChildren(int type, std::initializer_list<HeroShowAction*> list);
    static HeroShowAction* withHit(HeroShowAction* change, BoardFighter* hero, int operation, bool hit,
                                   int hpSource);
    static float frameRateOf(const BoardFighter* hero);
    double secondsSinceStart() const;
    void startLeaf();
    void startAttributeChange(HeroViewController* view);
    HeroShowAction* child(std::size_t index) const;
    std::size_t childCount() const { return children ? children->count() : 0; }
};
