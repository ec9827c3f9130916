#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Where worker threads hand results to the main thread.
// TODO(core): route through the scheduler's main-thread queue once it lands, and drop this.
using MainThreadTask = std::function<void()>;
// Any thread.
void postToMainThread(MainThreadTask task);
// Main thread: runs what was posted before the call; returns how many ran.
size_t runMainThreadTasks();

}  // namespace engine
