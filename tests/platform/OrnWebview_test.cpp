/*
 * Checks that the web view wrapper turns design coordinates into screen pixels before it calls the
 * host, and which of its methods reach the host at all. The wrapper keeps its own visible flag,
 * which showWebView sets and removeWebView clears.
 */
#include "platform/OrnWebview.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "tests/support/SaveDirFixture.h"

namespace {

using Args = std::vector<std::string>;

class OrnWebviewTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // A tall frame letter-boxes the 320 x 480 design at scale 2 with 44-pixel bars.
        director()->getOpenGLView()->setFrameSize(640, 1048);
        // The wrapper is a singleton, so a flag left over from earlier use would otherwise carry
        // into this test.
        web()->setVisible(false);
    }
    OrnWebview* web() { return OrnWebview::getInstance(); }
};

TEST_F(OrnWebviewTest, ShowsAtScreenPixelsAndTracksVisibility) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_EQ(view->getViewPortRect().origin.x, 0);
    ASSERT_EQ(view->getViewPortRect().origin.y, 44);
    ASSERT_EQ(view->getScaleX(), 2);
    ASSERT_EQ(view->getScaleY(), 2);

    web()->showWebView("u", 10, 20, 100, 50, 3);
    auto calls = host->callsOf("showWebUrl");
    ASSERT_EQ(calls.size(), 1u);
    // Position is bar plus scaled design value: x = 0 + 10 * 2 = 20 and y = 44 + 20 * 2 = 84. The
    // size is only scaled, giving 200 by 100, and the 3 passes through unchanged.
    EXPECT_EQ(calls[0].arguments, (Args{"u", "20", "84", "200", "100", "3"}));
    EXPECT_TRUE(web()->isVisible());

    web()->updateURL("v", 3);
    EXPECT_EQ(host->callsOf("updateWebUrl").at(0).arguments, (Args{"v", "3"}));

    host->clearCalls();
    web()->setVisible(false);
    web()->setVisible(true);
    web()->setScrollEabled(true);
    // Changing visibility or scrolling touches no host method; only the flag follows.
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(web()->isVisible());

    web()->removeWebView(3);
    calls = host->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "closeWeb");
    EXPECT_EQ(calls[0].arguments, (Args{"3"}));
    EXPECT_FALSE(web()->isVisible());
}

}  // namespace
