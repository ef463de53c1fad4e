/*
 * Changes nodes over time and runs the actions that do so. The manager starts an action on its
 * target, steps it each frame and removes it when it is done; a step turns elapsed time into a
 * fraction from 0 to 1, from which a simple action sets its target's state. Sequence, Spawn and
 * Repeat take elapsed time instead and share it out among the actions they hold. Call-backs may
 * stop or remove actions in the middle of a step, so the loops check their state again after
 * running one. Actions and targets are reference counted, and the manager holds both until
 * removal.
 */
#include "engine/core/action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {

namespace {

// At t = 1 the result is `b` itself: a + (b - a) can miss it by a rounding
// step, and callers compare end positions and scales exactly.
float lerp(float a, float b, float t) { return t >= 1.f ? b : a + (b - a) * t; }

// The create functions return through here, so the caller does not own the result: whoever keeps
// an action must retain it, as the containers and the manager do.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

// --- ActionInterval ------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Back to zero on every start, because Repeat and RepeatForever start the same object again
    // for each round.
    elapsed_ = 0;
}

void ActionInterval::step(float dt) { setElapsed(elapsed_ + dt); }

// The tolerance lets an action end on the frame where summed steps fall a rounding error short of
// the duration.
bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

void ActionInterval::setElapsed(double elapsed) {
    // Time is kept between 0 and one second past the end. With a duration of 0.5, an elapsed 0.2
    // gives t = 0.4, while 5 is held at 1.5 and gives t = 1.
    elapsed_ = std::min(std::max(elapsed, 0.0), std::max(duration_, 0.0) + 1.0);
    // A duration of zero or less goes straight to the end state, which also keeps the division
    // below from dividing by zero.
    if (duration_ <= 0 || elapsed_ + kTimeEpsilon >= duration_) {
        update(1.f);
    } else {
        update(static_cast<float>(elapsed_ / duration_));
    }
}

// --- MoveTo / MoveBy -----------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in create, so a move that waits in a sequence sets out from
    // wherever the earlier parts left the node.
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}
MoveTo* MoveTo::clone() const { return create(static_cast<float>(duration_), end_); }
// The start is unknown until the action runs, so there is no way back to compute: the reverse of a
// "to" action is the same action again.
MoveTo* MoveTo::reverse() const { return clone(); }

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the start position and not added to the current one, so rounding does not
    // build up over the frames. Two of these running on one node overwrite each other's position
    // instead of adding up.
    if (target_) target_->setPosition(start_.x + delta_.x * t, start_.y + delta_.y * t);
}
MoveBy* MoveBy::clone() const { return create(static_cast<float>(duration_), delta_); }
MoveBy* MoveBy::reverse() const { return create(static_cast<float>(duration_), Vec2(-delta_.x, -delta_.y)); }

// --- ScaleTo --------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both axes are read, so an axis whose end equals its present scale stays as it is.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}
ScaleTo* ScaleTo::clone() const { return create(static_cast<float>(duration_), endX_, endY_); }
ScaleTo* ScaleTo::reverse() const { return clone(); }

// --- RotateTo / RotateBy --------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return autoreleased(a);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turn the short way round, as a hand would.
    start_ = std::fmod(target->getRotation(), 360.f);
    // From 350 to 10 the difference is -340, so the start becomes -10 and the node turns 20
    // degrees forward. From 10 to 350 it is 340, the start becomes 370 and the node turns 20
    // degrees back.
    float diff = end_ - start_;
    if (diff > 180.f) start_ += 360.f;
    if (diff < -180.f) start_ -= 360.f;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(lerp(start_, end_, t));
}
RotateTo* RotateTo::clone() const { return create(static_cast<float>(duration_), end_); }
RotateTo* RotateTo::reverse() const { return clone(); }

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = degrees;
    return autoreleased(a);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // Nothing is wrapped here, so a delta of 720 makes two full turns.
    if (target_) target_->setRotation(start_ + delta_ * t);
}
RotateBy* RotateBy::clone() const { return create(static_cast<float>(duration_), delta_); }
RotateBy* RotateBy::reverse() const { return create(static_cast<float>(duration_), -delta_); }

