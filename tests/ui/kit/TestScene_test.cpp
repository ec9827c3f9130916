/*
 * Covers the test scene's touch messages and web view, and the helper that builds animations from
 * cached sprite frames. Messages go to a recorder and host calls are read back from the fixture's
 * host, so no real dialog or web page is needed. The tests work on process-wide singletons, which
 * is why the fixture installs its recorder before a test and resets the shared state afterwards.
 */
#include "ui/kit/TestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SaveDirFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/TouchInjector.h"
#include "ui/kit/AnimalCreateHelper.h"
#include "ui/kit/DialogLayer.h"

namespace {

class TestSceneTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        GameData::getInstance()->setMessagePresenter(&messages);
    }
    // GameData and the caches outlive the fixture. Without this reset the next test would find a
    // presenter and a dialog layer that no longer exist, a tall screen, and sprite frames left
    // under the same names.
    void TearDown() override {
        GameData* game = GameData::getInstance();
        game->setMessagePresenter(nullptr);
        game->dialogLayer = nullptr;
        game->tallScreen = false;
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        SaveDirTest::TearDown();
    }
    // Makes the scene current and runs a frame so that its layer has entered and registered for
    // touches before a test uses it. front() relies on the scene holding at least one TestScene.
    TestScene* runTestScene() {
        engine::Scene* made = TestScene::scene();
        director()->replaceScene(made);
        step();
        return testing_support::findAllByType<TestScene>(made).front();
    }

    testing_support::MessageRecorder messages;
    testing_support::TouchInjector touches;
};

}  // namespace

TEST_F(TestSceneTest, TouchesAlternateTheTwoMessages) {
    TestScene* layer = runTestScene();
    // Starts at 1 so that the expected 0 must have been written by priorityOf.
    int priority = 1;
    ASSERT_TRUE(director()->getTouchDispatcher()->priorityOf(layer, priority));
    EXPECT_EQ(priority, 0);
    EXPECT_NE(dynamic_cast<DialogLayer*>(GameData::getInstance()->dialogLayer), nullptr);
    EXPECT_EQ(GameData::getInstance()->dialogLayer->getParent(), layer);

    // Three taps are needed to see the alternation: the third has to bring back the first text.
    for (int i = 0; i < 3; ++i) touches.tap(engine::Point(100, 100));
    ASSERT_EQ(messages.dialogs.size(), 3u);
    EXPECT_EQ(messages.dialogs[0].text, "Are you sure you want to delete all messages in this tab? ");
    EXPECT_EQ(messages.dialogs[1].text, "卡卡拉季卡卡拉季失 ");
    EXPECT_EQ(messages.dialogs[2].text, messages.dialogs[0].text);
    for (const auto& dialog : messages.dialogs) EXPECT_EQ(dialog.style, 2);

    director()->replaceScene(engine::Scene::create());
    step();
    // The old scene has been left by now, so layer serves just as the key for this lookup.
    EXPECT_FALSE(director()->getTouchDispatcher()->hasDelegate(layer));
}

TEST_F(TestSceneTest, WebViewOnTheTallScreenGoesToTheHostInFramePixels) {
    // Set before the scene is made, so that both its construction and testWebView see the tall
    // screen.
    GameData::getInstance()->tallScreen = true;
    TestScene* layer = runTestScene();
    // Drops what starting the scene may have recorded, leaving the call made by testWebView to be
    // counted.
    host->clearCalls();
    layer->testWebView();
    const auto calls = host->callsOf("showWebUrl");
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::string>& args = calls[0].arguments;
    ASSERT_EQ(args.size(), 6u);
    // The first argument is not compared; the other five reach the host as decimal text.
    EXPECT_EQ((std::vector<std::string>(args.begin() + 1, args.end())),
              (std::vector<std::string>{"48", "531", "560", "380", "0"}));
    EXPECT_FLOAT_EQ(layer->getPosition().y, 29.25f);
}

TEST_F(TestSceneTest, AnimationsTakeCachedFramesInOrderAndSkipMissingOnes) {
    const std::vector<uint8_t> png =
        testing_support::makePngRgba(80, 20, std::vector<uint8_t>(80 * 20 * 4, 255));
    package.write("walk.png", std::string(png.begin(), png.end()));
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage("walk.png");
    ASSERT_NE(texture, nullptr);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> made;
    for (int i = 1; i <= 4; ++i) {
        // The four frames share one texture and are 10, 20, 30 and 40 wide. The checks below
        // compare pointers, so the animations must hold the cached frames themselves and not
        // copies.
        made.push_back(engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 10.0f * i, 10)));
        cache.addSpriteFrame(made.back(), "walk" + std::to_string(i) + ".png");
    }
    AnimalCreateHelper* helper = AnimalCreateHelper::getInstance();
    // This overload takes a first and a last number and puts each number into the pattern, giving
    // walk1.png to walk4.png.
    engine::Animation* forward = helper->createAnimation(1, 4, 0.1f, "walk%d.png", "ignored", true);
    ASSERT_NE(forward, nullptr);
    ASSERT_EQ(forward->getFrames().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(forward->getFrames()[i].get(), made[i]);
    EXPECT_FLOAT_EQ(forward->getDelayPerUnit(), 0.1f);
    EXPECT_TRUE(forward->getRestoreOriginalFrame());

    // The overload with a count starts at 1, and here it runs backwards: made[3 - i] expects
    // walk4.png first and walk1.png last.
    engine::Animation* reverse = helper->createAnimation(4, 0.2f, "walk%d.png", "", true, false);
    ASSERT_NE(reverse, nullptr);
    ASSERT_EQ(reverse->getFrames().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reverse->getFrames()[i].get(), made[3 - i]);
    EXPECT_FALSE(reverse->getRestoreOriginalFrame());

    // The range asks for 3, 4 and 5, but 5 was never cached. The animation is still made from the
    // two frames found, and the missing name is logged.
    engine::Animation* gap = helper->createAnimation(3, 5, 0.1f, "walk%d.png", "", false);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->getFrames().size(), 2u);
    EXPECT_TRUE(logs().mentions("walk5.png"));
}
