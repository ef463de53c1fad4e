/*
 * Runs per-frame updates and keyed timers for nodes. Cancelling only marks a timer or nulls an
 * update slot, so the indices held in byTarget_, updateAt_ and toFree_ stay valid, even while
 * update walks the lists. Once no update is running and enough entries are dead, compact drops
 * them and rebuilds the index maps.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace engine {

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, float interval,
                         bool repeat) {
    // Must come before the size is read below, since it may compact the list and so shift the new
    // timer's index.
    unschedule(target, key);
    byTarget_[target].push_back(timers_.size());
    timers_.push_back({target, key, std::move(callback), std::max(0.0, double(interval)), repeat, 0.0, false});
}

void Scheduler::cancel(size_t index) {
    Timer& t = timers_[index];
    if (t.cancelled) return;
    t.cancelled = true;
    ++cancelled_;
    // Release the call-back's captures now, not at the next compaction,
    // unless an update is running (it may be the one running).
    if (updating_) {
        toFree_.push_back(index);
    } else {
        t.callback = nullptr;
    }
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (size_t index : it->second) {
        if (timers_[index].key == key) cancel(index);
    }
    compactIfWorthIt();
}

void Scheduler::unscheduleAll(Node* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        for (size_t index : it->second) cancel(index);
    }
    // Also makes the compaction check, now that the loop is done with the index list that compact
    // would clear.
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](size_t index) {
        return timers_[index].key == key && !timers_[index].cancelled;
    });
}

void Scheduler::scheduleUpdate(Node* target) {
    if (updateAt_.count(target)) return;
    updateAt_[target] = updates_.size();
    updates_.push_back(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = updateAt_.find(target);
    if (it != updateAt_.end()) {
        // The slot is nulled, not erased, which keeps the other nodes' indices in updateAt_ right.
        updates_[it->second] = nullptr;
        updateAt_.erase(it);
        ++removedUpdates_;
    }
    compactIfWorthIt();
}

void Scheduler::update(float dt) {
    ++updating_;
    // Updates added during this loop land beyond this count and first run on the next call.
    const size_t nUpdates = updates_.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        Node* node = updates_[i];
        if (node && node->isRunning()) node->update(dt);
    }
    // Timers made during this update start counting next frame.
    const size_t count = timers_.size();
    // Entries are reached by index each time, as a call-back may make the vector move its storage.
    for (size_t i = 0; i < count; ++i) {
        if (timers_[i].cancelled || !timers_[i].target->isRunning()) continue;
        timers_[i].elapsed += dt;
        // A long frame fires more than once: interval 0.5 and dt 1.2 give two calls and leave 0.2
        // elapsed. A one-shot timer is cancelled before its call, which ends the loop.
        while (!timers_[i].cancelled && timers_[i].elapsed + kTimeEpsilon >= timers_[i].interval) {
            timers_[i].elapsed -= timers_[i].interval;
            if (!timers_[i].repeat) cancel(i);
            // Copy: the call-back may schedule (growing the vector) or cancel.
            Callback callback = timers_[i].callback;
            const float interval = static_cast<float>(timers_[i].interval);
            // Keeps the node alive if the call-back drops its last other reference.
            RefPtr<Node> keep(timers_[i].target);
            if (callback) callback(interval);
            if (timers_[i].interval <= kTimeEpsilon) break;  // at most once a frame
        }
    }
    --updating_;
    if (!updating_) {
        for (size_t index : toFree_) timers_[index].callback = nullptr;
        toFree_.clear();
        compactIfWorthIt();
    }
}

void Scheduler::compactIfWorthIt() {
    if (updating_) return;
    // More than half must be dead: of 4 timers, 2 cancelled ones stay, while 3 trigger compaction.
    // Empty lists compare 0 > 0 and do nothing.
    if (cancelled_ * 2 > timers_.size() || removedUpdates_ * 2 > updates_.size()) compact();
}

void Scheduler::compact() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
                  timers_.end());
    cancelled_ = 0;
    byTarget_.clear();
    for (size_t i = 0; i < timers_.size(); ++i) byTarget_[timers_[i].target].push_back(i);
    updates_.erase(std::remove(updates_.begin(), updates_.end(), nullptr), updates_.end());
    removedUpdates_ = 0;
    updateAt_.clear();
    for (size_t i = 0; i < updates_.size(); ++i) updateAt_[updates_[i]] = i;
}

size_t Scheduler::size() const { return timers_.size() - cancelled_ + updates_.size() - removedUpdates_; }

}  // namespace engine
