#pragma once

class HeroViewController;
class QFXMovieClipStage;
class SkillActionView;

// What a fighter view and its show nodes need of the running battle. The battle layer registers
// itself while it exists; with none registered the views fall back to a battle of their own
// (no opponent, value scale 1, chapter fight).
class BattleContext {
public:
    virtual ~BattleContext();

    static BattleContext* current();
    // The battle layer sets itself at creation and clears itself in its destructor.
    static void setCurrent(BattleContext* context);

    // The fighter whose record is on `side` (0 the player's, 1 the enemy's).
    virtual HeroViewController* getHeroViewController(int side) = 0;
    // Factor on every hit-point change shown (1.0 throughout a battle).
    virtual float getValueScale() const = 0;
    // 0 chapter, 1 online PvP, 3 guild boss, 4 endless cave.
    virtual int getFightMode() const = 0;
    // A fighter of the current duel died during this attack phase.
    virtual bool isFightFinished() const = 0;
    // Online PvP: the match mode (0 the tower) and the current tower floor.
    virtual int getOnlineMatchMode() const = 0;
    virtual int getTowerFloor() const = 0;
    // The effect stage "game/skill"; null while the battle has none.
    virtual QFXMovieClipStage* getEffectStage() const = 0;

    // The round result panel (the player's side only shows numbers).
    virtual void jsPlayAddAttack(int percent) = 0;
    virtual void jsPlayAddDefence(int percent) = 0;
    // kind 1-3: the damage of that attack.
    virtual void jsPlayAttack(int kind, int value) = 0;
    virtual void jsPlaySkill(SkillActionView* skill) = 0;
};
