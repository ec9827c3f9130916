/*
 * Exercises a type-erased value holder: what it reports when empty, how it copies and moves, and
 * how casts behave on a mismatch. A cast by value answers a default-constructed result instead of
 * throwing, and a cast by pointer answers null, so callers must not take 0 or an empty text as
 * proof that a value was stored. Small helper types make hidden copies and destroyed holders
 * visible.
 */
#include "util/any.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};

// Counts live instances, to see holders destroyed.
struct Tracked {
    static int alive;
    Tracked() { ++alive; }
    // Declaring the copy constructor suppresses the implicit move, so even temporaries are copied
    // and counted.
    Tracked(const Tracked&) { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

}  // namespace

TEST(Any, EmptyReportsVoidAndAnswersEveryRequestEmpty) {
    any empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.type(), typeid(void));
    EXPECT_EQ(any_cast<int>(empty), 0);
    EXPECT_EQ(any_cast<std::string>(empty), "");
    EXPECT_EQ(any_cast<int>(&empty), nullptr);
    EXPECT_EQ(any_cast<int>(static_cast<any*>(nullptr)), nullptr);
}

TEST(Any, HoldsACopyAndReportsItsType) {
    std::string text = "abc";
    any held = text;
    // Changing the source after storing it shows that the holder has its own copy.
    text += "d";
    EXPECT_EQ(held.type(), typeid(std::string));
    EXPECT_EQ(any_cast<std::string>(held), "abc");

    std::string* inside = any_cast<std::string>(&held);
    ASSERT_NE(inside, nullptr);
    *inside = "xyz";
    EXPECT_EQ(any_cast<std::string>(held), "xyz");

    any literal = "c-string";  // decays to a pointer
    EXPECT_EQ(literal.type(), typeid(const char*));
}

TEST(Any, CopiesAreIndependent) {
    any first = std::string("one");
    any second = first;
    *any_cast<std::string>(&second) = "two";
    EXPECT_EQ(any_cast<std::string>(first), "one");
    EXPECT_EQ(any_cast<std::string>(second), "two");

    any third;
    third = first;
    *any_cast<std::string>(&first) = "changed";
    EXPECT_EQ(any_cast<std::string>(third), "one");
}

TEST(Any, MoveTakesTheHolderAndEmptiesTheSource) {
    Tracked::alive = 0;
    {
        any source = Tracked();
        any target = Tracked();
        // The temporaries are gone by now, which leaves the two held copies.
        EXPECT_EQ(Tracked::alive, 2);
        target = std::move(source);
        EXPECT_TRUE(source.empty());   // NOLINT: checking the moved-from state is the point
        EXPECT_EQ(Tracked::alive, 1);  // the target's former holder is gone
        EXPECT_EQ(target.type(), typeid(Tracked));

        any constructed(std::move(target));
        EXPECT_TRUE(target.empty());  // NOLINT
        EXPECT_EQ(Tracked::alive, 1);

        any& self = constructed;
        // A self-move must keep the value; releasing the old holder before taking the new one
        // would lose it.
        constructed = std::move(self);
        EXPECT_EQ(constructed.type(), typeid(Tracked));
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Any, CastMatchesTheExactTypeWithoutThrowing) {
    auto derived = std::make_shared<Derived>();
    any held = derived;
    EXPECT_EQ(any_cast<std::shared_ptr<Derived>>(held), derived);
    // A shared_ptr to Derived converts to one to Base, but the cast compares the stored type and
    // tries no conversion.
    EXPECT_EQ(any_cast<std::shared_ptr<Base>>(held), nullptr);
    EXPECT_EQ(any_cast<std::shared_ptr<const Derived>>(held), nullptr);

    Derived object;
    // The static type Base* is what gets stored, so the object's real class plays no part in the
    // casts below.
    any pointer = static_cast<Base*>(&object);
    EXPECT_EQ(any_cast<Base*>(pointer), &object);
    EXPECT_EQ(any_cast<Derived*>(pointer), nullptr);

    any number = 42;
    EXPECT_NO_THROW(any_cast<long>(number));
    EXPECT_EQ(any_cast<long>(number), 0);
    EXPECT_EQ(any_cast<unsigned>(number), 0u);
    EXPECT_EQ(any_cast<int>(number), 42);
}

TEST(Any, HoldsFunctionObjectsBySignature) {
    int calls = 0;
    any observer = std::function<void(int)>([&calls](int index) { calls += index; });
    // A mismatch yields an empty std::function, which tests false.
    EXPECT_FALSE(any_cast<std::function<void(int, int)>>(observer));
    auto call = any_cast<std::function<void(int)>>(observer);
    ASSERT_TRUE(call);
    call(3);
    EXPECT_EQ(calls, 3);
}
