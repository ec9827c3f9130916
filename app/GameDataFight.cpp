// The fight session of the game state: start and end requests of every fight mode, the teams, and
// the result screens.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/DataManager.h"
#include "app/FightRoster.h"
#include "app/GameData.h"
#include "app/MainSceneHooks.h"
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/GameConfig.h"
#include "data/GameError.h"
#include "data/GuildBossConfig.h"
#include "data/GuildDungeon.h"
#include "data/InifiniteCave.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/Ranker.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "net/amf/OrnASObject.h"
#include "platform/ZURManager.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// requestKind values of the fight session.
enum FightRequest {
    // The gaps matter: onFailCallBack stays silent for kinds 5 to 9 and purges the caches for
    // every kind from 10 up, so a new value has to be placed with those ranges in mind.
    kFightStart = 0,
    kFightCompleted = 1,
    kHeroChange = 2,
    kPlayerSync = 3,
    kTapJoySync = 4,
    kGuildBossStart = 10,
    kGuildBossEnd = 11,
    kCaveStart = 12,
    kCaveEnd = 13,
};

constexpr int kResultScreenPriority = -1200000;
constexpr int kResultScreenZ = 1200000;
// Extra places are numbered from 1 on the cards and from 0 in the array built from them, so
// extPosition 6 lands in slot 5.
constexpr int kExtraPlaces = 6;
const char* const kResultPicture = "animation/tools/bresult.png";

orn::OrnASObject* intValue(int value) {
    return orn::OrnASObject::objectWithInt(value);
}

orn::OrnASObject* textValue(const std::string& text) {
    return orn::OrnASObject::objectWithString(text.c_str(), orn::kStringLength);
}

// Arguments travel by position and not by name, so the order inside the braces is part of each
// request's format.
orn::OrnASObject* argumentList(std::initializer_list<orn::OrnASObject*> values) {
    orn::OrnASObject* list = orn::OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(values.size()));
    for (orn::OrnASObject* value : values) orn::appendAmfArgument(list, value);
    return list;
}

// A null pointer, an AMF null and an AMF undefined all count as absent, which lets the readers
// below make a single test.
bool isPresent(const orn::OrnASObject* node) {
    return node && node->getType() != orn::kTypeNull && node->getType() != orn::kTypeUndefined;
}

orn::OrnASObject* member(orn::OrnASObject* reply, const char* key) {
    orn::OrnASObject* value = reply ? reply->valueForKey(key) : nullptr;
    return isPresent(value) ? value : nullptr;
}

// Absent and zero look the same here. Where the difference counts, as with "hp" in the guild boss
// result, callers test member() instead.
int intMember(orn::OrnASObject* reply, const char* key) {
    orn::OrnASObject* value = member(reply, key);
    return value ? value->getIntValue() : 0;
}

// The format must take exactly two ints. The longest name, with two 11-character numbers in the
// FINISH form, needs 42 characters and so fits the buffer.
void logStageEvent(const char* format, int areaId, int chapterId) {
    char name[64];
    std::snprintf(name, sizeof name, format, areaId, chapterId);
    ZURManager::getInstance()->logEvent(name);
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name, false);
}

void purgeCaches() {
    engine::Director::getInstance()->purgeCachedData();
}

orn::Player* hostRecord() {
    return ModelContext::hostPlayer();
}

PlayerHero* mainHero() {
    orn::Player* player = hostRecord();
    return player ? player->getMainPlayerHero() : nullptr;
}

// The host player becomes the reply's "player", when it carries one.
void takeReplyPlayer(GameData* game, orn::OrnASObject* reply) {
    // A reply without a readable player leaves the current host player as it is. A readable one
    // goes through setHostPlayer, which also posts the change notification.
    orn::OrnASObject* tree = member(reply, "player");
    if (!tree) return;
    if (orn::Player* player = orn::Player::generateByAmf(tree)) game->setHostPlayer(player);
}

// A chapter's battle rows, in order; entries that are no row are skipped.
std::vector<BattleConfig*> battleRows(const ChapterConfig* chapter) {
    // The rows are borrowed from the chapter, so the chapter must stay retained while they are
    // used. A null battle list gives an empty result, but the chapter itself must not be null.
    std::vector<BattleConfig*> rows;
    if (!chapter->battles) return rows;
    for (engine::Object* object : *chapter->battles)
        if (auto* row = dynamic_cast<BattleConfig*>(object)) rows.push_back(row);
    return rows;
}

