#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A building of the home town: its pictures, hit maps, place and action.
class HomeConfig : public GameConfig {
public:
    static HomeConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<HomeConfig>& reader();

    int type = 0;
    int enable = 0;
    // Lists stay none when the row leaves them out.
    ListField x;       // integers
    ListField y;       // integers
    ListField width;   // integers
    ListField height;  // integers
    ListField colors;  // integers: red, green, blue in the hit map
    ListField image;   // texts: normal and tall screen
    ListField bimage;  // texts: hit maps
    std::string buttonAction;
};
