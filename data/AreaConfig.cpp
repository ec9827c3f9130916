/*
 * Builds area, chapter, battle and dialog rows from nested nodes and works out how far the host
 * player has got in them. The plain fields are filled through each type's reader() table; areas
 * then read their chapters, and chapters their battles and dialogs, so one area node yields a
 * whole tree. Progress is not kept in the rows: the status and star methods consult the player's
 * fMissSet, fMiss and battleStars at each call, and a chapter's status builds on its area's. A
 * status is 0 for closed, 1 for open and 2 for cleared.
 */
#include "data/AreaConfig.h"

#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/TextFormat.h"
#include "engine/base/Value.h"
#include "util/Utilities.h"

namespace {

// A list of nested rows: none when the value has no member list; children that are not objects
// give no row.
template <typename Row>
void readRows(const orn::OrnASObject* amf, const char* key, ListField& field) {
    const orn::OrnASObject* value = amf->valueForKey(key);
    engine::Array* children = value ? value->getChildren() : nullptr;
    // Leaves the field as it was, so a missing list stays distinct from an empty one, which stores
    // an empty array.
    if (!children) return;
    engine::Array* rows = engine::Array::createWithCapacity(children->count());
    for (engine::Object* child : *children) {
        auto* node = static_cast<const orn::OrnASObject*>(child);
        if (node->getType() != orn::kTypeObject) continue;
        // A node that yields no row is passed over, so an index in rows need not match the index
        // in children.
        if (Row* row = Row::generateByAmf(node)) rows->addObject(row);
    }
    field.reset(rows);
}

// The entries of a ","-separated id list of the host player; empty without one.
std::vector<std::string> hostList(std::string orn::Player::*field) {
    orn::Player* host = ModelContext::hostPlayer();
    if (!host || (host->*field).empty()) return {};
    return quillfen_split(host->*field, ",");
}

// Compares whole entries as numbers: in "12,3" id 1 is not found, though a text search would hit
// the 1 of 12.
bool holds(const std::vector<std::string>& entries, int id) {
    for (const std::string& entry : entries)
        if (engine::parseLeadingInt(entry.c_str()) == id) return true;
    return false;
}

}  // namespace

BattleConfig* BattleConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<BattleConfig>(amf);
}

const RowReader<BattleConfig>& BattleConfig::reader() {
    using F = Fields<BattleConfig>;
    using R = BattleConfig;
    static const RowReader<BattleConfig> instance{
        F::integer("charID", &R::charID),
        F::integer("gid", &R::id),
        F::integer("charLv", &R::charLv),
        F::integer("isMain", &R::isMain),
        F::integer("sk1", &R::sk1),
        F::integer("sk2", &R::sk2),
        F::integer("sk3", &R::sk3),
        F::integer("skr1", &R::skr1),
        F::integer("skr2", &R::skr2),
        F::integer("skr3", &R::skr3),
        F::integer("chapterID", &R::chapterID),
        F::real("enermyAttackFactor", &R::enermyAttackFactor),
        F::real("heroAttackFactor", &R::heroAttackFactor),
        F::integer("gainCoin", &R::gainCoin),
        F::integer("gainExp", &R::gainExp),
        F::integer("skillDrop", &R::skillDrop),
        F::integer("itemID", &R::itemID),
        F::integer("itemDrop", &R::itemDrop),
        F::integer("itemID1", &R::itemID1),
        F::integer("itemDrop1", &R::itemDrop1),
    };
    return instance;
}

DialogConfig* DialogConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<DialogConfig>(amf);
}

const RowReader<DialogConfig>& DialogConfig::reader() {
    using F = Fields<DialogConfig>;
    using R = DialogConfig;
    static const RowReader<DialogConfig> instance{
        F::integer("battleId", &R::battleId),       F::integer("gid", &R::id),
        F::integer("heroId", &R::heroId),           F::integer("itemId", &R::itemId),
        F::integer("isMain", &R::isMain),           F::integer("afterBattle", &R::afterBattle),
        F::integer("equipmentId", &R::equipmentId), F::integer("quantity", &R::quantity),
    };
    return instance;
}

