/*
 * Keeps one fighter's battle state around its Hero record and turns attack phases into show nodes.
 * initWithHero takes the record, applies equipment effects, loads the stage and resets the
 * factors. During a round, ball counts and factors build up; phases 21 and 31 fold balls 4 and 5
 * into attackFactor and defenceFactor, so they must come before phases 42, 52 and 62, which read
 * those factors. An attack phase works out damage against the opponent found through
 * BattleContext, books the loss on the defender's record at once, and returns a node tree that
 * only plays the result back.
 */
#include "battle/HeroViewController.h"

#include <algorithm>
#include <cstdlib>

#include "app/GameData.h"
#include "battle/BattleContext.h"
#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HpValueObject.h"
#include "battle/SkillActionView.h"
#include "data/Equipment.h"
#include "data/HeroLevelBufferConfig.h"
#include "data/Numbers.h"
#include "data/OnlinePKAlgoConfig.h"
#include "data/PlayerHero.h"
#include "data/Skill.h"
#include "data/SystemConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "net/QFResourceCenter.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/CustomerRandom.h"

namespace {

// Where the fighters stand, in design points.
constexpr float kEnemyX = 243.0f;
constexpr float kPlayerX = 77.0f;
constexpr float kTallY = 333.0f;
constexpr float kNormalY = 309.0f;
// Moves a clone outwards from its original: 273 on the enemy side, 47 on the player side.
constexpr float kCloneOffset = 30.0f;
// A clone is drawn in these grey weights.
constexpr float kGreyR = 0.299f;
constexpr float kGreyG = 0.587f;
constexpr float kGreyB = 0.114f;

// A quotient by a table value: 0 when the divisor is 0.
float divided(float numerator, float divisor) {
    return divisor == 0.0f ? 0.0f : numerator / divisor;
}

int magnitude(long long change) {
    // Works in long long so that the lowest int can be negated; -2147483648 comes back as
    // 2147483647.
    return static_cast<int>(std::min<long long>(change < 0 ? -change : change, 2147483647LL));
}

}  // namespace

HeroViewController::HeroViewController() : liveness_(std::make_shared<int>(0)) {}

HeroViewController::~HeroViewController() {
    // Effects end first, while the token is still live and the record is still held. The view owns
    // one reference each to the clone and the record and gives them back last.
    endStatusEffects();
    liveness_.reset();
    if (clone) clone->release();
    if (hero) hero->release();
}

bool HeroViewController::init() {
    if (!GameListenerLayer::init()) return false;
    // The table pointer is kept for the view's life, and the damage formulas use it without a null
    // test.
    config = SystemConfig::current();
    statusEffects.reset(engine::Array::create());
    skillViews.reset(engine::Array::create());
    skillQueue.reset(engine::Array::create());
    hpValues.reset(engine::Array::create());
    actionListeners.reset(engine::Dictionary::create());
    pendingLabels.reset(engine::Array::create());
    return true;
}

HeroViewController* HeroViewController::createWithHero(Hero* record, bool asClone) {
    if (!record) return nullptr;
    HeroViewController* view = create();
    if (!view) return nullptr;
    // Set before initWithHero, because the stage set-up reads it for the offset position and the
    // grey drawing.
    view->isClone = asClone;
    view->initWithHero(record);
    return view;
}

// --- set-up and round state ---

bool HeroViewController::initWithHero(Hero* record) {
    if (!record) return false;
    // Retained before the old record is released, so passing the same record again cannot free it
    // in between.
    record->retain();
    if (hero) hero->release();
    hero = record;
    refreshSpecialSkill();
    initWithAniName(hero->getAniName());
    initAttribute();
    return true;
}

