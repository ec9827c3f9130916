/*
 * Gives each engine test a known starting state and clears it away afterwards. SetUp and TearDown
 * share one reset of the engine's singletons; in between, step moves a virtual clock and the
 * director together, and object counts are measured against a baseline taken at the end of SetUp.
 */
#include "tests/support/EngineFixture.h"

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/base/Random.h"
#include "engine/core/GLView.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"

namespace testing_support {

namespace {
void resetEngine() {
    engine::Director::resetInstance();
    engine::MainThreadQueue::shared().clear();
    engine::NotificationCenter::resetInstance();
    engine::UserDefault::resetInstance();
    engine::FileUtils::resetInstance();
    // Last, so that anything the resets above autorelease goes too.
    engine::AutoreleasePool::getInstance().drain();
}
}  // namespace

void EngineFixture::SetUp() {
    engine::markMainThread();
    logs_ = std::make_unique<LogCapture>();
    resetEngine();
    // Zeroed after the reset, so that messages from discarding the old engine do not count.
    engine::resetLogCounts();
    clock_ = std::make_shared<engine::VirtualClock>();
    engine::Clock::install(clock_);
    engine::Random::shared().seed(kRandomSeed);

    engine::Director* d = director();
    engine::GLView* view = d->getOpenGLView();
    view->setFrameSize(640, 960);
    view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ShowAll);
    d->setContentScaleFactor(2.0f);
    d->setAnimationInterval(1.0 / 60.0);
    d->runWithScene(engine::Scene::create());
    // Temporaries of the set-up must be gone before the baseline is taken, or their later release
    // would push the difference below zero.
    drainPool();
    liveAtSetUp_ = engine::Object::liveObjectCount();
}

void EngineFixture::TearDown() {
    resetEngine();
    // The engine is reset first, while the virtual clock is still installed.
    engine::Clock::install(nullptr);
    logs_.reset();
}

void EngineFixture::step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        clock_->advance(dt);
        director()->step(dt);
    }
}

void EngineFixture::drainPool() {
    engine::AutoreleasePool::getInstance().drain();
}

long EngineFixture::objectsCreatedSinceSetUp() const {
    return engine::Object::liveObjectCount() - liveAtSetUp_;
}

}  // namespace testing_support