engine::Object* firstOf(engine::Array* team) {
    return team && team->count() > 0 ? team->objectAtIndex(0) : nullptr;
}

// Unlike intMember, this keeps absence visible: a missing member gives an empty string, a zero
// gives "0".
std::string decimalMember(orn::OrnASObject* reply, const char* key) {
    orn::OrnASObject* value = member(reply, key);
    return value ? std::to_string(value->getIntValue()) : std::string();
}

}  // namespace

// ---- requests ----

void GameData::sendFightRequest(const char* action, orn::OrnASObject* arguments, bool first) {
    // Without a gateway the request is dropped with a log line and neither callback runs, so
    // whatever the caller has already set stays set.
    if (!dataManager) {
        engine::log(engine::LogLevel::Warning, "fight: no gateway for %s", action);
        return;
    }
    // The proxies are members of this object and lead to onSuccCallBack and onFailCallBack. Those
    // choose their branch by requestKind, so callers set it before they come here.
    dataManager->send(action, &successProxy_, &failureProxy_, arguments, first, true, true);
}

// Either team may be null, which only releases the old one. Passing the array already held changes
// nothing, because replaceRetained returns early on equal pointers.
void GameData::setFightTeams(engine::Array* own, engine::Array* enemy) {
    replaceRetained(ownFighters, own);
    replaceRetained(enemyFighters, enemy);
}

void GameData::setCurrentChapter(ChapterConfig* chapter) {
    replaceRetained(currentChapter, chapter);
}

void GameData::releaseTeams() {
    setFightTeams(nullptr, nullptr);
}

// Fails when there is no roster, no host player, no main hero or no fighter made from the hero,
// and then leaves the old team in place. The message to the player is left to the caller. Success
// implies that a roster is installed, which is why callers use it afterwards without a test.
bool GameData::buildOwnTeam() {
    FightRoster* roster = fightRoster();
    PlayerHero* hero = mainHero();
    engine::Object* fighter = roster && hero ? roster->ownFighter(hero) : nullptr;
    if (!fighter) return false;
    engine::Array* team = engine::Array::create();
    team->addObject(fighter);
    replaceRetained(ownFighters, team);
    return true;
}

// Both teams must be in place before this call. It does not set fightRunning itself, and without a
// main scene it only logs and leaves the session's values as they are.
void GameData::enterBattle() {
    if (mainScene)
        mainScene->enterMiniGame();
    else
        engine::log(engine::LogLevel::Warning, "fight: no main scene to put the battle on");
}

// Common way out for a start that cannot become a battle. The reason goes only to the log, while
// the player sees the general error text. Teams, chapter and keys are dropped first, so nothing of
// the failed start is left for the next one.
void GameData::failFightStart(const char* why) {
    engine::log(engine::LogLevel::Warning, "fight: no battle, %s", why);
    releaseTeams();
    setCurrentChapter(nullptr);
    fightKey.clear();
    guildBossKey.clear();
    guildBossStartHp = 0;
    showCommonMessage(DataManager::kUnknownError);
}

// ---- chapter fight ----

void GameData::startFight(int areaId, int chapterIndex) {
    auto* area = dynamic_cast<AreaConfig*>(GameConfig::getConfig("AreaConfig", areaId));
    ChapterConfig* chapter = nullptr;
    if (area && area->chapters && chapterIndex >= 0 &&
        static_cast<unsigned>(chapterIndex) < area->chapters->count())
        chapter =
            dynamic_cast<ChapterConfig*>(area->chapters->objectAtIndex(static_cast<unsigned>(chapterIndex)));
    // Covers an unknown area, a missing list, an index outside it and an entry of another type.
    // The return comes before any session value is touched.
    if (!chapter) {
        engine::log(engine::LogLevel::Warning, "fight: area %d has no chapter at %d", areaId, chapterIndex);
        return;
    }
    fightMode = 0;
    // The chapter is needed again when the reply arrives. Retaining it keeps it alive even if the
    // configuration registry is replaced in the meantime.
    setCurrentChapter(chapter);
    fightAreaId_ = areaId;
    fightChapterId_ = chapter->id;
    // This event carries only the last digit of the chapter id, while the one logged once the
    // battle is up carries the whole id. For area 3 and chapter 27 the names are
    // STAGE_3_LEVEL_7_START and then STAGE_3_LEVEL_27_START.
    logStageEvent("STAGE_%d_LEVEL_%d_START", areaId, chapter->id % 10);
    requestKind = kFightStart;
    sendFightRequest("FightAction.fightStart", argumentList({intValue(areaId), intValue(chapter->id)}));
}