void HeroViewController::initWithAniName(const std::string& name) {
    shownHp = 0;
    shownSp = 0;
    queuedSkillCount = 0;
    // A view can be given a new stage; the old one is removed first so that two never show
    // together.
    if (stage) {
        removeChild(stage, true);
        stage = nullptr;
    }
    // A node of another class becomes null here. The view then works without a stage and keeps the
    // default frame rate, which later turns clip frames into seconds.
    stage = dynamic_cast<QFXMovieClipStage*>(QFResourceCenter::sharedInstance()->loadTaxAniNode(name, false));
    frameRate = kDefaultFrameRate;
    if (stage) {
        if (stage->getFrameRate() > 0) frameRate = static_cast<float>(stage->getFrameRate());
        addChild(stage);
    } else {
        engine::log("HeroViewController: no stage \"%s\"; frame rate %.0f", name.c_str(), kDefaultFrameRate);
    }
    actionListeners.reset(engine::Dictionary::create());
    pendingLabels.reset(engine::Array::create());
    const int side = getSide();
    heroTag = engine::formatString("heroTag.%d.%d", hero ? hero->getGid() : 0, side);
    BattleContext* context = BattleContext::current();
    effectStage = context ? context->getEffectStage() : nullptr;
    const bool enemySide = side != 0;
    float x = enemySide ? kEnemyX : kPlayerX;
    // A clone steps away from the middle of the board: 243 + 30 for the enemy, 77 - 30 for the
    // player.
    if (isClone) x += enemySide ? kCloneOffset : -kCloneOffset;
    position = engine::Point(x, GameData::getInstance()->tallScreen ? kTallY : kNormalY);
    const float contentScale = engine::Director::getInstance()->getContentScaleFactor();
    const float scale = contentScale > 0.0f ? 1.0f / contentScale : 1.0f;
    // Player art is mirrored by a negative x scale. With a content scale of 2 the enemy gets 0.5
    // and the player -0.5; a content scale of 0 or less counts as 1.
    scaleX = enemySide ? scale : -scale;
    scaleY = scale;
    if (isClone && stage) stage->setGrey(kGreyR, kGreyG, kGreyB);
    initAttribute();
}

void HeroViewController::initAttribute() {
    // These two factors are reset only here. initRoundAttribute leaves them alone, so changes to
    // agility and dexterity outlast a round.
    agilityFactor = 1.0f;
    dexterityFactor = 1.0f;
    initRoundAttribute();
    initAttributeAfterBallMove();
}

void HeroViewController::initRoundAttribute() {
    attackFactor = 1.0f;
    defenceFactor = 1.0f;
    queuedSkillCount = 0;
    // A boost list that no counter hit has used is dropped with the round.
    counterBoostList.clear();
    dodgeMask = 0;
    criticalMask = 0;
    attackFactor1 = attackFactor2 = attackFactor3 = 1.0f;
    canAttack1 = canAttack2 = canAttack3 = true;
    ball1 = ball2 = ball3 = ball4 = ball5 = 0;
    combo = 0;
    counterDamageCap = 0.0f;
    if (hero) {
        // Read again from the record each time, so an attribute changed on the view lasts one
        // round at most.
        attribute = hero->getHeroAttributeType();
        attackAttribute1 = hero->getAttackAttributeType1();
        attackAttribute2 = hero->getAttackAttributeType2();
        attackAttribute3 = hero->getAttackAttributeType3();
    }
    attributeFactor1 = attributeFactor2 = attributeFactor3 = attributeFactor4 = 1.0f;
    // Drops this view's references only; a show node still waiting to play holds its own reference
    // to its value.
    if (hpValues) hpValues->removeAllObjects();
}

void HeroViewController::initAttributeAfterBallMove() {
    spFactor = 1.0f;
    comboFactor = 1.0f;
    grayValue = 0.0f;
    grayPending = false;
    typeBallCount = 0;
    // Also reached through initAttribute, so loading a new stage ends the running effects too.
    endStatusEffects();
}

void HeroViewController::changeBallNum(int kind, int n) {
    int* count = nullptr;
    switch (kind) {
        case 1:
            count = &ball1;
            break;
        case 2:
            count = &ball2;
            break;
        case 3:
            count = &ball3;
            break;
        case 4:
            count = &ball4;
            break;
        case 5:
            count = &ball5;
            break;
        case 6:
            count = &combo;
            break;
        default:
            return;
    }
    // Added in long long and clamped, so a count never drops below 0 or overflows: 2 balls with n
    // = -5 gives 0. Kind 6 is the combo, and unknown kinds have returned already.
    const long long next = static_cast<long long>(*count) + n;
    *count = static_cast<int>(std::clamp<long long>(next, 0, 2147483647LL));
}

int HeroViewController::ballNum(int kind) const {
    switch (kind) {
        case 1:
            return ball1;
        case 2:
            return ball2;
        case 3:
            return ball3;
        case 4:
            return ball4;
        case 5:
            return ball5;
        case 6:
            return combo;
        default:
            return 0;
    }
}

