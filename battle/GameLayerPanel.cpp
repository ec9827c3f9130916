// The round result panel: the player's ball counts, the three attack values, the attack and defence
// gains, the combo and the acting skill, shown by choosing digit layers of the clips of one stage.

#include <algorithm>
#include <vector>

#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/NumberChangeAction.h"
#include "battle/SkillActionView.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "engine/base/Format.h"
#include "engine/scene/Sprite.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/AudioManager.h"

namespace {

constexpr float kPanelScale = 0.5f;
constexpr float kCounterY = 275;
// Indexed by kind - 1: kinds 1 to 3 are the attacks, 4 and 5 the gains.
constexpr float kCounterX[5] = {42, 103, 167, 232, 296};
// The three attack values, then the attack and defence gains.
const engine::Point kValueAt[5] = {{154, 146}, {154, 119}, {154, 92}, {113, 178}, {214, 178}};
const engine::Point kSkillAt(120, 25);
const engine::Point kComboAt(230, 24);
// The fixed layers after the digits: 40 to 52 on an attack value, 30 to 42 on a gain.
constexpr int kAttackFixedFrom = 40;
constexpr int kGainFixedFrom = 30;
constexpr int kFixedCount = 13;
constexpr const char* kGainSound = "SE-StUP.mp3";

// Takes the list by value and appends 13 layers, so from 40 adds 40 to 52. Each call that picks
// digits hands over the full list, so the fixed layers have to be added every time.
std::vector<int> withFixed(std::vector<int> layers, int from) {
    for (int layer = from; layer < from + kFixedCount; ++layer) layers.push_back(layer);
    return layers;
}

// The clip is left stopped on frame 0 until something plays it. Returns null if the stage has no
// such clip.
QFXMovieClipInstance* makeClip(QFXMovieClipStage* stage, const std::string& name, const engine::Point& at) {
    QFXMovieClipInstance* clip = stage->createMovieClipInstanceByName(name);
    if (!clip) return nullptr;
    clip->setPosition(at);
    clip->setScale(kPanelScale);
    clip->setRepeat(-1);
    clip->gotoAndStop(0);
    return clip;
}

// Accepts null, so closeFightInfoLayer can pass every slot without testing it.
void disable(QFXMovieClipInstance* clip) {
    if (!clip) return;
    clip->setEnable(false);
    clip->gotoAndStop(0);
}

}  // namespace

// Loads the stage and makes all clips in their resting state. A clip that can't be made leaves
// null in its slot, and the methods below test for that before use.
void GameLayer::initJSNode() {
    panelStage_ = loadStage(kPanelStage, kPanelZ);
    if (!panelStage_) return;
    for (int kind = 1; kind <= 5; ++kind) {
        QFXMovieClipInstance* counter = makeClip(panelStage_, engine::formatString("jump.%d", kind),
                                                 engine::Point(kCounterX[kind - 1], kCounterY));
        panelCounters_[kind - 1] = counter;
        if (!counter) continue;
        counter->setShowLayersByArray(NumberChangeAction::digitLayers(0));
        // Each counter gets its own NumberChangeAction carrying its kind. showNumChangeAni only
        // plays the clip and sets no digits itself.
        counter->addEventListener(NumberChangeAction::kEvent, qfxevent_selector(NumberChangeAction::onChange),
                                  NumberChangeAction::create(kind));
    }
    for (int index = 0; index < 5; ++index) {
        QFXMovieClipInstance* value =
            makeClip(panelStage_, engine::formatString("effect.%d", index + 1), kValueAt[index]);
        panelValues_[index] = value;
        if (!value) continue;
        // Layers 0, 10, 20 and 30 are the zeros of the four digits. On a gain, 30 is also the
        // first fixed layer, so it is in the list twice.
        value->setShowLayersByArray(
            withFixed({0, 10, 20, 30}, index < 3 ? kAttackFixedFrom : kGainFixedFrom));
        value->setEnable(false);
    }
    panelSkillLight_ = makeClip(panelStage_, "skill.light", kSkillAt);
    panelSkill_ = makeClip(panelStage_, "skill", kSkillAt);
    panelCombo_ = makeClip(panelStage_, "combo", kComboAt);
    if (panelSkillLight_) panelSkillLight_->setEnable(false);
    if (panelSkill_) panelSkill_->setEnable(false);
    if (panelCombo_) {
        panelCombo_->setShowLayersByArray({0, 3, 15, 21});
        panelCombo_->setEnable(false);
    }
}

// Kinds count from 1 and the array from 0; a kind outside 1 to 5 gives null.
QFXMovieClipInstance* GameLayer::panelCounter(int kind) const {
    return kind >= 1 && kind <= 5 ? panelCounters_[kind - 1] : nullptr;
}

QFXMovieClipInstance* GameLayer::panelValue(int index) const {
    return index >= 1 && index <= 5 ? panelValues_[index - 1] : nullptr;
}

