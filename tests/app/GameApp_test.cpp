// The launch as a phone runs it, background and foreground, through the real engine and host recorder.
#include "app/GameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "platform/ZURGoldManager.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/StoreKeys.h"
#include "util/Keys.h"

namespace {

using testing_support::MainSceneFixture;

// A file that cannot be opened reads as an empty string rather than an error, so a missing file
// and an empty one look alike to callers.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// One frame size in pixels with the results the launch should derive from it: the design height,
// the search order for resolution folders, and the tall flag.
struct LaunchCase {
    int width, height;
    float designHeight;
    std::vector<std::string> order;
    bool tall;
};

class LaunchTest : public MainSceneFixture, public ::testing::WithParamInterface<LaunchCase> {
protected:
    LaunchTest() : MainSceneFixture(optionsFor(GetParam())) {}
    // Static because it runs while the base class is still being built, before this object has
    // members of its own to use.
    static Options optionsFor(const LaunchCase& c) {
        Options options;
        options.frameWidth = c.width;
        options.frameHeight = c.height;
        return options;
    }
};

// The design width stays at 320 and the content scale at 2 in each case; the frame's shape decides
// only the design height, the search order and the tall flag.
TEST_P(LaunchTest, DesignSizeOrderScaleAndTheOnlySearchPath) {
    const LaunchCase& c = GetParam();
    engine::Director* director = engine::Director::getInstance();
    const engine::Size design = director->getOpenGLView()->getDesignResolutionSize();
    EXPECT_EQ(design.width, 320);
    EXPECT_EQ(design.height, c.designHeight);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchResolutionsOrder(), c.order);
    EXPECT_EQ(GameData::getInstance()->tallScreen, c.tall);
    EXPECT_EQ(director->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    // Comparing the whole list means an extra path fails the test, not just a missing one.
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), std::vector<std::string>{data.path()});
    EXPECT_EQ(GameData::getInstance()->dataDirectory, data.path());
    EXPECT_FALSE(engine::FileUtils::getInstance().isPopupNotify());
    EXPECT_FALSE(director->isDepthTest());
    // The cast gives null for a child of another type, so this checks what the running scene holds
    // first, not merely that it holds something.
    EXPECT_NE(dynamic_cast<HelloWorld*>(director->getRunningScene()->getChildren().front()), nullptr)
        << "the main scene runs first";
}

// Height over width picks the case: 1280/720 is about 1.78 and 800/480 about 1.67, both above the
// 1.6375 midpoint, so tall; 1024/768 is about 1.33 and 960/640 is 1.5, so not tall.
INSTANTIATE_TEST_SUITE_P(Frames, LaunchTest,
                         ::testing::Values(LaunchCase{720, 1280, 568, {"i5/"}, true},
                                           LaunchCase{768, 1024, 480, {}, false},
                                           LaunchCase{480, 800, 568, {"i5/"}, true},
                                           LaunchCase{640, 960, 480, {}, false}));

// The two shapes are 568/320 = 1.775 and 480/320 = 1.5, and half their sum is 1.6375. A height of
// 654 over 400 gives 1.635, just below it, and 656 gives 1.64, just above.
TEST(GameAppShape, TheNearerShapeWinsEitherSideOfTheMidpoint) {
    // The midpoint is r = 1.6375; no whole-pixel frame lands on it in single precision.
    EXPECT_FALSE(GameApp::isTallFrame(400, 654));
    EXPECT_TRUE(GameApp::isTallFrame(400, 656));
}

// What an earlier run left in the data directory.
class RelaunchTest : public MainSceneFixture {
protected:
    // Both files get text that a fresh launch would not produce, so the test can tell a file that
    // was emptied or replaced from one left alone.
    void beforeLaunch() override {
        data.write(".nomedia", "left over");
        data.write(GameApp::kClipFile, "a newer download");
    }
};

TEST_F(RelaunchTest, NomediaIsEmptiedAndANewerClipIsKept) {
    EXPECT_EQ(readAll(data.file(".nomedia")), "");
    EXPECT_EQ(readAll(data.file(GameApp::kClipFile)), "a newer download");
    EXPECT_TRUE(std::filesystem::exists(data.file("var/.nomedia")));
}

class FreshLaunchTest : public MainSceneFixture {};

class NoClipInThePackageTest : public MainSceneFixture {
protected:
    // The removal has to come before the launch, because the launch is what copies the clip out of
    // the package.
    void beforeLaunch() override { std::filesystem::remove(package.file(GameApp::kClipFile)); }
};

