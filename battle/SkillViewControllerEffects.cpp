// What a queued skill does at its release events: start conditions, targets and the effect codes.
#include <algorithm>
#include <cstdlib>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleContext.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "battle/HpValueObject.h"
#include "battle/SkillViewController.h"
#include "data/Numbers.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Value.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

constexpr const char* kChangeColorSound = "changeColor.mp3";
// Frames are turned into seconds by frameDelay. Sound and new colour both wait this long, so they
// come together while the flight node starts without a delay.
constexpr float kBallChangeFrames = 10.0f;
// How long the skill's work waits when the hero plays an animation of its own first.
constexpr float kHeroActionFrames = 10.0f;
// The clone is shown first; its attack and the loss of hit points follow this much later.
constexpr float kCloneDelayFrames = 2.0f;
constexpr float kNpcSlowDelayFrames = 5.0f;
// Applied on top of the level's reduction when the player's skill slows a table enemy.
constexpr float kNpcSlowFactor = 0.8f;
// Marks hit points moved by the drain of category 3; extraHitSource gives 5 to 7 for the other
// losses.
constexpr int kHpSourceDrain = 4;

// The order must be kept: skillWorkAction uses a code's place in this list as the index of its
// effect values. A missing config or list gives no codes, and a text that is no number gives 0.
std::vector<int> codesOf(const SkillConfig* config) {
    std::vector<int> codes;
    if (!config || !config->effectes) return codes;
    for (engine::Object* object : *config->effectes)
        if (const auto* text = dynamic_cast<engine::String*>(object))
            codes.push_back(std::atoi(text->getCString()));
    return codes;
}

// Exactly 1 counts as a rise: 0.8 is shown as kOptDesc, 1.0 and 1.2 as kOptAdd.
int opOf(float x) {
    return x < 1.0f ? kOptDesc : kOptAdd;
}

// The kind an effect of parameter p hits: p itself for 1-3, for 0 the kind of the current event
// (hit events 42, 52, 62 or, with `after`, 43, 53, 63); 0 when it does not apply.
int kindByParameter(int p, int event, bool after) {
    if (p >= 1 && p <= 3) return p;
    if (p != 0) return 0;
    const int offset = after ? 3 : 2;
    // Event 52 without `after` matches kind 2, as 2 x 10 + 30 + 2 is 52; with `after` it matches
    // none and the result is 0.
    for (int kind = 1; kind <= 3; ++kind)
        if (event == kind * 10 + 30 + offset) return kind;
    return 0;
}

// Every event other than 42 and 52 gives 7, so callers need no check of their own.
int extraHitSource(int event) {
    if (event == 42) return 5;
    if (event == 52) return 6;
    return 7;
}

int ballsOf(const HeroViewController* view, int kind) {
    return view ? view->ballNum(kind) : 0;
}

// P 1-3: balls of kind P; P 0: balls of the kind whose event (base + 10 x kind) this is.
bool hasKindBalls(const HeroViewController* owner, int p, int event, int base) {
    // With a fixed kind the event plays no part. With P 0 both must fit: base 31 and event 51 ask
    // for balls of kind 2, since 31 + 20 is 51.
    if (p >= 1 && p <= 3) return ballsOf(owner, p) > 0;
    if (p != 0) return false;
    for (int kind = 1; kind <= 3; ++kind)
        if (ballsOf(owner, kind) > 0 && event == base + kind * 10) return true;
    return false;
}

// Turns frames into seconds: 10 frames at 20 a second are 0.5 s. Without a view the default rate
// counts, and a rate of zero or less gives no delay instead of a division by zero.
float frameDelay(float frames, const HeroViewController* view) {
    const float rate = view ? view->getFrameRate() : HeroViewController::kDefaultFrameRate;
    return rate > 0.0f ? frames / rate : 0.0f;
}

// Without a view or hero the result is 0, which makes the delay built from it 0 as well.
float attackFrames(const HeroViewController* view, int kind) {
    return view && view->getHero() ? static_cast<float>(view->getHero()->attFrame(kind)) : 0.0f;
}

// Decides whether effects on the other side work in full or are replaced by the table enemy's
// changes.
bool onlinePvp() {
    return GameData::getInstance()->fightMode == 1;
}

// The factor an effect of parameter p multiplies: 0 the attack factor, 1-3 the kind's; null else.
float* factorOf(HeroViewController* view, int p) {
    switch (p) {
        case 0:
            return &view->attackFactor;
        case 1:
            return &view->attackFactor1;
        case 2:
            return &view->attackFactor2;
        case 3:
            return &view->attackFactor3;
        default:
            return nullptr;
    }
}

