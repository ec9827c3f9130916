/*
 * Fills a fighter's battle values from one of several sources and carries its state in and out of
 * records. A player's hero, a battle row, a guild boss row and an endless-cave row end up in the
 * same health, sp, attack and attribute fields; battle and cave rows first pick a narrower loader
 * by isMain. Each loader sets the numbers and then the skill list. During a fight changeCurHp and
 * relive move the health. Two pairs of methods write and apply a round's balls, combo, sp and
 * queued skills, while toDic and createWithDic save and rebuild the fighter as JSON.
 */
#include "battle/Hero.h"

#include <algorithm>
#include <vector>

#include "battle/HeroViewController.h"
#include "battle/SkillActionView.h"
#include "data/AreaConfig.h"
#include "data/EquipmentConfig.h"
#include "data/GuildBossConfig.h"
#include "data/HeroConfig.h"
#include "data/InifiniteCave.h"
#include "data/JsonRead.h"
#include "data/Numbers.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/Skill.h"
#include "data/SoldierConfig.h"
#include "engine/base/Log.h"
#include "pvp/model/PlayData.h"

namespace {

// Hero kinds, soldiers and bosses carry the same attack frames and events.
template <class Row>
void copyAttackFrames(Hero& hero, const Row& row) {
    // Row can be any config type that has these six members by name; a type lacking one fails to
    // compile.
    hero.setAttFrame1(row.attFrame1);
    hero.setAttFrame2(row.attFrame2);
    hero.setAttFrame3(row.attFrame3);
    hero.setAttEvent1(row.attEvent1);
    hero.setAttEvent2(row.attEvent2);
    hero.setAttEvent3(row.attEvent3);
}

}  // namespace

Hero::Hero() = default;

// A kind outside 1 to 3 gives 0, which also zeroes any product it enters; attackMultiplier and
// attFrame fall back the same way.
float Hero::baseAttack(int kind) const {
    switch (kind) {
        case 1:
            return baseAttack1;
        case 2:
            return baseAttack2;
        case 3:
            return baseAttack3;
        default:
            return 0.0f;
    }
}

float Hero::attackMultiplier(int kind) const {
    switch (kind) {
        case 1:
            return att1Factor;
        case 2:
            return att2Factor;
        case 3:
            return att3Factor;
        default:
            return 0.0f;
    }
}

int Hero::attFrame(int kind) const {
    switch (kind) {
        case 1:
            return attFrame1;
        case 2:
            return attFrame2;
        case 3:
            return attFrame3;
        default:
            return 0;
    }
}

int Hero::attackAttributeType(int kind) const {
    switch (kind) {
        case 2:
            return attackAttributeType2;
        case 3:
            return attackAttributeType3;
        // Unlike the other lookups by kind, an unknown kind gets the first kind's attribute here
        // rather than 0.
        default:
            return attackAttributeType1;
    }
}

// Copies what the growth row's hero kind supplies: identity, attributes, attack frames and art.
// Without a row or a kind it logs and leaves all of these fields as they were, and the calling
// loader carries on with the numbers it reads itself.
void Hero::takeHeroKind(const PlayerHeroConfig* heroRow) {
    const HeroConfig* kind = heroRow ? heroRow->getConfig() : nullptr;
    if (!kind) {
        engine::log("Hero: no hero kind for growth row %d", heroRow ? heroRow->id : -1);
        return;
    }
    cType = kind->cType;
    flyer = kind->flyer;
    configId = kind->id;
    heroAttributeType = kind->attr;
    // These are the kind's own attack attributes. Worn equipment may replace them, so this must
    // run before refreshEquipmentAttributeForAttack or the items' attributes would be overwritten.
    attackAttributeType1 = kind->dAttr;
    attackAttributeType2 = kind->sAttr;
    attackAttributeType3 = kind->mAttr;
    copyAttackFrames(*this, *kind);
    aniName = kind->getAni();
    imageName = kind->getHeadImage(0);
}

