// The referral page on the running scene: the own code, the referrer or the field to name one, the
// rules page in the web view around the request, the replies, closing, and its screenshot.
#include "screens/front/settings/GameReferralCodeViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "tests/screens/front/settings/AccountPagesFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenShot.h"
#include "ui/kit/MenuItemImageLabel1.h"

namespace {

using settings_test::AccountPageTest;
using settings_test::PageSetup;
using testing_support::ReplyInjector;
using Page = GameReferralCodeViewController;

constexpr const char* kAction = "PlayerAction.setRecommander";
constexpr const char* kInvitePage = "http://127.0.0.1:8080/web/invite.html";

GameData* game() {
    return GameData::getInstance();
}

class ReferralTest : public AccountPageTest {
protected:
    explicit ReferralTest(PageSetup setup = PageSetup()) : AccountPageTest(setup) {}
    // The base SetUp runs first, and the address and the own code are filled in after it but
    // before any open(). A test that needs other values changes them between SetUp() and open(),
    // as the one without a rules page does.
    void SetUp() override {
        AccountPageTest::SetUp();
        game()->inviteRulesPage = kInvitePage;
        player()->referralCode = "730041";
    }
    // The referrer is written to the player before the page is created, so the page is built for
    // that state. An empty name, the default, stands for a player without a referrer.
    Page* open(const std::string& recommend = std::string()) {
        player()->recommend = recommend;
        Page* page = Page::create(-301000);
        stack(page);
        return page;
    }
    // Only compares addresses and never reads through page, so it can still be asked after the
    // page has been popped.
    bool stacked(Page* page) const {
        const auto& stack = settingsPage->getLayerStack();
        return std::find(stack.begin(), stack.end(), page) != stack.end();
    }
    // True only when both parts show. A false result may mean that just one is hidden, so tests
    // that need both gone check each by itself.
    static bool showsReferrer(Page* page) {
        return testing_support::isShown(page->getReferrerLabel()) &&
               testing_support::isShown(page->getReferrerBackground());
    }
    // The null check comes first because a page opened with a named referrer has no code field at
    // all, while its OK button still exists and is merely hidden.
    static bool showsField(Page* page) {
        return page->getCodeField() && testing_support::isShown(page->getCodeField()) &&
               testing_support::isShown(page->getOkButton());
    }
};

TEST_F(ReferralTest, APlayerWithoutReferrerGetsTheFieldAndTheRulesPage) {
    Page* page = open();
    EXPECT_EQ(page->getOwnCodeLabel()->getString(), "730041");
    EXPECT_EQ(page->getOwnCodeLabel()->getFontName(), "fonts/ErasBoldITC.ttf");
    EXPECT_EQ(page->getOwnCodeLabel()->getFontSize(), 12);
    ASSERT_TRUE(showsField(page));
    EXPECT_FALSE(page->getReferrerLabel()->isVisible());
    EXPECT_FALSE(page->getReferrerBackground()->isVisible());
    engine::EditBox* field = page->getCodeField();
    EXPECT_EQ(field->getContentSize(), engine::Size(104, 20));
    EXPECT_EQ(field->getInputMode(), engine::EditBoxInputMode::Numeric);
    EXPECT_EQ(field->getMaxLength(), 12);
    EXPECT_EQ(field->getFontColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(field->getText(), "");
    // The field sits 100 below the -301000 that open() passes to the page, so the two numbers have
    // to change together.
    EXPECT_EQ(testing_support::touchStateOf(field).priority, -301100);
    ASSERT_EQ(webShows().size(), 1u);
    const settings_test::WebCall web = settings_test::webCall(webShows()[0]);
    EXPECT_EQ(web.url, std::string(kInvitePage) + "?t=" + settings_test::kNowText);
    // The four numbers are gathered into one Rect so that a wrong position or size fails as a
    // single comparison.
    EXPECT_EQ(engine::Rect(web.x, web.y, web.width, web.height), engine::Rect(28, 177, 273, 156));
    EXPECT_EQ(web.tag, 0);
}

TEST_F(ReferralTest, ANamedReferrerShowsAndNothingCanBeSent) {
    Page* page = open("Alice");
    EXPECT_EQ(page->getCodeField(), nullptr);
    EXPECT_FALSE(page->getOkButton()->isVisible());
    EXPECT_TRUE(showsReferrer(page));
    EXPECT_EQ(page->getReferrerLabel()->getString(), "Alice");
    // The hidden button must refuse the tap. Calling doRecommend() directly afterwards checks that
    // the method itself sends nothing either, whatever the button does.
    EXPECT_FALSE(tapItem(page, Page::kOkTag));
    page->doRecommend();
    EXPECT_EQ(sentCount(kAction), 0u);
}

TEST_F(ReferralTest, OkSendsTheFieldsTextWithTheRulesPageClosedMeanwhile) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // The numeric keyboard keeps digits; an empty code goes as an empty text.
    const Case cases[] = {
        {"", ""}, {"123456", "123456"}, {"12ab34", "1234"}, {"1234567890123", "123456789012"}};
    // Every case gets a new page and an emptied request list, so neither typed text nor an earlier
    // request carries over. "12ab34" loses its letters and is sent as "1234"; the 13 digits of the
    // last case are cut to the field's maximum of 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        requests->clear();
        Page* page = open();
        // The empty case skips typing, so OK is tapped on an untouched field.
        if (*c.typed) {
            ASSERT_TRUE(type(page->getCodeField(), c.typed));
        }
        // Counted after the page has opened and before OK, so the one extra close can only come
        // from sending.
        const std::size_t closes = webCloses();
        testing_support::SoundRecorder sounds;
        ASSERT_TRUE(tapItem(page, Page::kOkTag));
        // Comparing with a list of one also proves that the tap sent a single request.
        EXPECT_EQ(sentTexts(kAction), std::vector<std::string>{c.sent});
        EXPECT_EQ(webCloses(), closes + 1);
        EXPECT_TRUE(sounds.effects().empty()) << "OK plays no sound";
        settingsPage->popNormalLayer(page, false);
        settle();
    }
}

