#include "data/GameAct.h"

#include "data/RecordFields.h"
#include "data/TextFormat.h"
#include "engine/base/Value.h"
#include "util/I18nManager.h"

namespace {

// The list's entry at band, when the list exists and reaches that far.
bool bandEntry(const engine::Array* list, int band, int& value) {
    if (!list || band < 0 || static_cast<std::size_t>(band) >= list->count()) return false;
    const auto* entry =
        dynamic_cast<const engine::Integer*>(list->objectAtIndex(static_cast<std::size_t>(band)));
    if (!entry) return false;
    value = entry->getValue();
    return true;
}

}  // namespace

GameAct* GameAct::generateByAmf(const orn::OrnASObject* object) {
    auto* act = new GameAct();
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
    if (band < 0) return getLocalizedString(formatText("GameAct:%d:name", type), name);
    return getLocalizedString(formatText("GameAct:%d:%d:name", type, band), name);
}

std::string GameAct::getLvNeedForShow(int band) const {
    if (band == -1) return formatText("LV:%d - %d", minLevel, maxLevel);
    return formatText("LV:%d - %d", getMinLevelNeed(band), getMaxLevelNeed(band));
}

int GameAct::getMinLevelNeed(int band) const {
    int value = minLevel;
    bandEntry(minLevels.get(), band, value);
    return value;
}

int GameAct::getMaxLevelNeed(int band) const {
    int value = maxLevel;
    bandEntry(maxLevels.get(), band, value);
    return value;
}
