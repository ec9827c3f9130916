/*
 * Reads a guild record from an AMF node and works out how much investment its next level still
 * needs, using the level table and the system settings.
 */
#include "data/Guild.h"

#include <climits>

#include "data/GameConfig.h"
#include "data/GuildLvDataConfig.h"
#include "data/RecordFields.h"
#include "data/SystemConfig.h"

Guild* Guild::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* guild = new Guild();
    guild->autorelease();
    // This fills name from the key "name"; guildName is read below from its own key, so the two
    // can differ.
    generateGameObjectByAmf(object, guild);
    using namespace record_fields;
    readInt(object, "memberNumber", guild->memberNumber);
    readInt(object, "accInvertment", guild->accInvertment);
    readInt(object, "level", guild->level);
    readInt(object, "isVisible", guild->isVisible);
    readInt(object, "createTime", guild->createTime);
    readText(object, "guildName", guild->guildName);
    readText(object, "guildIcon", guild->guildIcon);
    readText(object, "master", guild->master);
    readText(object, "guildDescription", guild->guildDescription);
    readStringList(object, "vices", guild->vices);
    readStringList(object, "member", guild->member);
    readStringList(object, "guest", guild->guest);
    readText(object, "occupantGuildName", guild->occupantGuildName);
    readText(object, "dungeonDeclaration", guild->dungeonDeclaration);
    readInt(object, "popularity", guild->popularity);
    readInt(object, "killHP", guild->killHP);
    readInt(object, "excMemeber", guild->excMemeber);
    readInt(object, "guildType", guild->guildType);
    return guild;
}

int Guild::needAccInvNext() const {
    if (level == SystemConfig::current()->guildMaxLevel) return 0;
    // Without this, level + 1 below would overflow a signed int, which is undefined.
    if (level == INT_MAX) return 0;
    const auto* next = configRow<GuildLvDataConfig>("GuildLvDataConfig", level + 1);
    if (!next) return 0;
    // Widened before subtracting so that extreme values cannot overflow an int. With 5000
    // required, 3200 invested leaves 1800, while 5600 invested gives -600, returned as 0.
    const long long missing = static_cast<long long>(next->accInvestment) - accInvertment;
    return missing > 0 ? static_cast<int>(missing) : 0;
}