TEST_F(ReferralTest, ASuccessShowsTheNewReferrerAndItsMessageBringsTheRulesBack) {
    Page* page = open();
    // The reply has to be scripted before OK is tapped, because the request takes whatever answer
    // is waiting for it.
    replies->answer(kAction,
                    ReplyInjector::objectReply(testing_support::amf(playerJson(R"("recommend":"Bob")"))));
    ASSERT_TRUE(type(page->getCodeField(), "4711"));
    ASSERT_TRUE(tapItem(page, Page::kOkTag));
    settle();
    EXPECT_EQ(player()->recommend, "Bob") << "the reply is the host player";
    ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"推荐成功"});
    EXPECT_FALSE(showsField(page));
    EXPECT_FALSE(page->getOkButton()->isVisible());
    EXPECT_TRUE(showsReferrer(page));
    EXPECT_EQ(page->getReferrerLabel()->getString(), "Bob");
    // Counted while the message is still up, so the extra show must come from pressing its button
    // and not from the reply.
    const std::size_t shows = webShows().size();
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_EQ(webShows().size(), shows + 1);
    EXPECT_TRUE(stacked(page));
}

TEST_F(ReferralTest, ARefusalKeepsTheFieldForAnotherTry) {
    Page* page = open();
    ASSERT_TRUE(type(page->getCodeField(), "4711"));
    replies->answer(kAction, ReplyInjector::errorReply(12, "no such code"));
    ASSERT_TRUE(tapItem(page, Page::kOkTag));
    settle();
    ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"no such code"});
    EXPECT_TRUE(showsField(page));
    // The typed code survives the refusal, so the player can correct it instead of typing it
    // again.
    EXPECT_EQ(page->getCodeField()->getText(), "4711");
    EXPECT_FALSE(page->getReferrerLabel()->isVisible());
    EXPECT_EQ(player()->recommend, "");
    const std::size_t shows = webShows().size();
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_EQ(webShows().size(), shows + 1);
    // The emulation's own -1 the same way.
    ASSERT_TRUE(tapItem(page, Page::kOkTag));
    settle();
    // Pressing a dialog's button takes it off the list, so this one belongs to the second refusal.
    EXPECT_EQ(dialogs.texts().size(), 1u);
    EXPECT_TRUE(showsField(page));
}

