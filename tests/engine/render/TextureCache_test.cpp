#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GlContext.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class TextureCacheTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(testing_support::ensureGlContext(4, 4));
        dir.write("a.png",
                  bytes(testing_support::makePngRgba(64, 32, std::vector<uint8_t>(64 * 32 * 4, 200))));
        dir.write("b.png", bytes(testing_support::makePngRgba(1, 1, {1, 2, 3, 4})));
    }
    void TearDown() override {
        TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }
    static std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

    testing_support::TempDir dir;
};

TEST_F(TextureCacheTest, OnePathGivesOneTextureUntilRemoved) {
    TextureCache& cache = TextureCache::getInstance();
    Texture2D* first = cache.addImage(dir.file("a.png"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.addImage(dir.file("a.png")), first);
    EXPECT_EQ(cache.textureForKey(dir.file("a.png")), first);
    EXPECT_EQ(cache.keyOf(first), dir.file("a.png"));
    // 64 x 32 pixels are 32 x 16 points at content scale 2.
    EXPECT_EQ(first->getContentSize(), Size(32, 16));
    EXPECT_EQ(first->getContentSizeInPixels(), Size(64, 32));

    // A holder (a sprite) keeps it alive after removal; its GL name goes with its last release.
    first->retain();
    AutoreleasePool::getInstance().drain();
    GLuint name = first->getName();
    EXPECT_TRUE(glIsTexture(name));
    cache.removeTextureForKey(dir.file("a.png"));
    EXPECT_EQ(cache.textureForKey(dir.file("a.png")), nullptr);
    EXPECT_TRUE(glIsTexture(name));
    first->release();
    EXPECT_FALSE(glIsTexture(name));
    Texture2D* second = cache.addImage(dir.file("a.png"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(glIsTexture(second->getName()));
}

TEST_F(TextureCacheTest, ImagesAddedUnderAKeyAndRemovalOfUnused) {
    TextureCache& cache = TextureCache::getInstance();
    Image* image = Image::createWithPixels({1, 1, true, {9, 9, 9, 9}});
    Texture2D* keyed = cache.addImage(image, "k");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache.textureForKey("k"), keyed);
    EXPECT_EQ(cache.addImage(image, "k"), keyed);
    Texture2D* used = cache.addImage(dir.file("b.png"));
    ASSERT_NE(used, nullptr);
    used->retain();
    AutoreleasePool::getInstance().drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureForKey("k"), nullptr);
    EXPECT_EQ(cache.textureForKey(dir.file("b.png")), used);
    EXPECT_EQ(cache.keyOf(used), dir.file("b.png"));
    cache.removeTexture(used);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.keyOf(used), "") << "no longer held";
    used->release();
}

TEST_F(TextureCacheTest, MissingOrCorruptFileIsNullWithThePath) {
    dir.write("bad.png", "\x89PNG\r\n\x1a\nnot really");
    testing_support::LogCapture log;
    EXPECT_EQ(TextureCache::getInstance().addImage(dir.file("missing.png")), nullptr);
    EXPECT_TRUE(log.mentions("missing.png"));
    EXPECT_EQ(TextureCache::getInstance().addImage(dir.file("bad.png")), nullptr);
    EXPECT_TRUE(log.mentions("bad.png"));
    EXPECT_EQ(TextureCache::getInstance().count(), 0u);
    // Each listed once, for the host's summary, however often it is asked for.
    EXPECT_EQ(TextureCache::getInstance().addImage(dir.file("bad.png")), nullptr);
    auto unloadable = FileUtils::getInstance().getUnloadableFiles();
    ASSERT_EQ(unloadable.size(), 2u);
    EXPECT_EQ(unloadable[0].name, dir.file("missing.png"));
    EXPECT_EQ(unloadable[1].name, dir.file("bad.png"));
    EXPECT_FALSE(unloadable[1].reason.empty());
}

// Records its completions; the engine must keep it alive until the last one.
class LoadTarget : public Object {
public:
    static long alive;
    LoadTarget() { ++alive; }
    ~LoadTarget() override { --alive; }
    void loaded(Object* texture) {
        EXPECT_TRUE(isMainThread());
        results.push_back(dynamic_cast<Texture2D*>(texture));
        if (texture) {
            EXPECT_TRUE(glIsTexture(static_cast<Texture2D*>(texture)->getName()));
        }
    }
    std::vector<Texture2D*> results;
};
long LoadTarget::alive = 0;