// The hero starts at full health with no sp. Both attack factors are fixed at 1, where the battle
// and boss loaders read them from their rows. The last parameter is ignored.
bool Hero::initWithPlayerHero(PlayerHero* hero, int side, bool) {
    if (!hero) return false;
    enermyAttackFactor = 1.0f;
    heroAttackFactor = 1.0f;
    isSoldier = false;
    curSide = side;
    playerHero.reset(hero);
    gid = hero->gid;
    level = hero->level;
    const PlayerHeroConfig* row = hero->getConfig();
    takeHeroKind(row);
    totalHp = curHp = maxReHp = hero->getMaxHP();
    totalSp = hero->getMaxSP();
    curSp = 0;
    baseAttack1 = static_cast<float>(hero->getAttack1());
    baseAttack2 = static_cast<float>(hero->getAttack2());
    baseAttack3 = static_cast<float>(hero->getAttack3());
    baseDefence = static_cast<float>(hero->getDefence());
    baseAgility = hero->getAgility();
    dexterity = hero->getDexterity();
    // The multipliers per attack kind come from the growth row alone; without one they keep their
    // earlier values.
    if (row) {
        att3Factor = row->att3Factor;
        att2Factor = row->att2Factor;
        att1Factor = row->att1Factor;
    }
    // The order matters, since a later item wins over an earlier one. With a weapon whose dAttr is
    // 2, armor with 0 and accessories with 5, attackAttributeType1 goes to 2, stays 2, and ends as
    // 5.
    Equipment* worn[] = {hero->weapon.get(), hero->armor.get(), hero->accessories.get()};
    weapon.reset(worn[0]);
    armor.reset(worn[1]);
    accessories.reset(worn[2]);
    for (Equipment* item : worn) {
        if (item) refreshEquipmentAttributeForAttack(item);
    }
    // A new array is filled instead of sharing the source, so adding or removing entries here
    // leaves the player's own list alone. A null source gives an empty list, not a null one.
    skillList.reset(engine::Array::create());
    const engine::Array* source = side != 0 ? hero->getOwnSkills() : hero->getSkillList();
    if (source) skillList->addObjectsFromArray(source);
    return true;
}

// Zero on an item means it has no say in that attack kind, so the attribute set earlier remains.
void Hero::refreshEquipmentAttributeForAttack(Equipment* equipment) {
    const EquipmentConfig* kind = equipment ? equipment->getConfig() : nullptr;
    if (!kind) return;
    if (kind->dAttr != 0) attackAttributeType1 = kind->dAttr;
    if (kind->sAttr != 0) attackAttributeType2 = kind->sAttr;
    if (kind->mAttr != 0) attackAttributeType3 = kind->mAttr;
}

// isMain decides which table charID points into: hero growth rows or soldier rows. A missing row
// is logged and returns false before any field of this hero has been changed.
bool Hero::initWithBattleHero(BattleConfig* row, int number) {
    if (!row) return false;
    if (row->isMain) {
        auto* heroRow = configRow<PlayerHeroConfig>("PlayerHeroConfig", row->charID);
        if (!heroRow) {
            engine::log("Hero: battle row %d names the missing hero row %d", row->id, row->charID);
            return false;
        }
        return initWithNPCHeroConfig(heroRow, row, number);
    }
    auto* soldierRow = configRow<SoldierConfig>("SoldierConfig", row->charID);
    if (!soldierRow) {
        engine::log("Hero: battle row %d names the missing soldier row %d", row->id, row->charID);
        return false;
    }
    return initWithNPCSoldierConfig(soldierRow, row, number);
}

void Hero::takeBattleFactors(const BattleConfig* row) {
    enermyAttackFactor = row->enermyAttackFactor;
    heroAttackFactor = row->heroAttackFactor;
}

