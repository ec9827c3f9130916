/*
 * Shows adverts in a CustomerAdView, with a loopback server as the network and the fixture's save
 * directory as the picture store. A picture already saved under the advert's file name is shown at
 * once; otherwise it is downloaded, saved and then shown. Replies arrive while frames run, so
 * tests that download wait with stepUntil(). They recognise success by the sprite that picture()
 * finds in the container.
 */
#include "ui/kit/CustomerAdView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "engine/scene/Sprite.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"

namespace {

// Notes each recordDownOurApp() call as "sku:amount", so a test can compare the calls as strings.
// The other two overrides do nothing of use to these tests.
class RecordingPlayerInfo : public ZURPlayerInfoHandler {
public:
    std::string getSkuSuccGetRewardString() override { return ""; }
    void recordDownOurApp(const std::string& sku, int amount) override {
        recorded.push_back(sku + ":" + std::to_string(amount));
    }
    void checkNeedAddMoneyForInstallApp() override {}
    std::vector<std::string> recorded;
};

// Builds a real 2 x 2 opaque image, since a body that is not an image is refused. Repeated calls
// have to give equal bytes, because a saved file is compared with a fresh call.
std::string pngBytes() {
    const std::vector<uint8_t> rgba = {10, 200, 30, 255, 10, 200, 30, 255,
                                       10, 200, 30, 255, 10, 200, 30, 255};
    const std::vector<uint8_t> png = testing_support::makePngRgba(2, 2, rgba);
    return std::string(png.begin(), png.end());
}

class CustomerAdViewTest : public testing_support::ScreenFixture {
protected:
    void TearDown() override {
        // The HTTP client goes first, so that no reply can reach a view while the base fixture is
        // taking the scene down.
        engine::HttpClient::destroyInstance();
        ScreenFixture::TearDown();
    }
    CustomerAdView* makeView() {
        CustomerAdView* view = CustomerAdView::create(-900000);
        windowLayer()->addChild(view);
        return view;
    }
    // Runs frames until the condition holds. The short sleep gives the network time to work and
    // step() lets the scene take in a reply. A condition that already holds costs no frame, and
    // after ten seconds the result is false, so a lost reply cannot hang the test.
    bool stepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step();
        }
        return true;
    }
    // The picture in the container, at z -1.
    engine::Sprite* picture(CustomerAdView* view) const {
        for (engine::Node* child : view->getContainer()->getChildren())
            if (child->getZOrder() == -1) return dynamic_cast<engine::Sprite*>(child);
        return nullptr;
    }
    std::vector<std::string> filesOutsideSaveDirectory() const {
        std::vector<std::string> found;
        // Two levels up is where "../../evil" would land if it were used as a path: from /t/a/b it
        // leads to /t.
        const std::filesystem::path parent = std::filesystem::path(data.path()).parent_path().parent_path();
        for (const char* name : {"etc_passwd.jpg", "passwd", "evil.jpg"}) {
            // The overload with an error code reports an unreadable place as absent and does not
            // throw.
            std::error_code error;
            if (std::filesystem::exists(parent / name, error)) found.push_back(name);
        }
        return found;
    }

    testing_support::LoopbackHttpServer server;
};

}  // namespace

TEST_F(CustomerAdViewTest, HostileNamesBecomeOneFlatFileOfTheSaveDirectory) {
    EXPECT_EQ(CustomerAdView::imageFileNameFor("ad.v1"), "ad_v1.jpg");
    // Characters are replaced one for one: the four dots and two slashes become six underscores,
    // which leaves no separator to climb with.
    EXPECT_EQ(CustomerAdView::imageFileNameFor("../../evil"), "______evil.jpg");
    EXPECT_EQ(CustomerAdView::imageFileNameFor("/etc/passwd"), "_etc_passwd.jpg");
    EXPECT_EQ(CustomerAdView::imageFileNameFor("a\\b c%"), "a_b_c_.jpg");

    server.setDefaultReply(testing_support::LoopbackHttpServer::Reply::ok(pngBytes()));
    CustomerAdView* view = makeView();
    view->showAdView("../../evil", 3, server.url("/ad.png"), "http://store/app");
    ASSERT_TRUE(stepUntil([&] { return picture(view) != nullptr; }));
    EXPECT_TRUE(std::filesystem::is_regular_file(data.path() + "/______evil.jpg"));
    EXPECT_TRUE(filesOutsideSaveDirectory().empty());
}