void GameData::onStartPVESucc(orn::OrnASObject* reply) {
    // The chapter set by startFight can be gone by now, since failFightStart clears it, and the
    // enemies below are built from its rows.
    if (!currentChapter) {
        failFightStart("the start reply came without a chapter");
        return;
    }
    // The reply is itself the fight key, not an object with members. quitChapter sends it back
    // with the result.
    fightKey = reply ? reply->getStringValue() : std::string();
    if (!buildOwnTeam()) {
        failFightStart("the host player has no main hero");
        return;
    }
    FightRoster* roster = fightRoster();
    engine::Array* enemies = engine::Array::create();
    // A row that makes no enemy is logged and left out, and the fight goes on with the others.
    // Only a chapter that yields no enemy at all fails the start.
    for (BattleConfig* row : battleRows(currentChapter)) {
        if (engine::Object* enemy = roster->chapterEnemy(row))
            enemies->addObject(enemy);
        else
            engine::log(engine::LogLevel::Warning, "fight: battle row %d makes no enemy", row->id);
    }
    if (enemies->count() == 0) {
        failFightStart("the chapter has no enemy");
        return;
    }
    replaceRetained(enemyFighters, enemies);
    enterBattle();
    logStageEvent("STAGE_%d_LEVEL_%d_START", fightAreaId_, fightChapterId_);
}

// ---- online PvP ----

void GameData::startOnlineFight(engine::Array* own, const std::string& key, engine::Array* enemy) {
    // Mode 1 has no case of its own in quitChapter, so ending such a fight sends nothing from
    // here. requestKind is left alone for the same reason.
    fightMode = 1;
    onlineFightKey = key;
    setFightTeams(own, enemy);
    enterBattle();
}

// ---- guild boss ----

void GameData::startGuildBossFight(const std::string& dungeonKey) {
    fightMode = 3;
    requestKind = kGuildBossStart;
    // Kept until the battle ends, because quitChapter names the same dungeon in the end request.
    guildBossKey = dungeonKey;
    sendFightRequest("FightAction.startGuildDungeonFight", argumentList({textValue(dungeonKey)}));
    ZURManager::getInstance()->logEvent("GUILD_BOSS");
}

// ---- endless cave ----

void GameData::startInitTimeFight(int floorId) {
    fightMode = 4;
    requestKind = kCaveStart;
    // The reply does not have to repeat the floor: nextInitTimeFight looks up the rows with this
    // id and quitChapter reports it.
    caveId = floorId;
    sendFightRequest("FightAction.startInifiniteCaveFight", argumentList({intValue(floorId)}));
    ZURManager::getInstance()->logEvent("InifiniteCaveFight");
}

