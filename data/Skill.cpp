/*
 * Moves skill cards between AMF trees, JSON records and objects, and works out the numbers a card
 * has at its level. A card stores ids and progress; its cost, effects and release moments come
 * from the SkillConfig row that configID names, looked up anew on each call. The effect methods
 * turn that row's text list into integer codes and pick them apart by decimal digit. The position
 * of a code in `effectes` is also the position of its "a,b" pair in `speces`, so the two lists
 * must stay aligned.
 */
#include "data/Skill.h"

#include <string>
#include <vector>

#include "data/CardLevel.h"
#include "data/GameConfig.h"
#include "data/JsonRead.h"
#include "data/Numbers.h"
#include "data/RecordFields.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Value.h"
#include "net/amf/OrnASObject.h"

namespace {

const engine::Array* listOf(const SkillConfig* config, ListField SkillConfig::*field) {
    return config ? (config->*field).get() : nullptr;
}

// The kind's effect codes in order; an entry that is not a text reads 0.
std::vector<int> effectCodes(const SkillConfig* config) {
    std::vector<int> codes;
    const engine::Array* list = listOf(config, &SkillConfig::effectes);
    if (!list) return codes;
    codes.reserve(list->count());
    for (engine::Object* item : *list) {
        const auto* text = dynamic_cast<const engine::String*>(item);
        // A 0 is pushed rather than the entry skipped, so that later codes keep their index;
        // getChangeBallValue uses that index to find the matching pair.
        codes.push_back(text ? text->intValue() : 0);
    }
    return codes;
}

// Index of the first code of a category, or -1.
int firstOfCategory(const std::vector<int>& codes, int category) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (Skill::getCategore(codes[i]) == category) return static_cast<int>(i);
    }
    return -1;
}

// The two parts of the k-th "a,b" pair; 0 for each part that is missing.
void effectPair(const SkillConfig* config, int k, float& a, float& b) {
    a = 0.0f;
    b = 0.0f;
    const engine::Array* list = listOf(config, &SkillConfig::speces);
    // A negative k is turned away before the cast below, which would make it a huge unsigned
    // index.
    if (!list || k < 0) return;
    const auto* text = dynamic_cast<const engine::String*>(list->objectAtIndex(static_cast<std::size_t>(k)));
    if (!text) return;
    const std::string& pair = text->getString();
    const std::size_t comma = pair.find(',');
    // Without a comma, find gives npos and substr takes the whole text: "10" reads a = 10 and
    // leaves b at 0.
    a = engine::parseLeadingFloat(pair.substr(0, comma).c_str());
    if (comma != std::string::npos) b = engine::parseLeadingFloat(pair.c_str() + comma + 1);
}

}  // namespace

Skill* Skill::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    Skill* skill = create();
    using record_fields::readInt;
    readInt(object, "gid", skill->gid);
    readInt(object, "configID", skill->configID);
    readInt(object, "level", skill->level);
    readInt(object, "exp", skill->exp);
    readInt(object, "rate", skill->rate);
    readInt(object, "isProtection", skill->isProtection);
    return skill;
}

orn::OrnASObject* Skill::generateASObject() const {
    orn::OrnASObject* tree = orn::OrnASObject::objectWithoutClassName(6);
    const std::pair<const char*, int> fields[] = {{"gid", gid},           {"level", level},
                                                  {"configID", configID}, {"exp", exp},
                                                  {"rate", rate},         {"isProtection", isProtection}};
    for (const auto& field : fields) {
        orn::appendAmfArgument(tree,
                               orn::OrnASObject::objectWithKeyAndValues<int>(field.first, field.second, 0));
    }
    return tree;
}

void Skill::toDic(Json::Value& dic) const {
    dic["gid"] = gid;
    dic["configID"] = configID;
    dic["level"] = level;
}

// Reads back what toDic writes, so exp, rate and isProtection stay 0 after a round trip. A value
// that is not an object gives a blank card, not null as generateByAmf does.
Skill* Skill::initWithDic(const Json::Value& dic) {
    Skill* skill = create();
    if (!dic.isObject()) return skill;
    skill->configID = readJsonInt(dic, "configID");
    skill->gid = readJsonInt(dic, "gid");
    skill->level = readJsonInt(dic, "level");
    return skill;
}

Skill* Skill::createTutoSkill(int id) {
    Skill* skill = create();
    skill->configID = id;
    skill->gid = id;
    skill->level = 1;
    return skill;
}

SkillConfig* Skill::getConfig() const {
    return configRow<SkillConfig>("SkillConfig", configID);
}

SkillExpSheetConfig* Skill::getExpSheetConfig() const {
    return configRow<SkillExpSheetConfig>("SkillExpSheetConfig", level);
}

