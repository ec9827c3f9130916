/*
 * Answers two questions about tower floors from configuration: the numeric adjustment that applies
 * to a floor, and the localized name of a row the caller already holds. The adjustment is found by
 * scanning the whole section on each call, whereas the name needs only the row's id to build its
 * text key.
 */
#include "data/OnlinePKAlgoConfig.h"

#include "data/TextFormat.h"
#include "util/I18nManager.h"

OnlinePKAlgoConfig* OnlinePKAlgoConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<OnlinePKAlgoConfig>(amf);
}

const RowReader<OnlinePKAlgoConfig>& OnlinePKAlgoConfig::reader() {
    using F = Fields<OnlinePKAlgoConfig>;
    static const RowReader<OnlinePKAlgoConfig> instance{
        F::real("floorAdjustment", &OnlinePKAlgoConfig::floorAdjustment),
        F::integer("floorLow", &OnlinePKAlgoConfig::floorLow),
        F::integer("floorHigh", &OnlinePKAlgoConfig::floorHigh),
        F::integer("gid", &OnlinePKAlgoConfig::id),
    };
    return instance;
}

float OnlinePKAlgoConfig::getCurFloorAdj(int floor) {
    const engine::Dictionary* rows = getConfig("OnlinePKAlgoConfig");
    if (!rows) return 1.0f;
    for (const auto& entry : *rows) {
        const auto* row = dynamic_cast<const OnlinePKAlgoConfig*>(entry.second);
        // The upper bound is exclusive: with rows 1 to 10 and 10 to 20, floor 10 belongs to the
        // second only. If ranges overlap, the dictionary's iteration order decides.
        if (row && row->floorLow <= floor && floor < row->floorHigh) return row->floorAdjustment;
    }
    // A floor in a gap between rows gets the same 1.0 as a missing section.
    return 1.0f;
}

OnlinePkNameConfig* OnlinePkNameConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<OnlinePkNameConfig>(amf);
}

const RowReader<OnlinePkNameConfig>& OnlinePkNameConfig::reader() {
    using F = Fields<OnlinePkNameConfig>;
    static const RowReader<OnlinePkNameConfig> instance{
        F::integer("startFloor", &OnlinePkNameConfig::startFloor),
        F::integer("endFloor", &OnlinePkNameConfig::endFloor),
        F::integer("gid", &OnlinePkNameConfig::id),
    };
    return instance;
}

std::string OnlinePkNameConfig::getName() const {
    return getLocalizedString(formatText("onlinePkNameConfig:name:%d", id), std::string());
}
