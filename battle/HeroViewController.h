#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/BoardFighter.h"
#include "battle/GameListenerLayer.h"
#include "battle/HeroActionListeners.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Geometry.h"

namespace engine {
class Sprite;
}
class Hero;
class HeroShowAction;
class HeroStatusLayer;
class HpValueObject;
class QFXMovieClipStage;
class Skill;
class SkillActionView;
class SystemConfig;

// One side's fighter in the battle: its record for the duel, the state of the current round
// (balls and combo, multipliers, queued skills, the dodge and critical masks of the attack phase)
// and the damage model that turns them into hit-point changes. Everything is single precision in
// the order the formulas are written, so both peers of a PvP fight compute the same numbers.
class HeroViewController : public GameListenerLayer, public BoardFighter, public ClipFinishTarget {
public:
    // Used when the fighter's clip stage cannot be loaded, so no frame count divides by zero.
    static constexpr float kDefaultFrameRate = 24.0f;

    HeroViewController();
    ~HeroViewController() override;
    ENGINE_CREATE_FUNC(HeroViewController)
    bool init() override;
    // A new autoreleased view of the record (null without one); a clone is drawn grey and further out.
    static HeroViewController* createWithHero(Hero* hero, bool clone = false);

    // --- set-up and round state ---
    bool initWithHero(Hero* hero);
    void initWithAniName(const std::string& name);
    void initAttribute();
    // The battle layer at each new round; the skill queue is kept.
    void initRoundAttribute();
    // The battle layer after each move; ends the active status effects.
    void initAttributeAfterBallMove();
    // Kinds 1-5 balls, 6 the combo; a count never goes below 0.
    void changeBallNum(int kind, int n) override;
    // A refill ball forced to the first attack's kind while typeBallCount lasts, else 0.
    int getTypeBall() const override;
    int ballDisAddEffect() const override;
    engine::Array* getSkillToUse() const { return skillQueue.get(); }
    void addSkill(SkillActionView* skill);
    // Appends a skill view of the fighter, in skill-list order.
    void addSkillView(SkillActionView* skill);
    // Same side; a board fighter that is no view is the same only as itself.
    bool isSameHero(const BoardFighter* other) const override;
    bool isDie() const;
    // The node finishes when the clip of that name ends.
    void addHeroActionListener(HeroShowAction* node, const std::string& clipName);

    // --- hit points and skill points: each change is also kept in hpValues ---
    HpValueObject* changeCurHp(int d);
    HpValueObject* descCurHp(int d);
    HpValueObject* addCurHp(int d);
    HpValueObject* descCurHpForXiXue(int d);
    HpValueObject* addCurHpForXiXue(int d);
    HpValueObject* changeCurSp(int d);
    HpValueObject* descCurSp(int d);
    HpValueObject* addCurSp(int d);

    // --- the damage model ---
    float getMyAttackValue(int kind) const;
    float getMyDefValue() const;
    float getAttackAddByBall() const;
    float getDefAddByBall() const;
    int spGet(int n) const override;
    int curAgiValue() const;
    float ballDisTime(int kind) const override;
    bool canAttackByByAttribute(int kind) const;
    bool hasAttributeKeZhi(int attr, const HeroViewController* defender, int kind) const;
    float getAttributeFactor(int attr, HeroViewController* defender, int kind) const;
    int computerDamage(HeroViewController* defender, int kind) const;
    // The least damage an attacker of the floor's kind deals a player's hero: maxHp x (p1 + (p2 - p1) x r).
    static float damageFloor(int maxHp, float p1, float p2, float r);
    // r for the floor: the top 24 bits of the system draw, so it stays below 1.
    static float damageFloorDraw();
    // The holder's equipment effect applied to v (v without one), as this view asks it.
    float specialSkillEffect(int effect, const HeroViewController* holder, float v) const;
    HeroShowAction* specialSkillEffectAction(int effect, HeroViewController* holder, float v, int kind);
    void refreshSpecialSkill();

