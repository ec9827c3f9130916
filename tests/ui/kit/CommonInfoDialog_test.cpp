/*
 * Opens the common message dialog through GameData or a CommonDialogRequest, presses its buttons
 * and checks what the caller and the screen get: the visible buttons, the number given to the
 * handler, the order of handler, notification and closing, and the dialog's place and touch
 * priority. Buttons are found by tag: 1 is the OK of a pair, 2 the centre OK that stands alone, 3
 * the right-hand button. The handler receives 1 for either OK and 0 for button 3. The tests reach
 * the open dialog through only(), which expects exactly one, so a dialog has to be closed before
 * the next one is opened.
 */
#include "ui/kit/CommonInfoDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/Font.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "platform/OrnWebview.h"
#include "tests/support/GlContext.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/ui/kit/KitProbe.h"
#include "ui/kit/CustomerScrollView.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "ui/kit/ScreenKit.h"

using testing_support::DialogRecorder;
using testing_support::isShown;
using testing_support::worldBox;

namespace {

// Receives dialog presses on its member, as screens do.
class Receiver : public engine::Object {
public:
    void pressed(int button) { buttons.push_back(button); }
    std::vector<int> buttons;
};

// A message of `lines` lines, measured as the dialog's label measures it.
float messageHeight(const std::string& text) {
    // Font, size, width and centring must match the dialog's label, or the tests would look for
    // the start of scrolling at the wrong line count. The height of 0 leaves the text free to
    // grow, so the result is the height the wrapped text needs.
    engine::TextStyle style;
    style.fontName = FONT_ZH_USE;
    style.fontSize = 12;
    style.dimensions = engine::Size(240, 0);
    style.hAlignment = engine::TextHAlignment::Center;
    return engine::FontLibrary::getInstance().measureText(text, style).height;
}

std::string linesOf(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + std::string("line ") + std::to_string(i + 1);
    return text;
}

class CommonInfoDialogTest : public testing_support::ScreenFixture {
protected:
    // A count other than one marks the test as failed but lets it run on. With no dialog open the
    // result is null, and with several it is the first.
    CommonInfoDialog* only() {
        auto shown = dialogs.shown();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? nullptr : shown.front().dialog;
    }
    engine::Node* item(int tag) { return testing_support::findByTag(only(), tag); }
    static engine::Retained<Receiver> fresh() {
        engine::Retained<Receiver> made(new Receiver());
        made->release();  // the handle holds the only reference
        return made;
    }

    DialogRecorder dialogs;
    engine::Retained<Receiver> receiver = fresh();
    // The receiver is let go before the base fixture takes its own state down. Left to the
    // member's destructor, it would live on past that point.
    void TearDown() override {
        receiver.reset();
        ScreenFixture::TearDown();
    }
};

class TallDialogTest : public CommonInfoDialogTest {
protected:
    // GoogleTest calls SetUp() after construction, so an option set here is in place by then.
    TallDialogTest() { options_.tall = true; }
};

}  // namespace

TEST_F(CommonInfoDialogTest, OkAndCancelDeliverOneAndZeroExactlyOnceThroughTheRealDispatch) {
    testing_support::SoundRecorder sounds;
    GameData* game = GameData::getInstance();
    game->showCommonMessage("Leave?", receiver.get(), dialog_selector(Receiver::pressed), 2);
    EXPECT_TRUE(isShown(item(1)));
    EXPECT_TRUE(isShown(item(3)));
    EXPECT_FALSE(isShown(item(2)));
    ASSERT_TRUE(tapItem(only(), 1));
    EXPECT_EQ(receiver->buttons, std::vector<int>{1});
    EXPECT_TRUE(dialogs.shown().empty()) << "the dialog closes on its press";

    // The first press closed its dialog, so a second one is opened to try the other button. The
    // receiver is shared by both, which is why its list grows to {1, 0}.
    game->showCommonMessage("Leave?", receiver.get(), dialog_selector(Receiver::pressed), 2);
    CommonInfoDialog* second = only();
    ASSERT_TRUE(tapItem(second, 3));
    EXPECT_EQ(receiver->buttons, (std::vector<int>{1, 0}));
    // Two dialogs were opened and closed, yet there are two sounds in all: one for each press,
    // open.wav for OK and close.wav for cancel.
    EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"sounds/open.wav", "sounds/close.wav"}));
}

