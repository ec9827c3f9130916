/*
 * Shows one skill of a fighter in battle: its icon on the battle's shared icon stage, and its
 * animation either as a clip on a stage of its own or as a particle sequence. Instances are
 * replaced often, so they are found by tags made of the skill's gid and side. A clip played once
 * reports its end to movieClipFinish, which finishes the nodes waiting under that clip name and
 * moves the icon on to its next clip. Callbacks carry livenessToken because they can fire after
 * the view is destroyed.
 */
#include "battle/SkillViewController.h"

#include <cstdlib>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "data/Numbers.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/QFPPLayer.h"
#include "ui/particles/QFPPNode.h"
#include "util/AudioManager.h"

namespace {

// Icons of the player's skills 0-2 from the left, the enemy's from the right.
constexpr float kPlayerIconX[3] = {20.0f, 60.0f, 100.0f};
// The player's positions mirrored over a width of 320: 320 - 20 = 300.
constexpr float kEnemyIconX[3] = {300.0f, 260.0f, 220.0f};
constexpr float kIconTallY = 533.0f;
constexpr float kIconY = 445.0f;
// The touch rectangle: from (x - 20, its bottom), 40 x 50.
constexpr float kAreaTallBottom = 503.0f;
// Both bottoms lie 30 below the icon's y (533 - 503 and 445 - 415), so an icon and its touch area
// have to be moved together.
constexpr float kAreaBottom = 415.0f;
constexpr float kAreaWidth = 40.0f;
constexpr float kAreaHeight = 50.0f;
// The picture layer of every icon clip, replaced by the skill's own.
constexpr const char* kIconPlaceholder = "skill.1";
constexpr const char* kClipDisable = "skill.disable";
constexpr const char* kClipEnable = "skill.enable";
constexpr const char* kClipEnableToDisable = "skill.enable.disable";
constexpr const char* kClipDisableToEnable = "skill.disable.enable";
constexpr const char* kClipReady = "skill.ready";
constexpr const char* kClipRelease = "skill.release";
// The skill animation's place on each side, and the battle layer's z of its stage.
constexpr float kSkillPlayerX = 77.0f;
constexpr float kSkillEnemyX = 243.0f;
constexpr float kSkillTallY = 333.0f;
constexpr float kSkillY = 294.0f;
constexpr int kSkillStageZ = 10100;
constexpr int kSkillStageLowZ = 199;
// The status-only skill row whose sequence the status effect plays itself.
constexpr int kLoopingSequenceSkill = 2120;
// The sequence frame that counts as the end of the skill animation.
constexpr int kSequenceEndFrame = 10;

// A node with a parent is moved through it so that the parent can sort its children again. Null is
// accepted because a skill may have no stage.
void reorder(engine::Node* node, int z) {
    if (!node) return;
    if (engine::Node* parent = node->getParent()) {
        parent->reorderChild(node, z);
    } else {
        node->setZOrder(z);
    }
}

}  // namespace

SkillViewController::SkillViewController() = default;

SkillViewController::~SkillViewController() {
    // The icon clip lives on the battle's stage; the stage goes with the battle.
    if (iconStage && GameLayer::current() && GameLayer::current()->iconStage() == iconStage)
        iconStage->removeMovieClipInstanceByTag(iconTag);
    // The skill stage sits on the battle layer; it goes with its skill while that layer lives.
    GameLayer* layer = GameLayer::current();
    if (skillStage && layer && skillStage->getParent() == layer) skillStage->removeFromParentAndCleanup(true);
    // Balances the retain in initWithSkill; the pointer is still empty when creation failed before
    // that.
    if (skill) skill->release();
}

bool SkillViewController::init() {
    if (!SkillActionView::init()) return false;
    // movieClipFinish and waitingClips use the dictionary without a check, so it has to exist
    // before any clip is played.
    actionListeners.reset(engine::Dictionary::create());
    return true;
}