int HeroViewController::getTypeBall() const {
    if (typeBallCount <= 0) return 0;
    // Each call uses up one typed ball although the method is const, so call it once per ball.
    // With a count of 2, the third call answers 0.
    --typeBallCount;
    const int kind = hero ? hero->getCType() : 1;
    // Types of 4 and above fall back to 1, as does a view without a record.
    return kind < 4 ? kind : 1;
}


void HeroViewController::addSkill(SkillActionView* skill) {
    if (!skill) return;
    skillQueue->addObject(skill);
    ++queuedSkillCount;
}

void HeroViewController::addSkillView(SkillActionView* skill) {
    if (skill) skillViews->addObject(skill);
}

bool HeroViewController::isSameHero(const BoardFighter* other) const {
    const auto* view = dynamic_cast<const HeroViewController*>(other);
    // A fighter that is not a view matches by address only. Between views the side decides, so a
    // clone counts as the same hero as its original.
    if (!view) return other == this;
    return view->getSide() == getSide();
}

bool HeroViewController::isDie() const {
    // A view without a record counts as dead.
    return !hero || hero->getCurHp() <= 0;
}

int HeroViewController::getSide() const {
    return hero ? hero->getCurSide() : 0;
}

void HeroViewController::addHeroActionListener(HeroShowAction* node, const std::string& clipName) {
    addWaitingNode(actionListeners.get(), node, clipName);
}

HeroViewController* HeroViewController::opponent() const {
    BattleContext* context = BattleContext::current();
    if (!context) return nullptr;
    HeroViewController* other = context->getHeroViewController(1 - getSide());
    // The lookup goes by side. Finding this very view means there is no opponent, so callers never
    // end up fighting themselves.
    return other == this ? nullptr : other;
}

// --- hit points and skill points ---

HpValueObject* HeroViewController::keep(HpValueObject* change) {
    // The round's list keeps the value alive after this call; initRoundAttribute empties it, so
    // anything needed later must be retained by its user.
    hpValues->addObject(change);
    return change;
}

HpValueObject* HeroViewController::changeCurHp(int d) {
    if (hero) hero->recodeHpChange(d);
    return keep(HpValueObject::create(magnitude(d), d < 0 ? HpValueObject::kLoss : HpValueObject::kGain));
}

HpValueObject* HeroViewController::descCurHp(int d) {
    // A negative amount counts as 0 and cannot turn into healing. The value returned is the loss
    // asked for, not a measured change.
    const int loss = std::max(d, 0);
    if (hero) hero->recodeHpChange(-loss);
    return keep(HpValueObject::create(loss, HpValueObject::kLoss));
}

HpValueObject* HeroViewController::addCurHp(int d) {
    long long gain = std::max(d, 0);
    if (hero) {
        // Healing stops at getMaxReHp, not at the total. With a limit of 1000 and 900 left, a gain
        // of 300 becomes 100; a fighter already above the limit gains 0.
        const long long room = static_cast<long long>(hero->getMaxReHp()) - hero->getCurHp();
        gain = std::max(0LL, std::min(gain, room));
        hero->recodeHpChange(static_cast<int>(gain));
    }
    return keep(HpValueObject::create(static_cast<int>(gain), HpValueObject::kGain));
}

HpValueObject* HeroViewController::descCurHpForXiXue(int d) {
    int real = 0;
    if (hero) {
        const int before = hero->getCurHp();
        hero->changeCurHp(-std::max(d, 0));
        // Measured from the record before and after, so the value tells what was really taken. If
        // 50 is asked and the record falls from 30 to 0, it reports 30.
        real = before - hero->getCurHp();
    }
    return keep(HpValueObject::create(real, HpValueObject::kLoss));
}

HpValueObject* HeroViewController::addCurHpForXiXue(int d) {
    int real = 0;
    if (hero) {
        const long long room = static_cast<long long>(hero->getMaxReHp()) - hero->getCurHp();
        const int gain = static_cast<int>(std::max(0LL, std::min<long long>(std::max(d, 0), room)));
        const int before = hero->getCurHp();
        hero->changeCurHp(gain);
        // Limited by the room left as in addCurHp, then measured as in descCurHpForXiXue, so the
        // reported gain is the one the record took.
        real = hero->getCurHp() - before;
    }
    return keep(HpValueObject::create(real, HpValueObject::kGain));
}

