#pragma once

#include <gtest/gtest.h>

#include "screens/front/settings/GameSetViewController.h"
#include "tests/support/MainSceneFixture.h"
#include "ui/kit/CustomerLayer.h"

namespace settings_test {

// The booted game with the settings tab a tap away: the main scene entered, tab 5 opened on demand.
class SettingsInGameTest : public testing_support::MainSceneFixture {
protected:
    SettingsInGameTest() = default;
    explicit SettingsInGameTest(Options options) : MainSceneFixture(options) {}
    void SetUp() override {
        MainSceneFixture::SetUp();
        ASSERT_TRUE(bootToEntry());
    }
    CustomerLayer* container() const { return dynamic_cast<CustomerLayer*>(mainScene()->getPageContainer()); }
    // The settings page that tab 5 stacks alone on the page container, or null.
    GameSetViewController* openTab() {
        mainScene()->tabBarChange(5);
        frames(2);
        const auto& stack = container()->getLayerStack();
        return stack.size() == 1 ? dynamic_cast<GameSetViewController*>(stack.front()) : nullptr;
    }
};

}  // namespace settings_test
