/*
 * Reads hero rows and derives their texts and picture paths. The reader table ties packet names to
 * members, and "gid" fills the inherited id. The text and path getters then build their result
 * from that id on each call, so they store nothing and need the row to be filled first.
 */
#include "data/HeroConfig.h"

#include "data/TextFormat.h"

HeroConfig* HeroConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<HeroConfig>(amf);
}

const RowReader<HeroConfig>& HeroConfig::reader() {
    using F = Fields<HeroConfig>;
    // A name here must match the packet's spelling, and its member must be an int, as the entries
    // are all integer fields.
    static const RowReader<HeroConfig> instance{
        F::integer("cType", &HeroConfig::cType),
        F::integer("world", &HeroConfig::world),
        F::integer("attr", &HeroConfig::attr),
        F::integer("flyer", &HeroConfig::flyer),
        F::integer("dAttr", &HeroConfig::dAttr),
        F::integer("sAttr", &HeroConfig::sAttr),
        F::integer("mAttr", &HeroConfig::mAttr),
        F::integer("attFrame1", &HeroConfig::attFrame1),
        F::integer("attFrame2", &HeroConfig::attFrame2),
        F::integer("attFrame3", &HeroConfig::attFrame3),
        F::integer("attEvent1", &HeroConfig::attEvent1),
        F::integer("attEvent2", &HeroConfig::attEvent2),
        F::integer("attEvent3", &HeroConfig::attEvent3),
        F::integer("gid", &HeroConfig::id),
        F::integer("orderIndex", &HeroConfig::orderIndex),
    };
    return instance;
}

std::string HeroConfig::getName() const {
    return rowText("heroConfig:name:%d", id);
}

std::string HeroConfig::getDescription() const {
    return rowText("heroConfig:description:%d", id);
}

std::string HeroConfig::getDesc() const {
    return rowText("heroConfig:desc:%d", id);
}

// Variant 0 has no folder of its own: id 15 gives "var/hero/head/15.png", while variant 2 gives
// "var/hero/head/2/15.png".
std::string HeroConfig::getHeadImage(int variant) const {
    if (variant == 0) return formatText("var/hero/head/%d.png", id);
    return formatText("var/hero/head/%d/%d.png", variant, id);
}

std::string HeroConfig::getGrayHeadImage(int variant) const {
    if (variant == 0) return formatText("var/hero/head/gray/%d.png", id);
    // The variant folder comes before "gray", so variant 2 of id 15 is
    // "var/hero/head/2/gray/15.png".
    return formatText("var/hero/head/%d/gray/%d.png", variant, id);
}

std::string HeroConfig::getImage() const {
    return formatText("var/hero/image/%d.png", id);
}

std::string HeroConfig::getAni() const {
    // Unlike the picture paths, this one carries no file extension.
    return formatText("var/animation/hero/ani/%d", id);
}

std::string HeroConfig::getAttributeImage(int attribute) {
    switch (attribute) {
        case 1:
            return "ui/cardlist/attribute-fire.png";
        case 2:
            return "ui/cardlist/attribute-ice.png";
        case 3:
            return "ui/cardlist/attribute-mine.png";
        case 4:
            return "ui/cardlist/attribute-water.png";
        // Zero, negative and unknown numbers land here, so the caller gets a path for whatever it
        // passes.
        default:
            return "ui/cardlist/attribute-none.png";
    }
}