bool Hero::initWithNPCHeroConfig(PlayerHeroConfig* heroRow, BattleConfig* row, int) {
    if (!heroRow || !row) return false;
    takeBattleFactors(row);
    curSide = 1;
    isSoldier = false;
    npcHeroConfig.reset(heroRow);
    // Set before the stat getters below, which all take the level as their argument.
    level = row->charLv;
    totalHp = curHp = maxReHp = heroRow->getMaxHp(level);
    totalSp = heroRow->getMaxSp(level);
    curSp = 0;
    baseAttack1 = static_cast<float>(heroRow->getAttack1(level));
    baseAttack2 = static_cast<float>(heroRow->getAttack2(level));
    baseAttack3 = static_cast<float>(heroRow->getAttack3(level));
    baseDefence = static_cast<float>(heroRow->getDefence(level));
    baseAgility = heroRow->getAgility(level);
    dexterity = heroRow->getDexterity(level);
    takeHeroKind(heroRow);
    initNPCSkill(row);
    return true;
}

bool Hero::initWithNPCSoldierConfig(SoldierConfig* soldierRow, BattleConfig* row, int) {
    if (!soldierRow || !row) return false;
    takeBattleFactors(row);
    curSide = 1;
    isSoldier = true;
    soldierAtkType = soldierRow->atkType;
    soldierConfig.reset(soldierRow);
    level = row->charLv;
    configId = soldierRow->id;
    cType = soldierRow->cType;
    flyer = soldierRow->flyer;
    totalHp = curHp = maxReHp = soldierRow->getMaxHp(level);
    totalSp = soldierRow->getMaxSp(level);
    curSp = 0;
    // A soldier has a single attribute and a single attack value, so all three attack kinds share
    // them and the lookups by kind need no special case for soldiers.
    heroAttributeType = attackAttributeType1 = attackAttributeType2 = attackAttributeType3 = soldierRow->attr;
    baseAttack1 = baseAttack2 = baseAttack3 = static_cast<float>(soldierRow->getAttack1(level));
    baseDefence = static_cast<float>(soldierRow->getDefence(level));
    baseAgility = soldierRow->getAgility(level);
    dexterity = soldierRow->getDexterity(level);
    aniName = soldierRow->getAni();
    imageName = soldierRow->getImage();
    copyAttackFrames(*this, *soldierRow);
    initNPCSkill(row);
    return true;
}

// Replaces the skill list with up to three skills, pairing ids and rates by position. The array
// references accept the callers' braced lists and reject a fourth entry at compile time.
void Hero::addRowSkills(const int (&ids)[3], const int (&rates)[3], int firstGid, int skillLevel) {
    skillList.reset(engine::Array::create());
    for (int i = 0; i < 3; ++i) {
        // A slot counts as empty when either its id or its rate is zero or negative.
        if (ids[i] <= 0 || rates[i] <= 0) continue;
        Skill* skill = Skill::create();
        skill->configID = ids[i];
        // The gid follows the slot, not the number of skills added. With firstGid 40 and the
        // middle slot empty, the two skills get 40 and 42. changeByDic finds queued skills by this
        // gid, so the numbering must not depend on which slots are filled.
        skill->gid = firstGid + i;
        skill->level = skillLevel;
        skill->rate = rates[i];
        skillList->addObject(skill);
    }
}

void Hero::initNPCSkill(BattleConfig* row) {
    if (!row) return;
    // Integer division gives one skill level per ten character levels, with 1 as the replacement
    // for zero: level 25 gives 2, while level 7 gives 0 and becomes 1.
    int skillLevel = row->charLv / 10;
    if (skillLevel == 0) skillLevel = 1;
    addRowSkills({row->sk1, row->sk2, row->sk3}, {row->skr1, row->skr2, row->skr3}, row->id, skillLevel);
}