// Only attributes 1 to 4 have a factor. Parameter 0, meaning all four, is handled by the caller
// before it comes here.
float* attributeFactorOf(HeroViewController* view, int attribute) {
    switch (attribute) {
        case 1:
            return &view->attributeFactor1;
        case 2:
            return &view->attributeFactor2;
        case 3:
            return &view->attributeFactor3;
        case 4:
            return &view->attributeFactor4;
        default:
            return nullptr;
    }
}

}  // namespace

// --- the phase ---

HeroShowAction* SkillViewController::onGamePhase(gamePhase phase, int pass) {
    (void)pass;
    // Runs in two steps that do not depend on each other: a queued skill gives up its place and
    // shows its icon's release, then the start conditions decide whether it acts. A skill whose
    // conditions fail therefore still leaves the queue, and one that was never queued can still
    // act, without an icon node.
    if (!skill || !owner || !needActionInPhase(phase)) return nullptr;
    // The queue may hold the last reference to this object, and the method goes on using it after
    // the removal.
    engine::Retained<SkillViewController> keep(this);
    HeroShowAction* all = HeroShowAction::generateCombinHeroShowAction(nullptr);
    HeroShowAction* icon = nullptr;
    engine::Array* queue = owner->getSkillQueue();
    if (queue && queue->containsObject(this)) {
        queue->removeObject(this);
        icon = HeroShowAction::generateHeroAction(kShowSkillIconRelease, owner);
        icon->setSkill(this);
        all->addChildActionForHero(icon);
    }
    if (skillCanBeStart(phase)) {
        // The player's skills show on the round result panel, round-release ones excepted.
        if (icon && owner->getSide() == 0 && !skill->isRoundReleaseSkill()) icon->showNumbers = true;
        activated = true;
        // The fighters' numbers change inside this call, not when the returned nodes are played.
        HeroShowAction* work = skillWorkAction(phase);
        all->addChildActionForHero(work);
        if (needHeroAction()) {
            HeroShowAction* animation = HeroShowAction::generateHeroAction(kShowUseSkill, owner);
            animation->setSkill(this);
            all->addChildActionForHero(animation);
            // The work waits 10 frames of the owner's clip so that the hero's animation begins
            // first.
            work->delay = frameDelay(kHeroActionFrames, owner);
        }
    }
    // An empty group is turned into null, so the caller sees that the skill did nothing in this
    // phase.
    engine::Array* children = all->getChildren();
    return children && !children->empty() ? all : nullptr;
}

// Walks the codes in config order and, within a code, its targets. Each effect changes the
// fighters at once, so a later code already works with the factors and hit points an earlier one
// left.
HeroShowAction* SkillViewController::skillWorkAction(int event) {
    HeroShowAction* start = HeroShowAction::generateHeroAction(kShowSkillStart, owner);
    start->setSkill(this);
    HeroShowAction* work = HeroShowAction::generateCombinHeroShowAction(start);
    const std::vector<int> codes = codesOf(skill ? skill->getConfig() : nullptr);
    // Read by effectAction as the hit flag of its nodes, so at most the first effect of the skill
    // is shown as a hit.
    firstEffectFlag = true;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int index = static_cast<int>(i);
        const float x = skill->getEffectValue(index);
        const float b = skill->getEffectB(index);
        for (HeroViewController* target : getTargetList(Skill::getTarget(codes[i]))) {
            work->addChildActionForHero(effectAction(codes[i], target, x, b, index, event));
            // Cleared after the first code and target even when that effect returned null; the
            // flag does not move on to the next one.
            firstEffectFlag = false;
        }
    }
    return work;
}

// One failing code stops the whole skill, so effects are never applied in part because of a
// condition. A skill without codes never starts.
bool SkillViewController::skillCanBeStart(int event) const {
    const std::vector<int> codes = codesOf(skill ? skill->getConfig() : nullptr);
    if (codes.empty()) return false;
    for (int code : codes)
        if (!skillCanBeStart1(event, code)) return false;
    return true;
}

