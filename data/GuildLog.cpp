/*
 * Fills a guild log line from a packet node and formats its time.
 */
#include "data/GuildLog.h"

#include <ctime>

#include "data/RecordFields.h"
#include "util/Utilities.h"

GuildLog* GuildLog::generateByAmf(const orn::OrnASObject* object) {
    auto* log = new GuildLog();
    log->autorelease();
    // The record is made before this test, so a missing node still gives an object, with logTime 0
    // and thus an empty time string.
    if (record_fields::isMissing(object)) return log;
    record_fields::readInt(object, "logTime", log->logTime);
    record_fields::readText(object, "logDetail", log->logDetail);
    return log;
}

std::string GuildLog::getTimeString() const {
    if (logTime <= 0) return std::string();
    return stringFromTime("%m-%d %H:%M", static_cast<time_t>(logTime));
}