TEST_F(ReferralTest, CloseClosesTheWebViewAndPopsThePageEvenWithoutRulesPage) {
    // Has to happen before open(), since the page shows the rules as it opens.
    game()->inviteRulesPage.clear();
    Page* page = open();
    EXPECT_TRUE(webShows().empty()) << "no address, no web page";
    const std::size_t closes = webCloses();
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(page, Page::kCloseTag));
    settle();
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    // The close is sent to the web view even though no rules page was ever shown.
    EXPECT_EQ(webCloses(), closes + 1);
    EXPECT_FALSE(stacked(page));
}

class TallReferral : public ReferralTest {
protected:
    // Differs from the default fixture only in its setup, so the helpers and the player's data
    // stay the same.
    TallReferral() : ReferralTest(PageSetup{1, 1, true, false, true}) {}
};

TEST_F(TallReferral, TheRulesPageSitsLower) {
    open();
    ASSERT_EQ(webShows().size(), 1u);
    // Whole frame pixels at content scale 2: y 235.75 is pixel 471.
    const std::vector<std::string> call = webShows()[0];
    // Guards the iterator range below, which would run past the end of a shorter call.
    ASSERT_GE(call.size(), 5u);
    // Element 0 is the address; the next four are x, y, width and height as text.
    const std::vector<std::string> rect(call.begin() + 1, call.begin() + 5);
    // At scale 2 the usual x 28, width 273 and height 156 become 56, 546 and 312. Only y has
    // another source value: 235.75 doubles to 471.5 and loses its fraction.
    EXPECT_EQ(rect, (std::vector<std::string>{"56", "471", "546", "312"}));
}

class ReferralShot : public ReferralTest {
protected:
    ReferralShot() : ReferralTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(ReferralShot, ThePanelTitleOwnCodeFieldAndOkAreDrawn) {
    for (const char* recommend : {"", "Alice"}) {
        SCOPED_TRACE(recommend);
        Page* page = open(recommend);
        // One frame has to run with the page on the stack before the picture is taken.
        step(1);
        testing_support::ScreenShot shot(*recommend ? "referral_named.png" : "referral.png");
        ASSERT_TRUE(shot.ok());
        const testing_support::Rgb panel = testing_support::rgbFromHex(0x8CBE8C);
        EXPECT_TRUE(testing_support::nearColour(shot.at(30, 80), panel));
        EXPECT_TRUE(testing_support::nearColour(shot.at(290, 380), panel));
        EXPECT_TRUE(testing_support::nearColour(shot.at(160, 410), testing_support::rgbFromHex(0xD25A5A)));
        // Pixels that differ from the panel colour inside the label's box are its glyphs, so this
        // shows that text was drawn without depending on its exact shape.
        EXPECT_GT(shot.countUnlike(testing_support::worldBox(page->getOwnCodeLabel()), panel), 20);
        auto* ok = dynamic_cast<MenuItemImageLabel1*>(page->getOkButton());
        ASSERT_NE(ok, nullptr);
        const testing_support::Rgb button = testing_support::rgbFromHex(0xF0C85A);
        if (*recommend) {
            // The hidden button still has a box, and not one pixel in it may have the button's
            // colour.
            EXPECT_EQ(shot.countNear(testing_support::worldBox(ok), button), 0) << "no OK";
            const testing_support::Rgb box = testing_support::rgbFromHex(0x3C5A78);
            EXPECT_GT(shot.countNear(testing_support::worldBox(page->getReferrerBackground()), box), 1000);
            EXPECT_GT(shot.countUnlike(testing_support::worldBox(page->getReferrerLabel()), box), 20);
        } else {
            EXPECT_GT(shot.countNear(testing_support::worldBox(ok), button), 1500);
            EXPECT_GT(shot.countUnlike(testing_support::worldBox(ok->getLabel()), button), 20);
        }
        // The page is taken off before the next round so that the second picture shows only its
        // own page.
        settingsPage->popNormalLayer(page, false);
        step(1);
    }
}

}  // namespace
