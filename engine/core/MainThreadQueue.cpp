/*
 * Collects closures under a mutex and runs them in posting order, a batch at a time, each batch
 * being swapped out of the shared vector before its first task runs.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/base/Object.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    if (!checkMainThread("draining the main-thread queue")) return 0;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    // Run outside the lock: tasks may post more work.
    for (auto& task : batch) task();
    return batch.size();
}

std::size_t MainThreadQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::clear() {
    // Declared outside the locked block so the closures are destroyed after the unlock: a captured
    // object whose destructor posts would otherwise lock the same non-recursive mutex again.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(tasks_);
    }
}

}  // namespace engine