// Loads a boss that may already be wounded. The middle int parameter is ignored.
bool Hero::initWithGuildBoss(GuildBossConfig* bossRow, int, int currentHp) {
    if (!bossRow) return false;
    enermyAttackFactor = bossRow->enermyAttackFactor;
    heroAttackFactor = bossRow->heroAttackFactor;
    cType = bossRow->cType;
    flyer = bossRow->flyer;
    soldierAtkType = bossRow->atkType;
    configId = bossRow->id;
    level = bossRow->level;
    totalHp = bossRow->maxHp;
    totalSp = bossRow->maxSp;
    attackImmunity = bossRow->attackImmunity;
    // Bosses count as soldiers, so code that checks isSoldier treats both alike.
    isSoldier = true;
    curSide = 1;
    bossConfig.reset(bossRow);
    // Health comes from the caller, the total from the row. With maxHp 50000 and currentHp 12000,
    // totalHp is 50000 while curHp and maxReHp are both 12000.
    curHp = maxReHp = currentHp;
    curSp = 0;
    heroAttributeType = attackAttributeType1 = attackAttributeType2 = attackAttributeType3 = bossRow->attr;
    baseAttack1 = baseAttack2 = baseAttack3 = static_cast<float>(bossRow->atk);
    baseDefence = static_cast<float>(bossRow->defense);
    baseAgility = bossRow->agility;
    dexterity = bossRow->dexterity;
    copyAttackFrames(*this, *bossRow);
    aniName = bossRow->getAni();
    imageName = bossRow->getImage();
    initBossSkill(bossRow);
    return true;
}

void Hero::initBossSkill(GuildBossConfig* bossRow) {
    if (!bossRow) return;
    // A boss's level is used as the skill level directly, not divided by ten as in initNPCSkill;
    // only zero is raised to 1.
    const int skillLevel = bossRow->level == 0 ? 1 : bossRow->level;
    addRowSkills({bossRow->sk1, bossRow->sk2, bossRow->sk3}, {bossRow->skr1, bossRow->skr2, bossRow->skr3},
                 bossRow->id, skillLevel);
}

// isMain has three meanings in a cave row: 0 and 1 stand for the two cases of an ordinary battle
// row, 2 for a boss. Any other value loads nothing and returns false.
bool Hero::initWithInifinite(InifiniteCave* row) {
    if (!row) return false;
    switch (row->isMain) {
        case 0:
        case 1:
            // The converted row goes through the normal battle loader, which picks hero or soldier
            // and also returns false if the conversion gives null.
            return initWithBattleHero(row->copyToBC(), 0);
        case 2: {
            auto* boss = configRow<GuildBossConfig>("GuildBossConfig", row->charID);
            if (!boss) {
                engine::log("Hero: endless-cave row %d names the missing boss row %d", row->id, row->charID);
                return false;
            }
            // Passing the row's own maximum makes a cave boss start at full health.
            return initWithGuildBoss(boss, 0, boss->maxHp);
        }
        default:
            return false;
    }
}

// Adds d to the health and keeps the result between 0 and totalHp. With 80 of 100, a change of 50
// gives 100 and a change of -200 gives 0.
void Hero::changeCurHp(int d) {
    // The sum is made in 64 bits because an int sum could overflow before the clamp sees it.
    const long long next = static_cast<long long>(curHp) + d;
    // The inner max keeps the upper bound at 0 or above; std::clamp is undefined when its upper
    // bound lies below its lower one.
    curHp = static_cast<int>(std::clamp<long long>(next, 0, std::max(totalHp, 0)));
}

// The amount is added, not assigned: a hero at 0 ends with hp, while one at 30 of 100 given 50
// ends at 80. Sp is emptied in both cases.
void Hero::relive(int hp) {
    // A living hero must not pass its maximum either.
    changeCurHp(std::min(hp, totalHp));
    curSp = 0;
}