// --- DelayTime / Show / Hide / CallFunc -----------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}
// No update of its own: the waiting comes from the duration alone.
DelayTime* DelayTime::clone() const { return create(static_cast<float>(duration_)); }
DelayTime* DelayTime::reverse() const { return clone(); }

Show* Show::create() {
    auto* a = new Show();
    a->init();
    return autoreleased(a);
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return create(); }
// Reversing swaps the two, so a reversed sequence shows what it hid, and Hide does the opposite.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() {
    auto* a = new Hide();
    a->init();
    return autoreleased(a);
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->init();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Cleared on each start, so a call inside a Repeat fires once in every round.
    called_ = false;
}
void CallFunc::update(float) {
    // Called once per start, however often the time is set to the end.
    if (called_ || !fn_) return;
    // Set before the call, so a call-back that leads back into this update does not fire a second
    // time.
    called_ = true;
    // The call-back may replace the scene or stop this very action: keep a
    // reference until it returns.
    RefPtr<CallFunc> keep(this);
    fn_();
}
CallFunc* CallFunc::clone() const { return create(fn_); }
CallFunc* CallFunc::reverse() const { return clone(); }

// --- Sequence ---------------------------------------------------------------

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    auto* a = new Sequence();
    double total = 0;
    for (FiniteTimeAction* part : actions) {
        // Null entries are skipped. An empty list makes a sequence of no length, which is done at
        // its first step.
        if (!part) continue;
        part->retain();
        a->actions_.push_back(part);
        total += part->getDuration();
    }
    a->initWithDuration(0);
    // Written directly because initWithDuration takes a float; this keeps the total in double, the
    // sum of the same durations that currentStart_ adds up as the parts finish.
    a->duration_ = total;
    return autoreleased(a);
}
Sequence::~Sequence() {
    for (FiniteTimeAction* part : actions_) part->release();
}
// Starts no part yet: the first one starts in setElapsed, at the first step.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    currentStart_ = 0;
}
void Sequence::stop() {
    // Only a part that has been started is stopped; those still waiting have nothing to undo.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}
void Sequence::setElapsed(double elapsed) {
    elapsed_ = elapsed;
    RefPtr<Sequence> keep(this);
    // One long step may finish several parts. With parts of 0.2 and 0.3 and an elapsed 0.4, the
    // first is set to its end and stopped, then the second starts and receives 0.2.
    while (current_ < actions_.size() && target_) {
        FiniteTimeAction* part = actions_[current_];
        if (!currentStarted_) {
            part->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double local = elapsed - currentStart_;
        if (local + kTimeEpsilon >= part->getDuration()) {
            // The part is given its exact duration, so its end state is reached however far the
            // frame overshot, before the next part reads the node.
            part->setElapsed(part->getDuration());
            if (!target_) return;  // a call-back stopped the sequence
            part->stop();
            // The next part counts from here, so time left over from this one is carried on and
            // not lost.
            currentStart_ += part->getDuration();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        part->setElapsed(local);
        break;
    }
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* part : actions_) parts.push_back(part->clone());
    return create(parts);
}
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> parts;
    // Both the order and each part are reversed: a MoveBy followed by Hide becomes Show followed
    // by the opposite MoveBy.
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) parts.push_back((*it)->reverse());
    return create(parts);
}