TEST_F(CommonInfoDialogTest, AnUnknownStyleShowsOnlyTheCentreOkAndStyleFourNamesTheRightButtonBack) {
    // Each round presses the centre button, which also closes the dialog so that only() finds a
    // single one in the next round. Three rounds deliver three times 1.
    for (int style : {3, 0, 1}) {
        SCOPED_TRACE(style);
        GameData::getInstance()->showCommonMessage("Note", receiver.get(), dialog_selector(Receiver::pressed),
                                                   style);
        EXPECT_TRUE(isShown(item(2)));
        EXPECT_FALSE(isShown(item(1)));
        EXPECT_FALSE(isShown(item(3)));
        ASSERT_TRUE(tapItem(only(), 2));
    }
    EXPECT_EQ(receiver->buttons, (std::vector<int>{1, 1, 1}));

    GameData::getInstance()->showCommonMessage("Back?", receiver.get(), dialog_selector(Receiver::pressed),
                                               4);
    // Button 3 keeps its meaning under style 4: its caption is "Back", but it still delivers 0.
    auto* right = dynamic_cast<MenuItemImageLabel1*>(item(3));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getLabel()->getString(), "Back");
    ASSERT_TRUE(tapItem(only(), 3));
    EXPECT_EQ(receiver->buttons.back(), 0);
}

TEST_F(CommonInfoDialogTest, AMessageUpTo76PointsSitsInTheBoxAndATallerOneScrollsFromItsFirstLines) {
    // The line count is searched for, not fixed, because the height of a line depends on the font.
    // The loop stops at the last count that fits, so one more line is the smallest message that
    // has to scroll.
    int fits = 1;
    while (messageHeight(linesOf(fits + 1)) <= CommonInfoDialog::kMessageMaxHeight) ++fits;
    // These checks tie the dialog's limit to 76 points: if kMessageMaxHeight moved far enough to
    // let in or shut out a line, one of them would fail.
    ASSERT_LE(messageHeight(linesOf(fits)), 76.0f);
    ASSERT_GT(messageHeight(linesOf(fits + 1)), 76.0f);

    GameData* game = GameData::getInstance();
    game->showCommonMessage(linesOf(fits));
    CommonInfoDialog* small = only();
    EXPECT_EQ(testing_support::findByType<CustomerScrollView>(small), nullptr);
    EXPECT_EQ(small->getMessageLabel()->getParent(), small);
    EXPECT_EQ(small->getMessageLabel()->getPosition(), engine::Point(160, 264));
    ASSERT_TRUE(tapItem(small, 2));

    game->showCommonMessage(linesOf(fits + 1));
    CommonInfoDialog* tall = only();
    auto* scroll = testing_support::findByType<CustomerScrollView>(tall);
    ASSERT_NE(scroll, nullptr);
    const float height = tall->getMessageLabel()->getContentSize().height;
    EXPECT_EQ(scroll->getViewSize(), engine::Size(240, 76));
    EXPECT_EQ(scroll->getPosition(), engine::Point(40, 205));
    // The offset is negative because y grows upwards and the content is taller than the view. A
    // label 90 points high would give 76 - 90 = -14: its foot lies 14 below the view and its top
    // edge meets the view's top at 76.
    EXPECT_EQ(scroll->getContentOffset(), engine::Point(0, 76 - height)) << "the first lines show";
    // Lower numbers are asked first, so the scroll view gets a drag before the dialog around it
    // can swallow the touch.
    EXPECT_EQ(testing_support::touchStateOf(scroll).priority, CommonDialogRequest::kDialogPriority - 500);
    EXPECT_EQ(tall->getMessageLabel()->getParent(), scroll->getContainer());
}

TEST_F(CommonInfoDialogTest, TheNotificationIsPostedOnceAfterTheHandlerAndBeforeTheDialogCloses) {
    std::vector<std::string> order;
    CommonDialogRequest request;
    request.text = "Saved";
    request.notificationName = "SAVED_NOTICE";
    request.function = [&](int button) { order.push_back("handler " + std::to_string(button)); };
    screenKitPresenter().showDialog(request);
    CommonInfoDialog* dialog = only();
    // The press takes the dialog off its parent. This reference keeps the object alive for the
    // second btnPress() further down.
    engine::Retained<CommonInfoDialog> keep(dialog);
    testing_support::NotificationRecorder posts({"SAVED_NOTICE"});
    // A local class cannot capture the test's variables, so the list and the dialog are handed
    // over as pointers. Whether the dialog still has a parent at the moment of the post tells if
    // it has closed yet.
    class Watcher : public engine::Object {
    public:
        void heard(engine::Object*) {
            order->push_back(dialog->getParent() ? "posted, still open" : "posted, closed");
        }
        std::vector<std::string>* order;
        CommonInfoDialog* dialog;
    };
    engine::Retained<Watcher> watcher(new Watcher());
    watcher->release();
    watcher->order = &order;
    watcher->dialog = dialog;
    engine::NotificationCenter::getInstance().addObserver(watcher.get(), callfuncO_selector(Watcher::heard),
                                                          "SAVED_NOTICE");

    ASSERT_TRUE(tapItem(dialog, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"handler 1", "posted, still open"}));
    EXPECT_EQ(posts.count("SAVED_NOTICE"), 1u);
    // The dialog has already been pressed and closed here, so this call must neither post again
    // nor run into trouble.
    dialog->btnPress(1);
    EXPECT_EQ(posts.count("SAVED_NOTICE"), 1u) << "a second press cannot happen";
    // The watcher writes into a local of this test, so it is unregistered before that local goes
    // away.
    engine::NotificationCenter::getInstance().removeAllObservers(watcher.get());
}