// Records this side's round for changeByPlayData to apply on another Hero. Does nothing without a
// view or a record.
void Hero::generatePlayData(HeroViewController* view, const std::shared_ptr<model::PlayData>& data) const {
    if (!view || !data) return;
    auto balls = std::make_shared<std::vector<int>>();
    // Positions are the format: indexes 0 to 4 hold the counts of ball kinds 1 to 5, index 5 the
    // sp and index 6 the gid. The reader goes by index, so new values belong at the end.
    for (int kind = 1; kind <= 5; ++kind) balls->push_back(view->ballNum(kind));
    balls->push_back(curSp);
    balls->push_back(gid);
    data->setBalls(balls);
    data->setCombo(view->getCombo());
    auto skills = std::make_shared<std::vector<int>>();
    // Queued skills are stored in queue order as indexes into the view's skill views, so both
    // sides must hold those views in the same order. A queued object that is not among them is
    // left out.
    for (engine::Object* queued : *view->getSkillQueue()) {
        const std::size_t index = view->getSkillViews()->indexOfObject(queued);
        if (index != engine::Array::npos) skills->push_back(static_cast<int>(index));
    }
    data->setSkills(skills);
}

// Takes over ball counts, combo, sp and queued skills; health is not touched.
void Hero::changeByPlayData(const std::shared_ptr<model::PlayData>& data, HeroViewController* view) {
    if (!data || !view) return;
    const std::shared_ptr<std::vector<int>> balls = data->getBalls();
    // Without a ball list the whole record is dropped, its combo and skills included.
    if (!balls) {
        engine::log("Hero: the opponent's round record has no ball list; ignored");
        return;
    }
    // Reads past the end of a short list count as 0 instead of going out of bounds.
    auto entry = [&balls](std::size_t index) { return index < balls->size() ? (*balls)[index] : 0; };
    for (int kind = 1; kind <= 5; ++kind)
        view->changeBallNum(kind, entry(static_cast<std::size_t>(kind - 1)));
    // Kind 6 is the combo in changeBallNum; kinds 1 to 5 are the real balls.
    view->changeBallNum(6, data->getCombo());
    // Sp from the record is held between 0 and this hero's own totalSp, and a list without a sixth
    // entry gives 0.
    curSp = balls->size() >= 6 ? std::clamp(entry(5), 0, std::max(totalSp, 0)) : 0;
    if (const std::shared_ptr<std::vector<int>> skills = data->getSkills()) {
        for (int index : *skills) {
            // Must come before the cast below, which would turn -1 into a huge unsigned index.
            if (index < 0) continue;
            auto* skill = dynamic_cast<SkillActionView*>(
                view->getSkillViews()->objectAtIndex(static_cast<std::size_t>(index)));
            if (skill) view->addSkill(skill);
        }
    }
}

