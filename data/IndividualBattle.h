#pragma once

#include <string>

#include "data/GameObject.h"
#include "engine/base/Array.h"

// A guild PvP or personal PvP event in one of the nine slots, with its level band and rankings.
class IndividualBattle : public GameObject {
public:
    // Null for a missing or null node.
    static IndividualBattle* generateByAmf(const orn::OrnASObject* object);

    // For a level: 0 not started, 3 over, 1 level outside the band, 2 open. -1 is an open bound.
    int getIndividualBattleState(int level) const;
    // Always false.
    bool getShowRanks(const std::string& name) const;

    // The server sends the name twice over; this copy is the event's own, read after the base's.
    std::string name;
    std::string battleID;
    std::string battleDesc;
    std::string imageName;
    engine::Retained<engine::Array> hpRankList;     // Ranker
    engine::Retained<engine::Array> levelRankList;  // Ranker
    int index = 0;
    int startTime = 0;
    int endTime = 0;
    int minLevel = 0;
    int maxLevel = 0;
    int state = 0;
    unsigned char mark = 0;  // kept for the screens; the server never sends it
};
