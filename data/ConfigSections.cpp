#include "data/ConfigSections.h"

#include "data/EquipmentConfig.h"
#include "data/GrowthSimConfig.h"
#include "data/HeroConfig.h"
#include "data/HeroLevelBufferConfig.h"
#include "data/PlayerHeroConfig.h"
#include "data/PlayerHeroExpSheetConfig.h"
#include "data/SystemConfig.h"

namespace {

template <typename Row>
GameConfig* generate(const orn::OrnASObject* row) {
    return Row::generateByAmf(row);
}

template <typename Row>
std::vector<std::string> keys() {
    return Row::reader().keys();
}

template <typename Row>
ConfigSection section(const char* name) {
    return {name, &generate<Row>, &keys<Row>};
}

// A section whose table is not built yet.
ConfigSection pending(const char* name) {
    return {name, nullptr, nullptr};
}

}  // namespace

const std::vector<ConfigSection>& configSections() {
    static const std::vector<ConfigSection> sections{
        pending("SoldierConfig"),
        pending("AreaConfig"),
        pending("ItemConfig"),
        pending("HomeConfig"),
        pending("GachaConfig"),
        pending("NPCComboGetConfig"),
        pending("GuildPositionConfig"),
        pending("SkillConfig"),
        pending("DailyBonusIDConfig"),
        pending("SkillExpSheetConfig"),
        pending("SystemMailConfig"),
        pending("NPCBallGetConfig"),
        section<GrowthSimConfig>("GrowthSimConfig"),
        pending("IngotConfig"),
        section<EquipExpSheetConfig>("EquipExpSheetConfig"),
        pending("GuildLvDataConfig"),
        pending("OnlinePkNameConfig"),
        section<EquipmentConfig>("EquipmentConfig"),
        section<SystemConfig>("SystemConfig"),
        pending("TotuDialogConfig"),
        section<HeroConfig>("HeroConfig"),
        pending("SystemTipsConfig"),
        section<PlayerHeroConfig>("PlayerHeroConfig"),
        pending("GuildBossConfig"),
        pending("RemindConfig"),
        pending("IndividualBattleLevelConfig"),
        pending("AchievementsConfig"),
        section<PlayerHeroExpSheetConfig>("PlayerHeroExpSheetConfig"),
        pending("OnlinePKAlgoConfig"),
        pending("FacebookConfig"),
        pending("RouletteConfig"),
        pending("RouletteShowConfig"),
        pending("InifiniteCave"),
        section<GrowthSimHeroConfig>("GrowthSimHeroConfig"),
        section<HeroLevelBufferConfig>("HeroLevelBufferConfig"),
    };
    return sections;
}

const ConfigSection* findConfigSection(const std::string& name) {
    for (const ConfigSection& section : configSections())
        if (name == section.name) return &section;
    return nullptr;
}
