/*
 * Checks a sprite that shows a placeholder first and swaps in its real image when a loader
 * answers. Most tests replace the loader with one that stores each request, so they decide when
 * and in which order the answers arrive. Requests for one sprite can overlap, and only the newest
 * may change the picture. An answer that names no file, or one that cannot be decoded, leaves the
 * current picture standing.
 */
#include "ui/kit/QFImageSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/support/ScreenFixture.h"
#include "tests/ui/kit/WidgetPictures.h"

using testing_support::showsTexture;

namespace {

// Answers image requests only when the test says so, in any order, the way a download would.
class DeferredLoader {
public:
    // Keeps a copy of the callback, so the answer can be given long after the request, even when
    // the sprite no longer exists.
    struct Request {
        std::string name;
        int mode;
        QFImageSprite::Done done;
    };
    DeferredLoader() {
        QFImageSprite::setLoader([this](const std::string& name, int mode, const QFImageSprite::Done& done) {
            requests.push_back({name, mode, done});
        });
    }
    // The loader is set for the whole class and captures this object, so it has to be removed
    // before the object dies.
    ~DeferredLoader() { QFImageSprite::setLoader(nullptr); }
    // Answers request i as the file search would (its full path, or "" when there is no such file).
    void answer(std::size_t i) {
        const std::string path = engine::FileUtils::getInstance().fullPathForFilename(requests.at(i).name);
        // The request stays in the list after its answer, so indexes remain valid and a test may
        // answer in any order.
        requests.at(i).done(path, 0);
    }
    std::vector<Request> requests;
};

class QFImageSpriteTest : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // In points the pictures are 4 x 4, 10 x 5 and 20 x 20, so a swap also shows in the
        // content size.
        kit_test::writeFlat(package, "img/hold.png", 8, 8, {9, 9, 9, 255});
        kit_test::writeFlat(package, "img/a.png", 20, 10, {255, 0, 0, 255});
        kit_test::writeFlat(package, "img/b.png", 40, 40, {0, 0, 255, 255});
    }
};

}  // namespace

TEST_F(QFImageSpriteTest, ThePlaceholderShowsAtOnceAndTheImageReplacesItWhenItArrives) {
    DeferredLoader loader;
    std::vector<QFImageSprite*> told;
    QFImageSprite* sprite =
        QFImageSprite::create("img/a.png", "img/hold.png", [&](QFImageSprite* s) { told.push_back(s); });
    ASSERT_NE(sprite, nullptr);
    // Checked before any answer is given, so this picture can only come from the placeholder.
    EXPECT_TRUE(showsTexture(sprite, "img/hold.png"));
    ASSERT_EQ(loader.requests.size(), 1u);
    EXPECT_EQ(loader.requests[0].mode, 1);
    loader.answer(0);
    EXPECT_TRUE(showsTexture(sprite, "img/a.png"));
    EXPECT_EQ(sprite->getContentSize(), engine::Size(10, 5));
    // The callback ran exactly once and received the sprite itself.
    EXPECT_EQ(told, std::vector<QFImageSprite*>{sprite});
}

TEST_F(QFImageSpriteTest, OnlyTheLatestRequestCountsWhateverOrderTheAnswersComeIn) {
    DeferredLoader loader;
    QFImageSprite* sprite = QFImageSprite::create("", 30, 30);
    ASSERT_NE(sprite, nullptr);
    sprite->setImage("img/a.png");
    sprite->setImage("img/b.png");
    // Only the two setImage calls count: creating with an empty name asks the loader for nothing.
    ASSERT_EQ(loader.requests.size(), 2u);
    EXPECT_EQ(loader.requests[1].mode, 0);
    // The newer request is answered first, so the older answer arrives last and would win if the
    // sprite simply took whatever came.
    loader.answer(1);
    EXPECT_TRUE(showsTexture(sprite, "img/b.png"));
    loader.answer(0);
    EXPECT_TRUE(showsTexture(sprite, "img/b.png")) << "the older answer came later and is ignored";
    // The picture is 20 points wide and the target 30, so the scale comes to 1.5.
    EXPECT_FLOAT_EQ(sprite->getContentSize().width * sprite->getScaleX(), 30) << "scaled to the target";
    EXPECT_FLOAT_EQ(sprite->getContentSize().height * sprite->getScaleY(), 30);
}

TEST_F(QFImageSpriteTest, ANameTheSearchCannotFindKeepsTheCurrentPictureWithOneLogLine) {
    QFImageSprite* sprite = QFImageSprite::create("img/a.png", std::string(), nullptr);  // the real centre
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(showsTexture(sprite, "img/a.png"));
    // Drops earlier lines, so the count below covers only the failed request.
    logs().clear();
    sprite->setImage("img/none.png");
    EXPECT_TRUE(showsTexture(sprite, "img/a.png"));
    EXPECT_EQ(logs().lines(engine::LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(logs().mentions("QFImageSprite"));
}

TEST_F(QFImageSpriteTest, AFileThatCannotBeDecodedIsLoggedAndIgnored) {
    package.write("img/broken.png", "not a picture");
    DeferredLoader loader;
    QFImageSprite* sprite = QFImageSprite::create("img/broken.png", "img/hold.png", nullptr);
    // The file exists, so the answer carries a real path and the failure comes only when the
    // picture is loaded.
    loader.answer(0);
    EXPECT_TRUE(showsTexture(sprite, "img/hold.png"));
    EXPECT_TRUE(logs().mentions("QFImageSprite Texutre is NULL"));
}

TEST_F(QFImageSpriteTest, AnAnswerAfterTheSpriteIsGoneChangesNothing) {
    DeferredLoader loader;
    {
        engine::Retained<QFImageSprite> sprite(QFImageSprite::create("img/a.png", 10, 10));
        // The holder still has a reference while the pool gives up its own, so the sprite is freed
        // at the end of this block, with its request open.
        drainPool();
    }
    loader.answer(0);  // the sanitizer build checks that nothing touches the freed sprite
    EXPECT_EQ(loader.requests.size(), 1u);
    EXPECT_EQ(QFImageSprite::create("img/a.png", "img/missing.png", nullptr), nullptr)
        << "a placeholder that cannot load fails the creation";
}
