/*
 * Converts a player record between its AMF form and live objects, and answers questions about it:
 * which cards are owned, worn or already seen, how many timed attempts are left and how much room
 * the bags have. Reading and writing are two halves that must agree on key names. A record
 * carrying the host's uuid is merged into the existing host object, so lists and maps absent from
 * a reply stay as they were. The containers may be null: the queries allow for that, and the add
 * methods create them on demand.
 */
#include "data/Player.h"

#include <cmath>

#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/EquipmentConfig.h"
#include "data/GameConfig.h"
#include "data/Guild.h"
#include "data/ModelContext.h"
#include "data/Numbers.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/RecordFields.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "net/amf/OrnASObject.h"
#include "util/Utilities.h"

namespace orn {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kMaxStars = 3;
// skillInfo holds three sets of three slots, so set 1 occupies parts 3 to 5.
constexpr std::size_t kSkillSlots = 9;

bool isObject(const OrnASObject* node) {
    return node && node->getType() == kTypeObject;
}

// A card list of the reply: a present key always replaces the list; children that are not objects
// are skipped so that no default card appears.
template <typename Card>
void readCards(const OrnASObject* object, const char* key, engine::Retained<engine::Array>& field,
               Card* (*read)(const OrnASObject*)) {
    const OrnASObject* value = object->valueForKey(key);
    if (!value) return;
    engine::Array* children = value->getChildren();
    // A value without children still produces an empty list, which clears the cards held before.
    // Only an absent key leaves them alone.
    engine::Array* cards = engine::Array::createWithCapacity(children ? children->count() : 0);
    if (children) {
        for (engine::Object* child : *children) {
            // The cast is unchecked: it relies on the children of a node being nodes themselves.
            // The type test on the next line is about the AMF type, not the C++ class.
            auto* node = static_cast<const OrnASObject*>(child);
            if (!isObject(node)) continue;
            if (Card* card = read(node)) cards->addObject(card);
        }
    }
    field.reset(cards);
}

// Containers are replaced only by a value with a member list; anything else keeps the old one.
template <typename Container>
void replaceIfRead(Container* read, engine::Retained<Container>& field) {
    if (read) field.reset(read);
}

void readIntegerList(const OrnASObject* object, const char* key, engine::Retained<engine::Array>& field) {
    replaceIfRead(GameConfig::createIntegerArray(object->valueForKey(key)), field);
}

void readIntegerMap(const OrnASObject* object, const char* key, engine::Retained<engine::Dictionary>& field) {
    replaceIfRead(GameConfig::createIntegerValueKey(object->valueForKey(key)), field);
}

void readTextMap(const OrnASObject* object, const char* key, engine::Retained<engine::Dictionary>& field) {
    replaceIfRead(GameConfig::createStringValueKey(object->valueForKey(key)), field);
}

// "createTime": null 0, a double unchanged, a text in single precision, other values their integer
// in single precision.
void readCreateTime(const OrnASObject* object, double& field) {
    // An absent key leaves the field unchanged, which matters when a partial record is merged into
    // the host.
    if (const OrnASObject* value = object->valueForKey("createTime")) field = value->getDoubleValue();
}

// Writer nodes.
void addInt(OrnASObject* object, const char* key, int value) {
    appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>(key, value, 0));
}

void addText(OrnASObject* object, const char* key, const std::string& text) {
    appendAmfArgument(object, OrnASObject::objectWithKeyAndValueForString(key, text.c_str()));
}

OrnASObject* doubleNode(const char* key, double value) {
    // The integer 0 is a placeholder that setValue replaces with the double.
    OrnASObject* node = OrnASObject::objectWithInt(0);
    node->setValue<double>(value, 0);
    setValueKey(node, key);
    return node;
}

void addDouble(OrnASObject* object, const char* key, double value) {
    appendAmfArgument(object, doubleNode(key, value));
}

// A 64-bit time travels as a double of the same seconds, which the 32-bit reading gives back.
void addTime(OrnASObject* object, const char* key, int64_t value) {
    // A double represents whole numbers exactly up to 2^53, far beyond a time in seconds, so the
    // conversion loses nothing in practice.
    addDouble(object, key, static_cast<double>(value));
}

void addBool(OrnASObject* object, const char* key, bool value) {
    OrnASObject* node = OrnASObject::objectWithInt(0);
    node->setValue<bool>(value, 0);
    setValueKey(node, key);
    appendAmfArgument(object, node);
}

template <typename Card>
void addCards(OrnASObject* object, const char* key, const engine::Array* cards) {
    // A null list writes no key at all, and readCards then keeps what it has. An empty list does
    // write its key, which reads back as an empty list.
    if (!cards) return;
    OrnASObject* list = OrnASObject::objectArrayWithCapacity(4);
    setValueKey(list, key);
    for (engine::Object* item : *cards)
        if (auto* card = dynamic_cast<const Card*>(item)) appendAmfArgument(list, card->generateASObject());
    appendAmfArgument(object, list);
}