TEST_F(CommonInfoDialogTest, TheCloseMessageEndsTheApplicationAfterItsOnlyButton) {
    testing_support::EndHookRecorder ends;
    GameData::getInstance()->showCommonCloseMessage("Goodbye");
    EXPECT_TRUE(only()->isQuitOnClose());
    // Reading the count before the press shows that opening the dialog does not end the
    // application by itself.
    EXPECT_EQ(ends.calls(), 0);
    ASSERT_TRUE(tapItem(only(), 2));
    EXPECT_EQ(ends.calls(), 1);
}

TEST_F(CommonInfoDialogTest, TheNetworkErrorGoesOnTheWindowLayerAboveEverythingAndARequestChoosesItsZ) {
    GameData::getInstance()->showNetWorkErrorCommonMessage("", "No network", nullptr, nullptr, 1);
    auto shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].onWindowLayer);
    EXPECT_EQ(shown[0].zOrder, 100001000);
    EXPECT_EQ(shown[0].touchPriority, -100001000);
    // A menu has a default priority of -128, which is added to the dialog's own. At -100001128 the
    // menu is asked before the dialog, which would otherwise swallow touches meant for the
    // buttons.
    EXPECT_EQ(
        testing_support::touchStateOf(testing_support::findByType<engine::Menu>(shown[0].dialog)).priority,
        -100001000 - 128);
    ASSERT_TRUE(dialogs.press(0, 1));

    CommonDialogRequest quit;
    quit.text = "Quit?";
    quit.style = 2;
    // The z order is set without a touch priority. The checks below show that the two are
    // independent: the dialog is drawn at the requested z and keeps the default priority.
    quit.zOrder = 100000000;
    screenKitPresenter().showDialog(quit);
    shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].onWindowLayer);
    EXPECT_EQ(shown[0].zOrder, 100000000);
    EXPECT_EQ(shown[0].touchPriority, CommonDialogRequest::kDialogPriority);
}

TEST_F(CommonInfoDialogTest, AHandlerThatEmptiesTheDialogLayerDuringThePressDoesNotFreeTheDialogUnderIt) {
    int presses = 0;
    GameData::getInstance()->showCommonMessage(
        "Tab change",
        [&](int) {
            ++presses;
            dialogLayer()->clearAllChild();
        },
        1);
    // Draining the pool drops the temporary references left from creation. Without it they could
    // keep the dialog alive, and the handler's clearing of the layer would prove nothing.
    drainPool();
    ASSERT_TRUE(tapItem(only(), 2));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(dialogs.shown().empty());

    GameData::getInstance()->showCommonMessage(
        "Direct", [&](int) { dialogLayer()->removeAllChildren(); }, 1);
    drainPool();
    // With no menu dispatch running around the call, the dialog has to stay alive by its own means
    // until btnPress() returns.
    only()->btnPress(1);  // called directly, not through a menu
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CommonInfoDialogTest, TheWebViewIsClosedWhileTheDialogShowsAndItsFlagComesBack) {
    OrnWebview* web = OrnWebview::getInstance();
    web->setVisible(true);
    GameData::getInstance()->showCommonMessage("Over the page");
    EXPECT_FALSE(web->isVisible());
    ASSERT_TRUE(dialogs.press(0, 1));
    EXPECT_TRUE(web->isVisible());
    // The web view is a shared instance, so its flag is put back for the tests that follow.
    web->setVisible(false);
}