// Puts up the wave described by caveWaveStart and caveWaveSize. It does not move the start itself,
// so a caller who wants the following wave must advance it first.
void GameData::nextInitTimeFight() {
    ++caveWaveCalls;
    // The previous wave's battle is taken down without an end request. Only quitChapter reports a
    // cave run to the server.
    if (fightRunning) {
        if (mainScene) mainScene->quitMiniGame();
        battleLayer = nullptr;
        fightRunning = false;
    }
    releaseTeams();
    if (!buildOwnTeam()) {
        failFightStart("the host player has no main hero");
        return;
    }
    FightRoster* roster = fightRoster();
    engine::Array* rows = InifiniteCave::getInifiniteCaveConfig(caveId);
    const int count = rows ? static_cast<int>(rows->count()) : 0;
    // The last wave may be short. With start 6, size 3 and 8 rows, the end is 8 and rows 6 and 7
    // are used.
    const int end = std::min(caveWaveStart + caveWaveSize, count);
    engine::Array* enemies = engine::Array::create();
    // A negative start begins at row 0. When the floor has no list, count is 0 and the loop never
    // runs, so the null list is not touched.
    for (int index = std::max(caveWaveStart, 0); index < end; ++index) {
        auto* row = dynamic_cast<InifiniteCave*>(rows->objectAtIndex(static_cast<unsigned>(index)));
        engine::Object* enemy = row ? roster->caveEnemy(row) : nullptr;
        if (enemy)
            enemies->addObject(enemy);
        else
            engine::log(engine::LogLevel::Warning, "fight: cave %d row %d makes no enemy", caveId, index);
    }
    if (enemies->count() == 0) {
        // A wave at or past the end of the floor's list would be a battle with no enemy.
        engine::log(engine::LogLevel::Warning, "fight: cave %d has no enemy from %d (%d rows)", caveId,
                    caveWaveStart, count);
        failFightStart("the cave wave is empty");
        return;
    }
    replaceRetained(enemyFighters, enemies);
    enterBattle();
}

// ---- end of a battle ----

void GameData::quitChapter(int result, bool send) {
    showBGSound();
    // With no battle running, the call only restores the music and clears the session values. A
    // second call for the same battle therefore sends no second report.
    if (fightRunning) {
        if (mainScene) mainScene->quitMiniGame();
        battleLayer = nullptr;
        fightResult = result;
        fightRunning = false;
        FightRoster* roster = fightRoster();
        // Fighters are read after the battle is down and before releaseTeams: the retained arrays
        // are what keeps them available in between. A missing fighter or roster is reported as 0.
        engine::Object* own = firstOf(ownFighters);
        const int ownGid = roster && own ? roster->heroGid(own) : 0;
        const int ownHp = roster && own ? roster->currentHp(own) : 0;
        switch (fightMode) {
            case 0:
                // The send flag is consulted for chapter fights only; the guild boss and cave
                // cases report whatever its value.
                if (!send) break;
                requestKind = kFightCompleted;
                sendFightRequest("FightAction.fightCompleted",
                                 argumentList({textValue(fightKey), intValue(result), intValue(ownGid),
                                               intValue(ownHp), textValue(fightLog), textValue(fightDetail)}),
                                 fightMode != 0);
                // Loads the result picture while the reply is still on its way.
                engine::TextureCache::getInstance().addImage(kResultPicture);
                break;
            case 3: {
                engine::Object* boss = firstOf(enemyFighters);
                const int bossHp = roster && boss ? roster->currentHp(boss) : 0;
                // With 5000 points at the start and 1800 left, the damage is 3200. A boss that
                // cannot be read counts as 0 points left, so the damage is then the full starting
                // amount. The value stays in a member because the defeat screen shows it after the
                // reply.
                guildBossDamage = guildBossStartHp - bossHp;
                requestKind = kGuildBossEnd;
                sendFightRequest("FightAction.endGuildDungeonFight",
                                 argumentList({textValue(guildBossKey), intValue(ownGid), intValue(ownHp),
                                               intValue(bossHp), intValue(guildBossDamage),
                                               textValue(fightLog), textValue(fightDetail)}));
                break;
            }
            case 4: {
                const int alive = roster ? roster->livingCount(enemyFighters) : 0;
                engine::Array* rows = InifiniteCave::getInifiniteCaveConfig(caveId);
                const int count = rows ? static_cast<int>(rows->count()) : 0;
                // Counts the floor's rows up to the end of this wave, less the enemies still
                // standing. With start 6, size 3, 8 rows and one enemy alive it is min(9, 8) - 1 =
                // 7.
                const int reached = std::min(caveWaveStart + caveWaveSize, count) - alive;
                requestKind = kCaveEnd;
                sendFightRequest("FightAction.endInifiniteCaveFight",
                                 argumentList({textValue(fightKey), textValue(fightLog), intValue(reached),
                                               intValue(caveId), textValue(fightDetail)}));
                break;
            }
            default:
                // Online PvP (and any other mode): the controller reports the result itself.
                break;
        }
    }
    // Clearing has to follow the switch, since the end requests are built from these values.
    // fightResult and guildBossDamage are left, because the result screens read them when the
    // reply comes.
    fightKey.clear();
    onlineFightKey.clear();
    pvpOpponentName.clear();
    fightLog.clear();
    guildBossKey.clear();
    guildBossStartHp = 0;
    releaseTeams();
    // The chapter stays current: the result screen and the chapter screen's clear read it after
    // the completion's reply. The next start replaces it.
}

