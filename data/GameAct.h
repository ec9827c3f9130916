#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}

// A timed activity, with its level bands and the attempts its kind allows.
class GameAct : public engine::Object {
public:
    // Always a record: a missing or null node gives one with the defaults.
    static GameAct* generateByAmf(const orn::OrnASObject* object);

    // 0 before the start, 1 from the start to the end (both included), 2 after the end.
    int startStatus() const;
    std::string getIsStartOrEndForShow() const;
    // band < 0 names the activity, else one of its bands; the record's name is the default text.
    std::string getShowName(int band) const;
    // "LV:min - max" of the whole activity (band -1) or of a band.
    std::string getLvNeedForShow(int band) const;
    // The band's entry of "minLevels" / "maxLevels" when there is one, else "minLevel" / "maxLevel".
    int getMinLevelNeed(int band) const;
    int getMaxLevelNeed(int band) const;
    // The band's entry of "needStams" into `cost`; false (cost untouched) when the list has none.
    bool getNeedStam(int band, int& cost) const;
    // "mm:ss" to the next attempt of the activity's counter of the host player; minutes are not
    // capped at 59. Empty while nothing is recovering and for kinds without a counter.
    std::string getRecoverShow() const;
    // "PVP:TIMES" with "available/maximum" of the activity's counter, or "STA: n" of a band's
    // stamina for kind 3; empty otherwise.
    std::string getRetainTimeForShow(int band) const;

    int type = 0;
    int startTime = 0;
    int endTime = 0;
    int minLevel = 0;
    int maxLevel = 0;
    engine::Retained<engine::Array> minLevels;  // integers
    engine::Retained<engine::Array> maxLevels;  // integers
    engine::Retained<engine::Array> needStams;  // integers
    int retainTime = 0;
    std::string name;
    std::string showTime;
    bool guild = false;
};
