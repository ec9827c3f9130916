// The seam through which app/ makes the upper folders' screens and runs their shutdown steps.
#include "app/ScreenFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "tests/support/EngineFixture.h"

namespace {

// Empties the factory registry on both sides of each test. The registry outlives a test, and the
// factories registered here may capture a test's locals by reference, so one left behind would
// refer to a dead variable.
class ScreenFactoryTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        clearScreenFactories();
    }
    void TearDown() override {
        clearScreenFactories();
        EngineFixture::TearDown();
    }
};

TEST_F(ScreenFactoryTest, AMissingFactoryIsLoggedAndGivesNull) {
    EXPECT_EQ(createScreen("NoSuchViewController", -301000), nullptr);
    EXPECT_TRUE(logs().mentions("no screen factory for NoSuchViewController"));
}

TEST_F(ScreenFactoryTest, TheFactoryGetsThePriorityAndAFailedInitIsLogged) {
    int asked = 0;
    // The priority is copied out through the captured reference, so the test can see that -801000
    // arrives unchanged.
    registerScreenFactory("Made", [&](int priority) -> engine::Layer* {
        asked = priority;
        return engine::Layer::create();
    });
    // A null layer stands for a failed init: createScreen hands the null on and logs the screen's
    // name.
    registerScreenFactory("Failing", [](int) -> engine::Layer* { return nullptr; });
    EXPECT_NE(createScreen("Made", -801000), nullptr);
    EXPECT_EQ(asked, -801000);
    EXPECT_EQ(createScreen("Failing", -1), nullptr);
    EXPECT_TRUE(logs().mentions("screen Failing could not be made"));
}

TEST_F(ScreenFactoryTest, ShutdownStepsRunInOrderAndANameRegisteredAgainReplacesItsStep) {
    std::vector<std::string> ran;
    registerShutdownStep("first", [&] { ran.push_back("first"); });
    registerShutdownStep("second", [&] { ran.push_back("second"); });
    // The second registration takes over the place of the first as well as its name, so "first
    // again" still runs ahead of "second".
    registerShutdownStep("first", [&] { ran.push_back("first again"); });
    runShutdownSteps();
    EXPECT_EQ(ran, (std::vector<std::string>{"first again", "second"}));
}

}  // namespace
