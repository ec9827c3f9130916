/*
 * Checks how an AMF packet body becomes the registry of configuration tables, and how the lists,
 * maps and number texts in it are read. A body holds named sections and a section holds named
 * rows; those names are the lookup keys. Tests with ordinary data pass JSON text to the fixture's
 * load, while tests about names, duplicates or odd nodes build the node tree by hand and set the
 * model's registry themselves. Lookups use GameConfig's static functions and the installed model
 * context, so the registry has to be set first.
 */
#include "data/GameConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/ConfigSections.h"
#include "data/EquipmentConfig.h"
#include "data/HeroConfig.h"
#include "engine/base/Value.h"
#include "tests/data/ModelFixture.h"

using data_test::amf;
using orn::OrnASObject;

namespace {

class RegistryTest : public data_test::ModelTest {};

OrnASObject* named(OrnASObject* node, const char* name) {
    orn::setValueKey(node, name);
    return node;
}

// Key and gid are separate so that a test can make them disagree: the row is filed under the key,
// while the gid ends up in its id.
OrnASObject* heroRow(const char* key, int gid, int world) {
    OrnASObject* row = OrnASObject::objectWithoutClassName(2);
    orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>("gid", gid, 0));
    orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>("world", world, 0));
    return named(row, key);
}

OrnASObject* body(std::initializer_list<OrnASObject*> sections) {
    OrnASObject* out = OrnASObject::objectWithoutClassName(4);
    for (OrnASObject* section : sections) orn::appendAmfArgument(out, section);
    return out;
}

OrnASObject* section(const char* name, std::initializer_list<OrnASObject*> rows) {
    OrnASObject* out = OrnASObject::objectWithoutClassName(4);
    for (OrnASObject* row : rows) orn::appendAmfArgument(out, row);
    return named(out, name);
}

// The casts are unchecked: the list must not be null and must hold Float objects, as
// createFloatArray returns for a node with a member list.
std::vector<float> floats(engine::Array* list) {
    std::vector<float> out;
    for (engine::Object* item : *list) out.push_back(static_cast<engine::Float*>(item)->getValue());
    return out;
}

TEST_F(RegistryTest, BeforeAnyPacketEveryLookupIsNull) {
    EXPECT_EQ(GameConfig::getConfig("HeroConfig"), nullptr);
    EXPECT_EQ(GameConfig::getConfig("SystemConfig", 1), nullptr);
    // The first two lookups run with a context that has no tables yet. This removes the context
    // itself, and a lookup must still return null.
    ModelContext::install(nullptr);
    EXPECT_EQ(GameConfig::getConfig("HeroConfig", 1011), nullptr);
}

TEST_F(RegistryTest, AbsentSectionsAndRowsAreNull) {
    load(R"({"HeroConfig": [{"gid": 1011, "world": 2}]})");
    // The packet has no soldier section.
    EXPECT_EQ(GameConfig::getConfig("SoldierConfig"), nullptr);
    EXPECT_EQ(GameConfig::getConfig("SoldierConfig", 1), nullptr);
    EXPECT_EQ(GameConfig::getConfig("EquipmentConfig", 1), nullptr);
    EXPECT_EQ(GameConfig::getConfig("HeroConfig", 1012), nullptr);
    auto* hero = configRow<HeroConfig>("HeroConfig", 1011);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->world, 2);
    // The row's type is checked: a hero row is no equipment kind.
    EXPECT_EQ(configRow<EquipmentConfig>("HeroConfig", 1011), nullptr);
}