TEST_F(TextureCacheTest, AsyncRequestsCompleteOnceEachOnTheMainThread) {
    markMainThread();
    TextureCache& cache = TextureCache::getInstance();
    auto* target = new LoadTarget();
    auto* dropped = new LoadTarget();  // its owner lets go before completion
    cache.addImageAsync(dir.file("a.png"), target, callfuncO_selector(LoadTarget::loaded));
    cache.addImageAsync(dir.file("a.png"), dropped, callfuncO_selector(LoadTarget::loaded));
    cache.addImageAsync(dir.file("none.png"), target, callfuncO_selector(LoadTarget::loaded));
    EXPECT_TRUE(target->results.empty()) << "never completes inside the call";
    dropped->release();
    EXPECT_EQ(LoadTarget::alive, 2);
    testing_support::LogCapture log;
    for (int step = 0; step < 2000 && cache.pendingAsyncCount() > 0; ++step) {
        MainThreadQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(cache.pendingAsyncCount(), 0u);
    ASSERT_EQ(target->results.size(), 2u);
    Texture2D* loaded = cache.textureForKey(dir.file("a.png"));
    ASSERT_NE(loaded, nullptr);
    // One decode served both requests for the path; the missing file completes with null.
    EXPECT_NE(std::find(target->results.begin(), target->results.end(), loaded), target->results.end());
    EXPECT_NE(std::find(target->results.begin(), target->results.end(), nullptr), target->results.end());
    EXPECT_TRUE(log.mentions("none.png"));
    ASSERT_EQ(FileUtils::getInstance().getUnloadableFiles().size(), 1u);
    EXPECT_EQ(FileUtils::getInstance().getUnloadableFiles()[0].name, dir.file("none.png"));
    EXPECT_EQ(LoadTarget::alive, 1) << "the dropped target is freed after its completion";

    // A cached path also answers later, not inside the call.
    cache.addImageAsync(dir.file("a.png"), target, callfuncO_selector(LoadTarget::loaded));
    EXPECT_EQ(target->results.size(), 2u);
    MainThreadQueue::shared().drain();
    ASSERT_EQ(target->results.size(), 3u);
    EXPECT_EQ(target->results.back(), loaded);
    target->release();
    EXPECT_EQ(LoadTarget::alive, 0);
}

TEST_F(TextureCacheTest, OnceTheWorkerIsIdleOneDrainCompletesEveryRequest) {
    markMainThread();
    TextureCache& cache = TextureCache::getInstance();
    EXPECT_TRUE(cache.workerIdle()) << "nothing asked yet";
    auto* target = new LoadTarget();
    cache.addImageAsync(dir.file("a.png"), target, callfuncO_selector(LoadTarget::loaded));
    cache.addImageAsync(dir.file("none.png"), target, callfuncO_selector(LoadTarget::loaded));
    // Nothing is drained while waiting, so idle means every decode has been handed over.
    for (int step = 0; step < 2000 && !cache.workerIdle(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(cache.workerIdle());
    EXPECT_EQ(cache.pendingAsyncCount(), 2u);
    MainThreadQueue::shared().drain();
    EXPECT_EQ(cache.pendingAsyncCount(), 0u);
    EXPECT_EQ(target->results.size(), 2u);
    target->release();
}

TEST_F(TextureCacheTest, ShutdownDropsPendingCompletions) {
    auto* target = new LoadTarget();
    TextureCache::getInstance().addImageAsync(dir.file("a.png"), target,
                                              callfuncO_selector(LoadTarget::loaded));
    TextureCache::destroyInstance();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MainThreadQueue::shared().drain();
    EXPECT_TRUE(target->results.empty());
    EXPECT_EQ(target->retainCount(), 1u);
    target->release();
}

// The worker must not outlive the main-thread queue: a decode finishing after the queue's static
// destructor would post into freed memory. A process that exits with a decode under way (no
// destroyInstance) has the worker stopped by the exit handlers that run before the queue goes.
TEST_F(TextureCacheTest, TheWorkerIsStoppedAtExitBeforeTheQueueGoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string big = bytes(testing_support::makePngRgba(512, 512, std::vector<uint8_t>(512 * 512 * 4, 90)));
    dir.write("big.png", big);
    EXPECT_EXIT(
        {
            MainThreadQueue::shared();
            // Registered before the cache's own handler, so it runs after it and before the queue's
            // destructor: what it sees is what the queue's last moments see.
            std::atexit([] {
                if (TextureCache::getInstance().workerRunning()) std::_Exit(3);
            });
            TextureCache::getInstance().addImageAsync(dir.file("big.png"), new LoadTarget(),
                                                      callfuncO_selector(LoadTarget::loaded));
            if (!TextureCache::getInstance().workerRunning()) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
