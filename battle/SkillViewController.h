#pragma once

#include <string>
#include <vector>

#include "battle/BoardFighter.h"
#include "battle/HeroActionListeners.h"
#include "battle/SkillActionView.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Geometry.h"

class BallViewController;
class HeroViewController;
class QFPPLayer;
class QFXMovieClipStage;
class Skill;
class SkillConfig;

// One skill a fighter brings into a duel: its icon on the battle screen (unavailable, available,
// waiting to be used, released), its cost and touch area, and the events it answers.
class SkillViewController : public SkillActionView, public BoardShapeSkill, public ClipFinishTarget {
public:
    static constexpr int kIconStateUnavailable = 1;
    static constexpr int kIconStateAvailable = 2;

    SkillViewController();
    ~SkillViewController() override;
    bool init() override;
    // A new autoreleased view of the skill at that index of the owner's list.
    static SkillViewController* create(Skill* skill, int index, HeroViewController* owner);
    bool initWithSkill(Skill* skill, int index, HeroViewController* owner);

    // The icon's touch rectangle holds the point.
    bool isInSkillIconArea(const engine::Point& point) const;
    // The icon clips, each on the battle's icon stage with the skill's own picture.
    void skillIconUnavailable();
    void skillIconAvailable();
    void skillIconWaitToUse();
    void skillIconRelease(HeroShowAction* node) override;
    // The SP one use costs, through the owner's equipment.
    int needSp() const;
    // The event is one of the skill's release times.
    bool needActionInPhase(int phase) const;
    void movieClipFinish(const std::string& clipName) override;

    // --- what a queued skill does (SkillViewControllerEffects.cpp) ---
    // At one of its release times: the icon leaves the queue, the skill acts when it can start.
    HeroShowAction* onGamePhase(gamePhase phase, int pass) override;
    // The skill start node on the owner and every effect code against its targets.
    HeroShowAction* skillWorkAction(int event);
    bool skillCanBeStart(int event) const;
    bool skillCanBeStart1(int event, int code) const;
    // T 1 the owner, 2 its opponent, 3 both (opponent first); empty for anything else.
    std::vector<HeroViewController*> getTargetList(int target) const;
    // The battle's fighter of the other side.
    HeroViewController* getEnermy(const HeroViewController* view) const;
    bool needHeroAction() const;
    bool needShowSkillAni() const;
    // The special type of the first code belongs to the owner's side (1, 3, 6, 7 the player's).
    bool needShowSkillStatusAni() const;
    static bool specialTypeBelongsTo(int type, int side);
    // The battle factor of the owner's equipment against the view (not called by the battle).
    float getAttackAdd(HeroViewController* view) const;
    // The owner's ball change in the move phase: null when no ball changed.
    HeroShowAction* useBallChangeSkill(int from, int to, float value);
    // The effect of one code on one target; null when it shows nothing.
    HeroShowAction* effectAction(int code, HeroViewController* target, float x, float b, int index,
                                 int event);
    // Outside online PvP a ball, other or special effect on a table enemy becomes a change of its
    // agility and dexterity.
    HeroShowAction* generateNPCAgiAndDexValue(HeroViewController* target);

    // --- the skill's own animation ---
    void addSkillActionListener(HeroShowAction* node, const std::string& clipName);
    // A clip of the icon stage at the icon place, or of the skill stage at the skill place.
    QFXMovieClipInstance* createStageInstance(const std::string& clipName, int repeat);
    QFXMovieClipInstance* createSkillStageInstance(const std::string& clipName, int repeat);
    void createSkillStatusStageInstance() {}
    void skillReleaseFinish();
    void skillIconReleaseFinish();
    QFXMovieClipStage* getSkillStage() const { return skillStage.get(); }
    QFPPLayer* getParticleLayer() const { return particleLayer; }
    const std::string& getSkillTag() const { return skillTag; }
    const std::string& getSkillClipName() const { return skillClipName; }
    // Where the skill animation plays on the owner's side.
    engine::Point skillPosition() const;
    // Clip names with nodes still waiting for their end.
    std::vector<std::string> waitingClips() const;

    // SkillActionView
    Skill* getSkill() const override { return skill; }
    void showSkillStartAni(HeroShowAction* node) override;
    void showSkillEndAni(HeroShowAction* node) override;

    // BoardShapeSkill
    const SkillConfig* shapeConfig() const override;
    void unlockByShape() override { waitingForShape = false; }

    int getSkillIndex() const { return skillIndex; }
    const engine::Point& getIconPosition() const { return iconPosition; }
    HeroViewController* getOwner() const { return owner; }
    int getIconState() const { return iconState; }
    const std::string& getIconTag() const { return iconTag; }
    const std::string& getIconMovieName() const { return iconMovieName; }
    // The icon clip now shown (null without an icon stage).
    QFXMovieClipInstance* iconClip() const;

    // "skill.%d" of the row id modulo 2000; ids 2053 to 2110 share 2052's.
    static int iconNumber(int configId);

private:
    void playIconClip(const std::string& clip, bool once);
    void loadSkillPackage();
    void playSkillSequence();
    // Category 9: the special type's board work and its status node.
    HeroShowAction* specialAction(int type, HeroViewController* target, float x, float x1);
    // Category 5 on a target: null when no ball changed (only the player's board changes).
    HeroShowAction* ballChangeAction(HeroViewController* target, int from, int to, float value);
    // The status effect a special type leaves on its target, not yet shown (autoreleased).
    engine::Object* makeStatusLayer(HeroViewController* target, float seconds, int param1, int param2,
                                    engine::Array* data);

    Skill* skill = nullptr;  // retained
    int skillIndex = 0;
    engine::Point iconPosition;
    HeroViewController* owner = nullptr;  // the owner outlives its icons

public:
    bool waitingForShape = false;

private:
    QFXMovieClipStage* iconStage = nullptr;          // the battle's
    engine::Retained<QFXMovieClipStage> skillStage;  // on the battle layer
    QFPPLayer* particleLayer = nullptr;              // a child
    float iconScaleX = 1.0f;
    float iconScaleY = 1.0f;
    float skillScaleX = 1.0f;
    float skillScaleY = 1.0f;
    std::string iconTag;
    std::string skillTag;
    std::string iconMovieName;
    std::string skillClipName = "main";
    engine::Retained<engine::Dictionary> actionListeners;

public:
    bool activated = false;
    bool firstEffectFlag = false;

private:
    int iconState = kIconStateUnavailable;
};
