#pragma once

#include <cstdint>
#include <string>

#include "data/GameObject.h"
#include "data/Guild.h"
#include "data/PlayerModel.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"

class Equipment;
class PlayerHero;
class Skill;

namespace orn {

class OrnASObject;

// The player's whole state as the server sends it. Every reply's "player" object is read into the
// host player itself when its uuid is the host's, so screens holding the host see the new values;
// written back whole, "guild" excepted, for the save file.
class Player : public GameObject, public PlayerModel {
public:
    Player() = default;

    // None for a null object. Fills the host player in place when both uuids are non-empty and
    // equal; an absent key then keeps the host's value.
    static Player* generateByAmf(const OrnASObject* object);
    // Always a new player, for lists of other players.
    static Player* generateOtherByAmf(const OrnASObject* object);
    // The save tree of every key but "guild". The four dictionaries are AMF objects so that their
    // keys survive the AMF3 writer; the reader takes them back in that form or as named arrays.
    OrnASObject* generateASObject() const;
    // A new local player with one hero of that kind; the last two arguments are not used.
    static Player* createPlayer(const std::string& name, int heroKind,
                                const std::string& unused = std::string(), int unusedNumber = 0);

    // What the game state asks of its host player.
    engine::Object* asObject() override;
    OrnASObject* generateASObject() override { return static_cast<const Player*>(this)->generateASObject(); }
    std::string getUuid() const override { return uuid; }
    std::string getPlayerName() const override { return name; }
    int getNotifyOption() const override { return notifyOption; }
    // The main hero's getStamineRecoverFullSeconds; nothing without a main hero.
    std::optional<int> mainHeroStaminaFullSeconds() const override;
    PlayerHero* getPlayerHeroById(int heroGid) const override { return getPHeroById(heroGid); }
    bool isSandbox() const override { return sandbox; }
    // Reads a save tree (through generateByAmf) for the game state's save reader.
    static PlayerModel* readSaveTree(OrnASObject* tree);

    // Heroes.
    PlayerHero* getMainPlayerHero() const;
    PlayerHero* getPHeroById(int gid) const;
    int getMaxHeroLevel() const override;

    // Skills. getAllSkills always gives an array, empty when there is nothing.
    engine::Array* getAllSkills() const;
    Skill* getSkillById(int gid) const;
    // Set 0..2 of "skillInfo"; empty unless it has exactly nine parts.
    engine::Array* getSkillList(int set) const;
    bool skillIsUsed(int gid) const;
    // 0 never seen, 1 seen before, 2 owned now.
    int skillIsDiscovery(int kind) const;

    // Equipment. getAllEquips: each hero's items in order, then the bag; always an array.
    engine::Array* getAllEquips() const;
    Equipment* getEquipById(int gid) const;
    engine::Array* getEquipByType(int ctype) const;
    bool equipIsUsed(int gid) const;
    // None when the bag holds this very item, else the first hero carrying an item of its gid.
    PlayerHero* getEquipmentHero(const Equipment* item) const;
    int equipmenIsDiscovery(int kind) const;

    // Capacities; the checks pass for a player without cards.
    bool checkSkillCardCapacity(int n) const;
    bool checkEquipCardCapacity(int n) const;
    int getRemainSkillCardCapacity() const;
    int getRemainEquipCardCapacity() const;

    // Items by kind id.
    int getItemCountByTid(int id) const;
    int getItemCountByKey(const std::string& key) const;
    // Spends n of an item present in the dictionary; a count never goes below 0.
    void useItem(const std::string& key, int n);
    // Adds one; the count argument is not used.
    void addItem(const std::string& key, int unused = 0);

    // Progress.
    // Replaces the chapter's stars, clamped to 0..3.
    void AddBattleStars(int chapterId, int stars);
    bool checkAdvFMiss(int id) const;
    int getAllowUnofficialArea() const;

