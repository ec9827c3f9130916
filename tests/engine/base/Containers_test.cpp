/*
 * Exercises the reference-counted Dictionary, Array, String and Integer: key order, retain counts,
 * seeded picks, insertion, sorting and number parsing. Objects come from create() with one
 * reference owned by the autorelease pool, so a raw pointer here stays usable until a drain.
 * Containers add a reference for each entry they hold, which is why the expected counts read as
 * pool plus holders.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"

namespace {

// The thread is marked as main before objects are autoreleased, and the drain afterwards frees
// what the test left in the pool.
class ContainersTest : public ::testing::Test {
protected:
    void SetUp() override { engine::markMainThread(); }
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

// Lists the pairs in iteration order, so tests can compare order as well as content. The cast is
// unchecked: the dictionary may hold nothing but Integer values.
std::vector<std::pair<std::string, int>> entries(const engine::Dictionary* dict) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& entry : *dict) out.emplace_back(entry.first, static_cast<engine::Integer*>(entry.second)->getValue());
    return out;
}

TEST_F(ContainersTest, ReplacedKeyMovesToTheEnd) {
    auto* dict = engine::Dictionary::create();
    dict->setObject(engine::Integer::create(1), "a");
    dict->setObject(engine::Integer::create(2), "b");
    // Setting "a" again replaces its value and also moves the key behind "b", so the order becomes
    // b, a while the count stays 2.
    dict->setObject(engine::Integer::create(3), "a");
    EXPECT_EQ(dict->count(), 2u);
    std::vector<std::pair<std::string, int>> expected{{"b", 2}, {"a", 3}};
    EXPECT_EQ(entries(dict), expected);
    EXPECT_EQ(dict->keys(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ContainersTest, DictionaryRetainsValuesAndReleasesReplacedOnes) {
    auto* dict = engine::Dictionary::create();
    auto* first = engine::Integer::create(1);
    auto* second = engine::Integer::create(2);
    dict->setObject(first, "k");
    // One reference belongs to the pool and one to the dictionary. Replacing or removing the entry
    // takes back only the dictionary's, so the count falls to 1 and the pointer can still be read.
    EXPECT_EQ(first->retainCount(), 2u);
    dict->setObject(second, "k");
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(second->retainCount(), 2u);
    EXPECT_TRUE(dict->removeObjectForKey("k"));
    EXPECT_FALSE(dict->removeObjectForKey("k"));
    EXPECT_EQ(second->retainCount(), 1u);
    EXPECT_EQ(dict->objectForKey("k"), nullptr);
}

TEST_F(ContainersTest, IntegerKeysAreTheirDecimalText) {
    auto* dict = engine::Dictionary::create();
    dict->setObject(engine::String::create("x"), 1001);
    EXPECT_EQ(dict->objectForKey("1001"), dict->objectForKey(1001));
    // Without this check the comparison above would also pass if both lookups gave null.
    EXPECT_NE(dict->objectForKey(1001), nullptr);
}

TEST_F(ContainersTest, RandomObjectFollowsTheSeed) {
    auto* dict = engine::Dictionary::create();
    for (int i = 0; i < 20; ++i) dict->setObject(engine::Integer::create(i), std::to_string(i));
    auto draw = [&] {
        // Seeding inside the lambda makes each draw start from the same generator state, so the
        // two calls compare equal whichever is evaluated first.
        engine::Random::shared().seed(42);
        std::vector<int> picks;
        for (int i = 0; i < 10; ++i) picks.push_back(static_cast<engine::Integer*>(dict->randomObject())->getValue());
        return picks;
    };
    EXPECT_EQ(draw(), draw());
    EXPECT_EQ(engine::Dictionary::create()->randomObject(), nullptr);
}

TEST_F(ContainersTest, ArrayInsertRemoveAndSortKeepOrder) {
    auto* array = engine::Array::createWithCapacity(4);
    EXPECT_GE(array->capacity(), 4u);
    auto* a = engine::String::create("a1");
    auto* b = engine::String::create("b");
    auto* c = engine::String::create("a2");
    array->addObject(a);
    array->addObject(b);
    array->insertObject(c, 99);  // clamped to the end
    EXPECT_EQ(array->indexOfObject(c), 2u);
    EXPECT_EQ(array->lastObject(), c);
    // Stable: the two "a" strings keep their order when sorted by first letter.
    array->sort([](engine::Object* x, engine::Object* y) {
        // Only the first character counts, so "a1" and "a2" tie and must keep their insertion
        // order: a1, b, a2 becomes a1, a2, b.
        return static_cast<engine::String*>(x)->getString()[0] < static_cast<engine::String*>(y)->getString()[0];
    });
    EXPECT_EQ(array->objectAtIndex(0), a);
    EXPECT_EQ(array->objectAtIndex(1), c);
    EXPECT_EQ(array->objectAtIndex(2), b);
    EXPECT_EQ(array->objectAtIndex(3), nullptr);

    // The copy retains the elements itself, so removing one from the original leaves the copy at 3
    // entries and the object alive.
    auto* copy = array->copy();
    EXPECT_TRUE(array->removeObject(a));
    EXPECT_FALSE(array->removeObject(a));
    EXPECT_EQ(array->count(), 2u);
    EXPECT_EQ(copy->count(), 3u);
    EXPECT_EQ(a->retainCount(), 2u);  // pool + copy
}

TEST_F(ContainersTest, ArrayReleasesEverythingItHeld) {
    long before = engine::Object::liveObjectCount();
    {
        auto* array = engine::Array::create();
        for (int i = 0; i < 5; ++i) array->addObject(engine::Integer::create(i));
        // Appending an array to itself must add just the five elements present at the start,
        // giving 10, and not chase its own growing end.
        array->addObjectsFromArray(array);
        EXPECT_EQ(array->count(), 10u);
        // The pool owns the only reference to the array, so this drain destroys it and, with it,
        // both references it held on each Integer. The array pointer is dangling from here on.
        engine::AutoreleasePool::getInstance().drain();
    }
    EXPECT_EQ(engine::Object::liveObjectCount(), before);
}

struct NumberCase {
    const char* text;
    int asInt;
    float asFloat;
    bool asBool;
};

TEST_F(ContainersTest, StringNumbersFollowTheLeadingNumberRule) {
    // Parsing skips leading blanks and stops at the first character that doesn't fit: "  -7x"
    // gives -7. The integer reading of "1e3" stops at the e and gives 1, while the float reading
    // takes the exponent and gives 1000. A number too large for int clamps to 2147483647. The
    // boolean isn't derived from the number: "abc" is true although it reads as 0.
    const NumberCase cases[] = {
        {"12", 12, 12.0f, true},       {"  -7x", -7, -7.0f, true},
        {"3.75", 3, 3.75f, true},      {"abc", 0, 0.0f, true},
        {"", 0, 0.0f, false},          {"0", 0, 0.0f, false},
        {"false", 0, 0.0f, false},     {"99999999999", 2147483647, 99999999999.0f, true},
        {"1e3", 1, 1000.0f, true},
    };
    for (const auto& c : cases) {
        auto* s = engine::String::create(c.text);
        EXPECT_EQ(s->intValue(), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(s->floatValue(), c.asFloat) << c.text;
        EXPECT_EQ(s->boolValue(), c.asBool) << c.text;
    }
    EXPECT_EQ(engine::String::createWithFormat("%d:%s", 7, "x")->getString(), "7:x");
}

}  // namespace
