// The help pages on the running scene: which page each type shows, the web view's rectangle on both
// screens, closing the web view before the page leaves, and the screenshot.
#include "screens/front/settings/GameIntroViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/bridge/FakeHostBridge.h"
#include "tests/screens/front/settings/SettingsFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"

namespace {

using settings_test::PageSetup;
using settings_test::SettingsTest;

std::string pixels(float points) {
    return std::to_string(static_cast<int>(points * 2));
}

struct TypeCase {
    bool tall;
    int type;
    const char* page;
    float y;
};

class HelpPageTypes : public SettingsTest, public ::testing::WithParamInterface<TypeCase> {
protected:
    HelpPageTypes() : SettingsTest(PageSetup{1, 1, GetParam().tall, false, true}) {}
};

TEST_P(HelpPageTypes, ShowTheirPageAtTheRectangleWithTheTime) {
    const TypeCase& c = GetParam();
    GameIntroViewController* help = GameIntroViewController::create(-301000);
    pages()->pushNormalLayer(help, false);
    // The page is stacked first and given its type afterwards. The web view is shown by this call,
    // with no frame stepped, and the single show counted below means that pushing the page showed
    // nothing.
    help->initWithTileAndType("never shown", c.type);
    EXPECT_EQ(help->getPageType(), c.type);
    ASSERT_EQ(webShows().size(), 1u);
    const std::vector<std::string> expected{std::string(c.page) + "?t=" + settings_test::kNowText,
                                            pixels(37),
                                            pixels(c.y),
                                            pixels(246),
                                            pixels(238),
                                            "0"};
    EXPECT_EQ(webShows()[0], expected);
}

// Type 2 shows the rules page, while 1 and 7 share the world page. The tall screen changes only
// the y, from 138 to 196.75.
INSTANTIATE_TEST_SUITE_P(Types, HelpPageTypes,
                         ::testing::Values(TypeCase{false, 2, settings_test::kRulesPage, 138},
                                           TypeCase{false, 1, settings_test::kWorldPage, 138},
                                           TypeCase{false, 7, settings_test::kWorldPage, 138},
                                           TypeCase{true, 2, settings_test::kRulesPage, 196.75f},
                                           TypeCase{true, 1, settings_test::kWorldPage, 196.75f}));

// Notes whether the page was still stacked when the host was asked to close the web view.
class WatchingHost : public FakeHostBridge {
public:
    std::function<void()> onCloseWeb;
    bool closeWeb(int tag) override {
        // The hook runs before the call is recorded and passed on, so it sees the page stack as it
        // was when the close was asked for. It may be left unset.
        if (onCloseWeb) onCloseWeb();
        return FakeHostBridge::closeWeb(tag);
    }
};

class HelpPageTest : public SettingsTest {
protected:
    explicit HelpPageTest(PageSetup setup = PageSetup()) : SettingsTest(setup) {}
    void SetUp() override {
        SettingsTest::SetUp();
        auto watching = std::make_shared<WatchingHost>();
        for (const char* method : {"showWebUrl", "closeWeb"}) watching->addMethod(method);
        // Replaces the bridge made by the base SetUp before the help page exists, so that both the
        // show and the close reach this one.
        installHostBridge(watching);
        // The base fixture's pointer must follow the new bridge, or the counts would be read from
        // the old one.
        host = watching;
        // The same object under its own type, to reach the hook. It isn't owned here: the shared
        // pointer in host keeps it alive.
        watcher = watching.get();
        help = GameIntroViewController::create(-301000);
        pages()->pushNormalLayer(help, false);
        help->initWithTileAndType("", 2);
        step(1);
    }
    GameIntroViewController* help = nullptr;
    WatchingHost* watcher = nullptr;
};

TEST_F(HelpPageTest, TheCloseButtonClosesTheWebViewWhileThePageIsStillStacked) {
    std::vector<std::size_t> stackedAtClose;
    watcher->onCloseWeb = [&] { stackedAtClose.push_back(pages()->getLayerStack().size()); };
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(tapItem(help, 0));
    // A single entry of 1 says two things: the web view was closed once, and the page was still on
    // the stack at that moment.
    EXPECT_EQ(stackedAtClose, std::vector<std::size_t>{1});
    ASSERT_EQ(host->callsOf("closeWeb").size(), 1u);
    EXPECT_EQ(host->callsOf("closeWeb")[0].arguments, std::vector<std::string>{"0"});
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    // The stack is empty straight after the tap, but the page's node is only checked to be gone
    // from the container after settle().
    EXPECT_TRUE(pages()->getLayerStack().empty());
    settle();
    EXPECT_EQ(pages()->getChildrenCount(), 0u);
}

TEST_F(HelpPageTest, TheBackKeysCloseAlsoClosesTheWebView) {
    // Called on the container directly, without the page's button, so closing the web view can't
    // depend on the button's own handler.
    pages()->closeCurLayer();
    EXPECT_EQ(webCloses(), 1u);
    EXPECT_TRUE(pages()->getLayerStack().empty());
}

class HelpPageShot : public HelpPageTest {
protected:
    HelpPageShot() : HelpPageTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(HelpPageShot, ThePanelAndItsCloseButtonAreDrawn) {
    testing_support::ScreenShot shot("help.png");
    ASSERT_TRUE(shot.ok());
    const testing_support::Rgb panel = testing_support::rgbFromHex(0x6E508C);
    // 312 x 312 from (4, 380) down.
    EXPECT_GT(shot.countNear(engine::Rect(8, 72, 270, 300), panel), 270 * 300 * 4 * 9 / 10);
    // The panel spans x from 4 to 316 and y from 68 to 380. The point (2, 200) lies just left of
    // it and (160, 64) just below, so a panel drawn too large or shifted shows up here.
    EXPECT_FALSE(testing_support::nearColour(shot.at(2, 200), panel));
    EXPECT_FALSE(testing_support::nearColour(shot.at(160, 64), panel));
    // This point lies on the close button, which is drawn over the panel's upper right corner, so
    // the panel's colour here would mean that the button is missing.
    EXPECT_TRUE(testing_support::nearColour(shot.at(300, 366), testing_support::rgbFromHex(0xC83C3C)));
}

}  // namespace
