// Work handed to the engine's thread from other threads: it runs there, at
// the start of the next tick, in each thread's order; it never outlives the
// engine it was meant for; without an engine the caller's own fallback runs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

using engine::Engine;

// What the tasks saw, written only on the engine's thread (the thread
// sanitizer would see any other writer).
struct Seen {
    // Taken at construction, so a Seen must be made on the thread that ticks the engine.
    std::thread::id engineThread = std::this_thread::get_id();
    std::vector<std::vector<int>> byThread;
    int offThread = 0;

    // The outer vector gets its full size here and never grows; each poster's tasks append only to
    // their own list.
    explicit Seen(size_t threads) : byThread(threads) {}
    std::function<void()> task(size_t thread, int i) {
        return [this, thread, i] {
            if (std::this_thread::get_id() != engineThread) ++offThread;
            byThread[thread].push_back(i);
        };
    }
};

// Returns only after all posters have joined, so every task has been handed over by then.
void postFrom(size_t threads, int each, Seen& seen) {
    std::vector<std::thread> posters;
    for (size_t t = 0; t < threads; ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        posters.emplace_back([&seen, t, each] {
            for (int i = 0; i < each; ++i) EXPECT_TRUE(Engine::runOnEngineThread(seen.task(t, i)));
        });
    }
    for (std::thread& p : posters) p.join();
}

// Order is checked within each thread only; how the threads interleave is left open.
void expectAllInOrder(const Seen& seen, int each) {
    EXPECT_EQ(seen.offThread, 0);
    for (const std::vector<int>& ran : seen.byThread) {
        ASSERT_EQ(ran.size(), static_cast<size_t>(each));
        for (int i = 0; i < each; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)], i);
    }
}

TEST(EngineThread, OtherThreadsWorkWaitsForTheNextTickAndRunsInTheirOrder) {
    Engine eng;
    Seen seen(4);
    postFrom(4, 500, seen);
    for (const std::vector<int>& ran : seen.byThread) EXPECT_TRUE(ran.empty()) << "ran before the tick";
    eng.tick();
    expectAllInOrder(seen, 500);
}

TEST(EngineThread, WhileTheEngineTicksNothingIsLostOrReordered) {
    Engine eng;
    Seen seen(4);
    // postFrom blocks until its posters are done, so it gets a thread of its own while this one
    // ticks.
    std::thread posting([&] { postFrom(4, 5000, seen); });
    for (int frame = 0; frame < 20; ++frame) eng.tick();
    posting.join();
    // Picks up whatever was posted after the last of the 20 ticks.
    eng.tick();
    expectAllInOrder(seen, 5000);
}

TEST(EngineThread, OnTheEngineThreadATaskRunsAtOnceAndMayHandOnMore) {
    Engine eng;
    std::vector<std::string> ran;
    EXPECT_TRUE(Engine::runOnEngineThread([&] {
        ran.push_back("now");
        // The join happens inside a running task, so posting must not wait for that task to
        // finish, or both threads would hang.
        std::thread([&] { Engine::runOnEngineThread([&] { ran.push_back("next tick"); }); }).join();
    }));
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    eng.tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "next tick"}));
}

TEST(EngineThread, QueuedWorkDiesWithItsEngineAndWithoutOneTheFallbackRuns) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    bool ran = false;
    {
        Engine eng;
        std::thread([&] { Engine::runOnEngineThread([&ran, token] { ran = true; }); }).join();
        // Drops the local reference, leaving the copy inside the queued task as the only owner.
        token.reset();
        EXPECT_FALSE(alive.expired()) << "held by the queue";
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(alive.expired()) << "the task was freed with its engine";

    bool fallback = false;
    std::thread([&] {
        // With no engine alive the call returns false and runs the second function, and the first
        // is never kept for later.
        EXPECT_FALSE(Engine::runOnEngineThread([&] { ran = true; }, [&] { fallback = true; }));
    }).join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(fallback);

    // A later engine starts with an empty queue and takes work again.
    Engine next;
    std::thread([&] { Engine::runOnEngineThread([&] { ran = true; }, [&] { fallback = false; }); }).join();
    next.tick();
    EXPECT_TRUE(ran);
    // The fallback here would have set this to false, so it was not called.
    EXPECT_TRUE(fallback);
}

TEST(EngineThread, AFloodPastTheLimitIsDroppedWithOneLine) {
    std::vector<std::string> lines;
    // Set before the flood and put back before the checks, as it writes into a local vector.
    engine::LogSink old = engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    Engine eng;
    size_t ran = 0, refused = 0;
    std::thread([&] {
        // This thread waits in join and cannot tick, so nothing drains the queue and exactly the
        // last 10 calls are refused.
        for (size_t i = 0; i < Engine::kMaxQueuedTasks + 10; ++i) {
            if (!Engine::runOnEngineThread([&ran] { ++ran; })) ++refused;
        }
    }).join();
    eng.tick();
    // The second tick shows that the dropped calls are reported once and not again every frame.
    eng.tick();
    engine::setLogSink(old);
    EXPECT_EQ(ran, Engine::kMaxQueuedTasks);
    EXPECT_EQ(refused, 10u);
    EXPECT_EQ(lines, std::vector<std::string>{"engine: 10 calls from other threads dropped: too many were waiting"});
}

}  // namespace