    // Phases 21, 31, 42, 52 and 62; null for anything else.
    HeroShowAction* onGamePhase(gamePhase phase, int pass) override;

    // --- presentation (HeroViewControllerAni.cpp) ---
    // Shown; the "enter" clip, whose end the battle layer hears; the attribute clip.
    void joinBattle();
    // A clip of the fighter's stage at its place, with its tag; repeat -1 loops. A clip played once
    // reports its end to movieClipFinish, at once when it cannot be made.
    QFXMovieClipInstance* createStageInstance(const std::string& clipName, int repeat);
    void cleanOtherAni();
    void movieClipFinish(const std::string& clipName) override;
    void normal();
    void deadFinish();
    // Floating labels: pending ones start every tick, stacked in bursts.
    void tick(float dt);
    void showLabelAni(int n);
    void showLabelAni(int n, int op, int value, bool now);
    void showSkillLabelAni(int id);
    // The show nodes' animations; a node that waits for a clip finishes at its end.
    void Attack1(HeroShowAction* node);
    void Attack2(HeroShowAction* node);
    void Attack3(HeroShowAction* node);
    void beAttack(HeroShowAction* node, int source);
    void beAttackAni();
    void heroDieAni(HeroShowAction* node);
    void useSkillAni(Skill* skill, HeroShowAction* node);
    void fenshenShow();
    void fenShenAttack(int kind, HeroShowAction* node);
    void zhaohuanHero(int soldierId, HeroShowAction* node);
    void showBallChangeSkillAni(const std::string& clipName);
    void shanbiAni();
    void baojiAni();
    void showSkillStatusAni(HeroShowAction* node);
    void changeHeroAttackAttribute(int a, int b);
    void showSpecialSkillEffect();
    HeroShowAction* attackEvent();
    // Bars, timers and value labels.
    void attackChangeAni(int kind, int op, float value);
    void defenceChangeAni(int op, float value);
    void hpChangeAni(int value, int op, bool showLabel, int counterFlag);
    void changeBallDisTimeAni(float value, int op);
    void spChangeAni(float value, int op, bool showLabel);
    void spFacterChange(float value, int op);
    void comboFactorChange(float value, int op);
    void moveTimeChange(float value, int op);
    void attributeBeAttackChange(float value);
    void aupDupBallChange(int a, int b);
    void changeBallToGray(float value);
    void changeAGI(float value, int op);
    void changeDEX(float value, int op);
    void changeTypeBall(float value, int op);
    void attributeAttackChangeAni(int attribute, int op, float value);
    // The animation calls made so far, as "name(arguments)".
    const std::vector<std::string>& animationCalls() const { return animationCalls_; }
    // Labels waiting for the next tick.
    engine::Array* getPendingLabels() const { return pendingLabels.get(); }
    // The skill views still waiting for a shape this round.
    std::vector<BoardShapeSkill*> skillsWaitingForShape() override;

    // --- queued skills in the move phase (HeroViewControllerSkills.cpp) ---
    HeroShowAction* takeBallChangeSkillAction() override;
    bool hasRoundReleaseSkill() const override;
    HeroShowAction* takeRoundReleaseAction() override;
    bool hasQueuedSkills() const override;

    // --- reading the state ---
    Hero* getHero() const { return hero; }
    int getSide() const;
    // Kinds 1-5, 6 the combo.
    int ballNum(int kind) const override;
    int getCombo() const { return combo; }
    engine::Array* getSkillQueue() const { return skillQueue.get(); }
    engine::Array* getSkillViews() const { return skillViews.get(); }
    engine::Array* getHpValues() const { return hpValues.get(); }
    float getFrameRate() const { return frameRate; }
    QFXMovieClipStage* getStage() const { return stage; }
    const engine::Point& getHeroPosition() const { return position; }
    const std::string& getHeroTag() const { return heroTag; }
    bool getIsClone() const { return isClone; }
    // Expires in the destructor; show nodes hold it beside their plain pointer.
    std::weak_ptr<void> livenessToken() const { return liveness_; }