// The list must not be null; generateASObject tests that before calling. An entry that is not an
// Integer is written as 0 instead of being dropped, so the later entries keep their positions.
void addIntegerList(OrnASObject* object, const char* key, const engine::Array* list) {
    OrnASObject* node = OrnASObject::objectArrayWithCapacity(4);
    setValueKey(node, key);
    for (engine::Object* item : *list) {
        auto* box = dynamic_cast<const engine::Integer*>(item);
        appendAmfArgument(node, OrnASObject::objectWithInt(box ? box->getValue() : 0));
    }
    appendAmfArgument(object, node);
}

// An anonymous AMF object whose members are the entries: the AMF3 writer keeps member names of
// objects but drops those of arrays.
void addMap(OrnASObject* object, const char* key, const engine::Dictionary* map) {
    OrnASObject* node = OrnASObject::objectWithoutClassName(4);
    setValueKey(node, key);
    for (const auto& entry : *map) {
        if (entry.first.empty()) {
            // An unnamed member would end the object in the stream and lose what follows.
            engine::log(engine::LogLevel::Warning, "player: %s entry without a key not saved", key);
            continue;
        }
        // One writer serves both the count maps and the text map by looking at the boxed type of
        // the entry. A value that is neither an Integer nor a String is left out.
        if (auto* number = dynamic_cast<const engine::Integer*>(entry.second))
            appendAmfArgument(
                node, OrnASObject::objectWithKeyAndValues<int>(entry.first.c_str(), number->getValue(), 0));
        else if (auto* text = dynamic_cast<const engine::String*>(entry.second))
            appendAmfArgument(
                node, OrnASObject::objectWithKeyAndValueForString(entry.first.c_str(), text->getCString()));
    }
    appendAmfArgument(object, node);
}

bool hasEntries(const engine::Dictionary* map) {
    return map && !map->empty();
}

// Lets the capacity checks treat a missing list like an empty one.
int countOf(const engine::Array* list) {
    return list ? static_cast<int>(list->count()) : 0;
}

// Compares the boxed numbers, because two Integer objects holding the same value are still
// different objects.
bool listHolds(const engine::Array* list, int value) {
    if (!list) return false;
    for (engine::Object* item : *list) {
        auto* box = dynamic_cast<const engine::Integer*>(item);
        if (box && box->getValue() == value) return true;
    }
    return false;
}

// A missing map and a missing key both count as 0, so callers need no test of their own before
// asking.
int mapCount(const engine::Dictionary* map, const std::string& key) {
    if (!map) return 0;
    auto* count = map->get<engine::Integer>(key);
    return count ? count->getValue() : 0;
}

// Compares whole parts as numbers: in "3,17,20" the id 17 is found but 7 is not, which a plain
// substring search would get wrong.
bool splitHolds(const std::string& text, int id) {
    if (text.empty()) return false;
    for (const std::string& part : quillfen_split(text, ","))
        if (engine::parseLeadingInt(part.c_str()) == id) return true;
    return false;
}

// Nine skill gids when "skillInfo" has exactly nine parts.
bool skillSlots(const std::string& skillInfo, std::vector<std::string>& parts) {
    if (skillInfo.empty()) return false;
    // parts is overwritten even when the count turns out wrong, so callers may use it only after a
    // true result.
    parts = quillfen_split(skillInfo, ",");
    return parts.size() == kSkillSlots;
}

// Returns 2 when a card of the kind is owned now, 1 when the kind was seen but no such card is
// owned, and 0 otherwise. owned must not be null, while seenKinds may be.
int discovery(const engine::Array* seenKinds, const engine::Array* owned, int kind,
              int (*kindOf)(engine::Object*)) {
    // Tested before the owned cards, so an empty seen list gives 0 whatever is owned. createPlayer
    // and the add methods therefore record a kind together with its card.
    if (!seenKinds || seenKinds->empty()) return 0;
    for (engine::Object* card : *owned)
        if (kindOf(card) == kind) return 2;
    return listHolds(seenKinds, kind) ? 1 : 0;
}

// Has the signature that discovery expects, so that one search can serve both card classes.
int equipmentKind(engine::Object* card) {
    auto* item = dynamic_cast<Equipment*>(card);
    return item ? item->configID : 0;
}

int skillKind(engine::Object* card) {
    auto* skill = dynamic_cast<Skill*>(card);
    return skill ? skill->configID : 0;
}

}  // namespace

// Derives the attempts from one timestamp instead of a stored counter: a full period since the
// clock is worth one attempt, up to the maximum. With 30 minutes, a maximum of 5 and 4000 seconds
// elapsed, the period is 1800, so 4000 / 1800 gives 2 attempts and the next one comes in 1800 -
// 400 = 1400 seconds.
AttemptCount countAttempts(int64_t clock, int maximum, int minutes, double now) {
    AttemptCount count;
    const int64_t period = static_cast<int64_t>(minutes) * 60;
    // Returning here keeps the divisions below from dividing by zero. Without a recovery period
    // the attempts count as full and secondsToNext keeps its initial value.
    if (period <= 0) {
        count.available = maximum;
        return count;
    }
    // The clock is taken as unsigned, so a negative clock lies far in the future: saturate.
    const int64_t elapsed = truncateToInt(now - static_cast<double>(static_cast<uint64_t>(clock)));
    int64_t available = elapsed / period;
    // The upper limit is applied before the lower one, so a negative maximum ends as 0 instead of
    // a negative count.
    if (available > maximum) available = maximum;
    if (available < 0) available = 0;
    count.available = static_cast<int>(available);
    // Set only while something is left to recover. For a clock slightly ahead of now the remainder
    // is negative and lengthens the wait: 100 seconds ahead with a period of 1800 gives 1800 + 100
    // = 1900.
    if (count.available < maximum) count.secondsToNext = static_cast<float>(period - elapsed % period);
    return count;
}