TEST_F(CustomerAdViewTest, PictureAlreadySavedIsShownWithoutARequest) {
    // The name must be what imageFileNameFor("promo.2") gives, or the view would not find the
    // file.
    data.write("promo_2.jpg", pngBytes());
    CustomerAdView* view = makeView();
    view->showAdView("promo.2", 1, server.url("/never"), "");
    EXPECT_EQ(server.requestCount(), 0u);
    // No frame is run before this, so a saved picture has to be in place when showAdView()
    // returns.
    engine::Sprite* shown = picture(view);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getAnchorPoint().y, 1);
}

TEST_F(CustomerAdViewTest, DownloadedPngIsSavedAndShownAtZMinusOne) {
    server.setDefaultReply(testing_support::LoopbackHttpServer::Reply::ok(pngBytes()));
    CustomerAdView* view = makeView();
    view->showAdView("summer", 1, server.url("/summer.png"), "");
    ASSERT_TRUE(server.waitForRequests(1, 10));
    EXPECT_EQ(server.requests().front().path, "/summer.png");
    ASSERT_TRUE(stepUntil([&] { return picture(view) != nullptr; }));
    // The downloaded bytes are stored unchanged: the file holds PNG data although its name ends in
    // .jpg.
    EXPECT_EQ(data.read("summer.jpg"), pngBytes());
}

TEST_F(CustomerAdViewTest, BodyThatIsNoImageIsNotSavedAndLoadingStays) {
    server.setDefaultReply(testing_support::LoopbackHttpServer::Reply::ok("<html>not a picture</html>"));
    CustomerAdView* view = makeView();
    view->showAdView("broken", 1, server.url("/broken.png"), "");
    // The log line shows that the reply has been handled. Checked any earlier, the missing file
    // and picture would prove nothing.
    ASSERT_TRUE(stepUntil([&] { return logs().mentions("get image error"); }));
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/broken.jpg"));
    EXPECT_EQ(picture(view), nullptr);
    EXPECT_NE(testing_support::findLabelWithText(view, "LOADING..."), nullptr);
}

TEST_F(CustomerAdViewTest, CloseAndDownloadButtons) {
    RecordingPlayerInfo info;
    ZURManager::getInstance()->setPlayerInfo(&info);
    // With the picture saved beforehand, neither view needs its empty picture URL.
    data.write("game_x.jpg", pngBytes());
    CustomerAdView* close = makeView();
    close->showAdView("game.x", 7, "", "http://store/x");
    close->menuClick(testing_support::findByTag(close, CustomerAdView::kCloseTag));
    EXPECT_EQ(close->getParent(), nullptr);
    EXPECT_TRUE(info.recorded.empty());

    // Both buttons close the view, but only this one reports the app, with 7 as the amount, and
    // opens the store address. A fresh view is needed because the first has been closed.
    CustomerAdView* download = makeView();
    download->showAdView("game.x", 7, "", "http://store/x");
    download->menuClick(testing_support::findByTag(download, CustomerAdView::kDownloadTag));
    EXPECT_EQ(download->getParent(), nullptr);
    EXPECT_EQ(info.recorded, (std::vector<std::string>{"game.x:7"}));
    ASSERT_FALSE(host->callsOf("openExtWebUrl").empty());
    EXPECT_EQ(host->callsOf("openExtWebUrl").back().arguments.front(), "http://store/x");
}

TEST_F(CustomerAdViewTest, ContainerIsScaledExceptOnFullSizeScreens) {
    CustomerAdView* view = makeView();
    EXPECT_FLOAT_EQ(view->getContainer()->getScaleX(), 0.7f);
    // Scaling does not change the content size: it stays 720 wide and covers 720 * 0.7 = 504 units
    // of its parent.
    EXPECT_EQ(view->getContainer()->getContentSize().width, 720);
}
