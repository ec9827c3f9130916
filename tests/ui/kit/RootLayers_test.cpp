#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScreenFixture.h"
#include "tests/ui/kit/KitProbe.h"

using testing_support::touchStateOf;

namespace {

class RootLayersTest : public testing_support::ScreenFixture {};

struct RootRow {
    const char* name;
    engine::Layer* layer;
    int priority;
    int zOrder;
    bool registered;
};

}  // namespace

TEST_F(RootLayersTest, EachRootLayerHasItsPriorityZOrderAndTouchBehaviour) {
    const std::vector<RootRow> rows = {
        {"top layer", topLayer(), -100010000, 100010000, false},
        {"dialog layer", dialogLayer(), -2200000, 2200000, true},
        {"window layer", windowLayer(), -800000, 800000, true},
    };
    for (const RootRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.layer->getParent(), scene());
        EXPECT_EQ(row.layer->getZOrder(), row.zOrder);
        EXPECT_EQ(row.layer->getTouchPriority(), row.priority);
        EXPECT_EQ(touchStateOf(row.layer).registered, row.registered);
    }
}

TEST_F(RootLayersTest, ATapWhereNoDialogOrWindowLiesReachesTheScreenBelow) {
    kit_test::Probe* screen = kit_test::Probe::make("home", nullptr, -301000);
    pages()->pushNormalLayer(screen, false);
    TouchResult result = tap(engine::Point(160, 240));
    EXPECT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(screen)) << result.describe();

    // A window shown on the window layer covers it; the window layer itself never does.
    kit_test::Probe* window = kit_test::Probe::make("window", nullptr, -800001);
    windowLayer()->addChild(window);
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(window));
    window->setVisible(false);
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(screen));
}