// A record of the host updates the installed host in place, so pointers held elsewhere stay valid
// and see the new values. Other records become a new player. A missing record gives null.
Player* Player::generateByAmf(const OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    Player* host = ModelContext::hostPlayer();
    const OrnASObject* uuid = object->valueForKey("uuid");
    // The host's uuid must not be empty, otherwise a host that has no uuid yet would absorb
    // records whose uuid is empty too.
    if (host && uuid && !host->uuid.empty() && uuid->getStringValue() == host->uuid) {
        host->readFrom(object);
        return host;
    }
    return generateOtherByAmf(object);
}

// Does not look at the host, so even a record with the host's uuid becomes a separate object and
// the live player stays untouched. The result is autoreleased: a caller that keeps it must retain
// it.
Player* Player::generateOtherByAmf(const OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* player = new Player();
    player->autorelease();
    player->readFrom(object);
    return player;
}

// Serves a fresh player and the live host alike. The key names must match those in
// generateASObject, or a saved value is lost on the next load. A new persistent field therefore
// needs a line in both methods.
void Player::readFrom(const OrnASObject* object) {
    using namespace record_fields;
    GameObject::generateGameObjectByAmf(object, this);
    readText(object, "uuid", uuid);
    readInt(object, "money", money);
    readInt(object, "gold", gold);
    readInt(object, "gpoint", gpoint);
    readInt64(object, "lastLogin", lastLogin);
    readCreateTime(object, createTime);
    readInt(object, "todayReward", todayReward);
    readInt64(object, "lastEnterFloorTime", lastEnterFloorTime);
    readInt(object, "inFloor", inFloor);
    readInt(object, "todayFloorTimes", todayFloorTimes);
    readInt(object, "maxTodayCanFloorTimes", maxTodayCanFloorTimes);
    readInt(object, "maxTodayCanBattleTimes", maxTodayCanBattleTimes);
    readInt(object, "maxTodayCanGuildPVPTimes", maxTodayCanGuildPVPTimes);
    readInt(object, "maxTodayCanGuildBossTimes", maxTodayCanGuildBossTimes);
    readInt(object, "olf", olf);
    readInt(object, "olv", olv);
    readInt(object, "onW", onW);
    readInt(object, "onL", onL);
    readInt(object, "onD", onD);
    readInt(object, "skillCardCapacity", skillCardCapacity);
    readInt(object, "equipCardCapacity", equipCardCapacity);
    readInt(object, "loginTotal", loginTotal);
    readInt(object, "guildPosition", guildPosition);
    readInt64(object, "lastSignTime", lastSignTime);
    readInt64(object, "joinGuildTime", joinGuildTime);
    readInt(object, "combineTimes", combineTimes);
    readInt(object, "evolutionTimes", evolutionTimes);
    readInt(object, "guildInvestment", guildInvestment);
    readInt(object, "pkScore", pkScore);
    readInt(object, "pkRank", pkRank);
    readInt(object, "guildAccRank", guildAccRank);
    readText(object, "fMiss", fMiss);
    readText(object, "advFMiss", advFMiss);
    readText(object, "fMissSet", fMissSet);
    readText(object, "cDeviceToken", cDeviceToken);
    readText(object, "recommend", recommend);
    readText(object, "pkDeclaration", pkDeclaration);
    readCards<Skill>(object, "skills", skills, &Skill::generateByAmf);
    readCards<Equipment>(object, "equipments", equipments, &Equipment::generateByAmf);
    readCards<PlayerHero>(object, "heroes", heroes, &PlayerHero::generateByAmf);
    // The orn:: prefix picks the list reader defined above, whatever names the using directive
    // brings in.
    orn::readIntegerList(object, "dayRewardIds", dayRewardIds);
    readIntegerMap(object, "battleStars", battleStars);
    readTextMap(object, "itemLastEffectTime", itemLastEffectTime);
    readIntegerMap(object, "items", items);
    readIntegerMap(object, "visibleUnofficialAreas", visibleUnofficialAreas);
    // Three outcomes: an absent key keeps the present guild, a value that counts as missing clears
    // it, and a real record replaces it.
    if (const OrnASObject* value = object->valueForKey("guild"))
        guild.reset(isMissing(value) ? nullptr : Guild::generateByAmf(value));
    orn::readIntegerList(object, "equipmentIds", equipmentIds);
    orn::readIntegerList(object, "skillIds", skillIds);
    readInt(object, "tutoStage", tutoStage);
    readInt(object, "giftLevel", giftLevel);
    readBool(object, "tutoFinish", tutoFinish);
    readText(object, "referralCode", referralCode);
    readInt(object, "lastInvestmentTime", lastInvestmentTime);
    readInt(object, "vipLevel", vipLevel);
    readInt(object, "recharge", recharge);
    // The spelling of this key is part of the record format and is repeated in generateASObject,
    // so correcting it in one place would break the round trip. The same holds for the "Inifinite"
    // keys below.
    readInt(object, "activityOpenTiems", activityOpenTiems);
    readInt(object, "autoFightTimes", autoFightTimes);
    readInt(object, "skillIsAuto", skillIsAuto);
    readInt(object, "passwordChangeTime", passwordChangeTime);
    readText(object, "skillInfo", skillInfo);
    readInt64(object, "lastEnterBattleTime", lastEnterBattleTime);
    readInt64(object, "lastEnterGuildPVPTime", lastEnterGuildPVPTime);
    readInt64(object, "lastEnterGuildBossTime", lastEnterGuildBossTime);
    readInt64(object, "lastEnterInifiniteCaveTime", lastEnterInifiniteCaveTime);
    readInt(object, "maxTodayCanInifiniteCaveTimes", maxTodayCanInifiniteCaveTimes);
    readText(object, "rouletteInfo", rouletteInfo);
    readInt64(object, "nextFreeRouletteTime", nextFreeRouletteTime);
    readInt(object, "freeRouletteTime", freeRouletteTime);
    readInt(object, "notifyOption", notifyOption);
    readText(object, "facebookId", facebookId);
    readText(object, "facebookName", facebookName);
    readInt(object, "pVersion", pVersion);
    readInt(object, "bonus", bonus);
}

