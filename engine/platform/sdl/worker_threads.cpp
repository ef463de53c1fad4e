/*
 * Feeds jobs from one mutex-guarded queue to threads that sleep while it is empty.
 */
#include "engine/platform/sdl/worker_threads.h"

namespace engine {

WorkerThreads::~WorkerThreads() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined with the lock released, since workers need it to drain the queue before returning.
    for (std::thread& t : threads_) t.join();
}

void WorkerThreads::run(std::function<void()> job) {
    if (count_ == 0) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back(std::move(job));
        if (threads_.size() < count_ && threads_.size() < jobs_.size()) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void WorkerThreads::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(lock_);
            // The condition is checked before sleeping, so a notify sent while no thread waited is
            // not lost.
            wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to do
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run unlocked, so other workers can take jobs meanwhile.
        job();
    }
}

}  // namespace engine
