/*
 * Loads the rows of skill kinds and of the skill experience sheet, and derives from a kind its
 * texts, its resource paths and its ball-shape test. Each class has a reader that ties packet keys
 * to members, and generateByAmf passes the work to generateRow. Paths are built from gid, with
 * ranges of kinds sharing one picture. createSkill goes the other way, from a kind to a new Skill
 * whose configID leads back to this row.
 */
#include "data/SkillConfig.h"

#include "data/ModelContext.h"
#include "data/Skill.h"
#include "data/TextFormat.h"
#include "util/BallShape.h"

SkillConfig* SkillConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<SkillConfig>(amf);
}

const RowReader<SkillConfig>& SkillConfig::reader() {
    using F = Fields<SkillConfig>;
    // Built once, on the first call, and shared afterwards. skillZOrder, delayIngFrame and
    // notDiscovered have no entry, so this reader leaves them alone.
    static const RowReader<SkillConfig> instance{
        F::integer("type", &SkillConfig::type),
        F::integer("mutexType", &SkillConfig::mutexType),
        F::integer("consumed", &SkillConfig::consumed),
        F::integer("maxLevel", &SkillConfig::maxLevel),
        F::integer("scid", &SkillConfig::scid),
        F::text("skillAniName", &SkillConfig::skillAniName),
        F::integer("needHero", &SkillConfig::needHero),
        F::list("speces", FieldKind::StringList, &SkillConfig::speces),
        F::list("releaseTime", FieldKind::StringList, &SkillConfig::releaseTime),
        F::list("effectes", FieldKind::StringList, &SkillConfig::effectes),
        F::integer("gid", &SkillConfig::gid),
        F::integer("hasSkillAni", &SkillConfig::hasSkillAni),
        F::integer("needTu", &SkillConfig::needTu),
        F::integer("xWidth", &SkillConfig::xWidth),
        F::integer("yHeight", &SkillConfig::yHeight),
        F::integer("needTuColor", &SkillConfig::needTuColor),
    };
    return instance;
}

std::string SkillConfig::getName() const {
    return rowText("skillConfig:name:%d", gid);
}

std::string SkillConfig::getDesc() const {
    return rowText("skillConfig:desc:%d", gid);
}

std::string SkillConfig::getNameImage() const {
    int n = gid % 2000;
    // Kinds 53 to 110 share picture 52, so gid 2060 shows 52.png, while 2111 keeps its own
    // 111.png.
    if (n >= 53 && n <= 110) n = 52;
    return formatText("var/skill/text/name/%d.png", n);
}

std::string SkillConfig::getDescImage() const {
    const int n = gid % 2000;
    // Here the shared picture has no upper end: gid 2111 gives 52, unlike in getNameImage.
    return formatText("var/skill/text/desc/%d.png", n < 53 ? n : 52);
}

std::string SkillConfig::getIcon() const {
    // The same range as in getNameImage, but on the full gid, because icon files carry the whole
    // number.
    const int shown = (gid >= 2053 && gid <= 2110) ? 2052 : gid;
    return formatText("var/skill/image/%d_icon.png", shown);
}

std::string SkillConfig::getImage() const {
    return getIcon();
}

std::string SkillConfig::getAniName() const {
    // This test comes first, so kind 2120 gets its particle file whatever hasSkillAni says.
    if (hasSkillAni == 2 || gid == 2120) return formatText("var/skill/particle/%d.pd", gid);
    // Every clip-based kind plays the one packaged clip.
    if (hasSkillAni == 1 || hasSkillAni == 3) return formatText("var/skill/ani/%d.ani", 2001);
    return std::string();
}

std::string SkillConfig::getSoundName() const {
    return formatText("var/skill/mp3/%d.mp3", 2001);
}

bool SkillConfig::isSpecialXiaoChu(const engine::Array* balls, int ballKind) const {
    if (needTuColor > 0) {
        // Turns the ball kind into its mask bit: 1 and 2 already equal their bits, 3 to 5 become
        // 4, 8 and 16. A needTuColor of 6 (2 + 4) therefore allows kinds 2 and 3. A kind of 0 has
        // no bit and is refused.
        int bit = ballKind;
        if (ballKind == 3) bit = 4;
        if (ballKind == 4) bit = 8;
        if (ballKind == 5) bit = 16;
        if ((needTuColor & bit) == 0) return false;
    }
    switch (needTu) {
        case 1:
            return checkRectNum(balls, xWidth, yHeight);
        case 2:
            return checkKongRectNum(balls, xWidth, yHeight);
        case 3:
            return checkLNum(balls, xWidth, yHeight);
        case 4:
            // The cross is tried with width and height swapped as well, so either orientation
            // counts.
            return checkTenNum(balls, xWidth, yHeight) || checkTenNum(balls, yHeight, xWidth);
        default:
            return true;
    }
}

Skill* SkillConfig::createSkill() const {
    auto* skill = Skill::create();
    ModelContext* context = ModelContext::current();
    // Without a model context there is no id source and the card gets id 0.
    skill->gid = context ? context->getUniId() : 0;
    skill->configID = gid;
    skill->level = 1;
    skill->exp = 0;
    return skill;
}

SkillExpSheetConfig* SkillExpSheetConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<SkillExpSheetConfig>(amf);
}

const RowReader<SkillExpSheetConfig>& SkillExpSheetConfig::reader() {
    using F = Fields<SkillExpSheetConfig>;
    static const RowReader<SkillExpSheetConfig> instance{
        F::integer("maxExp", &SkillExpSheetConfig::maxExp),
        F::integer("expAsMaterial", &SkillExpSheetConfig::expAsMaterial),
        F::integer("gid", &SkillExpSheetConfig::id),
    };
    return instance;
}