// Counterpart of readFrom, used to write the record as a tree. The guild is the one field read
// there that is not written here.
OrnASObject* Player::generateASObject() const {
    OrnASObject* object = OrnASObject::objectWithoutClassName(96);
    addInt(object, "gid", gid);
    addText(object, "name", name);
    addText(object, "desc", desc);
    addText(object, "uuid", uuid);
    addInt(object, "money", money);
    addInt(object, "gold", gold);
    addInt(object, "gpoint", gpoint);
    addTime(object, "lastLogin", lastLogin);
    addDouble(object, "createTime", createTime);
    addInt(object, "todayReward", todayReward);
    addTime(object, "lastEnterFloorTime", lastEnterFloorTime);
    addInt(object, "inFloor", inFloor);
    addInt(object, "todayFloorTimes", todayFloorTimes);
    addInt(object, "maxTodayCanFloorTimes", maxTodayCanFloorTimes);
    addInt(object, "maxTodayCanBattleTimes", maxTodayCanBattleTimes);
    addInt(object, "maxTodayCanGuildPVPTimes", maxTodayCanGuildPVPTimes);
    addInt(object, "maxTodayCanGuildBossTimes", maxTodayCanGuildBossTimes);
    addInt(object, "olf", olf);
    addInt(object, "olv", olv);
    addInt(object, "onW", onW);
    addInt(object, "onL", onL);
    addInt(object, "onD", onD);
    addInt(object, "skillCardCapacity", skillCardCapacity);
    addInt(object, "equipCardCapacity", equipCardCapacity);
    addInt(object, "loginTotal", loginTotal);
    addInt(object, "guildPosition", guildPosition);
    addTime(object, "lastSignTime", lastSignTime);
    addTime(object, "joinGuildTime", joinGuildTime);
    addInt(object, "combineTimes", combineTimes);
    addInt(object, "evolutionTimes", evolutionTimes);
    addInt(object, "guildInvestment", guildInvestment);
    addInt(object, "pkScore", pkScore);
    addInt(object, "pkRank", pkRank);
    addInt(object, "guildAccRank", guildAccRank);
    addText(object, "fMiss", fMiss);
    addText(object, "advFMiss", advFMiss);
    addText(object, "fMissSet", fMissSet);
    addText(object, "cDeviceToken", cDeviceToken);
    addText(object, "recommend", recommend);
    addText(object, "pkDeclaration", pkDeclaration);
    addCards<Skill>(object, "skills", skills.get());
    addCards<Equipment>(object, "equipments", equipments.get());
    addCards<PlayerHero>(object, "heroes", heroes.get());
    // An empty list is left out just like a missing one, and so are the empty maps passed through
    // hasEntries. In contrast, items, equipmentIds and skillIds are written whenever they exist,
    // even when empty.
    if (dayRewardIds && !dayRewardIds->empty()) addIntegerList(object, "dayRewardIds", dayRewardIds.get());
    if (hasEntries(battleStars.get())) addMap(object, "battleStars", battleStars.get());
    if (hasEntries(itemLastEffectTime.get())) addMap(object, "itemLastEffectTime", itemLastEffectTime.get());
    if (items) addMap(object, "items", items.get());
    if (hasEntries(visibleUnofficialAreas.get()))
        addMap(object, "visibleUnofficialAreas", visibleUnofficialAreas.get());
    if (equipmentIds) addIntegerList(object, "equipmentIds", equipmentIds.get());
    if (skillIds) addIntegerList(object, "skillIds", skillIds.get());
    addInt(object, "tutoStage", tutoStage);
    addInt(object, "giftLevel", giftLevel);
    addBool(object, "tutoFinish", tutoFinish);
    addInt(object, "lastInvestmentTime", lastInvestmentTime);
    addInt(object, "vipLevel", vipLevel);
    addInt(object, "recharge", recharge);
    addInt(object, "activityOpenTiems", activityOpenTiems);
    addInt(object, "autoFightTimes", autoFightTimes);
    addInt(object, "skillIsAuto", skillIsAuto);
    addInt(object, "passwordChangeTime", passwordChangeTime);
    addTime(object, "lastEnterBattleTime", lastEnterBattleTime);
    addTime(object, "lastEnterGuildPVPTime", lastEnterGuildPVPTime);
    addTime(object, "lastEnterGuildBossTime", lastEnterGuildBossTime);
    addTime(object, "lastEnterInifiniteCaveTime", lastEnterInifiniteCaveTime);
    addInt(object, "maxTodayCanInifiniteCaveTimes", maxTodayCanInifiniteCaveTimes);
    addTime(object, "nextFreeRouletteTime", nextFreeRouletteTime);
    addInt(object, "freeRouletteTime", freeRouletteTime);
    addInt(object, "notifyOption", notifyOption);
    addInt(object, "pVersion", pVersion);
    addInt(object, "bonus", bonus);
    addText(object, "referralCode", referralCode);
    addText(object, "skillInfo", skillInfo);
    addText(object, "rouletteInfo", rouletteInfo);
    addText(object, "facebookId", facebookId);
    addText(object, "facebookName", facebookName);
    return object;
}

