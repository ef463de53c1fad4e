#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace engine {

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, float interval,
                         bool repeat) {
    unschedule(target, key);
    timers_.push_back({target, key, std::move(callback), std::max(0.0, double(interval)), repeat, 0.0, false});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_) {
        if (t.target == target && t.key == key && !t.cancelled) {
            t.cancelled = true;
            // Release the call-back's captures now, not at the next compaction,
            // unless it is the one running.
            if (!updating_) t.callback = nullptr;
        }
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    for (Timer& t : timers_) {
        if (t.target == target) t.cancelled = true;
    }
    unscheduleUpdate(target);
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.target == target && t.key == key && !t.cancelled; });
}

void Scheduler::scheduleUpdate(Node* target) {
    if (std::find(updates_.begin(), updates_.end(), target) == updates_.end()) updates_.push_back(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = std::find(updates_.begin(), updates_.end(), target);
    if (it != updates_.end()) *it = nullptr;
    if (!updating_) compact();
}

void Scheduler::update(float dt) {
    ++updating_;
    const size_t nUpdates = updates_.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        Node* node = updates_[i];
        if (node && node->isRunning()) node->update(dt);
    }
    // Timers made during this update start counting next frame.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (timers_[i].cancelled || !timers_[i].target->isRunning()) continue;
        timers_[i].elapsed += dt;
        while (!timers_[i].cancelled && timers_[i].elapsed + kTimeEpsilon >= timers_[i].interval) {
            timers_[i].elapsed -= timers_[i].interval;
            if (!timers_[i].repeat) timers_[i].cancelled = true;
            // Copy: the call-back may schedule (growing the vector) or cancel.
            Callback callback = timers_[i].callback;
            const float interval = static_cast<float>(timers_[i].interval);
            RefPtr<Node> keep(timers_[i].target);
            if (callback) callback(interval);
            if (timers_[i].interval <= kTimeEpsilon) break;  // at most once a frame
        }
    }
    --updating_;
    if (!updating_) compact();
}

void Scheduler::compact() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
                  timers_.end());
    updates_.erase(std::remove(updates_.begin(), updates_.end(), nullptr), updates_.end());
}

size_t Scheduler::size() const {
    size_t n = 0;
    for (const Timer& t : timers_) n += t.cancelled ? 0 : 1;
    for (Node* u : updates_) n += u ? 1 : 0;
    return n;
}

}  // namespace engine
