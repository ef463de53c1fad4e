// A few threads for the desktop platform's background jobs (decoding a
// screen's pictures while the screen is built).
//
// The threads start with the first job, so a run that never asks for one
// starts none. Jobs run in the order given, several at once; each keeps to
// its own data and hands back its result (a promise), nothing shared.
// Jobs still waiting when the threads go are run first: whoever waits for
// their results is never left waiting.
// Dependencies: the standard library's threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerThreads {
public:
    explicit WorkerThreads(unsigned count) : count_(count) {}
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    unsigned count() const { return count_; }
    // Without threads (a count of 0) the job runs at once, here.
    void run(std::function<void()> job);

private:
    void work();

    const unsigned count_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
