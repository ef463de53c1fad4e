// Timers owned by nodes. A timer counts only while its node is running and
// dies with the node (cleanup cancels it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // repeat: 0 fires once; otherwise fires every interval until cancelled.
    // Scheduling a key that the target already has replaces that timer.
    void schedule(Node* target, const std::string& key, Callback callback, float interval, bool repeat);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    // Advances per-frame updates, then timers, in the order they were made.
    void update(float dt);
    // Live timers and per-frame updates (for leak checks).
    size_t size() const;

private:
    struct Timer {
        Node* target;
        std::string key;
        Callback callback;
        double interval;
        bool repeat;
        double elapsed;
        bool cancelled;
    };
    void cancel(size_t index);
    // Drops cancelled timers and updates once they are a good part of the
    // lists, so that a scene of n nodes is scheduled and released in O(n).
    void compactIfWorthIt();
    void compact();

    std::vector<Timer> timers_;
    // Indices into timers_ by target (cancelled ones included until the
    // next compaction).
    std::unordered_map<const Node*, std::vector<size_t>> byTarget_;
    size_t cancelled_ = 0;
    // Call-backs of timers cancelled during an update, freed when it ends.
    std::vector<size_t> toFree_;
    std::vector<Node*> updates_;
    std::unordered_map<const Node*, size_t> updateAt_;
    size_t removedUpdates_ = 0;
    int updating_ = 0;
};

}  // namespace engine