TEST_F(RegistryTest, ARowKeyGivenTwiceKeepsTheLaterRowAtTheEnd) {
    model.registry.reset(GameConfig::createGameConfig(
        body({section("HeroConfig", {heroRow("1", 1, 1), heroRow("2", 2, 1), heroRow("1", 1, 3)})})));
    engine::Dictionary* heroes = GameConfig::getConfig("HeroConfig");
    ASSERT_NE(heroes, nullptr);
    // The repeated key moves to the end, so the order is 2, 1 and not 1, 2. World 3 below shows
    // that the later row replaced the earlier one.
    EXPECT_EQ(heroes->keys(), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(configRow<HeroConfig>("HeroConfig", 1)->world, 3);
}

TEST_F(RegistryTest, RowsAreKeyedByMemberNameNotByGid) {
    model.registry.reset(
        GameConfig::createGameConfig(body({section("HeroConfig", {heroRow("7", 1011, 1)})})));
    // The row is filed under "7", so a lookup by its gid finds nothing, although its id is still
    // 1011.
    EXPECT_EQ(GameConfig::getConfig("HeroConfig", 1011), nullptr);
    ASSERT_NE(configRow<HeroConfig>("HeroConfig", 7), nullptr);
    EXPECT_EQ(configRow<HeroConfig>("HeroConfig", 7)->id, 1011);
}

TEST_F(RegistryTest, CardListLeavesNoTrace) {
    load(R"({"CardlistConfig": [{"gid": 1}], "HeroConfig": [{"gid": 1}]})");
    EXPECT_EQ(model.registry->keys(), (std::vector<std::string>{"HeroConfig"}));
}

TEST_F(RegistryTest, EmptySectionsAndOddMembers) {
    OrnASObject* unnamedRow = heroRow("1", 5, 5);
    orn::setValueKey(unnamedRow, nullptr);
    OrnASObject* nullRow = amf("null");
    orn::setValueKey(nullRow, "2");
    OrnASObject* numberRow = named(OrnASObject::objectWithInt(4), "3");
    OrnASObject* noMembers = named(OrnASObject::objectWithInt(1), "EquipmentConfig");
    model.registry.reset(GameConfig::createGameConfig(body({
        section("GrowthSimConfig", {}),
        noMembers,
        section("HeroConfig", {unnamedRow, nullRow, numberRow}),
    })));

    engine::Dictionary* growth = GameConfig::getConfig("GrowthSimConfig");
    ASSERT_NE(growth, nullptr);
    EXPECT_TRUE(growth->empty());
    // A section without rows gives an empty dictionary, as above, while a section that is a plain
    // number and has no member list gives no entry.
    EXPECT_EQ(GameConfig::getConfig("EquipmentConfig"), nullptr);

    engine::Dictionary* heroes = GameConfig::getConfig("HeroConfig");
    ASSERT_NE(heroes, nullptr);
    EXPECT_EQ(heroes->keys(), (std::vector<std::string>{"3"}));  // unnamed and null members give no row
    // The number node has a name but no members to read, so its row consists of defaults.
    auto* defaults = configRow<HeroConfig>("HeroConfig", 3);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->id, -1);
    EXPECT_EQ(defaults->world, 0);
}

TEST_F(RegistryTest, NoBodyGivesAnEmptyRegistry) {
    // A null pointer, a null node, a number and an empty object still give a registry, so the
    // caller gets something it can search.
    for (OrnASObject* value : {static_cast<OrnASObject*>(nullptr), amf("null"), amf("3"), amf("{}")}) {
        engine::Dictionary* registry = GameConfig::createGameConfig(value);
        ASSERT_NE(registry, nullptr);
        EXPECT_TRUE(registry->empty());
    }
}

TEST_F(RegistryTest, EverySectionHasAReader) {
    for (const ConfigSection& section : configSections()) {
        EXPECT_NE(section.generate, nullptr) << section.name;
        EXPECT_NE(section.keys, nullptr) << section.name;
    }
    load(R"({"AreaConfig": [{"gid": 2}], "InifiniteCave": [{"gid": 1}]})");
    EXPECT_NE(GameConfig::getConfig("AreaConfig", 2), nullptr);
    EXPECT_NE(GameConfig::getConfig("InifiniteCave", 1), nullptr);
}

TEST_F(RegistryTest, TheFirstOfDuplicateRowKeysIsRead) {
    OrnASObject* row = OrnASObject::objectWithoutClassName(3);
    orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>("world", 1, 0));
    orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>("world", 2, 0));
    // Inside a row the first member of a name is used, the reverse of the rule for whole rows in a
    // section, where the later one stays.
    HeroConfig* hero = HeroConfig::generateByAmf(row);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->world, 1);
}

TEST_F(RegistryTest, SectionsAreTheThirtyFiveInReadingOrder) {
    const auto& sections = configSections();
    // The size is asserted first because the fixed indexes below would be out of range in a
    // shorter table.
    ASSERT_EQ(sections.size(), 35u);
    EXPECT_STREQ(sections.front().name, "SoldierConfig");
    EXPECT_STREQ(sections[18].name, "SystemConfig");
    EXPECT_STREQ(sections[32].name, "InifiniteCave");
    EXPECT_STREQ(sections.back().name, "HeroLevelBufferConfig");
    // Names must match the table's spelling exactly; this one differs by a single letter and finds
    // nothing.
    EXPECT_EQ(findConfigSection("InfiniteCave"), nullptr);
    EXPECT_EQ(findConfigSection(kCardlistSection), nullptr);
}