TEST_F(CommonInfoDialogTest, TheBoxSitsInTheMiddleAndTheDimLayerCoversTheWindow) {
    GameData::getInstance()->showCommonMessage("Centred");
    CommonInfoDialog* dialog = only();
    // The box is picked by its place among the children; the cast and the texture check guard
    // against a change in that order.
    auto* box = dynamic_cast<engine::Sprite*>(dialog->getChildren()[1]);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(testing_support::showsTexture(box, "ui/dialog/dialog_common.jpg"));
    const engine::Rect boxArea = worldBox(box);
    EXPECT_FLOAT_EQ(boxArea.getMidY(), 240);
    auto* dim = testing_support::findByType<engine::LayerColor>(dialog);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(worldBox(dim), engine::Rect(0, 0, 320, 480));
}

TEST_F(TallDialogTest, OnTheTallScreenTheBoxSits44PointsHigherWithTheDimLayerStillCoveringTheWindow) {
    GameData::getInstance()->showCommonMessage("Centred");
    CommonInfoDialog* dialog = only();
    EXPECT_FLOAT_EQ(dialog->getPositionY(), 44);
    auto* box = dynamic_cast<engine::Sprite*>(dialog->getChildren()[1]);
    ASSERT_NE(box, nullptr);
    // The tall window is 568 points high, so its middle is 284, and the dialog's shift of 44 puts
    // the box at 328.
    EXPECT_FLOAT_EQ(worldBox(box).getMidY(), 284 + 44);
    auto* dim = testing_support::findByType<engine::LayerColor>(dialog);
    ASSERT_NE(dim, nullptr);
    // The dim layer is found inside the shifted dialog, so it has to reach 44 points below the
    // dialog's origin to start at the window's 0.
    EXPECT_EQ(worldBox(dim), engine::Rect(0, 0, 320, 568));
    ASSERT_TRUE(tapItem(dialog, 2));
}

TEST_F(CommonInfoDialogTest, TapItemNamesTheLayerThatCoversTheButton) {
    GameData::getInstance()->showCommonMessage("Covered");
    // The very low priority puts the probe ahead of the dialog when touches are handed out, so it
    // takes the tap meant for the button.
    kit_test::Probe* cover = kit_test::Probe::make("cover", nullptr, -100000000);
    scene()->addChild(cover, 100000000);
    ::testing::AssertionResult result = tapItem(only(), 2);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("kit_test::Probe"), std::string::npos) << result.message();
    cover->setVisible(false);
    EXPECT_TRUE(tapItem(only(), 2));
    // The successful tap closed the dialog, so the layer has no button 2 left and tapItem() has to
    // report failure.
    EXPECT_FALSE(tapItem(dialogLayer(), 2));
}

namespace {
class DrawnDialogTest : public CommonInfoDialogTest {
protected:
    DrawnDialogTest() { options_.withGl = true; }
};
}  // namespace

TEST_F(DrawnDialogTest, TheDrawnDialogShowsItsBoxAndButtonOverADimmedScreen) {
    kit_test::Probe* screen = kit_test::Probe::make("home", nullptr, -301000);
    // A white page under the dialog gives the dimming a known colour to work on.
    screen->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));
    pages()->pushNormalLayer(screen, false);
    GameData::getInstance()->showCommonMessage("Drawn");
    // A frame has to be drawn before the framebuffer is read.
    step();
    testing_support::PixelGrid frame = testing_support::readFramebuffer();
    ASSERT_EQ(frame.width, 640);
    // Design points to the 640 x 960 frame, rows from the top.
    auto pixel = [&](float x, float y) {
        // Two pixels stand for one point, and y is flipped because points count from the bottom:
        // pixel(60, 300) reads column 120 and row 960 - 600 - 1 = 359.
        return frame.at(static_cast<int>(x * 2), 960 - static_cast<int>(y * 2) - 1);
    };
    const testing_support::Rgba outside = pixel(5, 5);
    // 255 * (1 - 127 / 255) = 128; the tolerance of 3 allows for rounding.
    EXPECT_NEAR(outside.r, 128, 3) << "white dimmed by black at alpha 127";
    const testing_support::Rgba box = pixel(60, 300);
    EXPECT_NEAR(box.r, 0xEB, 4);
    EXPECT_NEAR(box.g, 0xD6, 4);
    EXPECT_NEAR(box.b, 0xAA, 4);
    // The centre OK sits at the box's foot: 25 points above its bottom edge, on the gold picture.
    const testing_support::Rgba button = pixel(160 - 28, 240 - 80 + 25);
    // The sample height follows from the box: middle 240 less half its height, 80, puts the foot
    // at 160, and 25 more gives 185.
    EXPECT_NEAR(button.r, 0xF0, 4);
    EXPECT_NEAR(button.g, 0xC8, 4);
    EXPECT_NEAR(button.b, 0x5A, 4);
}