// --- Spawn -----------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* a = new Spawn();
    a->parts_[0] = first;
    a->parts_[1] = second;
    first->retain();
    second->retain();
    a->initWithDuration(0);
    a->duration_ = std::max(first->getDuration(), second->getDuration());
    return autoreleased(a);
}
Spawn::~Spawn() {
    for (FiniteTimeAction* part : parts_) part->release();
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start now, unlike the parts of a Sequence, so each reads the node's state from before
    // the other has changed it.
    for (int i = 0; i < 2; ++i) {
        parts_[i]->startWithTarget(target);
        running_[i] = true;
    }
}
void Spawn::stop() {
    for (int i = 0; i < 2; ++i) {
        if (running_[i]) parts_[i]->stop();
        running_[i] = false;
    }
    ActionInterval::stop();
}
void Spawn::setElapsed(double elapsed) {
    elapsed_ = elapsed;
    for (int i = 0; i < 2; ++i) {
        // Skips a part that has already ended. A stop from a call-back in the first part clears
        // both flags, so the second is then left alone.
        if (!running_[i]) continue;
        const double d = parts_[i]->getDuration();
        // With parts of 0.2 and 0.5 and an elapsed 0.3, the first is held at 0.2 and stopped while
        // the second receives 0.3.
        parts_[i]->setElapsed(std::min(elapsed, d));
        if (elapsed + kTimeEpsilon >= d) {
            parts_[i]->stop();
            running_[i] = false;
        }
    }
}
Spawn* Spawn::clone() const { return create(parts_[0]->clone(), parts_[1]->clone()); }
Spawn* Spawn::reverse() const { return create(parts_[0]->reverse(), parts_[1]->reverse()); }

// --- Repeat / RepeatForever -------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* a = new Repeat();
    a->inner_ = action;
    action->retain();
    a->times_ = times;
    a->initWithDuration(0);
    a->duration_ = action->getDuration() * times;
    return autoreleased(a);
}
Repeat::~Repeat() { inner_->release(); }
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
}
void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}
void Repeat::setElapsed(double elapsed) {
    elapsed_ = elapsed;
    const double d = inner_->getDuration();
    // With rounds of 0.5 and an elapsed 1.2, two rounds are finished in this call and the third
    // receives 0.2. An inner action of no length runs all its rounds at once. A call-back that
    // stops the repeat clears target_ and ends the loop.
    while (completed_ < times_ && target_) {
        if (!innerRunning_) {
            // A fresh start each round makes relative actions add up: three rounds of a MoveBy by
            // 10 move the node by 30.
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        // Multiplied from the round count, so rounding does not pile up from round to round.
        const double local = elapsed - d * completed_;
        if (local + kTimeEpsilon >= d) {
            inner_->setElapsed(d);
            inner_->stop();
            innerRunning_ = false;
            ++completed_;
            continue;
        }
        inner_->setElapsed(local);
        break;
    }
}
Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }
Repeat* Repeat::reverse() const { return create(inner_->reverse(), times_); }

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* a = new RepeatForever();
    a->inner_ = action;
    action->retain();
    return autoreleased(a);
}
RepeatForever::~RepeatForever() { inner_->release(); }
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    // The inner action is started here at once, while Repeat waits for its first step; step relies
    // on finding it started.
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}
void RepeatForever::step(float dt) {
    elapsed_ += dt;
    const double d = inner_->getDuration();
    if (d <= kTimeEpsilon) {
        // Nothing to wait for: one round a frame, never a busy loop.
        inner_->setElapsed(d);
        inner_->stop();
        // A call-back in the round may have stopped this action; without a target there must be no
        // new start.
        if (target_) inner_->startWithTarget(target_);
        elapsed_ = 0;
        return;
    }
    // With rounds of 0.5, an elapsed 0.7 finishes one round, starts the next and gives it the
    // remaining 0.2, so the rhythm does not depend on the frame rate.
    while (target_ && elapsed_ + kTimeEpsilon >= d) {
        inner_->setElapsed(d);
        inner_->stop();
        elapsed_ -= d;
        // The tolerance can end a round slightly early, which leaves a tiny negative remainder.
        if (elapsed_ < 0) elapsed_ = 0;
        if (target_) inner_->startWithTarget(target_);
    }
    if (target_) inner_->setElapsed(elapsed_);
}
RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }
RepeatForever* RepeatForever::reverse() const { return create(inner_->reverse()); }