TEST_F(NoClipInThePackageTest, TheMissingClipIsLoggedAndTheLaunchGoesOn) {
    EXPECT_TRUE(logs().mentions("launch: the package has no var/skill/ani/2001.ani"));
    EXPECT_FALSE(std::filesystem::exists(data.file(GameApp::kClipFile)));
    EXPECT_TRUE(bootToEntry());
}

TEST_F(FreshLaunchTest, TheClipIsCopiedAndTheHttpClientExists) {
    EXPECT_EQ(readAll(data.file(GameApp::kClipFile)), readAll(package.file(GameApp::kClipFile)));
    // Two unreadable files would also compare equal, both as empty strings, so the copy must be
    // shown to have content.
    EXPECT_FALSE(readAll(data.file(GameApp::kClipFile)).empty());
    EXPECT_NE(engine::HttpClient::getInstance(), nullptr);
}

TEST_F(FreshLaunchTest, BackgroundAndForegroundFollowTheirSteps) {
    ticks(2);
    // The recorder must exist before the app goes to the background to count the post, and the
    // name has to match the posted one letter for letter.
    testing_support::NotificationRecorder posts({"APPLICATION_ENTER_BACKGROUP"});
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    // Drops what the launch itself logged, so the pause found below comes from entering the
    // background.
    audio.clearLog();
    app().enterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(posts.count("APPLICATION_ENTER_BACKGROUP"), 1u);
    EXPECT_TRUE(contains(audio.logLines(), "pauseBackgroundMusic"))
        << ::testing::PrintToString(audio.logLines());

    app().enterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_TRUE(contains(audio.logLines(), "resumeBackgroundMusic"))
        << ::testing::PrintToString(audio.logLines());
    // Read before the next tick, since that tick clears the flag.
    EXPECT_TRUE(GameData::getInstance()->returnedFromBackground);
    ticks(1);
    EXPECT_FALSE(GameData::getInstance()->returnedFromBackground) << "the tick takes the flag";
}

TEST_F(FreshLaunchTest, AForegroundAfterEntryCommitsAPendingPurchase) {
    // This local string hides the fixture's data directory for the rest of the test. The signature
    // is made over this same text, so the two must change together.
    const std::string data = testing_support::purchaseJson("order-9", kGemPackProduct);
    ASSERT_TRUE(ZURGoldManager::getInstance()->saveBuyIngotInfo(
        {"order-9", kGemPackProduct, data, testing_support::StoreKeys::store().sign(data)}));
    testing_support::RequestRecorder requests(*GameData::getInstance()->dataManager);
    app().enterBackground();
    app().enterForeground();
    // The purchase is already saved at this point, so only the game not yet being entered holds
    // the commit back.
    EXPECT_TRUE(requests.actions().empty()) << "no commit before the game is entered";
    ASSERT_TRUE(bootToEntry());
    // Forgets the requests made while booting, so the exact comparison below sees only what the
    // second return to the foreground sends.
    requests.clear();
    app().enterBackground();
    app().enterForeground();
    EXPECT_EQ(requests.actions(), std::vector<std::string>{"ShopAction.buyIngotForAmazon"});
}

// The packet is enciphered under a key the settings hold, not one a test installed.
class StoredKeyTest : public MainSceneFixture {
protected:
    StoredKeyTest() : MainSceneFixture(storedKey()) {}
    static Options storedKey() {
        Options options;
        // Keeps the fixture from installing a key, which would let the packet open without the
        // stored setting being read.
        options.installKey = false;
        return options;
    }
    void beforeLaunch() override {
        engine::UserDefault& settings = engine::UserDefault::getInstance();
        settings.setStringForKey(keys::kConfigKeySetting, "00112233445566778899aabbccddeeff");
        settings.flush();
        // The same key as the setting, as four words: each run of eight hex digits is one word, in
        // order, with the high digits first. Change one and the other must follow.
        writePacket(xxtea::Key{0x00112233u, 0x44556677u, 0x8899aabbu, 0xccddeeffu});
    }
};

// Reaching entry with a config registry shows the packet was deciphered, which needs the stored
// key to be loaded first.
TEST_F(StoredKeyTest, TheLaunchReadsTheKeyBeforeThePacket) {
    EXPECT_TRUE(bootToEntry());
    EXPECT_NE(GameData::getInstance()->getConfigRegistry(), nullptr);
}

}  // namespace