// ---- re-synchronisation and team change ----

void GameData::syncPlayerInfo() {
    TutorialRole* tutorial = tutorialRole();
    // During the tutorial the reply would replace the sandbox player with the server's one.
    if (!hostPlayer || (tutorial && tutorial->isInTuto())) return;
    requestKind = kPlayerSync;
    sendFightRequest("PlayerAction.getPlayer", nullptr);
}

void GameData::syncTapJoyPlayerInfo() {
    requestKind = kTapJoySync;
    sendFightRequest("PlayerAction.getPlayer", nullptr);
}

void GameData::submitPlayerHeroChangeReq(PlayerHero* hero) {
    if (!hero) return;
    // An empty place is sent as 0. Cards whose extPosition lies outside 1 to 6 are passed over,
    // and if two cards claim one place the later one in the list wins.
    int places[kExtraPlaces] = {};
    if (hero->equipments)
        for (engine::Object* object : *hero->equipments)
            if (auto* card = dynamic_cast<Equipment*>(object))
                if (card->extPosition >= 1 && card->extPosition <= kExtraPlaces)
                    places[card->extPosition - 1] = card->gid;
    // The places go out as one text, always with six numbers. Card 41 at place 1 and card 77 at
    // place 3 give "41,0,77,0,0,0".
    std::string extra;
    for (int place = 0; place < kExtraPlaces; ++place) {
        if (place > 0) extra += ",";
        extra += std::to_string(places[place]);
    }
    // An unfilled equipment slot is sent as 0, just like an empty extra place.
    auto gidOf = [](const engine::Retained<Equipment>& card) { return card ? card->gid : 0; };
    orn::Player* player = hostRecord();
    requestKind = kHeroChange;
    sendFightRequest(
        "HeroAction.changeSkillAndEquipmentNew",
        argumentList({textValue(extra), intValue(hero->gid), intValue(gidOf(hero->weapon)),
                      intValue(gidOf(hero->armor)), intValue(gidOf(hero->accessories)),
                      textValue(player ? player->skillInfo : std::string()), intValue(hero->skillIndex)}));
}

// ---- replies ----