HpValueObject* HeroViewController::changeCurSp(int d) {
    long long real = 0;
    if (hero) {
        const long long before = hero->getCurSp();
        // Kept between 0 and the total, and the value reports the real step: 80 of 100 with d = 50
        // ends at 100 and reports 20. A negative total counts as 0.
        const long long next = std::clamp<long long>(before + d, 0, std::max(hero->getTotalSp(), 0));
        hero->setCurSp(static_cast<int>(next));
        real = next - before;
    }
    return keep(
        HpValueObject::create(magnitude(real), real < 0 ? HpValueObject::kLoss : HpValueObject::kGain));
}

HpValueObject* HeroViewController::descCurSp(int d) {
    return changeCurSp(-std::max(d, 0));
}

HpValueObject* HeroViewController::addCurSp(int d) {
    return changeCurSp(std::max(d, 0));
}

// --- the damage model ---

float& HeroViewController::attackFactorOf(int kind) {
    // Any kind other than 2 and 3 lands on the first factor, so callers check the range 1 to 3
    // beforehand.
    return kind == 2 ? attackFactor2 : kind == 3 ? attackFactor3 : attackFactor1;
}

float HeroViewController::attackFactorOf(int kind) const {
    return kind == 2 ? attackFactor2 : kind == 3 ? attackFactor3 : attackFactor1;
}

float HeroViewController::getMyAttackValue(int kind) const {
    if (!hero || kind < 1 || kind > 3) return 0.0f;
    const SystemConfig& c = *config;
    float a = 1.0f;
    BattleContext* context = BattleContext::current();
    // Only fight mode 1 scales the attack: by a fixed table value in an online match, otherwise by
    // the tower floor's value. Other modes keep 1.
    if (context && context->getFightMode() == 1) {
        a = context->getOnlineMatchMode() != 0 ? c.pkAdjustment
                                               : OnlinePKAlgoConfig::getCurFloorAdj(context->getTowerFloor());
    }
    const float base = hero->baseAttack(kind) * hero->attackMultiplier(kind);
    const int balls = ballNum(kind);
    const float kindFactor = attackFactorOf(kind);
    const float t = kind == 3 ? c.mtkf : c.atkf;
    const float divisor = kind == 3 ? c.att6 : c.att5;
    // Fewer balls than att4 lower the term, more raise it. Say att1 = 1, att2 = att3 = 0.25, att4
    // = 3 and comboFactor = 1: a combo of 2 with 5 balls gives 1.5 + 0.5 = 2, so the base attack
    // counts double.
    const float ballTerm = (static_cast<float>(combo) * c.att2 * comboFactor + c.att1) +
                           (static_cast<float>(balls) - c.att4) * c.att3;
    return divided((((ballTerm * attackFactor) * base) * kindFactor) * t, divisor) * a;
}

float HeroViewController::getMyDefValue() const {
    if (!hero) return 0.0f;
    return hero->getBaseDefence() * defenceFactor * config->deff * 0.25f;
}

float HeroViewController::getAttackAddByBall() const {
    const SystemConfig& c = *config;
    // The result is a multiplier for attackFactor, not an amount to add. The combo part counts
    // even without balls, so onGamePhase checks ball4 before using it.
    return (static_cast<float>(combo) * c.attUp2 * comboFactor + c.attUp1) +
           static_cast<float>(ball4) * c.attUp3;
}

float HeroViewController::getDefAddByBall() const {
    const SystemConfig& c = *config;
    return (static_cast<float>(combo) * c.defUp2 * comboFactor + c.defUp1) +
           static_cast<float>(ball5) * c.defUp3;
}

int HeroViewController::spGet(int n) const {
    if (!hero) return 0;
    const SystemConfig& c = *config;
    const float dex = static_cast<float>(hero->getDexterity()) * dexterityFactor + c.spGet1;
    // Truncated only once, at the very end; a zero spGet2 makes the whole gain 0.
    return truncateToInt(divided(static_cast<float>(n) * comboFactor * dex, c.spGet2) * spFactor * c.spf);
}

int HeroViewController::curAgiValue() const {
    if (!hero) return 0;
    const int agility =
        truncateToInt(specialSkillEffect(12, this, static_cast<float>(hero->getBaseAgility())));
    // Truncated twice, which can cost a point: if effect 12 makes 151.5 of the base, 151 is kept,
    // and a factor of 2 gives 302, not 303.
    return truncateToInt(static_cast<float>(agility) * agilityFactor);
}

