#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// How other threads hand work to the main thread: any thread posts, the director drains the queue
// at the start of every frame. Work posted while draining runs in the next frame, so a task that
// re-posts itself cannot stall a frame.
class MainThreadQueue {
public:
    static MainThreadQueue& shared();

    void post(std::function<void()> task);
    // Main thread only; returns the number of tasks run.
    std::size_t drain();
    std::size_t size() const;
    // Drops queued work without running it (tests, shutdown).
    void clear();

private:
    MainThreadQueue() = default;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
