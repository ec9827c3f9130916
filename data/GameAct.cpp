/*
 * Turns an AMF node into an activity record and derives the texts shown for it: phase, names,
 * level ranges and attempts left. Per-band values go through bandEntry, which leaves the caller's
 * variable alone when the list has no such entry, so callers can preload a default. Attempt texts
 * go through activityCounter, which picks the host player's counter by kind and counts it against
 * the model clock. Nothing derived is stored, so each call reflects the current time.
 */
#include "data/GameAct.h"

#include <cmath>

#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/RecordFields.h"
#include "data/SystemConfig.h"
#include "data/TextFormat.h"
#include "engine/base/Value.h"
#include "util/I18nManager.h"

namespace {

// The list's entry at band, when the list exists and reaches that far.
bool bandEntry(const engine::Array* list, int band, int& value) {
    // With two entries, bands 0 and 1 pass and band 2 fails; a negative band is refused before the
    // cast to an unsigned index.
    if (!list || band < 0 || static_cast<std::size_t>(band) >= list->count()) return false;
    const auto* entry =
        dynamic_cast<const engine::Integer*>(list->objectAtIndex(static_cast<std::size_t>(band)));
    // A null entry, or one that is not an Integer, counts as absent.
    if (!entry) return false;
    value = entry->getValue();
    return true;
}

// The host player's counter that an activity of this kind spends: kinds 0 and 2 the guild PvP or
// the personal PvP counter, kind 1 the guild boss counter. False for other kinds or without a host.
bool activityCounter(int type, bool guild, orn::AttemptCount& count, int& maximum) {
    const orn::Player* host = ModelContext::hostPlayer();
    if (!host) return false;
    const SystemConfig* system = SystemConfig::current();
    const double now = record_fields::modelNow();
    // The guild flag matters only for kinds 0 and 2; kind 1 uses the guild boss counter whatever
    // the flag says.
    if ((type == 0 || type == 2) && guild) {
        maximum = host->maxTodayCanGuildPVPTimes;
        count =
            orn::countAttempts(host->lastEnterGuildPVPTime, maximum, system->guildPVPTimesRecoverTime, now);
    } else if (type == 0 || type == 2) {
        maximum = host->maxTodayCanBattleTimes;
        count = orn::countAttempts(host->lastEnterBattleTime, maximum, system->battleTimesRecoverTime, now);
    } else if (type == 1) {
        maximum = host->maxTodayCanGuildBossTimes;
        count =
            orn::countAttempts(host->lastEnterGuildBossTime, maximum, system->guildBossTimesRecoverTime, now);
    } else {
        return false;
    }
    return true;
}

}  // namespace

GameAct* GameAct::generateByAmf(const orn::OrnASObject* object) {
    auto* act = new GameAct();
    // Autoreleased before the node is checked, so both return paths hand back an object the caller
    // does not own.
    act->autorelease();
    if (record_fields::isMissing(object)) return act;
    using namespace record_fields;
    readInt(object, "type", act->type);
    readInt(object, "startTime", act->startTime);
    readInt(object, "endTime", act->endTime);
    readInt(object, "minLevel", act->minLevel);
    readInt(object, "maxLevel", act->maxLevel);
    readText(object, "name", act->name);
    readText(object, "showTime", act->showTime);
    readBool(object, "guild", act->guild);
    readInt(object, "retainTime", act->retainTime);
    readIntegerList(object, "minLevels", act->minLevels);
    readIntegerList(object, "maxLevels", act->maxLevels);
    readIntegerList(object, "needStams", act->needStams);
    return act;
}

int GameAct::startStatus() const {
    const double now = record_fields::modelNow();
    // The end is tested first, so a moment past the end gives 2 even if the start is later still.
    // With start 100 and end 200, 99 gives 0, 200 gives 1 and 201 gives 2.
    if (now > static_cast<double>(endTime)) return 2;
    if (static_cast<double>(startTime) <= now) return 1;
    return 0;
}

std::string GameAct::getIsStartOrEndForShow() const {
    switch (startStatus()) {
        case 1:
            return getLocalizedString("GAMEACT:INSTART", "活动进行中");
        case 2:
            return getLocalizedString("PVP:END", "已结束");
        default:
            return getLocalizedString("PVP:NOSTART", "尚未开启");
    }
}

std::string GameAct::getShowName(int band) const {
    // For type 2 a negative band asks for "GameAct:2:name", while band 1 asks for
    // "GameAct:2:1:name".
    if (band < 0) return getLocalizedString(formatText("GameAct:%d:name", type), name);
    return getLocalizedString(formatText("GameAct:%d:%d:name", type, band), name);
}

std::string GameAct::getLvNeedForShow(int band) const {
    // Other negative bands take the line below and still print the same numbers, because bandEntry
    // refuses them and the getters keep minLevel and maxLevel.
    if (band == -1) return formatText("LV:%d - %d", minLevel, maxLevel);
    return formatText("LV:%d - %d", getMinLevelNeed(band), getMaxLevelNeed(band));
}

int GameAct::getMinLevelNeed(int band) const {
    int value = minLevel;
    // The result can be ignored: on failure value still holds the activity-wide minimum loaded
    // above.
    bandEntry(minLevels.get(), band, value);
    return value;
}

int GameAct::getMaxLevelNeed(int band) const {
    int value = maxLevel;
    bandEntry(maxLevels.get(), band, value);
    return value;
}

bool GameAct::getNeedStam(int band, int& cost) const {
    return bandEntry(needStams.get(), band, cost);
}

std::string GameAct::getRecoverShow() const {
    orn::AttemptCount count;
    int maximum = 0;
    if (!activityCounter(type, guild, count, maximum)) return std::string();
    const double seconds = static_cast<double>(count.secondsToNext);
    if (!(seconds > 0.0)) return std::string();
    // Both parts are rounded down: 125.7 seconds gives "02:05", 3700 gives "61:40", and a wait
    // under one second gives "00:00".
    const long minutes = std::lround(std::floor(seconds / 60.0));
    const long rest = std::lround(std::floor(seconds)) % 60;
    return formatText("%02li:%02li", minutes, rest);
}

std::string GameAct::getRetainTimeForShow(int band) const {
    // Kind 3 has no counter in activityCounter, so it is handled first and shows the band's
    // stamina cost instead.
    if (type == 3) {
        int stamina = 0;
        if (!getNeedStam(band, stamina)) return std::string();
        return formatText("STA: %d", stamina);
    }
    orn::AttemptCount count;
    int maximum = 0;
    if (!activityCounter(type, guild, count, maximum)) return std::string();
    // The band plays no part here: 3 attempts left out of 5 reads "3/5" after the label for every
    // band.
    return getLocalizedString("PVP:TIMES", "挑战次数:") + formatText("%d/%d", count.available, maximum);
}
