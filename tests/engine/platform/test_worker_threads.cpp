// The desktop platform's worker threads: every job runs, on at most the
// threads asked for, and none is dropped when the threads go.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "engine/platform/sdl/worker_threads.h"

namespace {

TEST(WorkerThreads, RunsEveryJobOnAtMostItsThreadsAndFinishesTheQueueWhenItGoes) {
    std::atomic<int> done{0};
    std::mutex lock;
    std::set<std::thread::id> seen;
    {
        engine::WorkerThreads workers(3);
        for (int i = 0; i < 200; ++i) {
            workers.run([&] {
                {
                    std::lock_guard<std::mutex> hold(lock);
                    seen.insert(std::this_thread::get_id());
                }
                ++done;
            });
        }
    }  // jobs still waiting run before the threads go
    EXPECT_EQ(done.load(), 200);
    EXPECT_LE(seen.size(), 3u);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerThreads, WithoutThreadsAJobRunsAtOnceOnTheCaller) {
    engine::WorkerThreads none(0);
    std::thread::id ranOn;
    none.run([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
