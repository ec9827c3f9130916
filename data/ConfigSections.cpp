/*
 * Maps each section name of the configuration packet to two plain functions, one that builds a row
 * and one that lists the keys its class reads. Small templates make these functions from the
 * static members of a row class, so code that walks the table handles all sections alike without
 * knowing their types. Adding a section takes one entry in the table, placed where it should be
 * read.
 */
#include "data/ConfigSections.h"

#include "data/AchievementsConfig.h"
#include "data/AreaConfig.h"
#include "data/DailyBonusIDConfig.h"
#include "data/EquipmentConfig.h"
#include "data/FacebookConfig.h"
#include "data/GachaConfig.h"
#include "data/GrowthSimConfig.h"
#include "data/GuildBossConfig.h"
#include "data/GuildLvDataConfig.h"
#include "data/GuildPositionConfig.h"
#include "data/HeroConfig.h"
#include "data/HeroLevelBufferConfig.h"
#include "data/HomeConfig.h"
#include "data/IndividualBattleLevelConfig.h"
#include "data/IngotConfig.h"
#include "data/InifiniteCave.h"
#include "data/ItemConfig.h"
#include "data/NPCBallGetConfig.h"
#include "data/OnlinePKAlgoConfig.h"
#include "data/PlayerHeroConfig.h"
#include "data/PlayerHeroExpSheetConfig.h"
#include "data/RemindConfig.h"
#include "data/RouletteConfig.h"
#include "data/SkillConfig.h"
#include "data/SoldierConfig.h"
#include "data/SystemConfig.h"
#include "data/SystemMailConfig.h"
#include "data/SystemTipsConfig.h"

namespace {

// Needed because a pointer to a function returning Row* does not convert to one returning
// GameConfig*; the row pointer itself converts on return.
template <typename Row>
GameConfig* generate(const orn::OrnASObject* row) {
    return Row::generateByAmf(row);
}

// Asks the reader only when called, so building the table does not construct the row readers.
template <typename Row>
std::vector<std::string> keys() {
    return Row::reader().keys();
}

// Only the pointer to the name is stored, so it must outlive the table; the string literals below
// do. Row must offer both generateByAmf and reader.
template <typename Row>
ConfigSection section(const char* name) {
    return {name, &generate<Row>, &keys<Row>};
}

}  // namespace

// Built once, on the first call, and constant from then on, so pointers to its entries stay valid
// for the rest of the program. The order of the entries is the reading order, so it is not free to
// be sorted.
const std::vector<ConfigSection>& configSections() {
    static const std::vector<ConfigSection> sections{
        section<SoldierConfig>("SoldierConfig"),
        // Areas read their nested chapters beside the row reader.
        {"AreaConfig", &generate<AreaConfig>, &AreaConfig::keys},
        section<ItemConfig>("ItemConfig"),
        section<HomeConfig>("HomeConfig"),
        section<GachaConfig>("GachaConfig"),
        section<NPCComboGetConfig>("NPCComboGetConfig"),
        section<GuildPositionConfig>("GuildPositionConfig"),
        section<SkillConfig>("SkillConfig"),
        section<DailyBonusIDConfig>("DailyBonusIDConfig"),
        section<SkillExpSheetConfig>("SkillExpSheetConfig"),
        section<SystemMailConfig>("SystemMailConfig"),
        section<NPCBallGetConfig>("NPCBallGetConfig"),
        section<GrowthSimConfig>("GrowthSimConfig"),
        section<IngotConfig>("IngotConfig"),
        section<EquipExpSheetConfig>("EquipExpSheetConfig"),
        section<GuildLvDataConfig>("GuildLvDataConfig"),
        section<OnlinePkNameConfig>("OnlinePkNameConfig"),
        section<EquipmentConfig>("EquipmentConfig"),
        section<SystemConfig>("SystemConfig"),
        section<TotuDialogConfig>("TotuDialogConfig"),
        section<HeroConfig>("HeroConfig"),
        section<SystemTipsConfig>("SystemTipsConfig"),
        section<PlayerHeroConfig>("PlayerHeroConfig"),
        section<GuildBossConfig>("GuildBossConfig"),
        section<RemindConfig>("RemindConfig"),
        section<IndividualBattleLevelConfig>("IndividualBattleLevelConfig"),
        section<AchievementsConfig>("AchievementsConfig"),
        section<PlayerHeroExpSheetConfig>("PlayerHeroExpSheetConfig"),
        section<OnlinePKAlgoConfig>("OnlinePKAlgoConfig"),
        section<FacebookConfig>("FacebookConfig"),
        section<RouletteConfig>("RouletteConfig"),
        section<RouletteShowConfig>("RouletteShowConfig"),
        section<InifiniteCave>("InifiniteCave"),
        section<GrowthSimHeroConfig>("GrowthSimHeroConfig"),
        section<HeroLevelBufferConfig>("HeroLevelBufferConfig"),
    };
    return sections;
}

// A linear search with an exact, case-sensitive match. kCardlistSection has no entry in the table,
// so looking it up gives null like an unknown name.
const ConfigSection* findConfigSection(const std::string& name) {
    for (const ConfigSection& section : configSections())
        if (name == section.name) return &section;
    return nullptr;
}
