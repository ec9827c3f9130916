/*
 * Queues tasks under a mutex and runs them in posting order.
 */
#include "engine/render/MainThreadHandoff.h"

#include <deque>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::deque<MainThreadTask> g_tasks;
}  // namespace

void postToMainThread(MainThreadTask task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.push_back(std::move(task));
}

size_t runMainThreadTasks() {
    std::deque<MainThreadTask> ready;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Running tasks outside the lock lets them post again without deadlock; those wait for the
        // next call.
        ready.swap(g_tasks);
    }
    for (auto& task : ready) task();
    return ready.size();
}

}  // namespace engine
