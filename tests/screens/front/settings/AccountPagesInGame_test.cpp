// The account pages in the booted game: the settings dispatcher makes the real pages, and a forced
// first password keeps the tab bar, the head bar and the back key away until it has been set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "screens/front/home/HeadViewController.h"
#include "screens/front/settings/GamePasswordSetViewController.h"
#include "screens/front/settings/GameReferralCodeViewController.h"
#include "screens/front/settings/GameSetViewController.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/support/JsonConfig.h"
#include "tests/screens/front/settings/SettingsInGame.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/QFImageSprite.h"

namespace {

using testing_support::ReplyInjector;

GameData* game() {
    return GameData::getInstance();
}

class AccountPagesInGame : public settings_test::SettingsInGameTest {
protected:
    void TearDown() override {
        // The lock and the lesson state are held by singletons that outlive the test, so both are
        // put back before the next one boots its game.
        game()->tabSwitchLocked = false;
        TutoHelper::getInstance()->reset();
        SettingsInGameTest::TearDown();
    }
    // Runs the settings action and gives 20 frames for the page to arrive. The result is null
    // unless exactly one page is stacked and it is of the type asked for, so an earlier page must
    // be closed before the next call.
    template <typename Page>
    Page* openPage(GameSetViewController* settings, int code) {
        settings->runAction(code);
        frames(20);
        const auto& stack = settings->getLayerStack();
        return stack.size() == 1 ? dynamic_cast<Page*>(stack.back()) : nullptr;
    }
    // Fills both fields with the same text. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void typeBoth(GamePasswordSetViewController* page, const std::string& text) {
        ASSERT_TRUE(testing_support::commitEditBoxText(page->getNewField(), text, touches));
        ASSERT_TRUE(testing_support::commitEditBoxText(page->getConfirmField(), text, touches));
    }
};

TEST_F(AccountPagesInGame, TheDispatcherMakesTheRealPasswordAndReferralPages) {
    GameSetViewController* settings = openTab();
    ASSERT_NE(settings, nullptr);
    auto* password = openPage<GamePasswordSetViewController>(settings, 2);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->getTouchPriority(), -301000);
    EXPECT_TRUE(testing_support::isShown(password));
    EXPECT_FALSE(game()->tabSwitchLocked) << "no outside sign-in";
    // Cancelling works while the tabs aren't locked, and it empties the stack, which openPage
    // needs for the referral page.
    ASSERT_TRUE(testing_support::tapMenuItem(password, GamePasswordSetViewController::kCancelTag, touches));
    frames(20);
    ASSERT_TRUE(settings->getLayerStack().empty());
    auto* referral = openPage<GameReferralCodeViewController>(settings, 10);
    ASSERT_NE(referral, nullptr);
    EXPECT_TRUE(testing_support::isShown(referral));
}

TEST_F(AccountPagesInGame, AForcedFirstPasswordHoldsTheTabsUntilItHasBeenSet) {
    orn::Player* host = ModelContext::hostPlayer();
    ASSERT_NE(host, nullptr);
    // An outside sign-in together with a password change time of 0 is what makes the page forced,
    // so both are set before it is opened.
    host->facebookId = "fb-42";
    host->passwordChangeTime = 0;
    GameSetViewController* settings = openTab();
    ASSERT_NE(settings, nullptr);
    // Held, so that a fault that lets them go fails here rather than crashing.
    engine::Retained<GameSetViewController> heldSettings(settings);
    // Held as well, because the page is still read after steps that could pop it.
    engine::Retained<GamePasswordSetViewController> page(
        openPage<GamePasswordSetViewController>(settings, 2));
    ASSERT_NE(page.get(), nullptr);
    ASSERT_TRUE(game()->tabSwitchLocked);

    // Tabs, the head bar and the back key all leave the page where it is. (Outside a lesson, where
    // the back key goes down the navigation stack.)
    TutoHelper::getInstance()->stage = TutoHelper::kFinishedStep;
    // The attempts are made one after another and checked only after the 20 frames below, so a
    // change that takes some frames to show is caught too.
    mainScene()->tabBarChange(1);
    auto* head = dynamic_cast<HeadViewController*>(mainScene()->getHeadView());
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->getHeadPicture(), nullptr);
    touches.tap(testing_support::worldCentre(head->getHeadPicture()));
    mainScene()->keyBackClickHandler();
    ASSERT_TRUE(testing_support::tapMenuItem(page.get(), GamePasswordSetViewController::kCancelTag, touches))
        << "pressed, and ignored";
    frames(20);
    EXPECT_EQ(mainScene()->getCurrentTab(), 5);
    // Two stacks are involved: the container holds the settings page, and the settings page holds
    // the password page. Both must still have their single entry.
    ASSERT_EQ(container()->getLayerStack().size(), 1u);
    ASSERT_EQ(settings->getLayerStack().size(), 1u);
    EXPECT_EQ(settings->getLayerStack().back(), page.get());

    // The emulation refuses the request: the page stays for another try.
    typeBoth(page.get(), "Secret7");
    ASSERT_TRUE(testing_support::tapMenuItem(page.get(), GamePasswordSetViewController::kOkTag, touches));
    // The ticks let the refusal come back before the page is checked.
    ticks(3);
    EXPECT_EQ(settings->getLayerStack().size(), 1u);
    EXPECT_TRUE(testing_support::isShown(page->getNewField()));
    EXPECT_TRUE(game()->tabSwitchLocked);

    // Made only now, so that the first OK went to the emulation and was refused. The fields still
    // hold the typed text, so the second OK needs no typing.
    ReplyInjector replies(*game()->dataManager);
    // The reply carries the host player's own uuid and a change time that isn't 0. The host record
    // is expected to take that time over, which ends the state that forced the page.
    replies.answer("PlayerAction.changePassword",
                   ReplyInjector::objectReply(testing_support::amf(
                       R"({"player":{"uuid":")" + host->getUuid() +
                       R"(","passwordChangeTime":1600000100},"sessionToken":"t2","password":"P2"})")));
    ASSERT_TRUE(testing_support::tapMenuItem(page.get(), GamePasswordSetViewController::kOkTag, touches));
    ticks(3);
    // The ticks above deliver the reply, and these frames let the page finish leaving.
    frames(20);
    EXPECT_FALSE(game()->tabSwitchLocked);
    EXPECT_TRUE(settings->getLayerStack().empty());
    EXPECT_EQ(host->passwordChangeTime, 1600000100);
    // The same call was ignored while the lock was on, so its success now shows that the lock was
    // what held the tabs.
    mainScene()->tabBarChange(1);
    EXPECT_EQ(mainScene()->getCurrentTab(), 1) << "the tabs work again";
}

}  // namespace
