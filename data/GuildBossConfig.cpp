/*
 * Reads guild boss rows and derives a boss's name and resource paths from them. The name is looked
 * up by row id, while the picture and animation paths use resourceId, so several rows can share
 * the same art and still have names of their own.
 */
#include "data/GuildBossConfig.h"

#include "data/TextFormat.h"
#include "util/I18nManager.h"

GuildBossConfig* GuildBossConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<GuildBossConfig>(amf);
}

const RowReader<GuildBossConfig>& GuildBossConfig::reader() {
    using F = Fields<GuildBossConfig>;
    using B = GuildBossConfig;
    // The strings are the AMF keys, so spellings such as "soliderId" and "enermyAttackFactor" have
    // to follow the data even if a member is renamed.
    static const RowReader<GuildBossConfig> instance{
        F::integer("cType", &B::cType),
        F::integer("attr", &B::attr),
        F::integer("flyer", &B::flyer),
        F::integer("atkType", &B::atkType),
        F::integer("attFrame1", &B::attFrame1),
        F::integer("attFrame2", &B::attFrame2),
        F::integer("attFrame3", &B::attFrame3),
        F::integer("attEvent1", &B::attEvent1),
        F::integer("attEvent2", &B::attEvent2),
        F::integer("attEvent3", &B::attEvent3),
        F::integer("gid", &B::id),
        F::integer("atk", &B::atk),
        F::integer("maxHp", &B::maxHp),
        F::integer("maxSp", &B::maxSp),
        F::integer("defense", &B::defense),
        F::integer("agility", &B::agility),
        F::integer("dexterity", &B::dexterity),
        F::integer("sk1", &B::sk1),
        F::integer("sk2", &B::sk2),
        F::integer("sk3", &B::sk3),
        F::integer("skr1", &B::skr1),
        F::integer("skr2", &B::skr2),
        F::integer("skr3", &B::skr3),
        F::integer("level", &B::level),
        F::integer("soliderId", &B::soliderId),
        F::real("enermyAttackFactor", &B::enermyAttackFactor),
        F::real("heroAttackFactor", &B::heroAttackFactor),
        F::integer("resourceId", &B::resourceId),
        F::real("roundFactor", &B::roundFactor),
        F::integer("attackImmunity", &B::attackImmunity),
    };
    return instance;
}

// True when the mask and attackImmunity share at least one bit: with attackImmunity 6, mask 2
// gives true and mask 1 gives false. An attackImmunity of 0 gives false for every mask.
bool GuildBossConfig::canBeDamage(int kindMask) const {
    return (kindMask & attackImmunity) != 0;
}

std::string GuildBossConfig::getName() const {
    // Row 4 asks for "guildBossConfig:name:4", with an empty text as the fallback.
    return getLocalizedString(formatText("guildBossConfig:name:%d", id), std::string());
}

std::string GuildBossConfig::getImage() const {
    // This picture comes from the soldier folder, not the guildBoss one used by the head pictures.
    return formatText("var/soldier/image/%d.png", resourceId);
}

std::string GuildBossConfig::getNameImage() const {
    // It shares a folder with the head picture, and the "_name" suffix keeps them apart:
    // 7_name.png beside 7.png.
    return formatText("var/guildBoss/head/%d_name.png", resourceId);
}

std::string GuildBossConfig::getGrayHeadImage() const {
    return formatText("var/guildBoss/head/gray/%d.png", resourceId);
}

std::string GuildBossConfig::getHeadImage() const {
    return formatText("var/guildBoss/head/%d.png", resourceId);
}

std::string GuildBossConfig::getAni() const {
    // Unlike the picture paths, this one carries no file extension.
    return formatText("var/animation/guildBoss/ani/%d", resourceId);
}