// Builds a complete starting player without a server record; the name doubles as the uuid. The
// starting skill depends on two configuration rows. If either is missing, skills and skillIds stay
// unset until addSkill creates them.
Player* Player::createPlayer(const std::string& playerName, int heroKind, const std::string&, int) {
    auto* player = new Player();
    player->autorelease();
    player->name = playerName;
    player->uuid = playerName;
    const int capacity = SystemConfig::current()->initCardCapacity;
    player->skillCardCapacity = capacity;
    player->equipCardCapacity = capacity;
    PlayerHero* hero = PlayerHero::createPlayerHero(heroKind);
    engine::Array* heroList = engine::Array::create();
    // getMainPlayerHero takes the hero at index 0, so this one becomes the main hero.
    heroList->addObject(hero);
    player->heroes.reset(heroList);
    player->money = 500;
    player->gold = 500;
    player->tutoStage = 7;
    player->giftLevel = 1;
    player->tutoFinish = true;
    player->skillIsAuto = 1;
    // Nine zeros stand for nine empty slots. skillSlots rejects text with another number of parts,
    // so all nine are needed even when no skill is placed.
    player->skillInfo = "0,0,0,0,0,0,0,0,0";
    player->equipments.reset(engine::Array::create());
    player->equipmentIds.reset(engine::Array::create());
    auto* kind = configRow<PlayerHeroConfig>("PlayerHeroConfig", heroKind);
    // The hero kind names its starting skill, and the skill's own row creates the card. The
    // conditional avoids reading initSkill from a missing hero row.
    if (auto* initSkill = kind ? configRow<SkillConfig>("SkillConfig", kind->initSkill) : nullptr) {
        Skill* skill = initSkill->createSkill();
        engine::Array* skillList = engine::Array::create();
        skillList->addObject(skill);
        player->skills.reset(skillList);
        engine::Array* kinds = engine::Array::create();
        // Stores the kind, not the card's gid. Without this entry the seen list would be empty and
        // skillIsDiscovery would answer 0 for a skill the player owns.
        kinds->addObject(engine::Integer::create(skill->configID));
        player->skillIds.reset(kinds);
        hero->skillIndex = 0;
        // The card goes into the first slot of set 0, which getSkillList(0) reads. A gid of 17
        // gives "17,0,0,0,0,0,0,0,0", still nine parts.
        player->skillInfo = converIntToString(skill->gid) + ",0,0,0,0,0,0,0,0";
    }
    player->passwordChangeTime = 0;
    return player;
}

engine::Object* Player::asObject() {
    return this;
}

// No value means there is no main hero, which a caller can thus tell apart from a wait of 0
// seconds.
std::optional<int> Player::mainHeroStaminaFullSeconds() const {
    PlayerHero* mainHero = getMainPlayerHero();
    if (!mainHero) return std::nullopt;
    return mainHero->getStamineRecoverFullSeconds();
}

PlayerModel* Player::readSaveTree(OrnASObject* tree) {
    // Only an object that names its player is a save; anything else is set aside by the game state.
    if (!tree || tree->getType() != kTypeObject) return nullptr;
    const OrnASObject* uuid = tree->valueForKey("uuid");
    if (!uuid || uuid->getType() != kTypeString || uuid->getStringValue().empty()) return nullptr;
    // Since this goes through generateByAmf, a save that names the installed host is merged into
    // that host and does not create a second player.
    return generateByAmf(tree);
}

// Position alone makes a hero the main one. Code that reorders the list also changes whose stamina
// mainHeroStaminaFullSeconds reports and which area getAllowUnofficialArea considers.
PlayerHero* Player::getMainPlayerHero() const {
    return heroes ? heroes->at<PlayerHero>(0) : nullptr;
}

// Matches the gid of the individual card, not the configID that names its kind; two heroes of one
// kind differ only in the former.
PlayerHero* Player::getPHeroById(int heroGid) const {
    if (!heroes) return nullptr;
    for (engine::Object* item : *heroes) {
        auto* hero = dynamic_cast<PlayerHero*>(item);
        if (hero && hero->gid == heroGid) return hero;
    }
    return nullptr;
}

