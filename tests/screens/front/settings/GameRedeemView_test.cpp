// The redeem code dialog on the running scene (on the page container: no screen opens it): the field
// and its byte rule, the empty code, the claim and its replies, Cancel, and its screenshot.
#include "screens/front/settings/GameRedeemView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/scene/MenuItem.h"
#include "tests/screens/front/settings/AccountPagesFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/MenuItemImageLabel1.h"

namespace {

using settings_test::AccountPageTest;
using settings_test::PageSetup;
using testing_support::ReplyInjector;
using Dialog = GameRedeemView;

// Pushes a redeem dialog on the page container, types a code, taps a button and checks the field,
// the request and the outcome. A claim sends the code as typed. A success reply, registered before
// the tap, replaces the player and raises a message, after which the dialog is still open with its
// code. With no reply registered the emulation refuses, and the dialog closes with a toast. Tests
// that read a dialog after it has closed keep a reference to it.
constexpr const char* kAction = "RewardAction.reward";
constexpr const char* kPlaceholder = "请输入兑奖码";

class RedeemTest : public AccountPageTest {
protected:
    explicit RedeemTest(PageSetup setup = PageSetup()) : AccountPageTest(setup) {}
    Dialog* open() {
        Dialog* dialog = Dialog::create(-302000);
        pages()->pushNormalLayer(dialog, false);
        step(1);
        return dialog;
    }
    // Compares addresses only, so it does not read the dialog.
    bool stacked(Dialog* dialog) const {
        const auto& stack = pages()->getLayerStack();
        return std::find(stack.begin(), stack.end(), dialog) != stack.end();
    }
    // The argument is pasted in behind the player, so it must bring its own leading comma; an
    // empty one gives a reply without a message. Gold of 777 marks the reply's player.
    static orn::OrnASObject* claimed(const std::string& messageMember) {
        return ReplyInjector::objectReply(testing_support::amf(
            std::string(R"({"player":)") + playerJson(R"("gold":777)") + messageMember + "}"));
    }
};

TEST_F(RedeemTest, TheFieldAndButtonsAreLaidOutWithOkEnabled) {
    Dialog* dialog = open();
    engine::EditBox* field = dialog->getCodeField();
    EXPECT_EQ(field->getContentSize(), engine::Size(148, 26));
    EXPECT_EQ(field->getPlaceHolder(), kPlaceholder);
    EXPECT_EQ(field->getMaxLength(), 20);
    EXPECT_EQ(field->getReturnType(), engine::KeyboardReturnType::Done);
    EXPECT_NE(field->getBackground(), nullptr);
    // 500 below the -302000 that open() passes to create().
    EXPECT_EQ(testing_support::touchStateOf(field).priority, -302500);
    EXPECT_EQ(testing_support::worldCentre(field), engine::Point(160, 260));
    EXPECT_TRUE(dialog->getOkButton()->isEnabled());
    // The number beside each tag is the left edge of that button's box. Boxes start at their lower
    // left corner, so the top edge checked below is the origin plus the height.
    for (auto [tag, x] : {std::pair{Dialog::kOkTag, 69.0f}, std::pair{Dialog::kCancelTag, 187.0f}}) {
        const engine::Rect box = testing_support::worldBox(testing_support::findByTag(dialog, tag));
        EXPECT_EQ(box.origin.x, x) << tag;
        EXPECT_EQ(box.origin.y + box.size.height, 220) << "top edge of " << tag;
    }
}

// A fresh dialog has OK enabled although its field is empty, so the empty code must be caught
// after the tap. The field and its placeholder both vanish under the message and return once it is
// answered.
TEST_F(RedeemTest, OkAtOnceAsksForACodeAndSendsNothing) {
    Dialog* dialog = open();
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(dialog, Dialog::kOkTag));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"请输入您的兑奖码！"});
    EXPECT_FALSE(dialog->getCodeField()->isVisible());
    EXPECT_EQ(dialog->getCodeField()->getPlaceHolder(), "");
    // Gives a late request the chance to go out before the record is checked to be empty.
    settle();
    EXPECT_TRUE(requests->requests().empty());
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_TRUE(dialog->getCodeField()->isVisible());
    EXPECT_EQ(dialog->getCodeField()->getPlaceHolder(), kPlaceholder);
}

TEST_F(RedeemTest, OkFollowsTheCodesBytes) {
    struct Case {
        std::string typed;
        // What the field keeps after its limit of 20 characters: the 21st letter, X, is dropped,
        // which leaves 20 bytes and an enabled button.
        std::string held;
        bool enabled;
    };
    // The button allows 1 to 20 bytes while the field counts characters. Seven CJK characters fit
    // the field but take 7 x 3 = 21 bytes, so OK goes off. Emptying the field by an edit also
    // disables it, although a dialog that was just opened has it enabled.
    const Case cases[] = {
        {"A", "A", true},
        {"ABCDEFGHIJ0123456789", "ABCDEFGHIJ0123456789", true},
        {"ABCDEFGHIJ0123456789X", "ABCDEFGHIJ0123456789", true},  // the field takes 20
        {"", "", false},                                          // an edit that empties it
        {"兑奖码兑奖码兑", "兑奖码兑奖码兑", false},              // 7 characters, 21 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialog* dialog = open();
        ASSERT_TRUE(type(dialog->getCodeField(), c.typed));
        EXPECT_EQ(dialog->getCodeField()->getText(), c.held);
        EXPECT_EQ(dialog->getOkButton()->isEnabled(), c.enabled);
        pages()->popNormalLayer(dialog, false);
    }
}