std::string DialogConfig::getContent() const {
    return rowText("dialogConfig:content:%d", id);
}

AreaConfig* AreaConfig::generateByAmf(const orn::OrnASObject* amf) {
    AreaConfig* row = generateRow<AreaConfig>(amf);
    // The nested chapters are not in reader()'s table, so they are read here, once the row exists.
    if (row) readRows<ChapterConfig>(amf, "chapters", row->chapters);
    return row;
}

const RowReader<AreaConfig>& AreaConfig::reader() {
    using F = Fields<AreaConfig>;
    using R = AreaConfig;
    // keys() inserts "chapters" at index 5, so the five entries up to preIds must stay in front of
    // the rest.
    static const RowReader<AreaConfig> instance{
        F::integer("x", &R::x),
        F::integer("gid", &R::id),
        F::integer("y", &R::y),
        F::list("colors", FieldKind::IntegerList, &R::colors),
        F::list("preIds", FieldKind::IntegerList, &R::preIds),
        F::integer("stage", &R::stage),
        F::integer("showInMap", &R::showInMap),
        F::integer("unofficial", &R::unofficial),
        F::integer("associateAreaId", &R::associateAreaId),
        F::integer("associateHeroId", &R::associateHeroId),
        F::integer("x3", &R::x3),
        F::integer("x2", &R::x2),
        F::integer("y3", &R::y3),
        F::integer("y2", &R::y2),
    };
    return instance;
}

std::vector<std::string> AreaConfig::keys() {
    std::vector<std::string> out = reader().keys();
    out.insert(out.begin() + 5, "chapters");  // after "preIds"
    return out;
}

engine::Point AreaConfig::getPosition() const {
    return engine::Point(static_cast<float>(x), static_cast<float>(y));
}

std::string AreaConfig::getName() const {
    return rowText("areaConfig:name:%d", id);
}

std::string AreaConfig::getImage() const {
    return formatText("var/area/%d.jpg", 1);
}

ChapterConfig* AreaConfig::getChapterConfig(int chapterId) const {
    if (!chapters) return nullptr;
    for (engine::Object* object : *chapters) {
        auto* chapter = dynamic_cast<ChapterConfig*>(object);
        if (chapter && chapter->id == chapterId) return chapter;
    }
    return nullptr;
}

int AreaConfig::getStatus() const {
    const std::vector<std::string> cleared = hostList(&orn::Player::fMissSet);
    // Checked before the prerequisites, so a cleared area reads 2 even if one it depends on is not
    // cleared.
    if (holds(cleared, id)) return 2;
    // A missing list, an empty one and a lone 0 all mean free entry; a 0 among other ids is
    // treated as an id that must be cleared.
    const bool noPrerequisite =
        !preIds || preIds->empty() || (preIds->count() == 1 && intAt(preIds.get(), 0) == 0);
    if (noPrerequisite) return 1;
    if (cleared.empty()) return 0;
    // Every prerequisite must be cleared: with "1,2" cleared, preIds of 1 and 2 give 1, while 1
    // and 3 give 0.
    for (std::size_t i = 0; i < preIds->count(); ++i)
        if (!holds(cleared, intAt(preIds.get(), static_cast<int>(i)))) return 0;
    return 1;
}

// Finds the lowest star count over the area's chapters, starting from 3, so a null area or one
// without chapters gives 3 and higher counts are capped there. Stars of 3, 1 and 2 give 1.
int AreaConfig::areaMinStar(const AreaConfig* area) {
    int lowest = 3;
    if (!area || !area->chapters) return lowest;
    orn::Player* host = ModelContext::hostPlayer();
    const engine::Dictionary* stars = host ? host->battleStars.get() : nullptr;
    for (engine::Object* object : *area->chapters) {
        auto* chapter = dynamic_cast<ChapterConfig*>(object);
        if (!chapter) continue;
        auto* entry = stars ? stars->get<engine::Integer>(converIntToString(chapter->id)) : nullptr;
        // A chapter without a stored count settles the result as 0 at once; with no host player,
        // that happens at the first chapter.
        if (!entry) return 0;
        if (entry->getValue() < lowest) lowest = entry->getValue();
    }
    return lowest;
}