float HeroViewController::ballDisTime(int kind) const {
    const SystemConfig& c = *config;
    const float keys[] = {c.b1Time, c.b2Time, c.b3Time, c.b4Time};
    // Kinds 1 to 4 have their own key; every other kind uses b5Time.
    const float key = kind >= 1 && kind <= 4 ? keys[kind - 1] : c.b5Time;
    const float time = c.ballDisAppearMax - divided(static_cast<float>(curAgiValue()) * key, c.ballDisFactor);
    // More agility shortens the time, but never below 0.1. A zero ballDisFactor takes nothing off
    // the maximum.
    return std::max(time, 0.1f);
}

bool HeroViewController::canAttackByByAttribute(int kind) const {
    if (!hero || kind < 1 || kind > 3) return false;
    const bool allowed = kind == 1 ? canAttack1 : kind == 2 ? canAttack2 : canAttack3;
    // All three must hold: at least one ball of the kind, the kind not barred this round, and a
    // base attack above 0.
    return ballNum(kind) > 0 && allowed && hero->baseAttack(kind) > 0.0f;
}

bool HeroViewController::hasAttributeKeZhi(int attr, const HeroViewController* defender, int kind) const {
    if (!defender || !defender->hero) return false;
    // Kind 2 counters a flyer whatever the attributes are, so this comes before the attribute
    // tests. Otherwise 1 and 2 counter each other, and so do 3 and 4.
    if (kind == 2 && defender->hero->getFlyer() == 1) return true;
    const int theirs = defender->hero->getHeroAttributeType();
    if (attr == 0 || theirs == 0 || attr == theirs) return false;
    return (attr == 1 && theirs == 2) || (attr == 2 && theirs == 1) || (attr == 3 && theirs == 4) ||
           (attr == 4 && theirs == 3);
}

float HeroViewController::getAttributeFactor(int attr, HeroViewController* defender, int kind) const {
    const float factors[] = {attributeFactor1, attributeFactor2, attributeFactor3, attributeFactor4};
    const float base = attr >= 1 && attr <= 4 ? factors[attr - 1] : 1.0f;
    if (!defender || !defender->hero) return base;
    const int theirs = defender->hero->getHeroAttributeType();
    if (attr == 0 || theirs == 0) return base;
    // Equal attributes are settled before the counter test, so kind 2 against a flyer of the same
    // attribute gets this factor and not the counter one.
    if (attr == theirs) return base * config->attributeAttackFactor1;
    if (!hasAttributeKeZhi(attr, defender, kind)) return base;
    float f = specialSkillEffect(2, defender, config->attributeAttackFactor);
    // The cap can only lower the factor; a cap of 0 means none is set.
    if (defender->counterDamageCap > 0.0f && f > defender->counterDamageCap) f = defender->counterDamageCap;
    // A counter hit strengthens the defender's own attacks. The list reads "kind,factor" split by
    // ";", where kind 0 is the overall factor: "0,1.5;2,2" multiplies attackFactor by 1.5 and
    // attackFactor2 by 2. Entries without exactly one comma are skipped. Clearing it afterwards
    // makes each boost count once, so this method changes the defender and must not be called just
    // to look up a number.
    if (!defender->counterBoostList.empty()) {
        const std::string& list = defender->counterBoostList;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            const std::string entry = list.substr(start, end - start);
            const std::size_t comma = entry.find(',');
            if (comma != std::string::npos && entry.find(',', comma + 1) == std::string::npos) {
                const int k = std::atoi(entry.substr(0, comma).c_str());
                const float v = engine::parseLeadingFloat(entry.c_str() + comma + 1);
                if (k == 0) defender->attackFactor *= v;
                if (k >= 1 && k <= 3) defender->attackFactorOf(k) *= v;
            }
            // After the last entry end is the list's size, so start moves one past it and the loop
            // stops.
            start = end + 1;
        }
        defender->counterBoostList.clear();
    }
    return f * base;
}

float HeroViewController::damageFloor(int maxHp, float p1, float p2, float r) {
    // r slides between the two shares: 1000 hit points with shares 0.02 and 0.04 and r = 0.5 give
    // 30.
    return static_cast<float>(maxHp) * (p1 + (p2 - p1) * r);
}

float HeroViewController::damageFloorDraw() {
    // Of a 32-bit draw the top 24 bits stay, which a float holds exactly; scaled by 2 to the power
    // of -24 the result is at least 0 and stays below 1.
    return static_cast<float>(rilo_arc4random() >> 8) * (1.0f / 16777216.0f);
}