// Starts from 0, so a player without heroes reports level 0.
int Player::getMaxHeroLevel() const {
    int highest = 0;
    if (!heroes) return highest;
    for (engine::Object* item : *heroes) {
        auto* hero = dynamic_cast<PlayerHero*>(item);
        if (hero && hero->level > highest) highest = hero->level;
    }
    return highest;
}

// Gives an empty list when there are no skills, so that callers such as skillIsDiscovery can
// iterate without a null test.
engine::Array* Player::getAllSkills() const {
    return skills ? skills->copy() : engine::Array::create();
}

Skill* Player::getSkillById(int skillGid) const {
    // A gid of 0 marks an empty slot in skillInfo, so it must not find a card.
    if (skillGid <= 0 || !skills) return nullptr;
    for (engine::Object* item : *skills) {
        auto* skill = dynamic_cast<Skill*>(item);
        if (skill && skill->gid == skillGid) return skill;
    }
    return nullptr;
}

// Resolves one set of slots to owned cards: set 1 reads parts 3, 4 and 5. Empty slots and gids
// without an owned card are skipped, so the list can be shorter than three and an index in it is
// not a slot number. An invalid set or a malformed skillInfo gives an empty list, not null.
engine::Array* Player::getSkillList(int set) const {
    engine::Array* list = engine::Array::createWithCapacity(3);
    std::vector<std::string> parts;
    if (set < 0 || set > 2 || !skillSlots(skillInfo, parts)) return list;
    for (int slot = 0; slot < 3; ++slot) {
        const int skillGid = engine::parseLeadingInt(parts[static_cast<std::size_t>(3 * set + slot)].c_str());
        if (skillGid <= 0) continue;
        if (Skill* skill = getSkillById(skillGid)) list->addObject(skill);
    }
    return list;
}

// Looks through the nine slots of all three sets, not just the one in use. Pass a gid above 0,
// because empty slots hold 0 and would match it.
bool Player::skillIsUsed(int skillGid) const {
    std::vector<std::string> parts;
    if (!skillSlots(skillInfo, parts)) return false;
    for (const std::string& part : parts)
        if (engine::parseLeadingInt(part.c_str()) == skillGid) return true;
    return false;
}

// Takes a kind, as stored in configID, and not a card's gid. The meaning of the result is that of
// discovery above.
int Player::skillIsDiscovery(int kind) const {
    return discovery(skillIds.get(), getAllSkills(), kind, &skillKind);
}

// Worn items belong to their heroes and the rest to equipments, so a full list has to join both,
// worn items first. The array is built anew on each call and may be changed freely, but the cards
// in it are the player's own.
engine::Array* Player::getAllEquips() const {
    engine::Array* all = engine::Array::create();
    if (heroes)
        for (engine::Object* item : *heroes)
            if (auto* hero = dynamic_cast<PlayerHero*>(item))
                all->addObjectsFromArray(hero->getAllEquipment());
    if (equipments) all->addObjectsFromArray(equipments.get());
    return all;
}

// Finds worn items as well as those in the bag. Since this rebuilds the joined list on each call,
// avoid it inside long loops.
Equipment* Player::getEquipById(int itemGid) const {
    for (engine::Object* object : *getAllEquips()) {
        auto* item = dynamic_cast<Equipment*>(object);
        if (item && item->gid == itemGid) return item;
    }
    return nullptr;
}

engine::Array* Player::getEquipByType(int ctype) const {
    engine::Array* found = engine::Array::create();
    for (engine::Object* object : *getAllEquips()) {
        auto* item = dynamic_cast<Equipment*>(object);
        // The type is a property of the item's kind, so it is looked up in the configuration. An
        // item whose kind has no row is left out of the result.
        EquipmentConfig* kind =
            item ? configRow<EquipmentConfig>("EquipmentConfig", item->configID) : nullptr;
        if (kind && kind->ctype == ctype) found->addObject(item);
    }
    return found;
}

namespace {

// Needs a non-null hero, which both callers check first. The unchecked cast relies on
// getAllEquipment holding nothing but Equipment.
bool heroCarries(const PlayerHero* hero, int itemGid) {
    for (engine::Object* object : *hero->getAllEquipment())
        if (static_cast<Equipment*>(object)->gid == itemGid) return true;
    return false;
}

}  // namespace

bool Player::equipIsUsed(int itemGid) const {
    if (!heroes) return false;
    for (engine::Object* object : *heroes) {
        auto* hero = dynamic_cast<PlayerHero*>(object);
        if (hero && heroCarries(hero, itemGid)) return true;
    }
    return false;
}

PlayerHero* Player::getEquipmentHero(const Equipment* item) const {
    if (!item) return nullptr;
    // An item lying in the bag is worn by nobody, so the bag settles the question before the
    // heroes are searched. That search goes by gid, so it also finds the wearer when the caller
    // holds another object for the same item.
    if (equipments && equipments->containsObject(item)) return nullptr;
    if (!heroes) return nullptr;
    for (engine::Object* object : *heroes) {
        auto* hero = dynamic_cast<PlayerHero*>(object);
        if (hero && heroCarries(hero, item->gid)) return hero;
    }
    return nullptr;
}

