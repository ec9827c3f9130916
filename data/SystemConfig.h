/*
 * Holds the global game parameters as plain public members, so that formulas elsewhere read them
 * by name through current(). The in-class initialisers form the defaults a row has when it is
 * constructed, before a packet value replaces them. Several parameters are lists packed into one
 * string and must be split by whoever uses them. Skill, SoldierConfig and staminaRefillPrice take
 * factors and prices from here, so changing a default changes their results wherever the packet
 * leaves that key out.
 */
#pragma once

#include <string>
#include <vector>

#include "data/GameConfig.h"

// A forward declaration is enough because reader() only returns a reference; code that builds or
// uses a reader needs the full template.
template <typename Row>
class RowReader;

// The one row of global game parameters, row "1" of the section "SystemConfig". Keys the packet
// leaves out keep the built-in defaults below; keys without a built-in value default to 0 or "".
class SystemConfig : public GameConfig {
public:
    // The base id starts at -1, so it is set here to match the row's place in the registry.
    SystemConfig() { id = 1; }

    // No row for a null value. "gid" is not read: the id stays 1.
    static SystemConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<SystemConfig>& reader();

    // Row "1" of the registry, or a row of built-in defaults when there is none: never null.
    static SystemConfig* current();

    int showSkillDialog{0};
    float atkf{2.0f};
    float mtkf{3.0f};
    float deff{2.0f};
    float spf{2.0f};
    float agif{1.0f};
    int gameTime{15};
    float attributeAttackFactor{1.5f};
    float attributeAttackFactor1{0.67f};
    float fightInfoShowTime{1.0f};
    float att1{1.0f};
    float att2{0.1f};
    float att3{0.05f};
    float att4{3.0f};
    float att5{2.0f};
    float att6{4.0f};
    float attUp1{1.0f};
    float attUp2{0.1f};
    float attUp3{0.01f};
    float defUp1{1.0f};
    float defUp2{1.0f};
    float defUp3{0.01f};
    float spGet1{100.0f};
    float spGet2{200.0f};
    float b1Time{1.1f};
    float b2Time{1.2f};
    float b3Time{1.0f};
    float b4Time{1.2f};
    float b5Time{1.2f};
    float ballDisFactor{140.0f};
    // Empty braces value-initialise the member to 0, the same as {0}; without them it would be
    // indeterminate.
    int levelForJoinGuild{};
    int levelForBuildGuild{};
    int sendBoxSize{};
    int receiveBoxSize{};
    int guildMailBoxSize{};
    float skillAtkAgiUp{1.0f};
    float skillAtkDexUp{1.0f};
    float skillAtkAgiUp1{1.0f};
    float skillAtkDexUp1{1.0f};
    int equipCombinMinExp{};
    int skillCombinMinExp{};
    int equipCombinBonus{};
    int equipCombinBonus1{};
    int skillCombinBonus{};
    int equipConsumedCoin{};
    // Skill::getSellPrice multiplies this by the level, so with the default 0 a skill card sells
    // for nothing.
    int skillConsumedCoin{};
    int equipCardSale{};
    int skillCardSale{};
    int initCardCapacity{};
    int maxCardCapacity{};
    int hpRecoverTime{1};
    int guildMaxLevel{};
    int levelForPK{};
    int timesForNextFloor{};
    int dayMaxTimesForPK{};
    int pkTimesRecoverTime{};
    int maxRound{11};
    int initGuildPoint{};
    int unitsMoneyConversionToGold{};
    int updateTime{};
    int minHP{1};
    int freeReliveLevel{};
    int buildGuildGold{};
    int buildGuildMoney{};
    int userDymanicSeconds{};
    float combieItemEff3{};
    float combieItemEff2{};
    float combieItemEff1{};
    // Skill::needSp scales a kind's cost by level x skillConsumeSPMultiplier + this base. With
    // both at 1, a level 4 card costs 5 times the kind's `consumed`.
    float skillConsumeSPBase{1.0f};
    float skillConsumeSPMultiplier{1.0f};
    float ballDisAppearMax{1.5f};
    float pkAdjustment{0.7f};
    int guildIconCount{};
    int minDamage{1};
    float sameWorldEquipmentAdjustment{0.0f};
    float pminDamage1{0.0f};
    float pminDamage2{0.0f};
    float pgminDamage1{0.0f};
    float pgminDamage2{};
    int showAD{0};
    int showEnermyHp{0};
    int ncFlag{1};
    int shopIsVisible{1};
    int battleWinScore{0};
    int battleMatchScore{0};
    int battleTimeout{60};
    float guildbossFightFactor{1.0f};
    int battleTimesMoney{0};
    int showNewHeros{0};
    int showRateLevel{100};
    int facebookEnable{0};
    int showGuildHD{0};
    float secondAttackFactor{1.1f};
    int needCheckGuildSignFlag{1};
    int showReward{0};
    float equipGrowFactor{0.0f};
    float playerHpGrowFactor{0.0f};
    float playerSpGrowFactor{0.0f};
    // SoldierConfig::getMaxSp uses this as the exponent of the growth value; at 0 or below it uses
    // 0.45 instead.
    float skillSpGrowFactor{0.0f};
    float equipConsumedCoin1{8.0f};
    float equipConsumedCoin2{100.0f};
    float equipConsumedCoin3{1.1f};
    float skillEffectFactor1{2000.0f};
    // Six whole numbers kept as text and separated by commas.
    std::string extEquipAdd{"10,15,20,25,30,35"};
    int guildBattleTimesMoney{0};
    int gBossBattleTimesMoney{0};
    // The refill price when the item row is absent; staminaRefillPrice prefers that row's own
    // price, even if it is 0.
    int staReNeedMoney{0};
    int staRPS{1};
    float showFightFactor1{2.5f};
    float showFightFactor2{0.8f};
    float showFightFactor3{0.3f};
    float showFightFactor3_1{0.7f};
    float showFightFactor4{2.5f};
    int heroMaxLevel{99};
    // Entries are separated by semicolons and hold two numbers split by a comma. The first numbers
    // rise from 100 to 4800, and the last entry starts with -1 instead.
    std::string baojiPara{
        "100,0.0005;600,0.0001;1200,0.000083;2400,0.0000416;3600,0.00004;4800,0.000035;-1,0.00001"};
    std::string shanbiPara{"100,0.0003;500,0.000125;2000,0.000047;3000,0.00005;6000,0.000017;-1:0.000125"};
    float baojiFactor1{1.5f};
    float baojiFactor2{1.2f};
    float baojiFactor3{2.0f};
    float shanbiFactor1{1.0f};
    float shanbiFactor2{1.25f};
    float shanbiFactor3{0.3f};
    int battleTimesRecoverTime{0};
    int guildPVPTimesRecoverTime{0};
    int guildBossTimesRecoverTime{0};
    int rouletteRefreshNeedMoney{0};
    int rouletteNeedMoney{0};
    int rouletteDayTimes{0};
    int rouletteRefreshTime{0};
    float extEquipAddFactor1{1.0f};
    float extEquipAddFactor2{1.0f};
    // A string without an initialiser starts out empty, so no braces are needed here.
    std::string inifiniteOpenTime;
    int inifiniteCaveTimesRecoverTime{0};
    int inifiniteTimesMoney{0};
    std::string serverID;
    int pvpNeedOppMsg{};
    std::string tutoStageConfig;
    float agiSBMaxValue{0.3f};
    float defSBMaxValue{0.1f};
    float defToAgiFactor{30.0f};
    float agiBJMaxValue{0.3f};
    float attackBJMaxValue{0.1f};
    float attackToAgiFactor{30.0f};
    int needChangeHeroAttribte{0};
    int needBackKey{1};
    int rouletteCanUseMoney{0};
    // Fields are separated by semicolons, and the third is itself a comma-separated list. Code
    // that splits this must cut at the semicolons first and then at the commas.
    std::string tutoPlayerInfo{"PLAYER;1006;2111,2008,2027,2001,2002,2003,2004,2017,2022;1000000;1000000"};
    std::string tutoPVPEnermyInfo{"ENERMY;1011;2001,2120,2119;13033,25006,33032"};
    // Four semicolon-separated fields: a single number, a list of nine, a single number and a list
    // of five.
    std::string tutoEvolution{
        "14011;45001,45016,45026,45006,45011,45021,43003,43013,43023;15005;34017,33031,33036,33065,31050"};
    int freeGold{1};
    int gNameMaxLengthEn{12};
    int gNameMaxLengthTw{6};
    int gDescMaxLengthEn{40};
    int gDescMaxLengthTw{20};
    int pkDescMaxLengthEn{30};
    int pkDescMaxLengthTw{10};
    int hasUnBindOpt{0};
    int needforceSetPassowrd{1};
    int needOtherFightDetail{1};
    // Pairs written as "a:b" and separated by semicolons; in these defaults the second number is
    // ten times the first, as in 50:500.
    std::string uucunShopItems{"10:100;20:200;30:300;50:500;100:1000;200:2000;300:3000;500:5000"};
    int needLocalNotification{1};
};
