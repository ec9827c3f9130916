#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// Attack adjustment of a range of PvP tower floors.
class OnlinePKAlgoConfig : public GameConfig {
public:
    static OnlinePKAlgoConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<OnlinePKAlgoConfig>& reader();

    // The adjustment of the first row with floorLow <= floor < floorHigh; 1.0 when none.
    static float getCurFloorAdj(int floor);

    float floorAdjustment = 1.0f;
    int floorLow = 0;
    int floorHigh = 0;
};

// The name of a range of tower floors.
class OnlinePkNameConfig : public GameConfig {
public:
    static OnlinePkNameConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<OnlinePkNameConfig>& reader();

    std::string getName() const;

    int startFloor = 0;
    int endFloor = 0;
};