int Player::equipmenIsDiscovery(int kind) const {
    return discovery(equipmentIds.get(), getAllEquips(), kind, &equipmentKind);
}

bool Player::checkSkillCardCapacity(int n) const {
    const int owned = countOf(skills.get());
    // A player without cards may receive whatever number is asked for, regardless of the capacity.
    if (owned == 0) return true;
    // Filling the bag exactly is allowed: with capacity 20 and 18 owned, n = 2 passes and n = 3
    // does not. The sum is taken in 64 bits so that a large n cannot overflow.
    return static_cast<int64_t>(skillCardCapacity) >= static_cast<int64_t>(n) + owned;
}

bool Player::checkEquipCardCapacity(int n) const {
    // Worn items count too, so putting an item on a hero frees no space.
    const int owned = countOf(getAllEquips());
    if (owned == 0) return true;
    return static_cast<int64_t>(equipCardCapacity) >= static_cast<int64_t>(n) + owned;
}

// Goes below zero when more cards are owned than the capacity allows, for example 20 - 23 = -3.
// Callers that show or loop over the result must expect that.
int Player::getRemainSkillCardCapacity() const {
    return truncateToInt(
        static_cast<double>(static_cast<int64_t>(skillCardCapacity) - countOf(skills.get())));
}

int Player::getRemainEquipCardCapacity() const {
    // Uses the same count as checkEquipCardCapacity, worn items included, so the two stay
    // consistent.
    return truncateToInt(
        static_cast<double>(static_cast<int64_t>(equipCardCapacity) - countOf(getAllEquips())));
}

// The map is keyed by the id in decimal text, so the number is converted before the lookup. An
// item the player does not have counts as 0.
int Player::getItemCountByTid(int id) const {
    return mapCount(items.get(), converIntToString(id));
}

int Player::getItemCountByKey(const std::string& key) const {
    return mapCount(items.get(), key);
}

// Changes only a key that is already present. Using 5 of 3 stores 0, not -2, and the caller is not
// told of the shortfall, so it has to compare with getItemCountByKey first if that matters. The
// entry remains in the map at 0.
void Player::useItem(const std::string& key, int n) {
    if (!items || !items->hasKey(key)) return;
    const int64_t left = static_cast<int64_t>(mapCount(items.get(), key)) - n;
    items->setObject(engine::Integer::create(left < 0 ? 0 : truncateToInt(static_cast<double>(left))), key);
}

void Player::addItem(const std::string& key, int) {
    if (!items) items.reset(engine::Dictionary::create());
    // Adds one per call. The sum is taken in 64 bits and then saturated, so a full counter stays
    // at the int32 maximum instead of wrapping to a negative count.
    const int64_t count = static_cast<int64_t>(mapCount(items.get(), key)) + 1;
    items->setObject(engine::Integer::create(truncateToInt(static_cast<double>(count))), key);
}

void Player::AddBattleStars(int chapterId, int stars) {
    if (!battleStars) battleStars.reset(engine::Dictionary::create());
    // Keeps the stored value between 0 and 3: 5 becomes 3 and -1 becomes 0. The result replaces
    // the earlier one even when it is lower.
    const int clamped = stars < 0 ? 0 : (stars > kMaxStars ? kMaxStars : stars);
    battleStars->setObject(engine::Integer::create(clamped), converIntToString(chapterId));
}

bool Player::checkAdvFMiss(int id) const {
    return splitHolds(advFMiss, id);
}

// Finds the area tied to the main hero's kind and returns its id only if the area it is associated
// with has status 2. Every other case gives 0: no hero, no configuration, no matching area, or an
// associate that is absent or in another status.
int Player::getAllowUnofficialArea() const {
    PlayerHero* mainHero = getMainPlayerHero();
    engine::Dictionary* areas = GameConfig::getConfig("AreaConfig");
    if (!mainHero || !areas) return 0;
    int areaId = 0;
    int associateAreaId = 0;
    for (const auto& entry : *areas) {
        auto* area = dynamic_cast<AreaConfig*>(entry.second);
        // The scan does not stop at a match, so if several areas name the same hero, the last one
        // visited supplies both ids.
        if (area && area->associateHeroId == mainHero->configID) {
            areaId = area->id;
            associateAreaId = area->associateAreaId;
        }
    }
    if (associateAreaId <= 0) return 0;
    auto* associate = configRow<AreaConfig>("AreaConfig", associateAreaId);
    return associate && associate->getStatus() == 2 ? areaId : 0;
}

// Forms a pair with getPKTimesRecoverSeconds: both pass the same clock, maximum and period to
// countAttempts, and one returns the count, the other the wait. Change the arguments in both
// together, or the two answers contradict each other. The pairs below follow the same pattern.
int Player::todayCanFloorTimes() const {
    return countAttempts(lastEnterFloorTime, maxTodayCanFloorTimes,
                         SystemConfig::current()->pkTimesRecoverTime, record_fields::modelNow())
        .available;
}

float Player::getPKTimesRecoverSeconds() const {
    return countAttempts(lastEnterFloorTime, maxTodayCanFloorTimes,
                         SystemConfig::current()->pkTimesRecoverTime, record_fields::modelNow())
        .secondsToNext;
}

