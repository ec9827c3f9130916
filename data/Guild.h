#pragma once

#include <string>

#include "data/GameObject.h"
#include "engine/base/Array.h"

// A guild as the server describes it; the player holds their own.
class Guild : public GameObject {
public:
    // Null for a missing or null node.
    static Guild* generateByAmf(const orn::OrnASObject* object);

    // Investment still missing for the next level; never below 0, and 0 at the top level or when
    // the next level has no row.
    int needAccInvNext() const;

    int memberNumber = 0;
    int accInvertment = 0;  // accumulated investment
    int level = 0;
    int isVisible = 0;
    int createTime = 0;
    int popularity = 0;
    int killHP = 0;
    std::string guildName;
    std::string guildIcon;
    std::string master;
    std::string guildDescription;
    std::string occupantGuildName;
    std::string dungeonDeclaration;
    engine::Retained<engine::Array> vices;
    engine::Retained<engine::Array> member;
    engine::Retained<engine::Array> guest;
    int excMemeber = 0;
    int guildType = 0;
};
