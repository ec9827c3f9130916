// The attack phase of the battle layer: the enemy's move, who attacks first, the critical and dodge
// masks, the phase events the fighters and queued skills answer, one or two passes of attacks and
// the decision that ends the duel, built into one show tree that the layer plays back.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/GameData.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "battle/GameListenerLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "battle/HpValueObject.h"
#include "battle/SkillActionView.h"
#include "data/GuildBossConfig.h"
#include "data/NPCBallGetConfig.h"
#include "data/PlayerHero.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "util/CustomerRandom.h"

namespace {

// Ball weights of the phase seed, kinds 1 to 5.
constexpr uint32_t kSeedWeights[5] = {500, 400, 300, 200, 100};
// Six bits, one for each attack slot: three slots in each of two passes.
constexpr int kAllSlots = 63;

// The attack kinds in a fighter's order of its record's cType.
const int* kindOrder(int cType) {
    // Each row is a rotation of 1, 2, 3, so a fighter still attacks once with each kind and the
    // record only picks where it starts. Types other than 2 and 3 use the first row.
    static const int orders[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
    return orders[cType == 2 ? 1 : cType == 3 ? 2 : 0];
}

// A quotient by a table value: 0 when the divisor is 0.
int dividedToInt(float numerator, float divisor) {
    // The cast drops the fraction: 250 by 100 gives 2.
    return divisor == 0.0f ? 0 : static_cast<int>(numerator / divisor);
}

// Kinds 1 to 3 are the ones addSeqPhaseAction1 turns into attacks. startHeroAction asks this of
// both fighters to choose between one pass and two.
bool hasAttackBalls(const HeroViewController* fighter) {
    return fighter->ballNum(1) > 0 || fighter->ballNum(2) > 0 || fighter->ballNum(3) > 0;
}

// Critical and dodge chances of a fighter from the tables.
struct Chances {
    // Compared with a rand_float() draw for each slot, after the fighter's own factor for that
    // slot is multiplied in.
    float critical = 0;
    // Used like the critical chance, but also scaled by the slot factor of the system table.
    float dodge = 0;
};

// Each chance is an agility term plus a term from base values: the three attacks feed the critical
// chance, the defence feeds the dodge chance. Both terms go through the same bracket table and are
// capped separately, so the sum can be higher than either cap.
Chances chancesOf(const HeroViewController* fighter, const SystemConfig& c) {
    const Hero* hero = fighter->getHero();
    const int agility = fighter->curAgiValue();
    const float attacks = hero->getBaseAttack1() + hero->getBaseAttack2() + hero->getBaseAttack3();
    Chances out;
    // A zero divisor from the tables drops its term.
    const float attackTerm =
        c.attackToAgiFactor == 0.0f
            ? 0.0f
            : std::min(getBaoJiOrSbValue(dividedToInt(attacks, c.attackToAgiFactor), c.baojiPara),
                       c.attackBJMaxValue);
    const float defenceTerm =
        c.defToAgiFactor == 0.0f
            ? 0.0f
            : std::min(getBaoJiOrSbValue(dividedToInt(hero->getBaseDefence(), c.defToAgiFactor), c.shanbiPara),
                       c.defSBMaxValue);
    out.critical = std::min(getBaoJiOrSbValue(agility, c.baojiPara), c.agiBJMaxValue) + attackTerm;
    out.dodge = std::min(getBaoJiOrSbValue(agility, c.shanbiPara), c.agiSBMaxValue) + defenceTerm;
    return out;
}

// A hero without a PlayerHero record gets the neutral factor 1. The mask has one bit set, 1, 2 or
// 4 for slots 0 to 2, and is the same in both passes.
float sbFactor(const HeroViewController* fighter, int mask) {
    const PlayerHero* owned = fighter->getHero()->getPlayerHero();
    return owned ? owned->getSBFactor(mask) : 1.0f;
}

float bjFactor(const HeroViewController* fighter, int mask) {
    const PlayerHero* owned = fighter->getHero()->getPlayerHero();
    return owned ? owned->getBaoJiFactor(mask) : 1.0f;
}

// Null counts as empty, so callers can test a node that was never built in the same way as one
// that nobody answered.
bool isEmpty(const HeroShowAction* node) {
    return !node || !node->getChildren() || node->getChildren()->empty();
}

// Signed sum of a list of changes: losses negative.
long long signedSum(engine::Array* list) {
    // Summed in 64 bits so that a long list of int values can't overflow. The stored values carry
    // no sign for a loss; the type decides it.
    long long sum = 0;
    for (engine::Object* object : *list) {
        auto* value = static_cast<HpValueObject*>(object);
        sum += value->getType() == HpValueObject::kLoss ? -static_cast<long long>(value->getValue())
                                                        : value->getValue();
    }
    return sum;
}

}  // namespace

// For value 150 and the table "100,0.5;200,0.2;-1,0.1" the first bracket gives 100 x 0.5 = 50 and
// the second covers the remaining 50 at 0.2, so the result is 60 and the last entry isn't reached.
// Each part is measured from the limit before it, so the limits have to ascend.
float getBaoJiOrSbValue(int value, const std::string& table) {
    float sum = 0.0f;
    if (table.empty()) return sum;
    int prev = 0;
    std::size_t start = 0;
    // After the last entry start is size + 1, which ends the loop. A trailing ";" yields one empty
    // entry, which is skipped for want of a comma.
    while (start <= table.size()) {
        std::size_t end = table.find(';', start);
        if (end == std::string::npos) end = table.size();
        const std::string entry = table.substr(start, end - start);
        start = end + 1;
        const std::size_t comma = entry.find(',');
        if (comma == std::string::npos || entry.find(',', comma + 1) != std::string::npos) continue;
        const std::string limitText = entry.substr(0, comma);
        char* limitEnd = nullptr;
        // strtol sets errno on overflow but doesn't clear it, so an old ERANGE would otherwise
        // reject a good limit.
        errno = 0;
        const long limit = std::strtol(limitText.c_str(), &limitEnd, 10);
        if (limitText.empty() || limitEnd == limitText.c_str() || errno == ERANGE) continue;
        const float rate = engine::parseLeadingFloat(entry.c_str() + comma + 1);
        // A limit of -1 is open-ended and takes all that is left of the value. Without such an
        // entry, the part of the value above the last limit adds nothing.
        if (limit == -1 || limit >= value) {
            sum += static_cast<float>(value - prev) * rate;
            return sum;
        }
        sum += static_cast<float>(limit - prev) * rate;
        prev = static_cast<int>(limit);
    }
    return sum;
}

// --- the enemy's move ---

void GameLayer::generateHeroAttackAction() {
    // The enemy's move has to come first: startHeroAction reads both fighters' ball counts for the
    // seed and both skill queues for the listeners.
    fightFinished_ = false;
    genereateNpcAttackAction();
    startHeroAction();
}

// Draws the enemy's skills, balls and combo from the battle's generator random_, not from the
// phase generator. The order and number of draws decide the outcome for a given seed, so moving a
// draw changes the later ones.
void GameLayer::genereateNpcAttackAction() {
    HeroViewController* enemy = enemyView_.get();
    if (!enemy || !enemy->getHero()) return;
    // Emptied before the boss test, so a boss that sits out the round doesn't repeat the skills of
    // its last one.
    enemy->getSkillQueue()->removeAllObjects();
    Hero* hero = enemy->getHero();
    const bool boss = hero->getBossConfig() != nullptr;
    CustomerRandom& random = *random_;
    // The draw is made for a boss alone; for other enemies the test stops at its left side and
    // uses no number.
    if (boss && random.rand_float() > config_->guildbossFightFactor) return;
    if (engine::Array* skills = hero->getSkillList()) {
        for (engine::Object* object : *skills) {
            auto* skill = dynamic_cast<Skill*>(object);
            if (!skill) continue;
            // The number is drawn before the release type is looked at, so a round-release skill
            // uses up a draw too although it isn't queued here.
            if (random.rand_int(100) < skill->rate && !skill->isRoundReleaseSkill()) {
                for (engine::Object* viewObject : *enemy->getSkillViews()) {
                    auto* view = dynamic_cast<SkillActionView*>(viewObject);
                    // The queue holds views, so the view that shows this very skill object is
                    // looked up; the break keeps a skill from being queued twice.
                    if (view && view->getSkill() == skill) {
                        enemy->addSkill(view);
                        break;
                    }
                }
            }
        }
    }
    const int agility = enemy->curAgiValue();
    // The combo input is the truncated mean of total SP and weighted dexterity: SP 100, dexterity
    // 40 and factor 1.5 give (100 + 60) x 0.5 = 80. The call gets the generator ahead of the ball
    // draws, though the result is stored last.
    const int combo = NPCComboGetConfig::getCombo(
        static_cast<int>((static_cast<float>(hero->getTotalSp()) +
                          static_cast<float>(hero->getDexterity()) * enemy->dexterityFactor) *
                         0.5f),
        random);
    // A boss gets balls of kinds 4 and 5 and of one drawn kind, while other enemies get a draw for
    // each of the kinds 1 to 5.
    if (boss) {
        enemy->changeBallNum(4, NPCBallGetConfig::getBall(agility, random));
        enemy->changeBallNum(5, NPCBallGetConfig::getBall(agility, random));
        const int kind = random.rand_int(1, 4);
        enemy->changeBallNum(kind, NPCBallGetConfig::getBall(agility, random));
    } else {
        for (int kind = 1; kind <= 5; ++kind) enemy->changeBallNum(kind, NPCBallGetConfig::getBall(agility, random));
    }
    // Index 6 of the ball counts holds the combo, not a ball kind.
    enemy->changeBallNum(6, combo);
}

// --- order and masks ---

int GameLayer::checkWhoFirst(HeroViewController* player, HeroViewController* enemy) const {
    const int mine = player->curAgiValue();
    const int theirs = enemy->curAgiValue();
    if (GameData::getInstance()->fightMode == 1) {
        if (mine != theirs) return mine > theirs ? 1 : 0;
        return player->getHero()->getGid() > enemy->getHero()->getGid() ? 1 : 0;
    }
    // Tested before the boss rule, so in the tutorial the enemy starts even when it is a boss.
    if (BattleTutorial::current()->inTutorial()) return 0;
    if (enemy->getHero()->getBossConfig()) return 1;
    return mine >= theirs ? 1 : 0;
}

// Fills the dodge and critical masks of both fighters. Bits 0 to 2 stand for the slots of pass 1
// and bits 3 to 5 for those of pass 2; a bit names the position in the attack order, not the
// attack kind. playerFirst_ must be set before the call, because it decides whose numbers are
// drawn first.
void GameLayer::checkHeroBJAndShanBi(CustomerRandom* random) {
    HeroViewController* first = playerFirst_ ? playerView_.get() : enemyView_.get();
    HeroViewController* second = playerFirst_ ? enemyView_.get() : playerView_.get();
    const SystemConfig& c = *config_;
    const Chances f = chancesOf(first, c);
    const Chances s = chancesOf(second, c);
    const float slotFactor[3] = {c.shanbiFactor1, c.shanbiFactor2, c.shanbiFactor3};
    int fDodge = 0, fCritical = 0, sDodge = 0, sCritical = 0;
    // Four draws for each of six slots make 24, also when the phase has one pass. The draws
    // decideDuel makes later from the same generator therefore start at the same place in both
    // cases.
    for (int p : {0, 3}) {
        for (int k = 0; k < 3; ++k) {
            // Slot 1 of pass 2 has bit 1 << (3 + 1) = 16, while its factor mask m is 2 as in pass
            // 1.
            const int bit = 1 << (p + k);
            const int m = 1 << k;
            if (slotFactor[k] * f.dodge * sbFactor(first, m) >= random->rand_float()) fDodge |= bit;
            if (f.critical * bjFactor(first, m) >= random->rand_float()) fCritical |= bit;
            if (slotFactor[k] * s.dodge * sbFactor(second, m) >= random->rand_float()) sDodge |= bit;
            if (s.critical * bjFactor(second, m) >= random->rand_float()) sCritical |= bit;
        }
    }
    // With both masks full, neither fighter would have a slot left in which the other doesn't
    // dodge, so both masks are cleared.
    if (fDodge == kAllSlots && sDodge == kAllSlots) fDodge = sDodge = 0;
    addOtherDetail(engine::formatString("sb---%d,%d", fDodge, sDodge));
    addOtherDetail(engine::formatString("bj----%d,%d", fCritical, sCritical));
    first->dodgeMask = fDodge;
    first->criticalMask = fCritical;
    second->dodgeMask = sDodge;
    second->criticalMask = sCritical;
    const int mode = GameData::getInstance()->fightMode;
    // These mode rules come after the draws and clear the mask instead of skipping them, so the
    // number sequence stays the same in every mode.
    if (mode == 3 || (mode == 4 && enemyView_->getHero()->getBossConfig())) playerView_->dodgeMask = 0;
    if (mode != 1 && BattleTutorial::current()->inTutorial()) enemyView_->dodgeMask = 0;
}

// --- phase events ---

engine::Array* GameLayer::listeners(int side) const {
    // The side lists hold one fighter and its queued skills; any side other than 0 or 1 selects
    // the list of both.
    if (side == 0) return playerListeners_.get();
    if (side == 1) return enemyListeners_.get();
    return allListeners_.get();
}

// Asks the listeners in list order and hangs each answer under the node. Once an answer ends the
// fight, the listeners after it no longer get the event. The count is read anew on each turn, so
// the loop stays in range if the list changes during a call.
void GameLayer::disPatchGamePhaseEvent(HeroShowAction* node, int event, int side, int pass) {
    engine::Array* list = listeners(side);
    if (!list || !node) return;
    for (std::size_t i = 0; i < list->count(); ++i) {
        auto* listener = dynamic_cast<GameListenerLayer*>(list->at<engine::Object>(i));
        if (!listener) continue;
        if (HeroShowAction* answer = listener->onGamePhase(event, pass)) {
            node->addChildActionForHero(answer);
            if (checkCurFightFinish()) break;
        }
    }
}

// Answers play one after another. Null when nobody answered; callers hand the result straight to
// addChildActionForHero, which therefore has to accept null.
HeroShowAction* GameLayer::addSeqPhaseAction(int event, int side, int pass) {
    HeroShowAction* node = HeroShowAction::generateSequenHeroShowAction(nullptr);
    disPatchGamePhaseEvent(node, event, side, pass);
    return isEmpty(node) ? nullptr : node;
}

// Answers play together. With no parent the listeners still get the event, but their answers are
// dropped.
void GameLayer::addComPhaseAction(HeroShowAction* parent, int event, int side, int pass) {
    HeroShowAction* node = HeroShowAction::generateCombinHeroShowAction(nullptr);
    disPatchGamePhaseEvent(node, event, side, pass);
    if (parent && !isEmpty(node)) parent->addChildActionForHero(node);
}

// Finds the longest lead time among the side's queued skills that are released at this event. A
// skill counts by the first entry of its release times alone; later entries are ignored.
int GameLayer::getDelayFrameInIngBefore(int event, int side) const {
    const HeroViewController* fighter = side == 0 ? playerView_.get() : enemyView_.get();
    engine::Array* queue = fighter ? fighter->getSkillQueue() : nullptr;
    if (!queue) return 0;
    int frames = 0;
    for (engine::Object* object : *queue) {
        auto* view = dynamic_cast<SkillActionView*>(object);
        const Skill* skill = view ? view->getSkill() : nullptr;
        const SkillConfig* row = skill ? skill->getConfig() : nullptr;
        if (!row || !row->releaseTime || row->releaseTime->empty()) continue;
        const auto* first = row->releaseTime->at<engine::String>(0);
        if (first && first->intValue() == event) frames = std::max(frames, row->getDelayIngFrame());
    }
    return frames;
}

// Builds one attack from four consecutive events: kind 1 uses 40 to 43, kind 2 uses 50 to 53 and
// kind 3 uses 60 to 63. The first event plays alone, the next two overlap with the hit delayed,
// and the last follows them. Null when the kind is out of range, the fight is over or nobody
// answers.
HeroShowAction* GameLayer::addSeqPhaseAction1(int kind, int side, int pass) {
    if (fightFinished_ || kind < 1 || kind > 3) return nullptr;
    const int before = kind * 10 + 30;
    HeroShowAction* result = HeroShowAction::generateSequenHeroShowAction(nullptr);
    result->addChildActionForHero(addSeqPhaseAction(before, side, pass));
    if (fightFinished_) return nullptr;

    HeroShowAction* body = HeroShowAction::generateSequenHeroShowAction(nullptr);
    HeroShowAction* start = HeroShowAction::generateCombinHeroShowAction(nullptr);
    disPatchGamePhaseEvent(start, before + 1, side, pass);
    HeroShowAction* hit = HeroShowAction::generateCombinHeroShowAction(nullptr);
    const float frameRate = playerView_->getFrameRate();
    const float delayFrames = static_cast<float>(getDelayFrameInIngBefore(before + 1, side));
    // Turns frames into seconds, so that the hit waits for the skills released at the start event:
    // 12 frames at a rate of 24 give 0.5 s. The player's view supplies the rate for both sides.
    hit->delay = frameRate > 0 ? delayFrames / frameRate : 0.0f;
    disPatchGamePhaseEvent(hit, before + 2, side, pass);
    // The hit is put inside the start node before that node is tested for emptiness; otherwise a
    // hit would be lost whenever nobody answered the start event.
    if (!isEmpty(hit)) start->addChildActionForHero(hit);
    if (!isEmpty(start)) body->addChildActionForHero(start);
    body->addChildActionForHero(addSeqPhaseAction(before + 3, side, pass));
    if (!isEmpty(body)) result->addChildActionForHero(body);
    return isEmpty(result) ? nullptr : result;
}

// --- the phase ---

void GameLayer::startHeroAction() {
    // Computes the whole phase at once and leaves a tree to be played back: order, listeners,
    // opening events, masks, attack passes, decision and ending. If a fighter or its hero is
    // missing it returns with the status and the queue unchanged.
    HeroViewController* player = playerView_.get();
    HeroViewController* enemy = enemyView_.get();
    if (!player || !enemy || !player->getHero() || !enemy->getHero()) return;
    for (const auto& side : {std::make_pair("myHero", player), std::make_pair("enermy", enemy)}) {
        const HeroViewController& v = *side.second;
        addOtherDetail(engine::formatString("ballDetail %s:%d,%d,%d,%d,%d,%d", side.first, v.ballNum(1),
                                            v.ballNum(2), v.ballNum(3), v.ballNum(4), v.ballNum(5), v.ballNum(6)));
    }
    for (const auto& side : {std::make_pair("myHero", player), std::make_pair("enermy", enemy)}) {
        const HeroViewController& v = *side.second;
        const Hero& h = *v.getHero();
        addOtherDetail(engine::formatString("heroDetail %s:%d,%d,%d,%d,%d,%d", side.first, h.getCurHp(), v.shownHp,
                                            static_cast<int>(h.getBaseAttack1()),
                                            static_cast<int>(h.getBaseAttack2()),
                                            static_cast<int>(h.getBaseAttack3()),
                                            static_cast<int>(h.getBaseDefence())));
    }
    showFightInfoLayer();

    // A generator of its own, seeded from the balls of both sides added together, so the same
    // counts give the same phase whichever side is the player. Totals of 3, 2, 0, 1 and 4 for
    // kinds 1 to 5 give 1500 + 800 + 0 + 200 + 400 = 2900. The combo has no part in it.
    CustomerRandom phase;
    uint32_t seed = 0;
    for (int kind = 1; kind <= 5; ++kind)
        seed += static_cast<uint32_t>(player->ballNum(kind) + enemy->ballNum(kind)) * kSeedWeights[kind - 1];
    phase.seed = seed;
    phaseSeed_ = seed;

    fightFinished_ = false;
    // Has to be known before the listeners are listed and the masks drawn, since both follow the
    // attack order.
    playerFirst_ = checkWhoFirst(player, enemy) == 1;
    HeroViewController* first = playerFirst_ ? player : enemy;
    HeroViewController* second = playerFirst_ ? enemy : player;
    const int firstSide = playerFirst_ ? 0 : 1;
    const int secondSide = 1 - firstSide;

    allListeners_->removeAllObjects();
    playerListeners_->removeAllObjects();
    enemyListeners_->removeAllObjects();
    engine::Array* firstQueue = first->getSkillQueue();
    engine::Array* secondQueue = second->getSkillQueue();
    // The skills of both queues are interleaved, starting with the first attacker: queues A1, A2
    // and B1 give A1, B1, A2. The loop runs to the longer queue.
    for (std::size_t i = 0; i < firstQueue->count() || i < secondQueue->count(); ++i) {
        if (i < firstQueue->count()) {
            allListeners_->addObject(firstQueue->at<engine::Object>(i));
            listeners(firstSide)->addObject(firstQueue->at<engine::Object>(i));
        }
        if (i < secondQueue->count()) {
            allListeners_->addObject(secondQueue->at<engine::Object>(i));
            listeners(secondSide)->addObject(secondQueue->at<engine::Object>(i));
        }
    }
    player->getHero()->initBeforeAttack();
    enemy->getHero()->initBeforeAttack();
    // The fighters are added after the skills, so at each event the queued skills answer before
    // the fighters do.
    playerListeners_->addObject(player);
    enemyListeners_->addObject(enemy);
    allListeners_->addObject(first);
    allListeners_->addObject(second);

    HeroShowAction* root = HeroShowAction::generateSequenHeroShowAction(nullptr);
    // The opening events go to both sides. Their order in the tree is the playback order; 21 and
    // 31 let their answers play together, the others one by one.
    for (int event : {1, 10, 20}) root->addChildActionForHero(addSeqPhaseAction(event, 2, 1));
    addComPhaseAction(root, 21, 2, 1);
    for (int event : {22, 30}) root->addChildActionForHero(addSeqPhaseAction(event, 2, 1));
    addComPhaseAction(root, 31, 2, 1);
    root->addChildActionForHero(addSeqPhaseAction(32, 2, 1));

    // Comes after the opening events, so agility and base values are read with whatever the skills
    // changed in them.
    checkHeroBJAndShanBi(&phase);
    // HP at the start of the exchange, after the opening events; decideDuel weighs the damage with
    // it.
    const int hpPlayer = player->getHero()->getCurHp();
    const int hpEnemy = enemy->getHero()->getCurHp();
    const int passes = hasAttackBalls(player) && hasAttackBalls(enemy) ? 2 : 1;

    // Indices 0 to 2 are pass 1 and 3 to 5 pass 2. An entry stays null when nobody answered or the
    // loop stopped before it, so readers must test for null.
    HeroShowAction* playerNodes[6] = {};
    HeroShowAction* enemyNodes[6] = {};
    HeroShowAction** firstNodes = playerFirst_ ? playerNodes : enemyNodes;
    HeroShowAction** secondNodes = playerFirst_ ? enemyNodes : playerNodes;
    if (!checkCurFightFinish()) {
        const int* firstOrder = kindOrder(first->getHero()->getCType());
        const int* secondOrder = kindOrder(second->getHero()->getCType());
        // The two fighters alternate slot by slot, each in the order of its own type. The end of
        // the fight is tested between the two attacks as well, so a beaten fighter doesn't strike
        // back.
        for (int pass = 1; pass <= passes && !fightFinished_; ++pass) {
            for (int slot = 0; slot < 3; ++slot) {
                if (fightFinished_) break;
                const int index = (pass - 1) * 3 + slot;
                firstNodes[index] = addSeqPhaseAction1(firstOrder[slot], firstSide, pass);
                if (fightFinished_) break;
                secondNodes[index] = addSeqPhaseAction1(secondOrder[slot], secondSide, pass);
            }
        }
    }
    // decideDuel sets fightFinished_ itself, so the die action after event 100 is added on this
    // path too.
    if (!fightFinished_) decideDuel(root, playerNodes, enemyNodes, hpPlayer, hpEnemy, &phase);
    root->addChildActionForHero(addSeqPhaseAction(100, 2, 1));
    if (fightFinished_)
        root->addChildActionForHero(HeroShowAction::generateHeroAction(kShowDie, enemy->isDie() ? enemy : player));

    attackQueue_->addObject(root);
    // The lists serve the building of the tree alone; emptying them lets go of the skills and
    // fighters before playback.
    allListeners_->removeAllObjects();
    playerListeners_->removeAllObjects();
    enemyListeners_->removeAllObjects();
    status_ = kStatusAttackPlayback;
}

// Forces a result when nobody fell in the passes. It weighs the damage to choose the winner, works
// out what the winner loses, picks the attack nodes worth showing and rescales their HP changes to
// match. Then it takes all remaining HP from the loser. It works on HP as the passes left it, with
// the HP from before them as weights.
void GameLayer::decideDuel(HeroShowAction* root, HeroShowAction* const (&playerNodes)[6],
                           HeroShowAction* const (&enemyNodes)[6], int hpBeforePlayer, int hpBeforeEnemy,
                           CustomerRandom* random) {
    HeroViewController* player = playerView_.get();
    HeroViewController* enemy = enemyView_.get();
    const SystemConfig& c = *config_;
    for (HeroViewController* view : {player, enemy}) {
        const Hero& h = *view->getHero();
        addOtherDetail(engine::formatString("hpLoss--%d,%d,%d,%d,%d", h.getCurHp(),
                                            view == player ? hpBeforePlayer : hpBeforeEnemy,
                                            h.getRecordedHpChange(), h.getTotalHp(), view->shownHp));
    }
    // Damage dealt per slot, over both passes.
    auto slotTotals = [](HeroShowAction* const (&nodes)[6], int (&slots)[3]) {
        long long total = 0;
        for (int s = 0; s < 3; ++s) {
            int sum = 0;
            for (HeroShowAction* node : {nodes[s], nodes[s + 3]})
                if (node) sum += node->getHpChangeValue();
            // Damage counts as a negative HP change, so the sign is turned: -120 in pass 1 and -80
            // in pass 2 make 200 dealt for that slot.
            slots[s] = -sum;
            total += slots[s];
        }
        return total;
    };
    int playerSlots[3], enemySlots[3];
    long long playerDealt = slotTotals(playerNodes, playerSlots);
    long long enemyDealt = slotTotals(enemyNodes, enemySlots);
    // A total below zero has to become 0 here, because the cast to unsigned below would turn it
    // into a huge number.
    if (playerDealt < 0) {
        engine::log(engine::LogLevel::Warning, "error 1 ** %lld", playerDealt);
        playerDealt = 0;
    }
    if (enemyDealt < 0) {
        engine::log(engine::LogLevel::Warning, "error 2 ** %lld", enemyDealt);
        enemyDealt = 0;
    }
    // Multiplying each side's damage by its own HP tells who would beat the other sooner at this
    // pace, without dividing by a damage that may be 0. Dealing 300 with 1000 HP gives 300000,
    // against 250 with 1100 HP giving 275000, so the first side wins.
    const uint64_t playerProduct = static_cast<uint64_t>(playerDealt) * static_cast<uint64_t>(std::max(hpBeforePlayer, 0));
    const uint64_t enemyProduct = static_cast<uint64_t>(enemyDealt) * static_cast<uint64_t>(std::max(hpBeforeEnemy, 0));
    bool playerWins = playerProduct > enemyProduct;
    // On equal products the first attacker wins in mode 1 and the player in the others. The
    // tutorial line after it overrides both results.
    if (playerProduct == enemyProduct) playerWins = GameData::getInstance()->fightMode == 1 ? playerFirst_ : true;
    if (BattleTutorial::current()->inTutorial()) playerWins = true;

    HeroViewController* winner = playerWins ? player : enemy;
    HeroViewController* loser = playerWins ? enemy : player;
    const int* winnerSlots = playerWins ? playerSlots : enemySlots;
    const int* loserSlots = playerWins ? enemySlots : playerSlots;
    const long long winnerDealt = playerWins ? playerDealt : enemyDealt;
    const long long loserDealt = playerWins ? enemyDealt : playerDealt;
    const uint64_t winnerProduct = playerWins ? playerProduct : enemyProduct;
    const uint64_t loserProduct = playerWins ? enemyProduct : playerProduct;
    const int loserHp = loser->getHero()->getCurHp();
    // The winner never dies: its loss stops at 1 HP.
    long long loss = 0;
    // The loss is what the loser would deal in the time the winner needs to beat it: 275000 / 300
    // = 916. A winner that dealt nothing loses nothing, which also avoids a division by zero. The
    // quotient is compared while still unsigned, so a huge one is capped before the cast.
    if (winnerDealt != 0) {
        const uint64_t quotient = loserProduct / static_cast<uint64_t>(winnerDealt);
        const long long cap = std::max(winner->getHero()->getCurHp() - 1, 0);
        loss = quotient > static_cast<uint64_t>(cap) ? cap : static_cast<long long>(quotient);
    }
    addOtherDetail(engine::formatString(
        "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%llu,%llu", winnerSlots[0], winnerSlots[1], winnerSlots[2],
        loserSlots[0], loserSlots[1], loserSlots[2], loserHp, static_cast<int>(loss), static_cast<int>(winnerDealt),
        static_cast<int>(loserDealt), static_cast<int>(playerDealt), static_cast<int>(enemyDealt),
        static_cast<unsigned long long>(winnerProduct), static_cast<unsigned long long>(loserProduct)));

    const int loserMax = loser->getHero()->getTotalHp();
    // The loser's share of its full HP; the less it has left, the shorter the show tends to be.
    const float ratio = loserMax == 0 ? 0.0f : static_cast<float>(loserHp) / static_cast<float>(loserMax);
    float f1 = c.showFightFactor1;
    if (GameData::getInstance()->fightMode == 3) {
        if (const GuildBossConfig* boss = enemy->getHero()->getBossConfig()) f1 = boss->roundFactor;
    }
    // How many slots the winner's damage needs to pass t. With slots of 50, 80 and 40 and t = 100,
    // 50 isn't enough but 130 is, so the answer is 2. If two slots don't pass it, the answer is 3
    // without a further test.
    auto slotCount = [&](float t) {
        if (static_cast<float>(winnerSlots[0]) > t) return 1;
        if (static_cast<float>(winnerSlots[0] + winnerSlots[1]) > t) return 2;
        return 3;
    };
    HeroShowAction* const* firstNodes = playerFirst_ ? playerNodes : enemyNodes;
    HeroShowAction* const* secondNodes = playerFirst_ ? enemyNodes : playerNodes;
    std::vector<HeroShowAction*> shown;
    // Collects nodes in playback order, the first attacker's before the second's in each slot, and
    // leaves out the null ones.
    auto listSlots = [&](int pass, int count) {
        for (int slot = 0; slot < count; ++slot) {
            const int index = (pass - 1) * 3 + slot;
            if (firstNodes[index]) shown.push_back(firstNodes[index]);
            if (secondNodes[index]) shown.push_back(secondNodes[index]);
        }
    };
    // A close fight gets a long show. With 400 dealt by the loser, a ratio of 0.5 and a factor of
    // 1.5 the bound is 300, so a winner that dealt 200 gets both passes and one that dealt 350
    // gets at most one.
    if (winnerDealt < static_cast<long long>(static_cast<float>(loserDealt) * ratio * f1)) {
        const float t = static_cast<float>(winnerDealt) * c.showFightFactor2;
        const int n = slotCount(t);
        // One share for each fighter, drawn winner first. Pass 1 shows the share r and pass 2
        // shows 1 - r, so a share of 0.4 splits the changes 0.4 to 0.6.
        const float rW = random->rand_float(c.showFightFactor3, c.showFightFactor3_1);
        const float rL = random->rand_float(c.showFightFactor3, c.showFightFactor3_1);
        for (int index = 0; index < 6; ++index) {
            const bool firstPass = index < 3;
            // Nodes of both sides are searched for both fighters, because an attack node can also
            // hold a change on the one who attacks.
            for (HeroShowAction* node : {playerNodes[index], enemyNodes[index]}) {
                if (!node) continue;
                engine::Array* onWinner = engine::Array::create();
                node->getHpChangeList(onWinner, winner);
                for (engine::Object* o : *onWinner)
                    static_cast<HpValueObject*>(o)->setRoundFactor(firstPass ? rW : 1.0f - rW);
                engine::Array* onLoser = engine::Array::create();
                node->getHpChangeList(onLoser, loser);
                for (engine::Object* o : *onLoser)
                    static_cast<HpValueObject*>(o)->setRoundFactor(firstPass ? rL : 1.0f - rL);
            }
        }
        listSlots(1, 3);
        // The second pass is cut after n slots, while the first is listed in full.
        listSlots(2, n);
    } else {
        const float t = ratio * c.showFightFactor4 * static_cast<float>(loserDealt);
        listSlots(1, slotCount(t));
    }
    // The show ends on a hit of the winner that lands.
    auto landsForWinner = [&](HeroShowAction* node) {
        // Trailing attacks of the loser, and winner's attacks whose changes are all 0, are taken
        // off the end. This can empty the list, and then the finishing hit stands in for the whole
        // exchange.
        if (!node->isAttackActionByHero(winner)) return false;
        for (HeroViewController* side : {loser, winner}) {
            engine::Array* list = engine::Array::create();
            node->getHpChangeList(list, side);
            for (engine::Object* o : *list)
                if (static_cast<HpValueObject*>(o)->getValue() > 0) return true;
        }
        return false;
    };
    while (!shown.empty() && !landsForWinner(shown.back())) shown.pop_back();

    // One attack of the winner that takes all the loser's remaining HP in a single change. It is
    // used when the shown nodes hold no change on the loser, so that the show still brings it
    // down.
    auto finishingHit = [&]() {
        HpValueObject* whole = loser->descCurHp(loserHp);
        HeroShowAction* hit = HeroShowAction::addHpChangeAction(
            loser, whole, kAttrHp, kOptDesc, true, static_cast<float>(winner->getHero()->getAttFrame1()), 1,
            winner == player, 0);
        root->addChildActionForHero(
            HeroShowAction::generateCombinHeroShowAction(HeroShowAction::generateAttackAction(winner, 1), hit));
    };
    if (!shown.empty()) {
        // The changes of all shown nodes go into one list per fighter, so that each total is
        // spread over the whole show and not over each attack.
        engine::Array* onLoser = engine::Array::create();
        engine::Array* onWinner = engine::Array::create();
        for (HeroShowAction* node : shown) {
            root->addChildActionForHero(node);
            node->getHpChangeList(onLoser, loser);
            node->getHpChangeList(onWinner, winner);
        }
        if (!onLoser->empty()) heroHpAdjust(onLoser, -loserHp);
        if (!onWinner->empty()) {
            heroHpAdjust(onWinner, static_cast<int>(-loss));
        } else {
            // Nothing shown touches the winner, so its HP stays as it is and the record agrees
            // with what was played.
            loss = 0;
        }
        if (onLoser->empty()) finishingHit();
    } else {
        finishingHit();
        loss = 0;
    }
    // The heroes' HP is changed here, while the tree is being built; playback comes later.
    loser->getHero()->changeCurHp(-loserHp);
    winner->getHero()->changeCurHp(static_cast<int>(-loss));
    fightFinished_ = true;
}

// Scales in two steps: one common factor, then a correction of what rounding left over. Losses of
// 30 and 70 sum to -100, so a total of -250 gives the factor 2.5 and losses of 75 and 175.
void GameLayer::heroHpAdjust(engine::Array* list, int total) {
    if (!list || list->empty()) {
        engine::log("hpchangeArray size i 0 ");
        return;
    }
    const long long sum = signedSum(list);
    addOtherDetail(engine::formatString("heroHpAdjust %d,%lld", total, sum));
    // A sum of 0 can't be scaled to a total, so the values stay and the whole difference is left
    // to the correction.
    const float factor = sum == 0 ? 1.0f : static_cast<float>(total) / static_cast<float>(sum);
    for (engine::Object* object : *list) static_cast<HpValueObject*>(object)->setValueFactor(factor);
    long long now = signedSum(list);
    if (now != total) {
        const long long d = total - now;
        for (engine::Object* object : *list) {
            auto* value = static_cast<HpValueObject*>(object);
            // The whole rest goes to the first value larger than it, so the correction can't turn
            // a loss into a gain or the reverse.
            if (std::llabs(value->getValue()) > std::llabs(d)) {
                // A loss is stored without its sign, so its correction is turned round. If three
                // losses come out as 33 and the total is -100, d is -1 and the first loss grows by
                // 1 to 34.
                value->setModifyValue(static_cast<int>(value->getType() == HpValueObject::kLoss ? -d : d));
                break;
            }
        }
        // Summed again because no value may have been large enough to take the rest; such a
        // mismatch is logged and left.
        now = signedSum(list);
    }
    if (now != total) engine::log(" newValue!=totalValue %d,%lld", total, now);
}

// --- the queue of attack trees ---

int GameLayer::hasAttackAction() {
    // The last argument makes the poll stop after a death.
    return pollShowQueue(curAttack_, attackQueue_.get(), true);
}

void GameLayer::detachShowQueues() {
    // Lets go of the running trees as well as the waiting ones, for attacks, dissolving, the
    // pre-round action and move skills. The queues and listener lists are tested for null and
    // emptied, not released, so they can be filled again.
    curAttack_.reset();
    if (attackQueue_) attackQueue_->removeAllObjects();
    curDis_.reset();
    if (disQueue_) disQueue_->removeAllObjects();
    preRound_.reset();
    moveSkillAction_.reset();
    for (engine::Array* list : {allListeners_.get(), playerListeners_.get(), enemyListeners_.get()})
        if (list) list->removeAllObjects();
}