// Nothing resets at midnight here: the count depends only on the time elapsed since
// lastEnterBattleTime. Below the maximum, moving that time forward by one period costs one
// attempt.
int Player::todayBattleTime() const {
    return countAttempts(lastEnterBattleTime, maxTodayCanBattleTimes,
                         SystemConfig::current()->battleTimesRecoverTime, record_fields::modelNow())
        .available;
}

float Player::battleTimeRecover() const {
    return countAttempts(lastEnterBattleTime, maxTodayCanBattleTimes,
                         SystemConfig::current()->battleTimesRecoverTime, record_fields::modelNow())
        .secondsToNext;
}

// The period is configured in minutes, and countAttempts converts it to seconds.
int Player::todayGuildPVPTime() const {
    return countAttempts(lastEnterGuildPVPTime, maxTodayCanGuildPVPTimes,
                         SystemConfig::current()->guildPVPTimesRecoverTime, record_fields::modelNow())
        .available;
}

float Player::guildPvpTimeRecover() const {
    return countAttempts(lastEnterGuildPVPTime, maxTodayCanGuildPVPTimes,
                         SystemConfig::current()->guildPVPTimesRecoverTime, record_fields::modelNow())
        .secondsToNext;
}

// Computed from the game's clock at the moment of the call, so the result can grow between two
// calls without a change to the player.
int Player::todayGuildBossTime() const {
    return countAttempts(lastEnterGuildBossTime, maxTodayCanGuildBossTimes,
                         SystemConfig::current()->guildBossTimesRecoverTime, record_fields::modelNow())
        .available;
}

float Player::guildBossTimeRecover() const {
    return countAttempts(lastEnterGuildBossTime, maxTodayCanGuildBossTimes,
                         SystemConfig::current()->guildBossTimesRecoverTime, record_fields::modelNow())
        .secondsToNext;
}

// The cave has its own timestamp, limit and period, so its attempts are independent of those for
// floors, battles and guild fights.
int Player::todayInifiniteTime() const {
    return countAttempts(lastEnterInifiniteCaveTime, maxTodayCanInifiniteCaveTimes,
                         SystemConfig::current()->inifiniteCaveTimesRecoverTime, record_fields::modelNow())
        .available;
}

float Player::inifiniteTimeRecover() const {
    return countAttempts(lastEnterInifiniteCaveTime, maxTodayCanInifiniteCaveTimes,
                         SystemConfig::current()->inifiniteCaveTimesRecoverTime, record_fields::modelNow())
        .secondsToNext;
}

bool Player::canGuildSignToday() const {
    // Only the value 1 turns the daily check on; with another setting signing is allowed at all
    // times.
    if (SystemConfig::current()->needCheckGuildSignFlag != 1) return true;
    const int64_t today = truncateToInt(record_fields::modelNow() / kSecondsPerDay);
    // Compares day numbers, not elapsed time: a signature at second 172799 falls in day 1, so from
    // second 172800, the start of day 2, signing is possible again. Taken as unsigned, a negative
    // lastSignTime becomes a huge day number that no present day equals.
    return static_cast<uint64_t>(today) != static_cast<uint64_t>(lastSignTime) / kSecondsPerDay;
}

// Returns the seconds to wait, with 0 meaning that no time is set or that it has passed. The
// remainder is truncated, so 0.4 seconds left also reads as 0.
int Player::getFreeRouletteNextTime() const {
    const double now = record_fields::modelNow();
    if (nextFreeRouletteTime == 0 || now >= static_cast<double>(nextFreeRouletteTime)) return 0;
    return truncateToInt(static_cast<double>(nextFreeRouletteTime) - now);
}

engine::Array* Player::getRouletteList() const {
    engine::Array* list = engine::Array::create();
    for (const std::string& part : quillfen_split(rouletteInfo, ";"))
        list->addObject(engine::String::create(part));
    return list;
}

// Puts the card in the bag and notes its kind for equipmenIsDiscovery. The capacity is not checked
// here, so a caller that must respect it asks checkEquipCardCapacity beforehand. A null item is
// ignored.
void Player::addEquipment(Equipment* item) {
    if (!item) return;
    if (!equipments) equipments.reset(engine::Array::create());
    if (!equipmentIds) equipmentIds.reset(engine::Array::create());
    equipments->addObject(item);
    // A kind is listed once however many cards of it arrive. The list is separate from the cards,
    // so it can still name a kind of which none is owned, the case where discovery answers 1.
    if (!listHolds(equipmentIds.get(), item->configID))
        equipmentIds->addObject(engine::Integer::create(item->configID));
}

// Same pattern as addEquipment, with skillIds as the list of seen kinds. The card joins the
// collection only: skillInfo is untouched, so the skill occupies no slot yet.
void Player::addSkill(Skill* card) {
    if (!card) return;
    if (!skills) skills.reset(engine::Array::create());
    if (!skillIds) skillIds.reset(engine::Array::create());
    skills->addObject(card);
    if (!listHolds(skillIds.get(), card->configID))
        skillIds->addObject(engine::Integer::create(card->configID));
}

}  // namespace orn