    // --- status effects (HeroViewControllerStatus.cpp) ---
    // Joins statusEffects and starts on this fighter.
    void startStatusEffect(HeroStatusLayer* effect);
    // Each effect ticks; those whose time is up end and leave the list.
    void tickStatusEffects(float dt);
    // Ends every active effect: after each move, and when the view goes (so none outlives it).
    void endStatusEffects();
    void cleanup() override;

    // Round and move state the battle and its skills read and change.
    engine::Retained<engine::Array> statusEffects;
    std::string counterBoostList;
    int queuedSkillCount = 0;

private:
    Hero* hero = nullptr;  // retained

public:
    bool isClone = false;
    mutable int typeBallCount = 0;  // counted down by getTypeBall
    float agilityFactor = 1.0f;
    float dexterityFactor = 1.0f;
    float attackFactor = 1.0f;
    float defenceFactor = 1.0f;
    float attackFactor1 = 1.0f;
    float attackFactor2 = 1.0f;
    float attackFactor3 = 1.0f;
    int ball1 = 0;
    int ball2 = 0;
    int ball3 = 0;
    int ball4 = 0;
    int ball5 = 0;
    int combo = 0;
    float spFactor = 1.0f;
    float comboFactor = 1.0f;
    bool canAttack1 = true;
    bool canAttack2 = true;
    bool canAttack3 = true;

private:
    engine::Retained<engine::Array> skillViews;

public:
    int dodgeMask = 0;
    int criticalMask = 0;
    int shownHp = 0;
    int shownSp = 0;

private:
    float frameRate = kDefaultFrameRate;

public:
    float counterDamageCap = 0.0f;
    float grayValue = 0.0f;
    bool grayPending = false;
    int attribute = 0;
    int attackAttribute1 = 0;
    int attackAttribute2 = 0;
    int attackAttribute3 = 0;
    float attributeFactor1 = 1.0f;
    float attributeFactor2 = 1.0f;
    float attributeFactor3 = 1.0f;
    float attributeFactor4 = 1.0f;

private:
    engine::Retained<engine::Array> hpValues;
    QFXMovieClipStage* stage = nullptr;        // a child of the view
    QFXMovieClipStage* effectStage = nullptr;  // the battle's
    engine::Point position;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    engine::Retained<engine::Dictionary> actionListeners;
    engine::Retained<engine::Array> pendingLabels;
    std::string heroTag;
    std::string attributeTag;
    std::string attributeClipName;
    std::string ballChangeTag;
    engine::Retained<engine::Array> skillQueue;
    SystemConfig* config = nullptr;

public:
    HeroViewController* clone = nullptr;  // retained
    int labelCounter = 0;
    long long lastLabelTime = 0;  // milliseconds

private:
    // The fighter across the battle from this one; null without a battle.
    HeroViewController* opponent() const;
    float& attackFactorOf(int kind);
    float attackFactorOf(int kind) const;
    HpValueObject* keep(HpValueObject* change);
    void record(const std::string& call);
    HeroShowAction* attackPhase(int kind, int pass);
    void attackAni(int kind, HeroShowAction* node);
    void beAttackAniWaiting(HeroShowAction* node);
    // A clip played once on one of the battle's stages (or a new one added to the parent).
    QFXMovieClipInstance* playOnStage(QFXMovieClipStage* stage, const std::string& clipName,
                                      const engine::Point& at, float scale, const std::string& tag);
    QFXMovieClipStage* addParentStage(const char* name, int z);
    void playLabel(engine::Sprite* picture, const std::string& clipName, const engine::Point& at, int z,
                   const std::string& tag);

    std::vector<std::string> animationCalls_;
    std::shared_ptr<void> liveness_;
};