// Must agree with effectAction: it is asked first and has no side effects. Conditions on ball
// kinds depend on the event, so the same code can fail at one release time and pass at another.
bool SkillViewController::skillCanBeStart1(int event, int code) const {
    const int category = Skill::getCategore(code);
    const int c = Skill::getCategore1(code);
    const int p = Skill::getParameter(code);
    HeroViewController* foe = getEnermy(owner);
    switch (category) {
        // Changes of a factor need nothing; the extra attacks (2, 4 and 5) need balls of the kind
        // that is hitting, at events 42, 52 or 62 when p is 0.
        case 1:
            if (c == 1 || c == 3 || c == 6) return true;
            if (c == 2 || c == 4 || c == 5) return hasKindBalls(owner, p, event, 32);
            return false;
        // The subcategories listed here are the ones effectAction knows; 2 is refused in both.
        case 2:
            return c == 1 || c == 3 || c == 4;
        case 3:
        case 5:
        case 6:
        case 9:
            return true;
        // Follow-up hits ask for the events after a hit, 43, 53 and 63, when p is 0.
        case 4:
            return hasKindBalls(owner, p, event, 33);
        // With p 0 this fits events 41, 51 and 61, one before the hit events.
        case 7:
            return hasKindBalls(owner, p, event, 31);
        case 8:
            switch (c) {
                // The opponent must be at or below a share of its full hit points, taken from the
                // skill's first effect value: with 1000 in total and 0.2 the skill starts at 200
                // or less.
                case 1: {
                    const Hero* hero = foe ? foe->getHero() : nullptr;
                    if (!hero) return false;
                    return static_cast<float>(hero->getCurHp()) <=
                           static_cast<float>(hero->getTotalHp()) * skill->getEffectValue(0);
                }
                // Needs an opponent of strictly higher level; equal levels fail.
                case 2:
                    return foe && foe->getHero() && owner->getHero() &&
                           owner->getHero()->getLevel() < foe->getHero()->getLevel();
                case 3:
                    return hasKindBalls(owner, p, event, 32);
                // Parameter 0 fits any opponent; otherwise the opponent's attribute must be
                // exactly p.
                case 4:
                    return p == 0 || (foe && p == foe->attribute);
                case 5:
                case 6:
                case 7:
                case 8:
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

std::vector<HeroViewController*> SkillViewController::getTargetList(int target) const {
    std::vector<HeroViewController*> list;
    HeroViewController* foe = getEnermy(owner);
    if (target == 1 && owner) list.push_back(owner);
    if (target == 2 && foe) list.push_back(foe);
    // The opponent comes first, so with both as targets it is the one that gets the hit flag of
    // the skill's first effect.
    if (target == 3) {
        if (foe) list.push_back(foe);
        if (owner) list.push_back(owner);
    }
    return list;
}

// Depends only on the side of the view, so for the opponent it returns the owner's side.
// effectAction uses it that way to find the target's foe. Null without a view or a running battle.
HeroViewController* SkillViewController::getEnermy(const HeroViewController* view) const {
    BattleContext* context = BattleContext::current();
    if (!view || !context) return nullptr;
    return context->getHeroViewController(view->getSide() == 0 ? 1 : 0);
}

bool SkillViewController::needHeroAction() const {
    const SkillConfig* config = skill ? skill->getConfig() : nullptr;
    return config && config->needHero != 0;
}

// Only the first code is looked at: a special type above 0 there turns the animation off. A skill
// without codes keeps it.
bool SkillViewController::needShowSkillAni() const {
    const std::vector<int> codes = codesOf(skill ? skill->getConfig() : nullptr);
    return codes.empty() || Skill::getSpecialType(codes.front()) <= 0;
}

// Any side but 0 counts as the enemy's. A type outside 1 to 10 belongs to neither, so the result
// is false for both sides.
bool SkillViewController::specialTypeBelongsTo(int type, int side) {
    const bool players = type == 1 || type == 3 || type == 6 || type == 7;
    const bool enemys = type == 2 || type == 4 || type == 5 || (type >= 8 && type <= 10);
    return side == 0 ? players : enemys;
}

// Also the gate of specialAction: a special skill on the wrong side neither touches the board nor
// leaves a status.
bool SkillViewController::needShowSkillStatusAni() const {
    return skill && owner && specialTypeBelongsTo(skill->getSpecialType(), owner->getSide());
}

float SkillViewController::getAttackAdd(HeroViewController* view) const {
    const Hero* attacker = owner ? owner->getHero() : nullptr;
    const Hero* defender = view ? view->getHero() : nullptr;
    if (!attacker || !defender) return 1.0f;
    // The defender's factor against an owned hero, else the attacker's own against table enemies.
    const float factor =
        attacker->getPlayerHero() ? defender->getHeroAttackFactor() : attacker->getEnermyAttackFactor();
    // A factor of 0 is read as no factor, so a product with it stays unchanged.
    return factor == 0.0f ? 1.0f : factor;
}

// --- the effects ---

HeroShowAction* SkillViewController::generateNPCAgiAndDexValue(HeroViewController* target) {
    const SystemConfig* config = SystemConfig::current();
    if (!target || !config) return nullptr;
    const float level = static_cast<float>(skill->level);
    float agility = 0.0f, dexterity = 0.0f, delay = 0.0f;
    int op = kOptAdd;
    // The owner's side decides the direction: a table enemy's own skill speeds it up, the player's
    // skill slows it. At level 10 with a step of 0.01 the first gives 1 + 0.1 = 1.1, the second (1
    // - 0.1) x 0.8 = 0.72.
    if (owner && owner->getSide() != 0) {
        agility = 1.0f + level * config->skillAtkAgiUp;
        dexterity = 1.0f + level * config->skillAtkDexUp;
    } else {
        agility = (1.0f - level * config->skillAtkAgiUp1) * kNpcSlowFactor;
        dexterity = (1.0f - level * config->skillAtkDexUp1) * kNpcSlowFactor;
        op = kOptDesc;
        delay = kNpcSlowDelayFrames;
    }
    // Multiplied into the fighter at once, on top of earlier changes; the two nodes only show the
    // factors.
    target->agilityFactor *= agility;
    target->dexterityFactor *= dexterity;
    return HeroShowAction::generateCombinHeroShowAction(
        HeroShowAction::addAttributeChangeAction(target, agility, kAttrAgility, op, false, delay),
        HeroShowAction::addAttributeChangeAction(target, dexterity, kAttrDexterity, op, false, delay));
}

// Takes the same way as category 5 with the owner as target, so the value is cut to a whole number
// of balls here too.
HeroShowAction* SkillViewController::useBallChangeSkill(int from, int to, float value) {
    return ballChangeAction(owner, from, to, value);
}

HeroShowAction* SkillViewController::ballChangeAction(HeroViewController* target, int from, int to,
                                                      float value) {
    GameLayer* layer = GameLayer::current();
    // The board changes only for the player's fighter.
    engine::Array* balls = layer ? layer->changeBall(target, truncateToInt(value), from, to) : nullptr;
    if (!balls || balls->empty()) return nullptr;
    // One sound for the whole group, however many balls change.
    HeroShowAction* sound = HeroShowAction::generateHeroAction(kShowSound, target);
    sound->soundName = kChangeColorSound;
    sound->delay = frameDelay(kBallChangeFrames, target);
    HeroShowAction* all = HeroShowAction::generateCombinHeroShowAction(sound);
    for (engine::Object* object : *balls) {
        auto* ball = dynamic_cast<BallViewController*>(object);
        if (!ball) continue;
        // Two nodes for each ball: the flight towards it starts at once, the new kind appears 10
        // frames later.
        HeroShowAction* flight = HeroShowAction::generateHeroAction(kShowBallLine, target);
        flight->ball = ball;
        HeroShowAction* change = HeroShowAction::generateHeroAction(kShowBallChange, target);
        change->ball = ball;
        change->argB = to;
        change->delay = frameDelay(kBallChangeFrames, target);
        all->addChildActionForHero(flight);
        all->addChildActionForHero(change);
    }
    return all;
}

// Splits the code into category, c and p, changes the fighters at once and returns the nodes that
// show it later. Null therefore means nothing to show, not always nothing done: category 8 with c
// 8 changes a list and still returns null. The target may be the owner or its opponent, and each
// case works from the target's point of view.
HeroShowAction* SkillViewController::effectAction(int code, HeroViewController* target, float x, float b,
                                                  int index, int event) {
    if (!target || !skill) return nullptr;
    const int category = Skill::getCategore(code);
    const int c = Skill::getCategore1(code);
    const int p = Skill::getParameter(code);
    const SkillConfig* row = skill->getConfig();
    const float rowDelay = row ? static_cast<float>(row->getDelayIngFrame()) : 0.0f;
    // The target's opponent, not the owner's: when the skill aims at the opponent, this is the
    // owner's side.
    HeroViewController* foe = getEnermy(target);
    Hero* targetHero = target->getHero();

    // Outside online PvP a table enemy takes an agility and dexterity change instead.
    const bool substituted =
        category == 5 || category == 9 || (category == 6 && (c == 1 || c == 3 || c == 4 || c == 7 || c == 8));
    // Must come before the switch, otherwise the original effect would be applied as well.
    if (substituted && !onlinePvp() && target->getSide() != 0) return generateNPCAgiAndDexValue(target);

    auto node = [&](int attribute, float value, int op, bool hit, float frames) {
        return HeroShowAction::addAttributeChangeAction(target, value, attribute, op, hit, frames);
    };
    // The common form for factors: the direction follows from the value, and the delay is the
    // config row's.
    auto attributeNode = [&](int attribute, float value) {
        return node(attribute, value, opOf(value), firstEffectFlag, rowDelay);
    };
    // Multiplies factor p by y; the node shows attribute p (0 outside 0-3).
    auto factorNode = [&](int parameter, float y) {
        if (float* factor = factorOf(target, parameter)) *factor *= y;
        return attributeNode(parameter >= 0 && parameter <= 3 ? parameter : 0, y);
    };
    // A loss of hit points on the target's opponent, delayed by frames of the owner's clip.
    auto lossOnFoe = [&](int amount, bool hit, float frames) -> HeroShowAction* {
        if (!foe) return nullptr;
        // The hit points go down here, at once; the delay set below only moves the moment the loss
        // is shown. Category 4 relies on this when it looks for the end of the fight between two
        // hits.
        HpValueObject* loss = foe->descCurHp(amount);
        HeroShowAction* shown = HeroShowAction::addHpChangeAction(
            foe, loss, kAttrHp, kOptDesc, hit, 0.0f, extraHitSource(event), owner->getSide() == 0, 0);
        shown->delay = frameDelay(frames, owner);
        return shown;
    };

    switch (category) {
        case 1:
            switch (c) {
                case 1:
                case 3:
                    // Parameter 0 raises or lowers the general attack factor and leaves the
                    // factors of the three kinds alone.
                    if (p == 0) {
                        target->attackFactor *= x;
                        return attributeNode(0, x);
                    }
                    if (p == 1 || p == 2 || (c == 1 && p == 3)) {
                        *factorOf(target, p) *= x;
                        return attributeNode(p, x);
                    }
                    if (c == 3) {
                        target->attackFactor3 *= x;
                        return attributeNode(p, x);
                    }
                    return attributeNode(0, x);
                case 2:
                case 4:
                case 5: {
                    const int kind = kindByParameter(p, event, false);
                    // With p 0 and an event that is no hit event the kind is 0, and nothing
                    // happens.
                    if (kind == 0 || !foe || !target->canAttackByByAttribute(kind)) return nullptr;
                    // The normal damage of that kind times x, cut to a whole number: 250 x 1.5
                    // gives 375.
                    const int damage =
                        truncateToInt(static_cast<float>(target->computerDamage(foe, kind)) * x);
                    // Here c 2 and 4 end with the plain loss, never marked as a hit; only c 5 goes
                    // on to show a clone.
                    if (c != 5) return lossOnFoe(damage, false, attackFrames(owner, kind));
                    HeroShowAction* clone = HeroShowAction::generateHeroAction(kShowCloneShow, owner);
                    clone->attribute = kind;
                    HeroShowAction* cloneAttack = HeroShowAction::generateHeroAction(kShowCloneAttack, owner);
                    cloneAttack->attribute = kind;
                    // Attack and loss share one group, so a single delay moves both behind the
                    // clone's appearance. The loss keeps its own delay inside it.
                    HeroShowAction* later = HeroShowAction::generateCombinHeroShowAction(
                        cloneAttack, lossOnFoe(damage, firstEffectFlag, attackFrames(owner, kind)));
                    later->delay = frameDelay(kCloneDelayFrames, owner);
                    return HeroShowAction::generateCombinHeroShowAction(clone, later);
                }
                case 6:
                    // All four attribute factors change, but one node with number 17 stands for
                    // them together.
                    if (p == 0) {
                        target->attributeFactor1 *= x;
                        target->attributeFactor2 *= x;
                        target->attributeFactor3 *= x;
                        target->attributeFactor4 *= x;
                        return attributeNode(17, x);
                    }
                    if (float* factor = attributeFactorOf(target, p)) {
                        *factor *= x;
                        // Single attributes follow number 17: p 2 is shown as 19.
                        return attributeNode(17 + p, x);
                    }
                    return nullptr;
                default:
                    return nullptr;
            }
        case 2:
            switch (c) {
                case 1:
                    target->defenceFactor *= x;
                    // A better defence is shown without a delay, a weaker one after the row's
                    // delay.
                    return node(kAttrDefence, x, opOf(x), firstEffectFlag, x >= 1.0f ? 0.0f : rowDelay);
                case 3:
                    target->agilityFactor *= x;
                    return attributeNode(kAttrAgility, x);
                case 4:
                    target->dexterityFactor *= x;
                    return attributeNode(kAttrDexterity, x);
                default:
                    return nullptr;
            }
        case 3:
            if (!foe || !foe->getHero() || !targetHero) return nullptr;
            if (c == 1) {
                // The base attack of kind p is the measure; any other p leaves it at 0, so nothing
                // is drained.
                const float base = p >= 1 && p <= 3 ? (p == 1   ? targetHero->getBaseAttack1()
                                                       : p == 2 ? targetHero->getBaseAttack2()
                                                                : targetHero->getBaseAttack3())
                                                    : 0.0f;
                const int amount = truncateToInt(base * x);
                HpValueObject* taken = foe->descCurHpForXiXue(amount);
                // The target gains the value the loss reports, not the amount asked for, so the
                // loss has to be carried out first.
                HpValueObject* gained = target->addCurHpForXiXue(taken->getValue());
                return HeroShowAction::generateCombinHeroShowAction(
                    HeroShowAction::addHpChangeAction(foe, taken, kAttrHp, kOptDesc, firstEffectFlag,
                                                      rowDelay, kHpSourceDrain, owner->getSide() == 0, 0),
                    HeroShowAction::addHpChangeAction(target, gained, kAttrHp, kOptAdd, false, rowDelay,
                                                      kHpSourceDrain, owner->getSide() == 0, 0));
            }
            if (c == 2) {
                // The share is taken from the foe's total SP, not from what it has left, and
                // serves for both the loss and the gain: 1000 x 0.1 moves 100.
                const int s = truncateToInt(static_cast<float>(foe->getHero()->getTotalSp()) * x);
                int lost = 0, gained = 0;
                if (onlinePvp()) {
                    lost = foe->descCurSp(s)->getValue();
                    gained = target->addCurSp(s)->getValue();
                } else if (target->getSide() != 0) {
                    // Against table enemies only the player's SP moves.
                    lost = foe->descCurSp(s)->getValue();
                } else {
                    // The target is the player's fighter here: it gains, and the table enemy's SP
                    // is left as it is. The loss node is still built, with 0.
                    gained = target->addCurSp(s)->getValue();
                }
                return HeroShowAction::generateCombinHeroShowAction(
                    HeroShowAction::addAttributeChangeAction(foe, static_cast<float>(lost), kAttrSp, kOptDesc,
                                                             firstEffectFlag, rowDelay),
                    HeroShowAction::addAttributeChangeAction(target, static_cast<float>(gained), kAttrSp,
                                                             kOptAdd, false, rowDelay));
            }
            return nullptr;
        case 4: {
            // Answers the events after a hit: with p 0, event 53 gives kind 2.
            const int kind = kindByParameter(p, event, true);
            if (kind == 0 || !foe || !target->canAttackByByAttribute(kind)) return nullptr;
            const float damage = static_cast<float>(target->computerDamage(foe, kind)) * x;
            HeroShowAction* hits = HeroShowAction::generateSequenHeroShowAction(nullptr);
            const float rate = owner->getFrameRate();
            // The series waits for four times the attack's frames: 10 frames at 20 a second make 2
            // s.
            hits->delay = rate > 0.0f ? 4.0f * attackFrames(owner, kind) / rate : 0.0f;
            BattleContext* context = BattleContext::current();
            GameLayer* layer = GameLayer::current();
            // The normal attack counts as the first hit, so c 3 adds two more. The damage was
            // worked out once before the loop and is the same for each.
            for (int hit = 1; hit < c; ++hit) {
                const bool dead =
                    layer ? layer->checkCurFightFinish() : context && context->isFightFinished();
                // Checked before every hit, because the loss of the previous one may already have
                // decided the fight.
                if (dead) break;
                hits->addChildActionForHero(HeroShowAction::generateCombinHeroShowAction(
                    HeroShowAction::generateAttackAction(target, kind),
                    lossOnFoe(truncateToInt(damage), firstEffectFlag, attackFrames(owner, kind))));
            }
            return hits;
        }
        case 5:
            // In this category c is the kind to change, p the new kind and x the number of balls.
            return ballChangeAction(target, c, p, x);
        case 6:
            switch (c) {
                case 1:
                    target->spFactor *= x;
                    return attributeNode(kAttrSpFactor, x);
                case 2:
                    target->comboFactor *= x;
                    return attributeNode(kAttrComboFactor, x);
                case 3:
                    // The sum is cut, not x alone: 2 + 1.5 gives 3.
                    target->typeBallCount = truncateToInt(static_cast<float>(target->typeBallCount) + x);
                    return node(kAttrTypeBall, x, kOptAdd, false, rowDelay);
                case 4:
                    // Changes no field of the fighter; the node alone carries x, and p 1 means
                    // more time, any other p less.
                    return node(kAttrMoveTime, x, p == 1 ? kOptAdd : kOptDesc, firstEffectFlag, rowDelay);
                case 5:
                    // Replaces the earlier value instead of multiplying it, so the last such
                    // effect counts.
                    target->counterDamageCap = x;
                    return attributeNode(kAttrBeAttack, x);
                case 6: {
                    const int n = truncateToInt(x);
                    // Takes balls from ball4 and ball5 in turn. With n 4, three in ball4 and one
                    // in ball5, the first round takes one of each and the next two take from ball4
                    // alone, which leaves attackUp 3 and defenceUp 1.
                    int taken = 0, attackUp = 0, defenceUp = 0;
                    while (taken < n) {
                        // Ends the loop when both stocks are empty before n is reached; without it
                        // the loop would never finish.
                        if (target->ball4 == 0 && target->ball5 == 0) break;
                        if (target->ball4 > 0) {
                            --target->ball4;
                            ++attackUp;
                            ++taken;
                        }
                        if (target->ball5 > 0) {
                            --target->ball5;
                            ++defenceUp;
                            ++taken;
                        }
                    }
                    if (p == 0) {
                        // Each kind gets the full number taken; it is not shared out among the
                        // three.
                        for (int kind = 1; kind <= 3; ++kind) target->changeBallNum(kind, taken);
                    } else if (p >= 1 && p <= 3) {
                        target->changeBallNum(p, taken);
                    }
                    HeroShowAction* shown = node(kAttrAupDupBall, x, kOptAdd, firstEffectFlag, rowDelay);
                    // The attribute node may come wrapped in a group; the arguments belong on the
                    // inner node, its first child.
                    HeroShowAction* change =
                        shown->getChildren() ? shown->getChildren()->at<HeroShowAction>(0) : shown;
                    // Tells which stock gave balls: 4 or 5 for only one of them, 0 for both or for
                    // none.
                    change->argA = attackUp > 0 && defenceUp > 0 ? 0
                                   : attackUp > 0                ? 4
                                   : defenceUp > 0               ? 5
                                                                 : 0;
                    change->argB = p;
                    return shown;
                }
                case 7:
                    target->agilityFactor *= x;
                    return attributeNode(kAttrBallDisTime, x);
                case 8:
                    // Nothing changes in the fighter here; the effect is carried by the node.
                    return node(kAttrGrayBall, x, kOptDesc, firstEffectFlag, rowDelay);
                default:
                    return nullptr;
            }
        case 7: {
            if (p == 0) {
                target->attackFactor *= x;
                // With p 0 attacks of all three kinds take the attribute c, while the gain goes
                // once into the general factor.
                target->attackAttribute1 = target->attackAttribute2 = target->attackAttribute3 = c;
            } else if (p >= 1 && p <= 3) {
                *factorOf(target, p) *= x;
                int* attributes[] = {&target->attackAttribute1, &target->attackAttribute2,
                                     &target->attackAttribute3};
                *attributes[p - 1] = c;
            }
            HeroShowAction* change = node(p, x, kOptAdd, false, 0.0f);
            HeroShowAction* attribute = HeroShowAction::generateHeroAction(kShowAttackAttribute, target);
            attribute->argA = target->attribute;
            attribute->argB = c;
            attribute->value = x;
            HeroShowAction* both = HeroShowAction::generateCombinHeroShowAction(change, attribute);
            GameLayer* layer = GameLayer::current();
            // The delay lets the change wait for what comes before it at this event: the frames
            // the layer reports, less the row's own. Without a layer the count starts at 0.
            const int most = layer ? layer->getDelayFrameInIngBefore(event, owner->getSide()) : 0;
            // Without its own package the skill counts in its owner's frames.
            const int rate = skillStage && skillStage->getFrameRate() > 0
                                 ? skillStage->getFrameRate()
                                 : truncateToInt(owner->getFrameRate());
            // Divides whole numbers, so the result is full seconds: (50 - 10) / 30 gives 1.
            both->delay = rate > 0 ? static_cast<float>((most - truncateToInt(rowDelay)) / rate) : 0.0f;
            return both;
        }
        case 8: {
            Hero* foeHero = foe ? foe->getHero() : nullptr;
            if (!foeHero || !targetHero) return nullptr;
            switch (c) {
                case 1:
                    // The limit is tested again against this code's own value, because the line
                    // below takes all the hit points the foe has left.
                    if (static_cast<float>(foeHero->getCurHp()) >
                        static_cast<float>(foeHero->getTotalHp()) * x)
                        return nullptr;
                    return lossOnFoe(foeHero->getCurHp(), firstEffectFlag, rowDelay);
                case 2: {
                    HeroViewController* ownersFoe = getEnermy(owner);
                    const int ownLevel = owner->getHero() ? owner->getHero()->getLevel() : 0;
                    const int gap =
                        ownersFoe && ownersFoe->getHero() ? ownersFoe->getHero()->getLevel() - ownLevel : 0;
                    float y = x;
                    // Each level the owner is behind adds b: x 1.2, b 0.05 and a gap of 4 give
                    // 1.4.
                    if (gap > 0) y += b * static_cast<float>(gap);
                    if (ownLevel >= foeHero->getLevel()) return nullptr;
                    return factorNode(p, y);
                }
                case 3: {
                    const int kind = kindByParameter(p, event, false);
                    if (kind == 0 || !target->canAttackByByAttribute(kind)) return nullptr;
                    const SystemConfig* config = SystemConfig::current();
                    const float factor1 = config ? config->skillEffectFactor1 : 0.0f;
                    const float agility =
                        owner->getHero() ? static_cast<float>(owner->getHero()->getBaseAgility()) : 0.0f;
                    // The owner's base agility raises the damage. A missing or zero config factor
                    // leaves it out instead of dividing by zero.
                    float y = x * ((factor1 == 0.0f ? 0.0f : agility / factor1) + 1.0f);
                    y *= static_cast<float>(target->computerDamage(foe, kind));
                    // The target's current agility adds a second factor. With x 1, agility 500
                    // against a config factor of 1000, damage 400 and a current agility of 1500,
                    // the loss is 1.5 x 400 x 1.5 = 900.
                    const double speed = static_cast<double>(target->curAgiValue()) / 3000.0 + 1.0;
                    const int loss = truncateToInt(static_cast<double>(y) * speed);
                    HeroShowAction* summon = HeroShowAction::generateHeroAction(kShowSummon, owner);
                    summon->attribute = kind;
                    summon->value = static_cast<float>(skill->configID);
                    return HeroShowAction::generateCombinHeroShowAction(
                        summon, lossOnFoe(loss, false, attackFrames(owner, kind)));
                }
                case 4: {
                    // The second figure is the value at the next index, so the config has to list
                    // it directly after this code's own.
                    const float x1 = skill->getEffectValue(index + 1);
                    float y = 0.0f;
                    if (p >= 1 && p <= 4) {
                        // For p 1 to 4 the target's own attribute decides: x1 when it is p,
                        // otherwise x.
                        y = p == target->attribute ? x1 : x;
                    } else if (p == 0) {
                        // For p 0 the foe decides: x when it has an attribute, x1 when it has
                        // none.
                        y = foe->attribute != 0 ? x : x1;
                    } else {
                        return nullptr;
                    }
                    target->attackFactor *= y;
                    return node(0, y, opOf(x), firstEffectFlag, rowDelay);
                }
                case 5: {
                    const double x1 = skill->getEffectValue(index + 1);
                    const double sp = targetHero->getCurSp();
                    const double total = targetHero->getTotalSp();
                    // Current SP counts twice, as a share of the total and against 2000. With x 1,
                    // x1 0.5 and 500 of 1000 SP this is 1 + 0.25 + 0.125 = 1.375. A total of 0
                    // drops the share.
                    const double sum = 1.0 + (total == 0.0 ? 0.0 : x1 * sp / total) + x1 * sp / 2000.0;
                    return factorNode(p, x * static_cast<float>(sum));
                }
                case 6: {
                    const float x1 = skill->getEffectValue(index + 1);
                    const float x2 = skill->getEffectValue(index + 2);
                    const int own = targetHero->getCType();
                    // Two independent bonuses: x1 when the target's type is p or 4, x2 when the
                    // foe's type is p. With x 1.5, x1 2 and x2 1.5, both give 4.5 and neither
                    // leaves 1.5.
                    const float y =
                        x * (p == own || own == 4 ? x1 : 1.0f) * (p == foeHero->getCType() ? x2 : 1.0f);
                    return factorNode(p, y);
                }
                case 7: {
                    const float x1 = skill->getEffectValue(index + 1);
                    // Grows with the skills the foe has queued: x 0.1, x1 2 and three skills give
                    // 1.6, none gives 1.
                    return factorNode(p, 1.0f + x * x1 * static_cast<float>(foe->queuedSkillCount));
                }
                case 8:
                    // Appends an entry such as "2,1.5;" to the foe's list, so several effects add
                    // up there. Nine digits are enough to read the same float back.
                    foe->counterBoostList += engine::formatString("%d,%.9g;", p, static_cast<double>(x));
                    return nullptr;
                default:
                    return nullptr;
            }
        }
        case 9:
            // The two digits of the code form the special type: c 0 with p 7 is type 7, c 1 with p
            // 0 is type 10. The value at the next index goes along as x1, which types 5 and 6 read
            // as their number of balls or rows.
            return specialAction(10 * c + p, target, x, skill->getEffectValue(index + 1));
        default:
            return nullptr;
    }
}
