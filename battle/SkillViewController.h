#pragma once

#include <string>

#include "battle/BoardFighter.h"
#include "battle/HeroActionListeners.h"
#include "battle/SkillActionView.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Geometry.h"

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

    Skill* skill = nullptr;  // retained
    int skillIndex = 0;
    engine::Point iconPosition;
    HeroViewController* owner = nullptr;  // the owner outlives its icons

public:
    bool waitingForShape = false;

private:
    QFXMovieClipStage* iconStage = nullptr;   // the battle's
    QFPPLayer* particleLayer = nullptr;       // a child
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