// Enables the five values and sets them back to zero, ready for the jsPlay methods. The counters
// are not touched here.
void GameLayer::showFightInfoLayer() {
    for (int index = 0; index < 5; ++index) {
        QFXMovieClipInstance* value = panelValues_[index];
        if (!value) continue;
        value->setEnable(true);
        value->gotoAndStop(0);
        value->setShowLayersByArray(
            withFixed({0, 10, 20, 30}, index < 3 ? kAttackFixedFrom : kGainFixedFrom));
    }
    if (!panelCombo_) return;
    panelCombo_->setShowLayersByArray({0, 3, 15, 21});
    const int combo = playerView_ ? playerView_->getCombo() : 0;
    // Without a combo the clip is not enabled here.
    if (combo >= 1) {
        panelCombo_->setEnable(true);
        // Tens are layers 1 to 10 and ones 11 to 20, between the fixed layers 0 and 21. A combo of
        // 37 gives 4 and 18; 137 gives the same, because the hundreds are dropped.
        panelCombo_->setShowLayersByArray({0, combo / 10 % 10 + 1, combo % 10 + 11, 21});
        panelCombo_->gotoAndPlay(0);
    }
}

// The values, skill and combo are disabled, but the counters stay enabled and only go back to 0.
void GameLayer::closeFightInfoLayer() {
    if (fightResultBg_) fightResultBg_->setVisible(false);
    for (QFXMovieClipInstance* value : panelValues_) disable(value);
    disable(panelSkillLight_);
    disable(panelSkill_);
    disable(panelCombo_);
    for (QFXMovieClipInstance* counter : panelCounters_)
        if (counter) counter->setShowLayersByArray(NumberChangeAction::digitLayers(0));
}

void GameLayer::showNumChangeAni(int kind) {
    if (QFXMovieClipInstance* counter = panelCounter(kind)) counter->gotoAndPlay(0);
}

// index 1-3 the attacks, 4-5 the gains. Values below 0 show 0: the panel has no sign.
void GameLayer::panelShowValue(int index, int value, int cap, int fixedFrom) {
    // Too large a value shows the cap itself; without it the higher digits would be cut off and a
    // wrong, smaller number shown.
    const int v = std::clamp(value, 0, cap);
    QFXMovieClipInstance* clip = panelValue(index);
    if (!clip) return;
    // Each digit has ten layers of its own, ones first: 1234 gives 4, 13, 22 and 31.
    std::vector<int> layers = {v % 10, v / 10 % 10 + 10, v / 100 % 10 + 20};
    // Gains get no thousands digit, as its layers 30 to 39 would fall among their fixed layers 30
    // to 42.
    if (cap == kPanelAttackCap) layers.push_back(v / 1000 % 10 + 30);
    clip->setShowLayersByArray(withFixed(layers, fixedFrom));
    // Only plays the clip; enabling it is left to showFightInfoLayer, which has to come first.
    clip->gotoAndPlay(0);
}

void GameLayer::jsPlayAttack1(int value) {
    jsPlayAttack(1, value);
}

void GameLayer::jsPlayAttack2(int value) {
    jsPlayAttack(2, value);
}

void GameLayer::jsPlayAttack3(int value) {
    jsPlayAttack(3, value);
}

// One number picks both the counter and the value clip. 4 and 5 are turned away because those
// slots belong to the gains, which have other fixed layers.
void GameLayer::jsPlayAttack(int kind, int value) {
    if (kind < 1 || kind > 3) return;
    showNumChangeAni(kind);
    panelShowValue(kind, value, kPanelAttackCap, kAttackFixedFrom);
}

// Uses slot 4, and jsPlayAddDefence slot 5, with the gains' cap and fixed layers.
void GameLayer::jsPlayAddAttack(int percent) {
    riloAudio::AudioManager::getInstance()->playSound(kGainSound);
    showNumChangeAni(4);
    panelShowValue(4, percent, kPanelGainCap, kGainFixedFrom);
}

void GameLayer::jsPlayAddDefence(int percent) {
    riloAudio::AudioManager::getInstance()->playSound(kGainSound);
    showNumChangeAni(5);
    panelShowValue(5, percent, kPanelGainCap, kGainFixedFrom);
}

// A missing view or skill ends up as a null config, which the other overload ignores.
void GameLayer::jsPlaySkill(SkillActionView* skill) {
    Skill* card = skill ? skill->getSkill() : nullptr;
    jsPlaySkill(card ? card->getConfig() : nullptr);
}

void GameLayer::jsPlaySkill(SkillConfig* config) {
    if (!config || !panelStage_) return;
    if (panelSkillLight_) {
        panelSkillLight_->setEnable(true);
        panelSkillLight_->gotoAndPlay(0);
    }
    // Both pictures are exchanged on the stage before panelSkill_ plays, so the clip doesn't start
    // with those of the previous skill.
    panelStage_->replaceMovieClip("skill.name", config->getNameImage());
    panelStage_->replaceMovieClip("skill.icon", config->getIcon());
    if (panelSkill_) {
        panelSkill_->setEnable(true);
        panelSkill_->gotoAndPlay(0);
    }
}
