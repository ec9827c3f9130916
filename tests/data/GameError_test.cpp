/*
 * Checks that an error code and message are read from an AMF object or set directly. Members
 * missing from the object leave the record's defaults, while a null pointer or null node gives no
 * record.
 */
#include "data/GameError.h"

#include <gtest/gtest.h>

#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

using orn::GameError;
using orn::OrnASObject;

namespace {

class GameErrorTest : public ::testing::Test {
protected:
    // Draining the pool after a test releases the autoreleased objects it made, so none carry over
    // into the next.
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

TEST_F(GameErrorTest, ReadsCodeAndMessage) {
    OrnASObject* object = OrnASObject::objectWithClassname(GameError::kClassName, 2);
    orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>("errorCode", 64, 0));
    orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValueForString("errorMessage", "超时"));
    GameError* error = GameError::generateByAmf(object);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorCode, 64);
    EXPECT_EQ(error->errorMessage, "超时");
}

TEST_F(GameErrorTest, AbsentKeysKeepTheirDefaults) {
    OrnASObject* object = OrnASObject::objectWithClassname(GameError::kClassName, 1);
    orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>("errorCode", 7, 0));
    GameError* error = GameError::generateByAmf(object);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorCode, 7);
    EXPECT_EQ(error->errorMessage, "");

    // An object without members still gives a record, unlike the null inputs in the next test.
    GameError* empty = GameError::generateByAmf(OrnASObject::objectWithoutClassName(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->errorCode, 0);
}

TEST_F(GameErrorTest, NoRecordForAMissingOrNullNode) {
    EXPECT_EQ(GameError::generateByAmf(nullptr), nullptr);
    // The node starts as an integer and is then switched to the null type, so the pointer is valid
    // and the reader has to look at the type.
    OrnASObject* null = OrnASObject::objectWithInt(0);
    null->setValue<bool>(false, orn::kTypeNull);
    EXPECT_EQ(GameError::generateByAmf(null), nullptr);
}

TEST_F(GameErrorTest, BuiltDirectly) {
    GameError* error = GameError::create(-1, "未知错误");
    EXPECT_EQ(error->errorCode, -1);
    EXPECT_EQ(error->errorMessage, "未知错误");
}

}  // namespace
