#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/LogCapture.h"

namespace testing_support {

// Every engine test starts from a fresh engine: a new director (with its scheduler, action
// manager, dispatchers and GL view), an empty main-thread queue and autorelease pool, a virtual
// clock, engine::Random seeded with kRandomSeed, this thread marked as the main thread, and the
// log captured. The director is set up as the game's launch does it (640 x 960 frame, 320 x 480
// design with the letter-box policy, content scale 2, 1/60 s frames) and runs an empty scene.
class EngineFixture : public ::testing::Test {
public:
    static constexpr uint64_t kRandomSeed = 20240601;
    static constexpr double kFrame = 1.0 / 60.0;

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `frames` whole frames through the director, advancing the virtual clock by dt before
    // each one, as the host does.
    void step(int frames = 1, double dt = kFrame);
    // Releases what this frame autoreleased, as the end of a frame would.
    void drainPool();

    engine::Director* director() const { return engine::Director::getInstance(); }
    engine::Scene* scene() const { return director()->getRunningScene(); }
    engine::VirtualClock& clock() const { return *clock_; }
    LogCapture& logs() const { return *logs_; }

    // Objects alive now minus those alive when the test started (the running scene and the
    // director's own objects included in both).
    long objectsCreatedSinceSetUp() const;

private:
    std::shared_ptr<engine::VirtualClock> clock_;
    std::unique_ptr<LogCapture> logs_;
    long liveAtSetUp_ = 0;
};

}  // namespace testing_support