ChapterConfig* ChapterConfig::generateByAmf(const orn::OrnASObject* amf) {
    ChapterConfig* row = generateRow<ChapterConfig>(amf);
    if (!row) return nullptr;
    readRows<BattleConfig>(amf, "battles", row->battles);
    readRows<DialogConfig>(amf, "beforeDialogs", row->beforeDialogs);
    readRows<DialogConfig>(amf, "afterDialogs", row->afterDialogs);
    return row;
}

const RowReader<ChapterConfig>& ChapterConfig::reader() {
    using F = Fields<ChapterConfig>;
    using R = ChapterConfig;
    static const RowReader<ChapterConfig> instance{
        F::list("x", FieldKind::IntegerList, &R::x),
        F::integer("gid", &R::id),
        F::list("y", FieldKind::IntegerList, &R::y),
        F::integer("stage", &R::stage),
        F::integer("enemyNum", &R::enemyNum),
        F::integer("areaID", &R::areaID),
        F::text("blocks", &R::blocks),
        F::integer("needSta", &R::needSta),
    };
    return instance;
}

std::string ChapterConfig::getImageName() const {
    return "var/chapter/1.jpg";
}

// Without a host player, a star table or an entry for this chapter the result is 0, the same as a
// stored 0.
int ChapterConfig::getStat() const {
    orn::Player* host = ModelContext::hostPlayer();
    const engine::Dictionary* stars = host ? host->battleStars.get() : nullptr;
    auto* entry = stars ? stars->get<engine::Integer>(converIntToString(id)) : nullptr;
    return entry ? entry->getValue() : 0;
}

// Looked up by areaID in the AreaConfig table at each call; the result can be null, which
// getAreaName turns into an empty text.
AreaConfig* ChapterConfig::getAreaConfig() const {
    return configRow<AreaConfig>("AreaConfig", areaID);
}

std::string ChapterConfig::getAreaName() const {
    AreaConfig* area = getAreaConfig();
    return area ? area->getName() : std::string();
}

// x and y are parallel lists: entry i of both gives one position, returned as a rectangle of no
// size.
engine::Rect ChapterConfig::getRect(int i) const {
    return engine::Rect(static_cast<float>(intAt(x.get(), i)), static_cast<float>(intAt(y.get(), i)), 0.0f,
                        0.0f);
}

// The area decides first: a cleared one makes its chapters cleared whatever fMiss holds, and a
// closed or null one closes them. In an open area a chapter is cleared if fMiss lists it, and open
// if it comes first or the one before it is cleared. With chapters 11, 12, 13 and fMiss "11" they
// read 2, 1 and 0.
int ChapterConfig::getStatus(const AreaConfig* area) const {
    const int areaStatus = area ? area->getStatus() : 0;
    if (areaStatus == 2) return 2;
    if (areaStatus == 0) return 0;
    // The chapter listed just before this one; an id missing from the list leaves the last one.
    const ChapterConfig* previous = nullptr;
    // area is not null here, because a null area counts as status 0 and has already returned.
    if (area->chapters) {
        for (engine::Object* object : *area->chapters) {
            auto* chapter = dynamic_cast<ChapterConfig*>(object);
            if (!chapter) continue;
            // Stops before previous is updated, so it holds the chapter in front, or null for the
            // first one.
            if (chapter->id == id) break;
            previous = chapter;
        }
    }
    bool open = previous == nullptr;
    // The walk goes on past the previous chapter's entry, so a later entry of this chapter still
    // reads as cleared.
    for (const std::string& entry : hostList(&orn::Player::fMiss)) {
        const int cleared = engine::parseLeadingInt(entry.c_str());
        if (cleared == id) return 2;
        if (previous && cleared == previous->id) open = true;
    }
    return open ? 1 : 0;
}
