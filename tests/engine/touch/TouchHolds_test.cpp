/*
 * Checks the holds that keep touch dispatch switched off for as long as at least one of them is
 * alive. A hold ends when it is released by its id, when its time runs out or when its owner node
 * leaves the scene, and the tests watch the dispatcher's on/off state after each. Time passes only
 * as the fixture steps frames.
 */
#include "engine/core/TouchHolds.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace {

class TouchHoldsTest : public testing_support::EngineFixture {
protected:
    engine::TouchHolds* holds() const { return director()->getTouchHolds(); }
    bool touchDispatchOn() const { return director()->getTouchDispatcher()->isDispatchEvents(); }
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the division
    // lands just under a whole number.
    void advance(double seconds) { step(static_cast<int>(seconds / kFrame + 0.5)); }
};

}  // namespace

TEST_F(TouchHoldsTest, AHoldNobodyEndsRunsOutWithALogLine) {
    engine::Node* owner = engine::Node::create();
    scene()->addChild(owner);
    holds()->hold(owner, 1.0f, "stuck clip");
    advance(0.9);
    EXPECT_FALSE(touchDispatchOn());
    // The total is now 1.1 s, past the 1 s limit.
    advance(0.2);
    EXPECT_TRUE(touchDispatchOn());
    EXPECT_TRUE(logs().mentions("touch hold stuck clip ran out"));
}

TEST_F(TouchHoldsTest, AHoldEndsWhenItsOwnerLeavesTheSceneAndHoldsCount) {
    engine::Node* owner = engine::Node::create();
    scene()->addChild(owner);
    const auto first = holds()->hold(owner, 5.0f);
    const auto second = holds()->hold(nullptr, 5.0f);
    holds()->releaseHold(second);
    EXPECT_FALSE(touchDispatchOn()) << "one hold is still alive";
    owner->removeFromParentAndCleanup(true);
    step();
    EXPECT_FALSE(holds()->isHolding(first));
    EXPECT_TRUE(touchDispatchOn());
}

TEST_F(TouchHoldsTest, ReleasingOneHoldOfManyKeepsTouchOffAndUnknownIdsAreIgnored) {
    const auto a = holds()->hold(nullptr, 5.0f);
    const auto b = holds()->hold(nullptr, 5.0f);
    holds()->releaseHold(a);
    // A second release of the same id must not count again, or it would use up the hold b still
    // has.
    holds()->releaseHold(a);
    holds()->releaseHold(12345);
    EXPECT_FALSE(touchDispatchOn());
    EXPECT_TRUE(holds()->isHolding(b));
    holds()->releaseHold(b);
    EXPECT_TRUE(touchDispatchOn());
    EXPECT_FALSE(holds()->isHeld());
}
