/*
 * Pins how an AMF node chooses its type when a value is stored, how the typed getters convert that
 * value back, and how named children are found, cleared and freed. Nodes come from the static
 * factories or from setValue on an empty object, and appendAmfArgument hangs them into trees that
 * valueForKey searches. The tests hold nodes as plain pointers and do not release them, so they
 * rely on the autorelease pool. The one test that drains the pool halfway retains its root first.
 */
#include "net/amf/OrnASObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/net/amf/AmfTestUtil.h"
#include "tests/support/LogCapture.h"

using amf_test::text;
using orn::OrnASObject;

namespace {

class OrnASObjectTest : public amf_test::AmfTest {};

// Starts from an empty object node and overwrites it. Type 0 leaves the choice to setValue, which
// takes kTypeDouble for a double, as SettersAndClear checks.
OrnASObject* doubleNode(double value) {
    OrnASObject* node = OrnASObject::objectWithoutClassName(0);
    node->setValue<double>(value, 0);
    return node;
}

// With type 0 the bool itself decides the type: true turns the node into kTypeTrue with a length
// of 1.
OrnASObject* boolNode(bool value) {
    OrnASObject* node = OrnASObject::objectWithoutClassName(0);
    node->setValue<bool>(value, 0);
    return node;
}

TEST_F(OrnASObjectTest, IntegersOutsideTwentyNineBitsBecomeDoubles) {
    struct Case {
        int value;
        orn::DataType type;
        uint32_t length;
    };
    // A signed 29-bit integer runs from -268435456 to 268435455. The pairs step across both ends:
    // 268435455 stays a 4-byte integer, while 268435456 becomes an 8-byte double.
    const Case cases[] = {
        {0, orn::kTypeInteger, 4},      {268435455, orn::kTypeInteger, 4},  {268435456, orn::kTypeDouble, 8},
        {-5, orn::kTypeInteger, 4},     {-268435456, orn::kTypeInteger, 4}, {-268435457, orn::kTypeDouble, 8},
        {INT_MAX, orn::kTypeDouble, 8}, {INT_MIN, orn::kTypeDouble, 8},
    };
    for (const Case& c : cases) {
        OrnASObject* node = OrnASObject::objectWithInt(c.value);
        EXPECT_EQ(node->getType(), c.type) << c.value;
        EXPECT_EQ(node->getLength(), c.length) << c.value;
        EXPECT_EQ(node->valueBytes().size(), c.length) << c.value;
        // The caller gets the same int back whichever type was chosen, because a double holds each
        // 32-bit integer exactly, INT_MIN and INT_MAX included.
        EXPECT_EQ(node->getIntValue(), c.value);
    }
}

TEST_F(OrnASObjectTest, StringLengthMinusOneMakesATextOtherLengthsAByteArray) {
    // A length of -1 asks the factory to measure the text itself. The reported length leaves out
    // the terminator, so it is 3 although four bytes are compared below.
    OrnASObject* textNode = OrnASObject::objectWithString("abc", -1);
    EXPECT_EQ(textNode->getType(), orn::kTypeString);
    EXPECT_EQ(textNode->getLength(), 3u);
    // The value bytes carry the terminator, so they read as a C string.
    EXPECT_EQ(std::memcmp(textNode->getValue(), "abc\0", 4), 0);
    EXPECT_EQ(textNode->getStringValue(), "abc");

    // The zero in the middle must survive, so the length is passed explicitly, and the expected
    // string is built with a length too. Built from the literal alone it would end after "a".
    OrnASObject* bytes = OrnASObject::objectWithString("a\0c", 3);
    EXPECT_EQ(bytes->getType(), orn::kTypeByteArray);
    EXPECT_EQ(bytes->getLength(), 3u);
    EXPECT_EQ(bytes->valueBytes(), std::string("a\0c", 3));
    EXPECT_EQ(bytes->getStringValue(), "") << "a byte array is not a text";
}

TEST_F(OrnASObjectTest, IntValueOfEveryKind) {
    struct Case {
        const char* what;
        OrnASObject* node;
        int expected;
    };
    OrnASObject* nullNode = OrnASObject::objectWithoutClassName(0);
    // The explicit type wins over the bool, which is only a carrier here: the node becomes null,
    // not false.
    nullNode->setValue<bool>(false, orn::kTypeNull);
    OrnASObject* date = OrnASObject::objectWithoutClassName(0);
    // A date stores its number as a double but still reads as 0 through getIntValue. The node's
    // type decides the conversion, not the bytes it holds.
    date->setValue<double>(1.4e12, orn::kTypeDate);
    // Texts are read like strtol does it: leading blanks are skipped and reading stops at the
    // first character that is no digit, so "  -17px" gives -17. Doubles are cut toward zero, so
    // -2.9 gives -2. Past the int range they stop at INT_MAX or INT_MIN, and NaN gives 0; a plain
    // C++ cast would be undefined for these. The byte array "12" gives 0 although its bytes look
    // like a number.
    const Case cases[] = {
        {"text 42", text("42"), 42},
        {"text with blanks and a tail", text("  -17px"), -17},
        {"text without a number", text("abc"), 0},
        {"text past the int range", text("99999999999"), INT_MAX},
        {"true", boolNode(true), 1},
        {"false", boolNode(false), 0},
        {"null", nullNode, 0},
        {"2.9", doubleNode(2.9), 2},
        {"-2.9", doubleNode(-2.9), -2},
        {"1e12", doubleNode(1e12), INT_MAX},
        {"-1e12", doubleNode(-1e12), INT_MIN},
        {"NaN", doubleNode(std::numeric_limits<double>::quiet_NaN()), 0},
        {"infinity", doubleNode(std::numeric_limits<double>::infinity()), INT_MAX},
        {"date", date, 0},
        {"array", OrnASObject::objectArrayWithCapacity(1), 0},
        {"byte array", OrnASObject::objectWithString("12", 2), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.node->getIntValue(), c.expected) << c.what;
}

TEST_F(OrnASObjectTest, DoubleAndFloatValuesGoThroughSinglePrecisionForIntegersAndTexts) {
    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold. It rounds to 16777216,
    // so the expected value shows that the integer went through a float even when a double was
    // asked for.
    EXPECT_EQ(OrnASObject::objectWithInt(16777217)->getDoubleValue(), 16777216.0);
    EXPECT_EQ(OrnASObject::objectWithInt(16777217)->getFloatValue(), 16777216.0f);
    // 0.1f widened to double differs from 0.1, so this tells the two paths apart. A node that
    // already holds a double skips the float and keeps its full precision, as checked below.
    EXPECT_EQ(text("0.1")->getDoubleValue(), static_cast<double>(0.1f));
    EXPECT_EQ(text("x1")->getDoubleValue(), 0.0);
    EXPECT_EQ(doubleNode(0.1)->getDoubleValue(), 0.1);
    EXPECT_EQ(doubleNode(0.1)->getFloatValue(), 0.1f);
    EXPECT_EQ(boolNode(true)->getDoubleValue(), 1.0);
    EXPECT_EQ(boolNode(false)->getFloatValue(), 0.0f);
    EXPECT_EQ(OrnASObject::objectWithoutClassName(0)->getDoubleValue(), 0.0);
}

TEST_F(OrnASObjectTest, StringValueOnlyForTexts) {
    EXPECT_EQ(text("hello")->getStringValue(), "hello");
    EXPECT_EQ(OrnASObject::objectWithInt(5)->getStringValue(), "");
    EXPECT_EQ(doubleNode(1.0)->getStringValue(), "");
}

TEST_F(OrnASObjectTest, SixtyFourBitTimesAreDoublesOfTheSameSeconds) {
    // The value would fit an int but lies above the 29-bit limit of 268435455, and it is stored as
    // a double. It is still below INT_MAX, so getIntValue can return it whole.
    OrnASObject* node = OrnASObject::objectWithKeyAndValues<unsigned long long>("lastTime", 1400000000ull, 0);
    EXPECT_EQ(node->getType(), orn::kTypeDouble);
    EXPECT_EQ(node->getLength(), 8u);
    EXPECT_STREQ(node->getMemberName(), "lastTime");
    EXPECT_EQ(node->getDoubleValue(), 1400000000.0);
    EXPECT_EQ(node->getIntValue(), 1400000000);
}

TEST_F(OrnASObjectTest, KeyedIntegerFactory) {
    OrnASObject* small = OrnASObject::objectWithKeyAndValues<int>("gold", 12, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getType(), orn::kTypeInteger);
    EXPECT_STREQ(small->getMemberName(), "gold");
    EXPECT_EQ(OrnASObject::objectWithKeyAndValues<int>("gold", 12, orn::kTypeInteger)->getType(),
              orn::kTypeInteger);
    // 300000000 exceeds 268435455, so with type 0 the keyed factory falls back to a double just as
    // objectWithInt does.
    OrnASObject* big = OrnASObject::objectWithKeyAndValues<int>("exp", 300000000, 0);
    EXPECT_EQ(big->getType(), orn::kTypeDouble);
    EXPECT_EQ(big->getIntValue(), 300000000);

    // The capture starts before the call so that it sees the message. A type that does not fit an
    // int yields null instead of a node, so a caller that names a type must be ready for null.
    testing_support::LogCapture log;
    EXPECT_EQ(OrnASObject::objectWithKeyAndValues<int>("gold", 12, orn::kTypeString), nullptr);
    EXPECT_TRUE(log.mentions("cannot be stored as type 6"));
}

TEST_F(OrnASObjectTest, KeyedTextFactories) {
    OrnASObject* value = OrnASObject::objectWithKeyAndValueForString("name", "Ayla");
    EXPECT_EQ(value->getType(), orn::kTypeString);
    EXPECT_EQ(value->getLength(), 4u);
    EXPECT_STREQ(value->getMemberName(), "name");

    // Unlike objectWithKeyAndValueForString, this factory files the text under kTypeObject, so the
    // node is not a text although its value bytes are characters.
    OrnASObject* keyed = OrnASObject::objectWithKeyAndValue("k", "payload");
    EXPECT_EQ(keyed->getType(), orn::kTypeObject);
    EXPECT_STREQ(keyed->getMemberName(), "k");
    EXPECT_EQ(keyed->getLength(), 7u) << "the length describes the value bytes, not the key";
    EXPECT_EQ(keyed->valueBytes(), "payload");
}

TEST_F(OrnASObjectTest, ValueForKeyMatchesWholeNamesInOrder) {
    OrnASObject* object = OrnASObject::objectWithoutClassName(4);
    orn::appendAmfArgument(object, OrnASObject::objectWithInt(99));  // no member name: skipped
    // "nameX" stands before "name" on purpose. A lookup that compared only the first characters
    // would stop here and return 1 instead of 2.
    orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>("nameX", 1, 0));
    orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>("name", 2, 0));
    orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>("name", 3, 0));

    ASSERT_NE(object->valueForKey("name"), nullptr);
    EXPECT_EQ(object->valueForKey("name")->getIntValue(), 2) << "the first match wins";
    EXPECT_EQ(object->valueForKey("nameX")->getIntValue(), 1);
    EXPECT_EQ(object->valueForKey("na"), nullptr);
    EXPECT_EQ(object->valueForKey("nameXY"), nullptr);
    EXPECT_EQ(object->valueForKey(""), nullptr);
    EXPECT_EQ(object->valueForKey(nullptr), nullptr);
    EXPECT_EQ(OrnASObject::objectWithInt(1)->valueForKey("name"), nullptr);

    // A null node answers nothing even if it somehow has children.
    object->setValue<bool>(false, orn::kTypeNull);
    EXPECT_EQ(object->getType(), orn::kTypeNull);
    EXPECT_EQ(object->valueForKey("name"), nullptr);
    EXPECT_EQ(object->getChildren(), nullptr);
}