// --- ActionManager -----------------------------------------------------------

ActionManager::~ActionManager() {
    // No compaction while walking the list: releasing a target may run its
    // destructor, and the vector must not move under the loop.
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Entries marked removed have already given up their references and must not be released
        // again. The others are released without calling stop.
        if (!entries_[i].removed) removeEntry(entries_[i], false);
    }
    entries_.clear();
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();
    // The target is held too, so a node cannot be destroyed while an action on it is listed; an
    // endless action holds its node until it is removed.
    target->retain();
    action->setOriginalTarget(target);
    // The index stores positions in entries_; the present size is the place the next line fills.
    byTarget_[target].push_back(entries_.size());
    entries_.push_back({action, target, false});
    // Comes last, when list and index agree, so a start hook may add or remove actions itself.
    action->startWithTarget(target);
}

void ActionManager::removeEntry(Entry& entry, bool callStop) {
    if (entry.removed) return;
    // Marked before anything else runs, so a stop hook that removes the same action again returns
    // at the top.
    entry.removed = true;
    ++removed_;
    // Copied out because stop may add an action, which can move the vector and leave entry
    // pointing at old memory.
    Action* action = entry.action;
    Node* target = entry.target;
    if (callStop) action->stop();
    action->release();
    target->release();
    compactIfWorthIt();
}

void ActionManager::compactIfWorthIt() {
    // Waits until more than half the entries are dead: of 10, the sixth removal triggers it. That
    // spreads the cost of rebuilding. updating_ is a counter, since an update can contain other
    // walks over the list.
    if (!updating_ && removed_ * 2 > entries_.size()) compact();
}

void ActionManager::compact() {
    // The order of the remaining entries is kept, so actions go on being stepped in the order they
    // were added.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
    removed_ = 0;
    // Positions have shifted, so the index is rebuilt from scratch.
    byTarget_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) byTarget_[entries_[i].target].push_back(i);
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].action == action && !entries_[i].removed) {
            removeEntry(entries_[i], true);
            // Leave at once: the removal may have compacted the list. An action listed twice loses
            // its first entry only.
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    // Copy: a stop hook may start actions (growing the index).
    const std::vector<size_t> indices = it->second;
    // Holds compaction back, so the copied positions stay valid through the loop. Actions that
    // stop hooks start meanwhile are not in the copy and survive.
    ++updating_;
    for (size_t i : indices) {
        if (entries_[i].target == target && !entries_[i].removed) removeEntry(entries_[i], true);
    }
    --updating_;
    compactIfWorthIt();
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return 0;
    int n = 0;
    for (size_t i : it->second) {
        // The index still lists removed entries until the next compaction, so they are left out
        // here. Actions waiting on a node that is not running do count.
        if (entries_[i].target == target && !entries_[i].removed) ++n;
    }
    return n;
}

void ActionManager::update(float dt) {
    ++updating_;
    // Actions started during this update wait for the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) continue;
        Node* target = entries_[i].target;
        // Time stands still for a node that is not running; its actions stay listed and go on from
        // the same point later.
        if (!target->isRunning()) continue;
        Action* action = entries_[i].action;
        // A call-back in step may remove this action and drop the manager's reference, yet isDone
        // is still asked of it afterwards.
        RefPtr<Action> keep(action);
        action->step(dt);
        // The entry vector may have grown (no compaction while updating), so
        // index again rather than holding a reference.
        if (!entries_[i].removed && action->isDone()) removeEntry(entries_[i], true);
    }
    --updating_;
    // Removals made during the loop were only marked, so this is the first chance to clear them
    // out.
    compactIfWorthIt();
}

// Marked entries still take up places in the vector and are subtracted.
size_t ActionManager::size() const { return entries_.size() - removed_; }

}  // namespace engine