void Hero::toDic(Json::Value& dic) const {
    dic["type"] = type;
    dic["curSide"] = curSide;
    dic["aniName"] = aniName;
    dic["imageName"] = imageName;
    dic["configId"] = configId;
    dic["gid"] = gid;
    // The four base values are floats here but are written as whole numbers, so a fraction does
    // not survive the round trip: 12.7 comes back as 12.
    dic["baseAttack1"] = truncateToInt(baseAttack1);
    dic["baseAttack2"] = truncateToInt(baseAttack2);
    dic["baseAttack3"] = truncateToInt(baseAttack3);
    dic["baseDefence"] = truncateToInt(baseDefence);
    // Each key must match the one createWithDic reads. A new int field needs an entry in both
    // tables. isSoldier is written as 0 or 1 to fit this table.
    const std::pair<const char*, int> numbers[] = {{"heroAttributeType", heroAttributeType},
                                                   {"attackAttributeType1", attackAttributeType1},
                                                   {"attackAttributeType2", attackAttributeType2},
                                                   {"attackAttributeType3", attackAttributeType3},
                                                   {"totalHp", totalHp},
                                                   {"curHp", curHp},
                                                   {"maxReHp", maxReHp},
                                                   {"totalSp", totalSp},
                                                   {"curSp", curSp},
                                                   {"baseAgility", baseAgility},
                                                   {"dexterity", dexterity},
                                                   {"isSoldier", isSoldier ? 1 : 0},
                                                   {"soldierAtkType", soldierAtkType},
                                                   {"attFrame1", attFrame1},
                                                   {"attFrame2", attFrame2},
                                                   {"attFrame3", attFrame3},
                                                   {"attEvent1", attEvent1},
                                                   {"attEvent2", attEvent2},
                                                   {"attEvent3", attEvent3},
                                                   {"cType", cType},
                                                   {"flyer", flyer},
                                                   {"level", level}};
    for (const auto& number : numbers) dic[number.first] = number.second;
    // An empty list writes no key at all; createWithDic still gives the rebuilt hero an empty
    // list.
    if (skillList && !skillList->empty()) {
        Json::Value list(Json::arrayValue);
        for (engine::Object* object : *skillList) {
            if (auto* skill = dynamic_cast<Skill*>(object)) {
                Json::Value entry(Json::objectValue);
                skill->toDic(entry);
                list.append(entry);
            }
        }
        dic["skillList"] = list;
    }
    const std::pair<const char*, Equipment*> items[] = {
        {"weapon", weapon.get()}, {"armor", armor.get()}, {"accessories", accessories.get()}};
    for (const auto& item : items) {
        // An empty slot gets no key, which the reader sees as null and skips.
        if (!item.second) continue;
        Json::Value entry(Json::objectValue);
        item.second->toDic(entry);
        dic[item.first] = entry;
    }
}

namespace {

float readJsonFloat(const Json::Value& dic, const char* key) {
    // On a const value the lookup returns a null value for a missing key and inserts nothing, so
    // missing and non-numeric entries both end as 0.
    const Json::Value& value = dic[key];
    return value.isNumeric() ? static_cast<float>(value.asDouble()) : 0.0f;
}

std::string readJsonText(const Json::Value& dic, const char* key) {
    const Json::Value& value = dic[key];
    return value.isString() ? value.asString() : std::string();
}

}  // namespace

// Rebuilds a fighter from what toDic wrote. Input that is not an object returns the hero as
// create() made it, because looking up keys in an array or a plain value is an error in JsonCpp.
Hero* Hero::createWithDic(const Json::Value& dic) {
    Hero* hero = create();
    if (!dic.isObject()) return hero;
    hero->type = readJsonInt(dic, "type");
    hero->curSide = readJsonInt(dic, "curSide");
    hero->aniName = readJsonText(dic, "aniName");
    hero->imageName = readJsonText(dic, "imageName");
    hero->configId = readJsonInt(dic, "configId");
    hero->gid = readJsonInt(dic, "gid");
    hero->baseAttack1 = readJsonFloat(dic, "baseAttack1");
    hero->baseAttack2 = readJsonFloat(dic, "baseAttack2");
    hero->baseAttack3 = readJsonFloat(dic, "baseAttack3");
    hero->baseDefence = readJsonFloat(dic, "baseDefence");
    // Pairs each key with a pointer to the int member it fills, so one loop can read them all.
    // isSoldier is a bool, does not fit this type and is read separately.
    const std::pair<const char*, int Hero::*> numbers[] = {
        {"heroAttributeType", &Hero::heroAttributeType},
        {"attackAttributeType1", &Hero::attackAttributeType1},
        {"attackAttributeType2", &Hero::attackAttributeType2},
        {"attackAttributeType3", &Hero::attackAttributeType3},
        {"totalHp", &Hero::totalHp},
        {"curHp", &Hero::curHp},
        {"maxReHp", &Hero::maxReHp},
        {"totalSp", &Hero::totalSp},
        {"curSp", &Hero::curSp},
        {"baseAgility", &Hero::baseAgility},
        {"dexterity", &Hero::dexterity},
        {"soldierAtkType", &Hero::soldierAtkType},
        {"attFrame1", &Hero::attFrame1},
        {"attFrame2", &Hero::attFrame2},
        {"attFrame3", &Hero::attFrame3},
        {"attEvent1", &Hero::attEvent1},
        {"attEvent2", &Hero::attEvent2},
        {"attEvent3", &Hero::attEvent3},
        {"cType", &Hero::cType},
        {"flyer", &Hero::flyer},
        {"level", &Hero::level}};
    for (const auto& number : numbers) hero->*number.second = readJsonInt(dic, number.first);
    hero->isSoldier = readJsonInt(dic, "isSoldier") != 0;
    hero->skillList.reset(engine::Array::create());
    const Json::Value& skills = dic["skillList"];
    if (skills.isArray()) {
        for (const Json::Value& entry : skills) hero->skillList->addObject(Skill::initWithDic(entry));
    }
    const std::pair<const char*, engine::Retained<Equipment> Hero::*> items[] = {
        {"weapon", &Hero::weapon}, {"armor", &Hero::armor}, {"accessories", &Hero::accessories}};
    for (const auto& item : items) {
        const Json::Value& entry = dic[item.first];
        // An absent or null entry leaves the slot as it is, so no empty item is created for it.
        if (!entry.isNull()) (hero->*item.second).reset(Equipment::initWithDic(entry));
    }
    return hero;
}