TEST_F(OrnASObjectTest, ChildrenAndValueAccessors) {
    OrnASObject* array = OrnASObject::objectArrayWithCapacity(3);
    ASSERT_NE(array->getChildren(), nullptr);
    EXPECT_EQ(array->getChildren()->capacity(), 3u);
    // For an array node the value pointer is the children array itself, not a copy of its
    // contents.
    EXPECT_EQ(array->getValue(), array->getChildren());
    EXPECT_EQ(OrnASObject::objectWithInt(1)->getChildren(), nullptr);

    OrnASObject* error = OrnASObject::objectWithClassname("com.example.Thing", 2);
    EXPECT_EQ(error->getType(), orn::kTypeObject);
    EXPECT_STREQ(error->getClassName(), "com.example.Thing");
    EXPECT_EQ(OrnASObject::objectWithoutClassName(1)->getClassName(), nullptr);

    // The helper makes the children array on first use, with room for four.
    OrnASObject* bare = OrnASObject::objectWithKeyAndValue("k", "v");
    EXPECT_EQ(bare->getChildren(), nullptr);
    orn::appendAmfArgument(bare, OrnASObject::objectWithInt(1));
    ASSERT_NE(bare->getChildren(), nullptr);
    EXPECT_EQ(bare->getChildren()->count(), 1u);
    EXPECT_EQ(bare->getChildren()->capacity(), 4u);
}

