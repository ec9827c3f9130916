// The web-page dialog on the running scene: the address with its time query, the rectangle on both
// screens, closing, swallowed touches, and its screenshot.
#include "screens/front/adventure/WebViewDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TouchInjector.h"

namespace {

using testing_support::ScreenFixture;

// Opens the dialog on an owner layer and judges it by the calls recorded on `host`, by the scene
// tree, by who takes a touch and by pixels. SetUp fixes the wall clock and pushes the owner, and
// each test then goes through open(), which depends on both. The derived fixtures change only the
// screen options or add a parameter.
constexpr const char* kPage = "http://127.0.0.1:8080/web/p";

class WebViewDialogTest : public ScreenFixture {
protected:
    explicit WebViewDialogTest(Options options = Options()) : ScreenFixture(options) {}
    void SetUp() override {
        ScreenFixture::SetUp();
        clock().setWallStart(1600000050.0);
        owner = CustomerLayer::createWithPriority<CustomerLayer>(-301000);
        pages()->pushNormalLayer(owner, false);
    }
    // The dialog joins the owner before it gets its address, and one frame runs before the caller
    // looks at the result. Its touch priority is 1000 below the owner's, here -302000.
    WebViewDialog* open(const std::string& address) {
        WebViewDialog* dialog = WebViewDialog::create(owner->getTouchPriority() - 1000);
        owner->addChild(dialog, 1000);
        dialog->initWithUrl(address);
        step(1);
        return dialog;
    }
    // One entry for each showWebUrl call, with its arguments as text and the address first; tests
    // check the number of entries before they index.
    std::vector<std::vector<std::string>> shows() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& call : host->callsOf("showWebUrl")) out.push_back(call.arguments);
        return out;
    }
    CustomerLayer* owner = nullptr;
};

struct QueryCase {
    double now;
    const char* address;
    const char* shown;
};

class WebViewDialogQuery : public WebViewDialogTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(WebViewDialogQuery, TheTimeIsASinglePrecisionFloatAfterAPlainQuestionMark) {
    // Replaces the time set in SetUp and has to come before open(), which builds the address.
    clock().setWallStart(GetParam().now);
    open(GetParam().address);
    ASSERT_EQ(shows().size(), 1u);
    EXPECT_EQ(shows()[0][0], GetParam().shown);
}

// Near 1.6 billion, neighbouring floats are 128 apart. 1600000050 and 1600000060 lie less than 64
// above 1600000000 and round down to it; 1600000070 is nearer to 1600000128.
INSTANTIATE_TEST_SUITE_P(
    Times, WebViewDialogQuery,
    ::testing::Values(QueryCase{1600000050.0, kPage, "http://127.0.0.1:8080/web/p?t=1600000000.000000"},
                      QueryCase{1600000060.0, kPage, "http://127.0.0.1:8080/web/p?t=1600000000.000000"},
                      QueryCase{1600000070.0, kPage, "http://127.0.0.1:8080/web/p?t=1600000128.000000"},
                      QueryCase{1600000050.0, "http://127.0.0.1:8080/web/p?a=1",
                                "http://127.0.0.1:8080/web/p?a=1?t=1600000000.000000"}));

struct RectCase {
    bool tall;
    const char* y;
};

class WebViewDialogRect : public WebViewDialogTest, public ::testing::WithParamInterface<RectCase> {
protected:
    // The screen is chosen in the base constructor, so the parameter is read here and not in
    // SetUp.
    WebViewDialogRect() : WebViewDialogTest(Options{GetParam().tall, false}) {}
};

TEST_P(WebViewDialogRect, ShowsThePageAtItsRectangle) {
    open(kPage);
    ASSERT_EQ(shows().size(), 1u);
    // Arguments are compared as text and in order; only the third differs between the two screens.
    const std::vector<std::string> expected{
        "http://127.0.0.1:8080/web/p?t=1600000000.000000", "74", GetParam().y, "492", "476", "0"};
    EXPECT_EQ(shows()[0], expected);
}

// 138 and 211.5 points at content scale 2.
INSTANTIATE_TEST_SUITE_P(Screens, WebViewDialogRect,
                         ::testing::Values(RectCase{false, "276"}, RectCase{true, "423"}));

TEST_F(WebViewDialogTest, CloseSoundsClosesTheWebViewAndRemovesOnlyTheDialog) {
    WebViewDialog* dialog = open(kPage);
    // Created after the dialog is open, so that only the sound of closing is recorded.
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(dialog, WebViewDialog::kCloseTag));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    ASSERT_EQ(host->callsOf("closeWeb").size(), 1u);
    EXPECT_EQ(host->callsOf("closeWeb")[0].arguments, std::vector<std::string>{"0"});
    // From here on the owner is asked, not `dialog`, which the tap has removed.
    EXPECT_EQ(owner->getChildByTag(WebViewDialog::kCloseTag), nullptr);
    EXPECT_EQ(owner->getChildrenCount(), 0u);
    EXPECT_TRUE(owner->isRunning());
}

TEST_F(WebViewDialogTest, EveryTouchStopsAtTheDialog) {
    WebViewDialog* dialog = open(kPage);
    auto* catcher = testing_support::TouchCatcher::create();
    scene()->addChild(catcher);
    // A corner, the middle and a point near the top: touches outside the frame must be taken as
    // well, and must not close the page.
    for (const engine::Point& at :
         {engine::Point(10, 10), engine::Point(160, 240), engine::Point(160, 470)}) {
        const TouchResult result = tap(at);
        EXPECT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(dialog)) << result.describe();
    }
    EXPECT_EQ(catcher->began, 0);
    EXPECT_TRUE(host->callsOf("closeWeb").empty());
}

TEST_F(WebViewDialogTest, RemovedByOtherMeansTheWebViewStaysOpen) {
    WebViewDialog* dialog = open(kPage);
    dialog->removeFromParentAndCleanup(true);
    // The closeWeb call belongs to the close button, so code that removes the dialog in another
    // way has to close the web view itself.
    EXPECT_TRUE(host->callsOf("closeWeb").empty());
}

class WebViewDialogShot : public WebViewDialogTest {
protected:
    WebViewDialogShot() : WebViewDialogTest(Options{false, true}) {}
};

TEST_F(WebViewDialogShot, TheFrameAndCloseButtonAreDrawn) {
    open(kPage);
    testing_support::ScreenShot shot("webdialog.png");
    ASSERT_TRUE(shot.ok());
    const testing_support::Rgb frame = testing_support::rgbFromHex(0x6E508C);
    // At content scale 2 a point covers 4 pixels: 270 * 300 * 4 = 324000, of which 9/10, or
    // 291600, must be near the frame colour. The rest leaves room for what is drawn on top.
    EXPECT_GT(shot.countNear(engine::Rect(8, 72, 270, 300), frame), 270 * 300 * 4 * 9 / 10);
    EXPECT_FALSE(testing_support::nearColour(shot.at(160, 64), frame));
    EXPECT_TRUE(testing_support::nearColour(shot.at(298, 366), testing_support::rgbFromHex(0xC83C3C)));
}

}  // namespace