// ---------------------------------------------------------------- list and map readers

TEST_F(RegistryTest, FloatListElements) {
    OrnASObject* list = amf(R"(["1.5", 2, null, 2.5, true, " 3.25kg", "x"])");
    // Elements keep their places: null and unreadable text become 0 instead of being dropped, and
    // true becomes 1. Text is read up to the first character that cannot belong to the number, so
    // " 3.25kg" gives 3.25.
    EXPECT_EQ(floats(GameConfig::createFloatArray(list)),
              (std::vector<float>{1.5f, 2.0f, 0.0f, 2.5f, 1.0f, 3.25f, 0.0f}));
}

TEST_F(RegistryTest, DoubleListKeepsDoublesAndWidensTheRest) {
    engine::Array* list = GameConfig::createDoubleArray(amf(R"([0.1, "0.1", 3])"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(list->at<engine::Double>(0)->getValue(), 0.1);
    // Text is read as a float and then widened to about 0.1000000015, which is not equal to the
    // double 0.1 above.
    EXPECT_EQ(list->at<engine::Double>(1)->getValue(), static_cast<double>(0.1f));
    EXPECT_EQ(list->at<engine::Double>(2)->getValue(), 3.0);
}

TEST_F(RegistryTest, IntegerAndStringLists) {
    engine::Array* ints = GameConfig::createIntegerArray(amf(R"(["7", 2.9, -2.9, true, null])"));
    ASSERT_NE(ints, nullptr);
    std::vector<int> values;
    for (engine::Object* item : *ints) values.push_back(static_cast<engine::Integer*>(item)->getValue());
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(values, (std::vector<int>{7, 2, -2, 1, 0}));

    engine::Array* texts = GameConfig::createStringArray(amf(R"(["a", 3, 2.5, null, [1], {"b": 1}])"));
    ASSERT_NE(texts, nullptr);
    std::vector<std::string> strings;
    for (engine::Object* item : *texts) strings.push_back(static_cast<engine::String*>(item)->getString());
    // Null, a list and a map have no text of their own and become empty strings in their places.
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "3", "2.5", "", "", ""}));

    engine::Array* empty = GameConfig::createIntegerArray(amf("[]"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
}

TEST_F(RegistryTest, MapReaders) {
    engine::Dictionary* texts = GameConfig::createStringValueKey(amf(R"({"a": "x", "b": null})"));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(texts->stringForKey("a")->getString(), "x");
    EXPECT_EQ(texts->stringForKey("b")->getString(), "");

    OrnASObject* map = amf(R"({"1": 3, "2": "4"})");
    orn::appendAmfArgument(map, OrnASObject::objectWithInt(9));  // no name: skipped
    engine::Dictionary* ints = GameConfig::createIntegerValueKey(map);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->keys(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ints->get<engine::Integer>("2")->getValue(), 4);
}

TEST_F(RegistryTest, EveryReaderGivesNullForNullOrNoMemberList) {
    // The readers return Array or Dictionary pointers, and std::function converts both to Object
    // so that one loop can check them. Null means there was no member list; an empty list gives an
    // empty array instead.
    const std::vector<std::function<engine::Object*(const OrnASObject*)>> readers{
        GameConfig::createIntegerArray, GameConfig::createFloatArray,      GameConfig::createDoubleArray,
        GameConfig::createStringArray,  GameConfig::createIntegerValueKey, GameConfig::createStringValueKey,
    };
    for (const auto& reader : readers) {
        EXPECT_EQ(reader(nullptr), nullptr);
        EXPECT_EQ(reader(amf("null")), nullptr);
        EXPECT_EQ(reader(amf("\"text\"")), nullptr);
        EXPECT_EQ(reader(amf("12")), nullptr);
    }
}

TEST_F(RegistryTest, FloatTextsReadInTheClassicLocale) {
    EXPECT_EQ(GameConfig::parseFloatText("2.5"), 2.5f);
    EXPECT_EQ(GameConfig::parseFloatText("  -0.125 "), -0.125f);
    EXPECT_EQ(GameConfig::parseFloatText("1e3"), 1000.0f);
    // Reading stops at the comma, since the classic locale's decimal mark is the point, and the 5
    // is dropped.
    EXPECT_EQ(GameConfig::parseFloatText("1,5"), 1.0f);
    EXPECT_EQ(GameConfig::parseFloatText("abc"), 0.0f);
    EXPECT_EQ(GameConfig::parseFloatText(""), 0.0f);
}

}  // namespace