TEST_F(OrnASObjectTest, SettersAndClear) {
    OrnASObject* node = OrnASObject::objectWithInt(7);
    // The same node is reused: each setValue replaces type, length and bytes together, so nothing
    // of the integer 7 remains.
    node->setValue<bool>(true, 0);
    EXPECT_EQ(node->getType(), orn::kTypeTrue);
    EXPECT_EQ(node->getLength(), 1u);
    node->setValue<double>(2.5, 0);
    EXPECT_EQ(node->getType(), orn::kTypeDouble);
    EXPECT_EQ(node->getDoubleValue(), 2.5);

    orn::setValueKey(node, "first");
    orn::setValueKey(node, "second");
    EXPECT_STREQ(node->getMemberName(), "second");

    OrnASObject* object = OrnASObject::objectWithClassname("C", 2);
    orn::setValueKey(object, "member");
    orn::appendAmfArgument(object, OrnASObject::objectWithInt(1));
    // Taken before clear() so that the pointers can be compared afterwards. clear() drops both
    // names and the length but empties the array in place, so a pointer to the array stays good
    // while the children in it are let go.
    engine::Array* children = object->getChildren();
    object->clear();
    EXPECT_EQ(object->getClassName(), nullptr);
    EXPECT_EQ(object->getMemberName(), nullptr);
    EXPECT_EQ(object->getLength(), 0u);
    EXPECT_EQ(object->getChildren(), children) << "the array stays";
    EXPECT_EQ(children->count(), 0u);
}

TEST_F(OrnASObjectTest, TreesFreeTheirChildren) {
    {
        // The handle adds a reference of its own. Without it the drain below would free the root,
        // and the lookup after it would read freed memory. The inner node and its leaf get no
        // handle, so they live only through their parents.
        engine::Retained<OrnASObject> root(OrnASObject::objectArrayWithCapacity(2));
        OrnASObject* inner = OrnASObject::objectWithoutClassName(1);
        orn::appendAmfArgument(inner, OrnASObject::objectWithKeyAndValueForString("a", "b"));
        orn::appendAmfArgument(root.get(), inner);
        engine::AutoreleasePool::getInstance().drain();
        // Only the retained root keeps the tree alive now.
        EXPECT_EQ(root->getChildren()->at<OrnASObject>(0)->valueForKey("a")->getStringValue(), "b");
    }
    // The fixture checks that nothing is left.
}

}  // namespace