void GameData::onSuccCallBack(orn::OrnASObject* reply, std::string) {
    // The action name is ignored: the kind of the latest request decides how a reply is read. A
    // new request kind needs its value set before sending and a case here.
    switch (requestKind) {
        case kFightStart:
            onStartPVESucc(reply);
            break;
        case kFightCompleted:
            showFightResult(reply);
            break;
        case kHeroChange: {
            // In this reply the root is the player tree itself, not a member called "player", so
            // takeReplyPlayer does not fit.
            if (orn::Player* player = reply ? orn::Player::generateByAmf(reply) : nullptr)
                setHostPlayer(player);
            TutorialRole* tutorial = tutorialRole();
            if (tutorial && tutorial->isInTuto())
                engine::NotificationCenter::getInstance().postNotification("TUTO_SAVE_HERO_EQUIP_SUCC");
            break;
        }
        case kPlayerSync:
            takeReplyPlayer(this, reply);
            break;
        case kTapJoySync: {
            orn::OrnASObject* tree = member(reply, "player");
            orn::Player* before = hostRecord();
            // Without a host player the earlier amount counts as 0.
            const int moneyBefore = before ? before->money : 0;
            orn::Player* player = tree ? orn::Player::generateByAmf(tree) : nullptr;
            if (!player) break;
            // The reader may fill the host player in place: the old amount was read first.
            const int gained = player->money - moneyBefore;
            // From 120 to 170 the message names 50. An unchanged or smaller amount updates the
            // player without a message.
            if (gained >= 1) showCommonMessage(formatLocalized("TAPJOY_TIPS", "恭喜您获得%d宝石", gained));
            setHostPlayer(player);
            break;
        }
        case kGuildBossStart: {
            // A reply without "configId" looks up row 0; whatever the id, a missing row ends the
            // start through failFightStart.
            auto* row = dynamic_cast<GuildBossConfig*>(
                GameConfig::getConfig("GuildBossConfig", intMember(reply, "configId")));
            if (!row) {
                failFightStart("the guild boss row is missing");
                break;
            }
            if (!buildOwnTeam()) {
                failFightStart("the host player has no main hero");
                break;
            }
            const int currentHp = intMember(reply, "currentHP");
            // The roster needs no test here because buildOwnTeam has just succeeded with it.
            engine::Object* boss = fightRoster()->guildBoss(row, currentHp);
            if (!boss) {
                failFightStart("the guild boss makes no fighter");
                break;
            }
            engine::Array* enemies = engine::Array::create();
            enemies->addObject(boss);
            replaceRetained(enemyFighters, enemies);
            // The base for the damage: quitChapter subtracts the boss's remaining points from it.
            guildBossStartHp = currentHp;
            enterBattle();
            break;
        }
        case kGuildBossEnd:
            showGuildBossResult(reply);
            break;
        case kCaveStart:
            // Start and size must be stored before nextInitTimeFight runs, as it takes the wave's
            // bounds from them alone.
            caveWaveStart = intMember(reply, "index");
            caveWaveSize = intMember(reply, "eachInifiniteNum");
            if (orn::OrnASObject* key = member(reply, "bstr")) fightKey = key->getStringValue();
            caveItemRandomKey = intMember(reply, "itemRandomKey");
            nextInitTimeFight();
            ZURManager::getInstance()->logEvent("ENTER INIFINITECAVE");
            break;
        case kCaveEnd:
            showCaveResult(reply);
            break;
        default:
            break;
    }
}

void GameData::onFailCallBack(orn::GameError* error, std::string) {
    // These kinds fail without a message, a purge or a new request.
    if (requestKind >= 5 && requestKind <= 9) return;
    if (requestKind >= 0)
        showCommonMessage(error ? error->errorMessage : std::string(DataManager::kUnknownError));
    // Applies to a failed chapter completion and to every guild boss or cave request, but not to a
    // failed chapter start.
    if (requestKind == kFightCompleted || requestKind >= kGuildBossStart) purgeCaches();
    // After a refused team change the server's player is fetched again to replace the local state.
    // This must stay last, since syncPlayerInfo overwrites requestKind and the tests above would
    // then see 3. If that fetch fails too, its kind is 3, so it is not repeated.
    if (requestKind == kHeroChange) syncPlayerInfo();
}

// ---- result screens ----

void GameData::showFightResult(orn::OrnASObject* reply) {
    // Logged for wins and losses alike with the last digit of the chapter id. A win adds a second
    // event with the whole id: chapter 27 of area 3 gives LEVEL_7 and then LEVEL_27.
    logStageEvent("STAGE_%d_LEVEL_%d_FINISH", fightAreaId_, fightChapterId_ % 10);
    engine::Layer* screen = createScreen("FightResultViewController", kResultScreenPriority);
    engine::Node* scene = mainScene ? mainScene->sceneNode() : nullptr;
    if (screen && scene) scene->addChild(screen, kResultScreenZ);
    auto* result = dynamic_cast<FightResultScreenRole*>(screen);
    // Anything below 1 is a loss, so 0 is treated like -1.
    if (fightResult < 1) {
        takeReplyPlayer(this, reply);
        playSound("lose.mp3");
        if (result) result->initWithResult(reply, 0);
    } else {
        replaceRetained(levelUpHero, static_cast<PlayerHero*>(nullptr));
        // The hero is picked up before takeReplyPlayer installs the reply's player, and retained
        // so that it outlives a replaced host player. The line before drops the hero of an earlier
        // level-up, so the field is null after a win without one.
        if (member(reply, "levelUp")) replaceRetained(levelUpHero, mainHero());
        takeReplyPlayer(this, reply);
        playSound("win.mp3");
        if (result) result->initWithResult(reply, 1);
        logStageEvent("STAGE_%d_LEVEL_%d_FINISH", fightAreaId_, fightChapterId_);
    }
    purgeCaches();
}

