#pragma once

#include <ctime>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

// The engine as the game starts it, for benchmarks: a fresh director on a virtual clock, a
// 640 x 960 frame showing the 320 x 480 design area at content scale 2. The caller keeps the clock
// to step time by hand and runs its own scene.
inline std::shared_ptr<engine::VirtualClock> startBenchEngine() {
    engine::markMainThread();
    auto clock = std::make_shared<engine::VirtualClock>();
    engine::Clock::install(clock);
    engine::Director::resetInstance();
    engine::Director* director = engine::Director::getInstance();
    director->getOpenGLView()->setFrameSize(640, 960);
    director->getOpenGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ShowAll);
    director->setContentScaleFactor(2.0f);
    return clock;
}

// This thread's CPU time in microseconds: the machine is shared, so wall time would count the others.
inline double threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}
