// The VIP page on the main scene's page container: its line through the localised strings, the web
// view the recording host sees, and the close button through the dispatcher.
#include "screens/front/home/VipRuleViewController.h"

#include <gtest/gtest.h>

#include "app/GameData.h"
#include "tests/screens/front/home/HomeFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/WidgetActions.h"
#include "util/I18nManager.h"

namespace home_test {
namespace {

class VipPage : public HomeFixture {
protected:
    // Pushes the page through the home screen, then runs 20 frames before looking at the
    // container. The cast gives null when the top layer is missing or is another page, so each
    // test asserts the result before using it.
    VipRuleViewController* open() {
        home()->showVipRuleView();
        frames(20);
        return dynamic_cast<VipRuleViewController*>(pages()->getCurrentLayer());
    }
};

TEST_F(VipPage, TheLineShowsTheVipLevelAndTheRecharge) {
    player()->vipLevel = 3;
    player()->recharge = 120;
    VipRuleViewController* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(testing_support::findLabelWithText(page, "您是VIP3，已充值120宝石"), nullptr)
        << ::testing::PrintToString(testing_support::labelTexts(page));
    EXPECT_NE(testing_support::findLabelWithText(page, "VIP规则"), nullptr);
    EXPECT_NE(page->getDimLayer(), nullptr);
}

TEST_F(VipPage, ALocalisedLineWithOtherConversionsFallsBackToTheDefault) {
    player()->vipLevel = 3;
    player()->recharge = 120;
    orn::I18nManager* strings = orn::I18nManager::instance();
    if (!strings->isLoaded()) strings->loadLocalString(orn::I18nManager::DefaultLanguage);
    ASSERT_TRUE(strings->isLoaded());
    // The page fills this line with two integers, level then recharge. "%s" and "%n" don't fit
    // them, so the default line is expected instead of this text.
    strings->setLocalStringByKey("VIP_USE_MSG", "VIP %s %n %d");
    VipRuleViewController* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(testing_support::findLabelWithText(page, "您是VIP3，已充值120宝石"), nullptr)
        << ::testing::PrintToString(testing_support::labelTexts(page));
    // The first page is popped without animation so that the second open() builds a new page,
    // which reads the string set below. Its two "%d" fit, so this text is used: 3 and 120 give
    // "Level 3, 120 gems".
    pages()->popCurNormalLayer(false);
    strings->setLocalStringByKey("VIP_USE_MSG", "Level %d, %d gems");
    page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(testing_support::findLabelWithText(page, "Level 3, 120 gems"), nullptr)
        << ::testing::PrintToString(testing_support::labelTexts(page));
}

TEST_F(VipPage, TheWebViewShowsTheVipPageAtTheServerTimeAndCloseRemovesIt) {
    GameData::getInstance()->vipPage = "http://pages.example/vip.html";
    setNow(1700000250.0);
    VipRuleViewController* page = open();
    ASSERT_NE(page, nullptr);
    const auto shown = host->callsOf("showWebUrl");
    ASSERT_EQ(shown.size(), 1u);
    // The time differs from the clock set above because it passes through a float. Near 1.7
    // billion a float steps by 128, so 1700000250 rounds to 13281252 * 128 = 1700000256. Six
    // decimals are printed.
    EXPECT_EQ(shown[0].arguments,
              (std::vector<std::string>{"http://pages.example/vip.html?t=1700000256.000000", "74", "352",
                                        "492", "392", "0"}));

    // Made only after the page is open, so that the close sound is the one effect it hears.
    testing_support::SoundRecorder recorder;
    ASSERT_TRUE(testing_support::tapMenuItem(page, 0, touches));
    EXPECT_EQ(recorder.effects(), std::vector<std::string>{"sounds/close.wav"});
    EXPECT_EQ(host->callsOf("closeWeb").size(), 1u);
    frames(30);
    EXPECT_TRUE(pages()->getLayerStack().empty()) << "the page is popped";
}

}  // namespace
}  // namespace home_test