// The kind's base cost is scaled by level x multiplier + base. With both parameters at their
// default 1, a kind that consumes 10 costs 10 x (5 + 1) = 60 at level 5.
int Skill::needSp() const {
    const SkillConfig* config = getConfig();
    if (!config) return 0;
    const SystemConfig* system = SystemConfig::current();
    const float perLevel =
        static_cast<float>(level) * system->skillConsumeSPMultiplier + system->skillConsumeSPBase;
    return truncateToInt(static_cast<float>(config->consumed) * perLevel);
}

int Skill::getSellPrice() const {
    return truncateToInt(static_cast<double>(level) * SystemConfig::current()->skillConsumedCoin);
}

// Hands level and exp to climbCardLevels with the kind's maximum. The callback supplies the maxExp
// of the row for the asked level, or no value when the sheet has no such row. Without a kind row
// there is no maximum, so the card is left as it is.
void Skill::validExp() {
    const SkillConfig* config = getConfig();
    if (!config) return;
    climbCardLevels(level, exp, config->maxLevel, [](int next) -> std::optional<int> {
        const auto* row = configRow<SkillExpSheetConfig>("SkillExpSheetConfig", next);
        if (!row) return std::nullopt;
        return row->maxExp;
    });
}

// A code is read by decimal digits: 1523 gives target 1, category 5, second digit 2 and parameter
// 3. The target is not cut to one digit, so 12523 gives 12.
int Skill::getTarget(int code) {
    return code / 1000;
}

int Skill::getCategore(int code) {
    return (code / 100) % 10;
}

int Skill::getCategore1(int code) {
    return (code / 10) % 10;
}

int Skill::getParameter(int code) {
    return code % 10;
}

// 1912 gives 1 x 10 + 2 = 12. A result of 0 can mean another category or a code such as 1900.
int Skill::getSpecialType(int code) {
    return getCategore(code) == 9 ? getCategore1(code) * 10 + getParameter(code) : 0;
}

bool Skill::isChangeMyBallSkill() const {
    for (int code : effectCodes(getConfig())) {
        // The target must be 1 here, while getChangeBallFrom and getChangeBallTo go by category
        // alone: for 2523 they give 2 and 3 although this test fails.
        if (getTarget(code) == 1 && getCategore(code) == 5) return true;
    }
    return false;
}

// The code only decides whether a soldier is needed; the id returned is the card's own configID,
// not a digit of the code.
int Skill::needSoldierId() const {
    for (int code : effectCodes(getConfig())) {
        if (getCategore(code) == 8 && getCategore1(code) == 3) return configID;
    }
    return 0;
}

int Skill::getChangeBallFrom() const {
    const std::vector<int> codes = effectCodes(getConfig());
    const int index = firstOfCategory(codes, 5);
    return index < 0 ? 0 : getCategore1(codes[static_cast<std::size_t>(index)]);
}

int Skill::getChangeBallTo() const {
    const std::vector<int> codes = effectCodes(getConfig());
    const int index = firstOfCategory(codes, 5);
    return index < 0 ? 0 : getParameter(codes[static_cast<std::size_t>(index)]);
}

float Skill::getChangeBallValue() const {
    const int index = firstOfCategory(effectCodes(getConfig()), 5);
    // The index of the code selects the pair in `speces`, which getEffectValue then scales by
    // level.
    return index < 0 ? 0.0f : getEffectValue(index);
}

// Looks at the first code alone, whereas isDoubleEffect searches the whole list for special type
// 3.
int Skill::getSpecialType() const {
    const std::vector<int> codes = effectCodes(getConfig());
    return codes.empty() ? 0 : getSpecialType(codes.front());
}

bool Skill::isDoubleEffect() const {
    for (int code : effectCodes(getConfig())) {
        if (getSpecialType(code) == 3) return true;
    }
    return false;
}

bool Skill::isRoundReleaseSkill() const {
    const engine::Array* times = listOf(getConfig(), &SkillConfig::releaseTime);
    const auto* first = times ? dynamic_cast<const engine::String*>(times->objectAtIndex(0)) : nullptr;
    if (!first) return false;
    // Just the first listed moment decides; a 10 or 70 further down the list has no effect.
    const int moment = first->intValue();
    return moment == 10 || moment == 70;
}

// For the pair "10,2.5" at level 4 this gives 10 + 4 x 2.5 = 20. A missing pair gives 0 whatever
// the level.
float Skill::getEffectValue(int k) const {
    float a = 0.0f;
    float b = 0.0f;
    effectPair(getConfig(), k, a, b);
    return a + static_cast<float>(level) * b;
}

float Skill::getEffectB(int k) const {
    float a = 0.0f;
    float b = 0.0f;
    effectPair(getConfig(), k, a, b);
    return b;
}