void GameData::showGuildBossResult(orn::OrnASObject* reply) {
    engine::Dictionary* result = engine::Dictionary::create();
    // Presence decides, not the amount: a reply with "hp" equal to 0 is still a win.
    const bool won = member(reply, "hp") != nullptr;
    if (won) result->setObject(engine::String::create(decimalMember(reply, "hp")), "hp");
    if (member(reply, "equipmentId"))
        result->setObject(engine::String::create(decimalMember(reply, "equipmentId")), "equipmentId");
    engine::Array* dungeons = engine::Array::create();
    if (orn::OrnASObject* list = member(reply, "dungeons"))
        if (engine::Array* items = list->getChildren())
            for (engine::Object* item : *items)
                if (GuildDungeon* dungeon = GuildDungeon::generateByAmf(static_cast<orn::OrnASObject*>(item)))
                    dungeons->addObject(dungeon);
    // Set even when empty, so the result screen finds a list in either case. The same array is
    // posted again with the refresh notification below.
    result->setObject(dungeons, "dungeons");
    if (orn::OrnASObject* one = member(reply, "dungeon"))
        if (GuildDungeon* dungeon = GuildDungeon::generateByAmf(one)) result->setObject(dungeon, "dungeon");
    for (const char* key : {"hpLists", "hpPlayerLists"}) {
        engine::Array* rankers = engine::Array::create();
        if (orn::OrnASObject* list = member(reply, key))
            if (engine::Array* items = list->getChildren())
                for (engine::Object* item : *items)
                    if (Ranker* ranker = Ranker::generateByAmf(static_cast<orn::OrnASObject*>(item)))
                        rankers->addObject(ranker);
        result->setObject(rankers, key);
    }
    // Comes before the screen is created and filled, so that the screen already meets the updated
    // player.
    takeReplyPlayer(this, reply);

    playSound(won ? "win.mp3" : "lose.mp3");
    const char* className = won ? "GuildBossResultViewController" : "GuildBossFailViewController";
    engine::Layer* screen = createScreen(className, kResultScreenPriority);
    if (screen && windowLayer) windowLayer->addChild(screen, kResultScreenZ);
    // Only the defeat screen gets this entry. It has to be added before initWithResult, which is
    // handed the dictionary on the next line.
    if (!won) result->setObject(engine::String::create(std::to_string(guildBossDamage)), "killHP");
    if (auto* role = dynamic_cast<GuildBossResultRole*>(screen)) role->initWithResult(result);

    engine::Dictionary* refresh = engine::Dictionary::create();
    refresh->setObject(dungeons, "dungeons");
    engine::NotificationCenter::getInstance().postNotification("REFRESH_GUILD_BOSS_VIEW", refresh);
    purgeCaches();
}

void GameData::showCaveResult(orn::OrnASObject* reply) {
    takeReplyPlayer(this, reply);
    // A lost cave run shows no dialog: the player is taken over and the caches are purged, nothing
    // more.
    if (fightResult > 0) {
        engine::Layer* dialog = createScreen("QuitMiniGameDialog", kResultScreenPriority);
        engine::Node* scene = mainScene ? mainScene->sceneNode() : nullptr;
        if (dialog && scene) scene->addChild(dialog, kResultScreenZ);
        engine::Dictionary* gains = engine::Dictionary::create();
        if (orn::OrnASObject* map = member(reply, "getMap")) {
            for (const char* key : {"gold", "money", "exp"}) {
                const int amount = intMember(map, key);
                // Amounts of 0 or less are left out, as are empty id lists below, so a missing key
                // means nothing of that sort was gained.
                if (amount > 0) gains->setObject(engine::Integer::create(amount), key);
            }
            for (const char* key : {"equip", "skill", "item"}) {
                engine::Array* ids = GameConfig::createIntegerArray(member(map, key));
                if (ids && ids->count() > 0) gains->setObject(ids, key);
            }
        }
        // The dictionary is passed even when the reply had no "getMap"; it is then empty, not
        // null.
        if (auto* role = dynamic_cast<QuitDialogRole*>(dialog)) role->initBG(3, gains);
    }
    purgeCaches();
}