int HeroViewController::computerDamage(HeroViewController* defender, int kind) const {
    if (!hero || !defender || !defender->hero) return 0;
    const SystemConfig& c = *config;
    const int attr = kind == 2 ? attackAttribute2 : kind == 3 ? attackAttribute3 : attackAttribute1;
    // May spend the defender's boost list, so this runs once per blow.
    float factor = getAttributeFactor(attr, defender, kind);
    const PlayerHero* owned = hero->getPlayerHero();
    if (owned && attr > 0) {
        // The attribute is passed as a single bit: attribute 3 becomes 1 << 2 = 4. Attribute 0 has
        // no bit and gets no buffer.
        factor *= HeroLevelBufferConfig::getLevelValue(owned->configID, owned->level, 1, 1 << (attr - 1));
    }
    const float attack = getMyAttackValue(kind);
    const float defence = defender->getMyDefValue();
    // For a player's hero the factor comes from the defender's record, for all others from the
    // attacker's own. A value of 0 counts as 1, so it does not wipe out the damage.
    float battleFactor = owned ? defender->hero->getHeroAttackFactor() : hero->getEnermyAttackFactor();
    if (battleFactor == 0.0f) battleFactor = 1.0f;
    factor *= battleFactor;
    float raw = 0.0f;
    // Defence is subtracted for kinds 1 and 2 and for soldiers of attack type 0. Kind 3 and the
    // other soldiers ignore it.
    if (hero->getIsSoldier()) {
        raw = hero->getSoldierAtkType() == 0 ? (attack - defence) * factor : attack * factor;
    } else if (kind == 1 || kind == 2) {
        raw = (attack - defence) * factor;
    } else if (kind == 3) {
        raw = attack * factor;
    }
    // Also covers a defence above the attack: 80 against 100 is negative and becomes minDamage.
    int damage = truncateToInt(std::max(raw, static_cast<float>(c.minDamage)));

    const PlayerHero* target = defender->hero->getPlayerHero();
    // The floor below protects only defenders that belong to a player, and only against an NPC or
    // boss attacker whose upper share is set.
    if (!target) return damage;
    float p1 = 0.0f;
    float p2 = 0.0f;
    if (hero->getNpcHeroConfig() && c.pminDamage2 > 0.0f) {
        p1 = c.pminDamage1;
        p2 = c.pminDamage2;
    } else if (hero->getBossConfig() && c.pgminDamage2 > 0.0f) {
        p1 = c.pgminDamage1;
        p2 = c.pgminDamage2;
    } else {
        return damage;
    }
    // The random draw happens only when a floor applies, so other blows use up no random number.
    const float floor = damageFloor(target->getMaxHP(), p1, p2, damageFloorDraw());
    if (static_cast<float>(damage) < floor) damage = truncateToInt(floor);
    return damage;
}

float HeroViewController::specialSkillEffect(int effect, const HeroViewController* holder, float v) const {
    // The result rests on the holder and its opponent, not on the view the method is called on. A
    // holder without the effect gets v back unchanged.
    if (!holder || !holder->hero) return v;
    const engine::Dictionary* effects = holder->hero->getSpecialEffects();
    const engine::String* text = effects ? effects->stringForKey(std::to_string(effect)) : nullptr;
    if (!text) return v;
    const float x = engine::parseLeadingFloat(text->getCString());
    const HeroViewController* other = holder->opponent();
    // Positive when the opponent's level is higher than the holder's. Effects 10, 11 and 12 work
    // only then.
    const int gap = other && other->hero ? other->hero->getLevel() - holder->hero->getLevel() : 0;
    const float step = static_cast<float>(gap) / 100.0f;
    switch (effect) {
        case 2:
            return x;
        case 3:
        case 5:
        case 6:
        case 7:
            return x * v;
        case 10:
            // A bigger gap weakens the blow further, down to half: x = 0.9 with a gap of 20 gives
            // 0.7, so 100 becomes about 70.
            return gap > 0 ? std::max(x - step, 0.5f) * v : v;
        case 11:
        case 12:
            // The mirror case grows with the gap up to double: x = 1.1 with a gap of 20 gives 1.3,
            // and x = 1.9 with a gap of 30 stops at 2.
            return gap > 0 ? std::min(x + step, 2.0f) * v : v;
        default:
            return v;
    }
}

