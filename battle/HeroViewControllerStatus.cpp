#include "battle/HeroStatusLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillActionView.h"
#include "data/Skill.h"

void HeroViewController::startStatusEffect(HeroStatusLayer* effect) {
    if (!effect || !statusEffects) return;
    effect->setTarget(this);
    statusEffects->addObject(effect);
    effect->startAction();
}

void HeroViewController::tickStatusEffects(float dt) {
    if (!statusEffects || statusEffects->empty()) return;
    // A copy: an effect that ends may make the battle change the list.
    engine::Retained<engine::Array> effects(statusEffects->copy());
    for (engine::Object* object : *effects) {
        auto* effect = dynamic_cast<HeroStatusLayer*>(object);
        if (!effect) continue;
        effect->tick(dt);
        if (!effect->isInvalid()) continue;
        effect->statusEnd();
        statusEffects->removeObject(effect);
    }
}

void HeroViewController::endStatusEffects() {
    if (!statusEffects || statusEffects->empty()) return;
    engine::Retained<engine::Array> effects(statusEffects.get());
    statusEffects.reset(engine::Array::create());
    for (engine::Object* object : *effects)
        if (auto* effect = dynamic_cast<HeroStatusLayer*>(object)) effect->statusEnd();
}

void HeroViewController::cleanup() {
    // A fighter that leaves the battle (its duel ended, a revive replaced it, the battle went) takes
    // its effects with it.
    endStatusEffects();
    GameListenerLayer::cleanup();
}

int HeroViewController::ballDisAddEffect() const {
    if (!statusEffects) return 1;
    for (engine::Object* object : *statusEffects) {
        auto* effect = dynamic_cast<HeroStatusLayer*>(object);
        SkillActionView* skill = effect ? effect->getSkillView() : nullptr;
        if (skill && skill->getSkill() && skill->getSkill()->isDoubleEffect()) return 2;
    }
    return 1;
}
