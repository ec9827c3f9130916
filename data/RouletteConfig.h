#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A prize of the lucky wheel.
class RouletteConfig : public GameConfig {
public:
    static RouletteConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<RouletteConfig>& reader();

    int category = 0;
    int quantity = 0;
    int itemId = 0;    // read as a number and truncated
    int dayLimit = 0;  // read as a number and truncated
};

// Where a wheel prize shows and how likely it is.
class RouletteShowConfig : public GameConfig {
public:
    static RouletteShowConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<RouletteShowConfig>& reader();

    // "quantity" and "category" of the prize row "preId"; 0 without that row.
    int getAmount() const;
    int getType() const;

    int preId = 0;
    int panel = 0;
    float showProp = 0.0f;
    float hitProp = 0.0f;
};