HeroShowAction* HeroViewController::specialSkillEffectAction(int effect, HeroViewController* holder, float v,
                                                             int kind) {
    // The holder supplies the effect, but the change always lands on this view. attackPhase passes
    // the defender as holder for effect 1, so the attacker loses part of the damage it dealt.
    if (!hero || !holder || !holder->hero) return nullptr;
    const engine::Dictionary* effects = holder->hero->getSpecialEffects();
    const engine::String* text = effects ? effects->stringForKey(std::to_string(effect)) : nullptr;
    if (!text) return nullptr;
    const float x = engine::parseLeadingFloat(text->getCString());
    const float frames = static_cast<float>(hero->getAttFrame1());
    if (effect == 1 && v > 0.0f) {
        // With x = 0.1 and 200 dealt the loss is 20. A loss that truncates to 0 gives no node, and
        // addChildActionForHero ignores the null.
        HpValueObject* loss = descCurHp(truncateToInt(x * v));
        if (loss->getValue() == 0) return nullptr;
        const int source = kind == 1 ? 8 : kind == 2 ? 9 : 10;
        return HeroShowAction::addHpChangeAction(this, loss, kAttrHp, kOptDesc, false, frames, source, false,
                                                 0);
    }
    if (effect == 9 && kind == 3 && v > 0.0f) {
        HpValueObject* gain = addCurSp(truncateToInt(x * v));
        // Skill points already at their total leave no real gain, and then nothing is shown.
        if (gain->getValue() <= 0) return nullptr;
        return HeroShowAction::addAttributeChangeAction(this, static_cast<float>(gain->getValue()), kAttrSp,
                                                        kOptAdd, false, frames);
    }
    return nullptr;
}

void HeroViewController::refreshSpecialSkill() {
    if (!hero) return;
    engine::Dictionary* effects = engine::Dictionary::create();
    for (const Equipment* item : {hero->getWeapon(), hero->getAccessories(), hero->getArmor()}) {
        if (!item || item->specialEffectId() == 0) continue;
        effects->setObject(
            engine::String::createWithFormat("%f", static_cast<double>(item->specialEffectValue())),
            std::to_string(item->specialEffectId()));
    }
    // Set on the record before the growth below, because specialSkillEffect reads the effects from
    // there.
    hero->setSpecialEffects(effects);
    // The record keeps its grown maximum: another view of it (a revive, a clone) must not grow it again.
    if (!hero->isSpecialGrowthApplied()) {
        // Noted before the total changes: a fighter at 1000 of 1000 that grows to 1200 starts at
        // 1200, while one at 700 stays at 700.
        const bool full = hero->getCurHp() == hero->getTotalHp();
        hero->setTotalHp(truncateToInt(specialSkillEffect(6, this, static_cast<float>(hero->getTotalHp()))));
        if (full) hero->setCurHp(hero->getTotalHp());
        hero->setTotalSp(truncateToInt(specialSkillEffect(7, this, static_cast<float>(hero->getTotalSp()))));
        hero->markSpecialGrowthApplied();
    }
    // Healing is limited by the hit points held at this moment, not by the total: a fighter coming
    // in with 700 of 1200 heals up to 700.
    hero->setMaxReHp(hero->getCurHp());
}

// --- phase events ---

HeroShowAction* HeroViewController::onGamePhase(gamePhase phase, int pass) {
    const bool numbers = getSide() == 0;
    switch (phase) {
        case 21: {
            if (ball4 <= 0) return nullptr;
            const float d = getAttackAddByBall();
            // Multiplies on every call, so this phase must run once a round. The factor is in
            // force at once; the node only shows it.
            attackFactor *= d;
            HeroShowAction* node =
                HeroShowAction::addAttributeChangeAction(this, d, kAttrAttackAll, kOptAdd, false, 0);
            node->showNumbers = numbers;
            return node;
        }
        case 31: {
            if (ball5 < 1) return nullptr;
            const float d = getDefAddByBall();
            defenceFactor *= d;
            HeroShowAction* node =
                HeroShowAction::addAttributeChangeAction(this, d, kAttrDefence, kOptAdd, false, 0);
            node->showNumbers = numbers;
            return node;
        }
        case 42:
            return attackPhase(1, pass);
        case 52:
            return attackPhase(2, pass);
        case 62:
            return attackPhase(3, pass);
        default:
            return nullptr;
    }
}