// A view that fails to set up is deleted directly, since it has not been handed to the autorelease
// pool yet.
SkillViewController* SkillViewController::create(Skill* skill, int index, HeroViewController* owner) {
    auto* view = new SkillViewController();
    if (!view->init() || !view->initWithSkill(skill, index, owner)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Ids 2053 to 2110 share one picture: 2100 gives 52, not 100. Outside that range the remainder is
// used, so 2005 gives 5 and 2111 gives 111.
int SkillViewController::iconNumber(int configId) {
    if (configId >= 2053 && configId <= 2110) return 2052 % 2000;
    return configId % 2000;
}

bool SkillViewController::initWithSkill(Skill* card, int index, HeroViewController* fighter) {
    if (!card || !fighter) return false;
    // Retained before the old card is released, so passing the same card again cannot destroy it
    // in between.
    card->retain();
    if (skill) skill->release();
    skill = card;
    skillIndex = index;
    owner = fighter;
    particleLayer = QFPPLayer::create();
    if (particleLayer) addChild(particleLayer);
    GameLayer* layer = GameLayer::current();
    iconStage = layer ? layer->iconStage() : nullptr;

    const int side = owner->getSide();
    // The position tables have three entries, so -1 is placed as 0 and 5 as 2; skillIndex keeps
    // the number as given.
    const int slot = index < 0 ? 0 : index > 2 ? 2 : index;
    const bool tall = GameData::getInstance()->tallScreen;
    iconPosition =
        engine::Point(side == 0 ? kPlayerIconX[slot] : kEnemyIconX[slot], tall ? kIconTallY : kIconY);
    const float contentScale = engine::Director::getInstance()->getContentScaleFactor();
    // A content scale of 2 gives 0.5, which cancels the factor. Zero or less falls back to 1
    // instead of dividing by it.
    const float scale = contentScale > 0.0f ? 1.0f / contentScale : 1.0f;
    iconScaleX = iconScaleY = scale;
    // The negative x scale mirrors the skill animation for the player's side; the icons are not
    // mirrored.
    skillScaleX = side == 0 ? -scale : scale;
    skillScaleY = scale;
    // The side is part of the tag, so a skill with gid 7 on both sides gets "skillIconTag.7.0" and
    // "skillIconTag.7.1" on the one shared stage.
    iconTag = engine::formatString("skillIconTag.%d.%d", skill->gid, side);
    skillTag = engine::formatString("skillTag.%d.%d", skill->gid, side);
    iconMovieName = engine::formatString("skill.%d", iconNumber(skill->configID));
    iconState = kIconStateUnavailable;
    const SkillConfig* config = skill->getConfig();
    waitingForShape = config && config->needTu > 0;
    loadSkillPackage();
    return true;
}

void SkillViewController::loadSkillPackage() {
    if (skillStage) {
        if (skillStage->getParent() == GameLayer::current()) skillStage->removeFromParentAndCleanup(true);
        skillStage.reset();
    }
    // Set before the early returns because it is also the key under which nodes wait for the
    // animation, even when there is no stage.
    skillClipName = "main";
    const SkillConfig* config = skill ? skill->getConfig() : nullptr;
    // Only kinds 1 and 3 load a clip package here. Kind 2 is played by playSkillSequence and
    // leaves skillStage empty.
    if (!config || (config->hasSkillAni != 1 && config->hasSkillAni != 3) ||
        config->gid == kLoopingSequenceSkill)
        return;
    QFXMovieClipStage* stage = QFXMovieClipStage::createWithZipFile(config->getAniName());
    if (!stage) {
        engine::log(engine::LogLevel::Warning, "erro skillnode is null");
        return;
    }
    skillStage.reset(stage);
    // The tall variant is used only if the package contains it; otherwise "main" serves both
    // screens.
    if (GameData::getInstance()->tallScreen && stage->getMovieClipByName("main.i5"))
        skillClipName = "main.i5";
    if (GameLayer* layer = GameLayer::current()) layer->addChild(stage, kSkillStageZ);
}

engine::Point SkillViewController::skillPosition() const {
    const bool enemySide = owner && owner->getSide() != 0;
    return engine::Point(enemySide ? kSkillEnemyX : kSkillPlayerX,
                         GameData::getInstance()->tallScreen ? kSkillTallY : kSkillY);
}

// For the player's first icon on a tall screen this covers x 0 to 40 and y 503 to 553. The edges
// are included, so x = 40 lies in both the first and the second icon's area.
bool SkillViewController::isInSkillIconArea(const engine::Point& point) const {
    const float bottom = GameData::getInstance()->tallScreen ? kAreaTallBottom : kAreaBottom;
    const float left = iconPosition.x - kAreaWidth / 2;
    return point.x >= left && point.x <= left + kAreaWidth && point.y >= bottom &&
           point.y <= bottom + kAreaHeight;
}

QFXMovieClipInstance* SkillViewController::iconClip() const {
    return iconStage ? iconStage->getMovieClipInstanceByTag(iconTag) : nullptr;
}

// Replaces the icon's current clip. A looping clip never reports an end; one played once does, and
// if it cannot be made movieClipFinish is called directly so that waiting nodes and icon changes
// do not hang.
void SkillViewController::playIconClip(const std::string& clip, bool once) {
    if (!iconStage) {
        // Without the icon stage a clip played once still ends.
        if (once) movieClipFinish(clip);
        return;
    }
    // Removed first because the new instance takes the same tag, which must lead to a single icon.
    iconStage->removeMovieClipInstanceByTag(iconTag);
    QFXMovieClipInstance* instance = iconStage->createMovieClipInstanceByName(clip);
    if (!instance) {
        if (once) movieClipFinish(clip);
        return;
    }
    instance->setPosition(iconPosition);
    instance->setScaleX(iconScaleX);
    instance->setScaleY(iconScaleY);
    instance->setTag(iconTag);
    // A fresh instance carries the placeholder picture, so the replacement is repeated for each
    // clip played.
    instance->replaceMovieByName(kIconPlaceholder, iconMovieName, -1);
    instance->setRepeat(once ? 0 : -1);
    if (once)
        instance->addEventListener(QFXMovieClipInstance::kEventRound,
                                   qfxevent_selector(HeroActionListener::onEventListener),
                                   HeroActionListener::create(clip, this, livenessToken()));
}

void SkillViewController::skillIconUnavailable() {
    if (iconState == kIconStateAvailable) {
        // Set before the clip is played: when it ends, movieClipFinish calls this method again,
        // and the new state then selects the lasting clip. Without an icon stage that happens
        // inside playIconClip, and the old state would make it recurse without end.
        iconState = kIconStateUnavailable;
        playIconClip(kClipEnableToDisable, true);
    } else {
        playIconClip(kClipDisable, false);
    }
}

// The mirror of skillIconUnavailable: the first call plays the change, and the call made at its
// end starts the looping clip.
void SkillViewController::skillIconAvailable() {
    if (iconState == kIconStateUnavailable) {
        iconState = kIconStateAvailable;
        playIconClip(kClipDisableToEnable, true);
    } else {
        playIconClip(kClipEnable, false);
    }
}

// iconState is left alone, so the next available or unavailable call still chooses its clip by the
// last of those two states.
void SkillViewController::skillIconWaitToUse() {
    playIconClip(kClipReady, false);
}

// The node is finished right away and does not wait for the clip, whose end only leads to
// skillIconReleaseFinish.
void SkillViewController::skillIconRelease(HeroShowAction* node) {
    playIconClip(kClipRelease, true);
    if (node) node->skillActionFinish();
}

// The owner's effects may change the cost before it is cut to a whole number, so 37.9 costs 37.
// Without a skill the cost is 0.
int SkillViewController::needSp() const {
    if (!skill) return 0;
    const float cost = static_cast<float>(skill->needSp());
    return owner ? truncateToInt(owner->specialSkillEffect(5, owner, cost)) : truncateToInt(cost);
}

// The list holds numbers as text: an entry "3" matches phase 3. A skill without a list acts in no
// phase.
bool SkillViewController::needActionInPhase(int phase) const {
    const SkillConfig* config = skill ? skill->getConfig() : nullptr;
    if (!config || !config->releaseTime) return false;
    for (engine::Object* object : *config->releaseTime) {
        const auto* text = dynamic_cast<engine::String*>(object);
        if (text && std::atoi(text->getCString()) == phase) return true;
    }
    return false;
}

void SkillViewController::movieClipFinish(const std::string& clipName) {
    if (auto* waiting = actionListeners->get<engine::Array>(clipName)) {
        // Keeps the list alive while its key is removed. The key goes first so that a node
        // registering again under the same name during the loop lands in a new list and is not
        // lost.
        engine::Retained<engine::Array> told(waiting);
        actionListeners->removeObjectForKey(clipName);
        for (engine::Object* object : *told)
            if (auto* node = dynamic_cast<HeroShowAction*>(object)) node->skillActionFinish();
    }
    if (clipName == skillClipName) skillReleaseFinish();
    if (skillStage && (clipName == "skill.46" || clipName == "skill.12" || clipName == "skill.46.i5" ||
                       clipName == "skill.12.i5"))
        reorder(skillStage.get(), kSkillStageLowZ);
    // The end of a change clip starts the lasting one: iconState was already switched, so these
    // calls take their looping branch.
    if (clipName == kClipDisableToEnable) {
        skillIconAvailable();
    } else if (clipName == kClipEnableToDisable) {
        skillIconUnavailable();
    } else if (clipName == kClipRelease) {
        skillIconReleaseFinish();
    }
}

// A skill with a positive needTu goes back to waiting after each release. The flag is set before
// the battle updates the icon, so that update sees the new state.
void SkillViewController::skillIconReleaseFinish() {
    const SkillConfig* config = skill ? skill->getConfig() : nullptr;
    if (config && config->needTu > 0) waitingForShape = true;
    if (GameLayer* layer = GameLayer::current()) layer->updateSingleSkillIcon(this);
}

// Removes only the played instance; the stage stays loaded for the next use.
void SkillViewController::skillReleaseFinish() {
    if (skillStage) skillStage->removeMovieClipInstanceByTag(skillTag);
}

// The node stays under this name until movieClipFinish is called with exactly the same one.
void SkillViewController::addSkillActionListener(HeroShowAction* node, const std::string& clipName) {
    addWaitingNode(actionListeners.get(), node, clipName);
}

std::vector<std::string> SkillViewController::waitingClips() const {
    std::vector<std::string> names;
    if (engine::Array* keys = actionListeners->allKeys())
        for (engine::Object* key : *keys)
            if (auto* name = dynamic_cast<engine::String*>(key)) names.push_back(name->getCString());
    return names;
}

// Unlike playIconClip, this neither removes an earlier instance with the tag, nor puts in the
// skill's picture, nor listens for the end.
QFXMovieClipInstance* SkillViewController::createStageInstance(const std::string& clipName, int repeat) {
    if (!iconStage) return nullptr;
    QFXMovieClipInstance* instance = iconStage->createMovieClipInstanceByName(clipName);
    if (!instance) return nullptr;
    instance->setPosition(iconPosition);
    instance->setScaleX(iconScaleX);
    instance->setScaleY(iconScaleY);
    instance->setTag(iconTag);
    instance->setRepeat(repeat);
    return instance;
}

QFXMovieClipInstance* SkillViewController::createSkillStageInstance(const std::string& clipName, int repeat) {
    if (!skillStage) return nullptr;
    QFXMovieClipInstance* instance = skillStage->createMovieClipInstanceByName(clipName);
    if (!instance) return nullptr;
    instance->setPosition(skillPosition());
    instance->setScaleX(skillScaleX);
    instance->setScaleY(skillScaleY);
    instance->setTag(skillTag);
    instance->setRepeat(repeat);
    // Only an instance played once reports its end; any other repeat value leaves nodes waiting
    // under this name untold.
    if (repeat == 0)
        instance->addEventListener(QFXMovieClipInstance::kEventRound,
                                   qfxevent_selector(HeroActionListener::onEventListener),
                                   HeroActionListener::create(clipName, this, livenessToken()));
    return instance;
}

// The label and the sound come first and need no node. The node then either finishes at once, when
// there is nothing to show, or waits under skillClipName.
void SkillViewController::showSkillStartAni(HeroShowAction* node) {
    if (owner && skill) owner->showSkillLabelAni(skill->configID);
    const SkillConfig* config = skill ? skill->getConfig() : nullptr;
    if (config && !config->getSoundName().empty())
        riloAudio::AudioManager::getInstance()->playSound(config->getSoundName());
    if (!node) return;
    if (!config || !needShowSkillAni() || config->hasSkillAni == 0) {
        node->skillActionFinish();
        return;
    }
    // The node waits for the animation's end; an animation that cannot play ends at once.
    addSkillActionListener(node, skillClipName);
    if (config->hasSkillAni == 2) {
        playSkillSequence();
        return;
    }
    // An instance left from an earlier use has the same tag and is removed first. The z order is
    // set on every start because movieClipFinish may have lowered the stage.
    skillReleaseFinish();
    reorder(skillStage.get(), config->getSkillZOrder());
    if (!createSkillStageInstance(skillClipName, 0)) movieClipFinish(skillClipName);
}

// Without a particle layer or a readable sequence the waiting node is finished at once.
void SkillViewController::playSkillSequence() {
    // The sequence is a zip of its draws and frame images, as every skill sequence of the package.
    std::shared_ptr<QFPPNode> sequence =
        particleLayer ? QFPPNode::createWithANIZipFile(skill->getConfig()->getAniName()) : nullptr;
    if (!sequence) {
        movieClipFinish(skillClipName);
        return;
    }
    sequence->setPosition(skillPosition());
    // Here the enemy's side is mirrored, while the clip animation mirrors the player's.
    sequence->setMirror(owner && owner->getSide() != 0);
    // The particle node shares its ownership and can outlive this view, so the callback tests the
    // token before it touches this.
    std::weak_ptr<void> alive = livenessToken();
    // Copied so that the callback names the clip the node was registered under, even if
    // loadSkillPackage changes skillClipName meanwhile.
    const std::string clip = skillClipName;
    sequence->addEnterFrameEvent(kSequenceEndFrame, [this, alive, clip](int, int) {
        // Only while the game runs: a sequence outliving its skill tells nobody.
        if (alive.expired() || !GameLayer::current()) return;
        movieClipFinish(clip);
    });
    particleLayer->addPPNode(std::move(sequence));
}

void SkillViewController::showSkillEndAni(HeroShowAction* node) {
    // Nothing to play; the node must not wait for it.
    if (node) node->skillActionFinish();
}

const SkillConfig* SkillViewController::shapeConfig() const {
    return skill ? skill->getConfig() : nullptr;
}
