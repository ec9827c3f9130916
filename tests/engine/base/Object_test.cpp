/*
 * Checks object lifetime: create() hands its one reference to the autorelease pool, further owners
 * retain, and the object is destroyed when the last reference goes. The small types below make
 * destruction and failed initialisation observable. The fixture starts each test with an empty
 * pool and a zero counter, so the counts belong to that test alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "tests/support/LogCapture.h"

namespace {

// The counter is static because it has to be read after the object itself is gone.
struct Counted : engine::Object {
    static int destroyed;
    ~Counted() override { ++destroyed; }
    bool init() { return true; }
    ENGINE_CREATE_FUNC(Counted)
};
int Counted::destroyed = 0;

struct Refuses : engine::Object {
    bool init() { return false; }
    ENGINE_CREATE_FUNC(Refuses)
};

// Autoreleases another object from its destructor, as owners often do when they let go of members.
struct ReleasesInDestructor : engine::Object {
    ~ReleasesInDestructor() override { Counted::create(); }
};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::markMainThread();
        // Draining comes before the reset; otherwise Counted objects left in the pool would add to
        // the new count.
        engine::AutoreleasePool::getInstance().drain();
        Counted::destroyed = 0;
    }
};

TEST_F(ObjectTest, CreateHandsItsReferenceToThePool) {
    Counted* object = Counted::create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->retainCount(), 1u);
    object->retain();
    EXPECT_EQ(object->retainCount(), 2u);
    // The drain gives back the pool's reference only. The one from retain() keeps the object alive
    // until the explicit release below.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(object->retainCount(), 1u);
    EXPECT_EQ(Counted::destroyed, 0);
    object->release();
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST_F(ObjectTest, CreateGivesNullWhenInitFails) {
    long before = engine::Object::liveObjectCount();
    EXPECT_EQ(Refuses::create(), nullptr);
    EXPECT_EQ(engine::Object::liveObjectCount(), before);
}

TEST_F(ObjectTest, DrainAlsoReleasesWhatDestructorsAutorelease) {
    (new ReleasesInDestructor())->autorelease();
    // Destroying the owner puts a new Counted into the pool while it is being drained. The same
    // drain has to pick it up, or the size below would be 1.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(engine::AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(ObjectTest, RetainedHandleOwnsOneReference) {
    Counted* object = Counted::create();
    {
        engine::Retained<Counted> a(object);
        engine::Retained<Counted> b = a;
        // Pool, a and b hold one reference each. The move to c hands b's reference over instead of
        // adding one, so the count stays 3 and b is empty.
        EXPECT_EQ(object->retainCount(), 3u);
        engine::Retained<Counted> c = std::move(b);
        EXPECT_EQ(object->retainCount(), 3u);
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(object->retainCount(), 1u);
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST_F(ObjectTest, AutoreleaseOffTheMainThreadIsRefusedAndLogged) {
#ifndef NDEBUG
    GTEST_SKIP() << "debug builds assert instead";
#else
    testing_support::LogCapture log;
    // The object starts with one reference that belongs to this test. The refused autorelease
    // doesn't take it over, so the test has to release it itself.
    auto* object = new Counted();
    std::thread([object] { object->autorelease(); }).join();
    EXPECT_FALSE(engine::AutoreleasePool::getInstance().contains(object));
    EXPECT_TRUE(log.contains("autorelease refused off the main thread"));
    object->release();
    EXPECT_EQ(Counted::destroyed, 1);
#endif
}

}  // namespace