HeroShowAction* HeroViewController::attackPhase(int kind, int pass) {
    if (!canAttackByByAttribute(kind)) return nullptr;
    HeroViewController* defender = opponent();
    if (!defender || !defender->hero) return nullptr;
    // Every pass has three bits, one per kind: pass 1 kind 1 is bit 0, pass 2 kind 3 is bit 5. A
    // shift outside 0 to 30 gives no bit, so such a blow neither dodges nor turns critical.
    const int shift = (pass - 1) * 3 + kind - 1;
    const int bit = shift >= 0 && shift < 31 ? 1 << shift : 0;

    // Worked out before the dodge test, so a dodged counter hit still uses up the defender's boost
    // list.
    int dmg = computerDamage(defender, kind);
    if (kind == 1 || kind == 2) {
        const float received = defender->specialSkillEffect(10, defender, static_cast<float>(dmg));
        // Kinds 1 and 2 go through the defender's effect 10 first and then the attacker's effect
        // 11, truncated after each; kind 3 meets only the defender's effect 3.
        dmg = truncateToInt(specialSkillEffect(11, this, static_cast<float>(truncateToInt(received))));
    } else {
        dmg = truncateToInt(defender->specialSkillEffect(3, defender, static_cast<float>(dmg)));
    }
    const int attr = kind == 2 ? attackAttribute2 : kind == 3 ? attackAttribute3 : attackAttribute1;
    const bool counter = hasAttributeKeZhi(attr, defender, kind);
    const PlayerHero* owned = hero->getPlayerHero();
    if (counter && owned) {
        // Kinds 1, 2 and 3 become the bits 1, 2 and 4 for the level buffer, which applies to
        // counter hits by a player's hero only.
        const int mask = kind == 1 ? 1 : kind == 2 ? 2 : 4;
        dmg = truncateToInt(static_cast<float>(dmg) *
                            HeroLevelBufferConfig::getLevelValue(owned->configID, owned->level, 4, mask));
    }

    HeroShowAction* node =
        HeroShowAction::generateCombinHeroShowAction(HeroShowAction::generateAttackAction(this, kind));
    // A true answer means the blow takes nothing. The attack is still played and a loss of 0 is
    // still booked.
    if (defender->hero->canBeDamage(kind)) dmg = 0;
    const float frames = static_cast<float>(hero->attFrame(kind));
    // Nodes wait in seconds while the record counts clip frames: frame 12 at 24 frames a second is
    // 0.5. addHpChangeAction below takes the frames themselves.
    const float labelDelay = frames / frameRate;
    // A dodge books no loss; the attack plays with the dodge label and the be-attacked clip, both
    // timed to the moment of impact.
    if (defender->dodgeMask & bit) {
        HeroShowAction* dodge = HeroShowAction::generateHeroAction(kShowDodge, defender);
        dodge->delay = labelDelay;
        HeroShowAction* hit = HeroShowAction::generateHeroAction(kShowBeAttack, defender);
        hit->hpSource = kind;
        hit->delay = labelDelay;
        node->addChildActionForHero(dodge);
        node->addChildActionForHero(hit);
        return node;
    }
    const float critical[] = {config->baojiFactor1, config->baojiFactor2, config->baojiFactor3};
    // A factor of 1 or less gives neither label nor extra damage. The index stays inside the table
    // because canAttackByByAttribute refuses kinds outside 1 to 3.
    if ((criticalMask & bit) && critical[kind - 1] > 1.0f) {
        HeroShowAction* label = HeroShowAction::generateHeroAction(kShowCritical, defender);
        label->delay = labelDelay;
        node->addChildActionForHero(label);
        dmg = truncateToInt(static_cast<float>(dmg) * critical[kind - 1]);
    }
    // The record changes now, long before the tree is played. The effects that follow work from
    // this loss, after the critical factor.
    HpValueObject* hp = defender->descCurHp(dmg);
    const float dealt = static_cast<float>(std::abs(hp->getValue()));
    if (kind == 3) node->addChildActionForHero(specialSkillEffectAction(9, this, dealt, kind));
    node->addChildActionForHero(specialSkillEffectAction(1, defender, dealt, kind));
    // Numbers are shown only for blows from side 0, and the last argument marks a counter hit for
    // the label.
    node->addChildActionForHero(HeroShowAction::addHpChangeAction(
        defender, hp, kAttrHp, kOptDesc, true, frames, kind, getSide() == 0, counter ? 1 : 0));
    return node;
}