TEST_F(RedeemTest, AClaimShowsTheMessageAndTheFieldComesBackWithTheCode) {
    struct Case {
        const char* member;
        const char* text;
    };
    // A null message and a missing one give the same text: the first line with its line break and
    // nothing after it.
    const Case cases[] = {{R"(,"message":"100 gold")", "您成功领取了:\n100 gold"},
                          {R"(,"message":null)", "您成功领取了:\n"},
                          {"", "您成功领取了:\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        requests->clear();
        // Put back to 1 in each round; otherwise the 777 of the round before would satisfy the
        // check below even if this reply's player were ignored.
        player()->gold = 1;
        Dialog* dialog = open();
        // Registered before the tap, since a request without a reply would be refused and close
        // the dialog.
        replies->answer(kAction, claimed(c.member));
        ASSERT_TRUE(type(dialog->getCodeField(), "GIFT-2024"));
        ASSERT_TRUE(tapItem(dialog, Dialog::kOkTag));
        EXPECT_EQ(sentTexts(kAction), std::vector<std::string>{"GIFT-2024"});
        EXPECT_FALSE(dialog->getCodeField()->isVisible());
        settle();
        EXPECT_EQ(player()->gold, 777) << "the reply's player";
        ASSERT_EQ(dialogs.texts(), std::vector<std::string>{c.text});
        ASSERT_TRUE(dialogs.press(0, 1));
        EXPECT_TRUE(testing_support::isShown(dialog->getCodeField()));
        EXPECT_EQ(dialog->getCodeField()->getText(), "GIFT-2024");
        EXPECT_TRUE(stacked(dialog));
        pages()->popNormalLayer(dialog, false);
    }
}

// A refusal ends differently from a claim: a toast in place of a message, and the dialog goes away
// without waiting for an answer.
TEST_F(RedeemTest, ARefusalToastsAndClosesTheDialog) {
    engine::Retained<Dialog> held(open());
    Dialog* dialog = held.get();
    ASSERT_TRUE(type(dialog->getCodeField(), "GIFT-2024"));
    ASSERT_TRUE(tapItem(dialog, Dialog::kOkTag));  // the emulation answers -1
    settle();
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].colour, kGoodToast) << "style 1";
    EXPECT_FALSE(stacked(dialog));
    EXPECT_TRUE(dialogs.texts().empty());
}

TEST_F(RedeemTest, CancelHidesTheFieldAndClosesTheDialog) {
    engine::Retained<Dialog> held(open());  // read after it has gone
    Dialog* dialog = held.get();
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(dialog, Dialog::kCancelTag));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    // Hidden as soon as the tap returns, while the stack is checked after settle().
    EXPECT_FALSE(dialog->getCodeField()->isVisible());
    settle();
    EXPECT_FALSE(stacked(dialog));
    EXPECT_TRUE(requests->requests().empty());
}

class TallRedeem : public RedeemTest {
protected:
    TallRedeem() : RedeemTest(PageSetup{1, 1, true, false, true}) {}
};

// Both rows move by the same amount: the field's centre from 260 to 260 + 44 = 304, the buttons'
// top edge from 220 to 264. The horizontal centre stays at 160.
TEST_F(TallRedeem, EverythingSits44PointsHigher) {
    Dialog* dialog = open();
    EXPECT_EQ(testing_support::worldCentre(dialog->getCodeField()), engine::Point(160, 304));
    const engine::Rect ok = testing_support::worldBox(testing_support::findByTag(dialog, Dialog::kOkTag));
    EXPECT_EQ(ok.origin.y + ok.size.height, 264);
}

class RedeemShot : public RedeemTest {
protected:
    RedeemShot() : RedeemTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(RedeemShot, TheDialogFieldAndButtonsAreDrawn) {
    Dialog* dialog = open();
    ASSERT_TRUE(type(dialog->getCodeField(), "GIFT-2024"));
    step(1);
    testing_support::ScreenShot shot("redeem.png");
    ASSERT_TRUE(shot.ok());
    const testing_support::Rgb background = testing_support::rgbFromHex(0xEBD6AA);
    EXPECT_TRUE(testing_support::nearColour(shot.at(40, 240), background));
    EXPECT_TRUE(testing_support::nearColour(shot.at(280, 300), background));
    const testing_support::Rgb field = testing_support::rgbFromHex(0x50505A);
    const engine::Rect fieldBox = testing_support::worldBox(dialog->getCodeField());
    // The field covers 148 x 26 = 3848 points, so this asks for more than 7696 matching pixels.
    // That can hold only in a picture with more than one pixel per point.
    EXPECT_GT(shot.countNear(fieldBox, field), 148 * 26 * 2);
    EXPECT_GT(shot.countUnlike(fieldBox, field), 20) << "the code's glyphs";
    const testing_support::Rgb button = testing_support::rgbFromHex(0xF0C85A);
    for (int tag : {Dialog::kOkTag, Dialog::kCancelTag}) {
        auto* item = dynamic_cast<MenuItemImageLabel1*>(testing_support::findByTag(dialog, tag));
        ASSERT_NE(item, nullptr);
        // The box must be largely in the button colour, and the label's box must hold pixels that
        // are not, so a button drawn without its text fails.
        EXPECT_GT(shot.countNear(testing_support::worldBox(item), button), 1500) << tag;
        EXPECT_GT(shot.countUnlike(testing_support::worldBox(item->getLabel()), button), 20) << tag;
    }
}

}  // namespace
