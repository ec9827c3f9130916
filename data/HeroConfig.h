/*
 * Declares the hero row, whose numbers come from the packet while its texts and picture paths are
 * made from the id on request.
 */
#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A hero kind: looks, world and attack animation data.
class HeroConfig : public GameConfig {
public:
    static HeroConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<HeroConfig>& reader();

    std::string getName() const;
    std::string getDescription() const;
    std::string getDesc() const;

    // The variant picks a subfolder and is not checked against a range; 0 means the plain folder.
    std::string getHeadImage(int variant) const;
    std::string getGrayHeadImage(int variant) const;
    std::string getImage() const;
    std::string getAni() const;
    // Static because it depends on the number passed in, not on the attr of a row.
    static std::string getAttributeImage(int attribute);

    int cType = 0;
    int world = 0;
    int attr = 0;
    int flyer = 0;
    int dAttr = 0;
    int sAttr = 0;
    int mAttr = 0;
    int orderIndex = 0;
    int attFrame1 = 0;
    int attFrame2 = 0;
    int attFrame3 = 0;
    int attEvent1 = 0;
    int attEvent2 = 0;
    int attEvent3 = 0;
};
