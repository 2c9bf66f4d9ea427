// Hand-over of work from any thread to the main thread: posted tasks run, in the order they
// were posted, at the start of the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace tiplow {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Safe from any thread.
    void post(Task task);

    // Main thread only: runs every task posted before the call; tasks posted while draining
    // wait for the next drain. Returns how many ran.
    std::size_t drain();

    [[nodiscard]] std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace tiplow