// Writes the round as keyed JSON for changeByDic, the counterpart of the positional record in
// generatePlayData. Queued skills are named by gid here, not by index, so the order of the skill
// views does not matter.
void Hero::generateChangeDic(HeroViewController* view, Json::Value& dic) const {
    if (!view) return;
    dic["curHp"] = curHp;
    dic["curSp"] = curSp;
    dic["gid"] = gid;
    for (int kind = 1; kind <= 5; ++kind) dic["ball" + std::to_string(kind)] = view->ballNum(kind);
    dic["ballCombo"] = view->getCombo();
    // With nothing queued the key is left out, and the reader then stops at its array check.
    if (view->getSkillQueue()->empty()) return;
    Json::Value queued(Json::arrayValue);
    for (engine::Object* object : *view->getSkillQueue()) {
        auto* skillView = dynamic_cast<SkillActionView*>(object);
        if (skillView && skillView->getSkill()) queued.append(skillView->getSkill()->gid);
    }
    dic["skillToUse"] = queued;
}

// Applies sp, ball counts, combo and queued skills, in that order. Current health is not taken
// from the message.
void Hero::changeByDic(const Json::Value& dic, HeroViewController* view) {
    if (!view || !dic.isObject()) return;
    curSp = std::clamp(readJsonInt(dic, "curSp"), 0, std::max(totalSp, 0));
    for (int kind = 1; kind <= 5; ++kind) {
        const std::string key = "ball" + std::to_string(kind);
        view->changeBallNum(kind, readJsonInt(dic, key.c_str()));
    }
    view->changeBallNum(6, readJsonInt(dic, "ballCombo"));
    const Json::Value& queued = dic["skillToUse"];
    if (!queued.isArray()) return;
    for (const Json::Value& entry : queued) {
        // An entry that is not a number is skipped and the rest of the queue still applies.
        if (!entry.isNumeric()) continue;
        const int wanted = truncateToInt(entry.asDouble());
        // Finds the view whose skill has the wanted gid and queues the first match only. A gid
        // that no view carries is passed over silently, and entries are handled in message order,
        // which keeps the sender's queue order.
        for (engine::Object* object : *view->getSkillViews()) {
            auto* skillView = dynamic_cast<SkillActionView*>(object);
            if (skillView && skillView->getSkill() && skillView->getSkill()->gid == wanted) {
                view->addSkill(skillView);
                break;
            }
        }
    }
}