    // Attempt counters: available attempts and the seconds to the next one.
    int todayCanFloorTimes() const;
    float getPKTimesRecoverSeconds() const;
    int todayBattleTime() const;
    float battleTimeRecover() const;
    int todayGuildPVPTime() const;
    float guildPvpTimeRecover() const;
    int todayGuildBossTime() const;
    float guildBossTimeRecover() const;
    int todayInifiniteTime() const;
    float inifiniteTimeRecover() const;

    int getCurOnlineFloor() const { return olf; }
    // Days counted from the epoch in UTC.
    bool canGuildSignToday() const;
    int getFreeRouletteNextTime() const;
    engine::Array* getRouletteList() const;

    // Emulated server changes: append the card and note its kind as seen.
    void addEquipment(Equipment* item);
    void addSkill(Skill* card);

    std::string uuid;
    int money = 0;
    int gold = 0;
    int gpoint = 0;
    int64_t lastLogin = 0;
    double createTime = 0.0;
    int todayReward = 0;
    int64_t lastEnterFloorTime = 0;
    int inFloor = 0;
    int todayFloorTimes = 0;
    int maxTodayCanFloorTimes = 0;
    int maxTodayCanBattleTimes = 0;
    int maxTodayCanGuildPVPTimes = 0;
    int maxTodayCanGuildBossTimes = 0;
    int maxTodayCanInifiniteCaveTimes = 0;
    int64_t lastEnterBattleTime = 0;
    int64_t lastEnterGuildPVPTime = 0;
    int64_t lastEnterGuildBossTime = 0;
    int64_t lastEnterInifiniteCaveTime = 0;
    int olf = 0;
    int olv = 0;
    int onW = 0;
    int onL = 0;
    int onD = 0;
    int pkScore = 0;
    int pkRank = 0;
    std::string pkDeclaration;
    int skillCardCapacity = 0;
    int equipCardCapacity = 0;
    int loginTotal = 0;
    int guildPosition = 0;
    int guildInvestment = 0;
    int guildAccRank = 0;
    int64_t lastSignTime = 0;
    int64_t joinGuildTime = 0;
    int lastInvestmentTime = 0;
    engine::Retained<Guild> guild;
    int combineTimes = 0;
    int evolutionTimes = 0;
    std::string fMiss;
    std::string advFMiss;
    std::string fMissSet;
    std::string cDeviceToken;
    std::string recommend;
    std::string referralCode;
    engine::Retained<engine::Array> heroes;      // PlayerHero; the first is the main hero
    engine::Retained<engine::Array> skills;      // Skill
    engine::Retained<engine::Array> equipments;  // Equipment in the bag
    engine::Retained<engine::Array> equipmentIds;
    engine::Retained<engine::Array> skillIds;
    engine::Retained<engine::Array> dayRewardIds;
    engine::Retained<engine::Dictionary> battleStars;             // chapter id -> Integer 0..3
    engine::Retained<engine::Dictionary> items;                   // item kind id -> Integer count
    engine::Retained<engine::Dictionary> itemLastEffectTime;      // item kind id -> String
    engine::Retained<engine::Dictionary> visibleUnofficialAreas;  // area id -> Integer
    int tutoStage = 0;
    bool tutoFinish = false;
    int giftLevel = 0;
    int vipLevel = 0;
    int recharge = 0;
    int activityOpenTiems = 0;
    int autoFightTimes = 0;
    int skillIsAuto = 0;
    int passwordChangeTime = 0;
    int freeRouletteTime = 0;
    int notifyOption = 0;
    int pVersion = 0;
    int bonus = 0;
    std::string skillInfo;
    std::string rouletteInfo;
    int64_t nextFreeRouletteTime = 0;
    std::string facebookId;
    std::string facebookName;
    // The tutorial's practice player, which never replaces the real save; not part of the tree.
    bool sandbox = false;

private:
    void readFrom(const OrnASObject* object);
};

// Attempts available now and seconds to the next one, from a counter's clock (taken as unsigned
// 64-bit), its maximum and its recovery period in minutes. A period of 0 or less reads as full.
struct AttemptCount {
    int available = 0;
    float secondsToNext = 0.0f;
};
AttemptCount countAttempts(int64_t clock, int maximum, int minutes, double now);

}  // namespace orn
