// Timed actions and the action manager that advances them.
//
// Actions are advanced by one manager in the order they were started, so
// when two actions set the same property in one frame the later-started one
// wins. Start values (a node's scale, position, rotation) are read when an
// action starts. An interval action that has run its whole duration is
// stopped at once (its stop hook runs) and removed.
//
// Time inside an action is kept as elapsed seconds in double precision, so
// that a 0.15 s step lands on the frame where 9 steps of 1/60 s have passed.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

class Node;

// Tolerance for "this much time has passed" comparisons.
constexpr double kTimeEpsilon = 1e-6;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;
    // Total duration, or a negative value for actions that never end.
    virtual double getDuration() const = 0;
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* node) { originalTarget_ = node; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
};

// An action with a finite duration.
class FiniteTimeAction : public Action {
public:
    double getDuration() const override { return duration_; }
    void setDuration(double d) { duration_ = d < 0 ? 0 : d; }
    // Puts the action in its state at `elapsed` seconds after it started
    // (clamped to the duration). Composite actions start and stop their
    // parts as the time passes them.
    virtual void setElapsed(double elapsed) = 0;
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    double duration_ = 0;
};

// The finite-time base with start, per-step update and stop hooks. Derived
// actions override update(t) with t in [0, 1].
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void setElapsed(double elapsed) override;
    double getElapsed() const { return elapsed_; }
    virtual void update(float t) {}

protected:
    double elapsed_ = 0;
};

// Instant actions take no time: they act when they are reached.
class ActionInstant : public ActionInterval {
public:
    bool init() { return initWithDuration(0.f); }
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;

protected:
    Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 start_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // same as clone: "to" has no inverse

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override;

protected:
    float start_ = 0, end_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float start_ = 0, delta_ = 0;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

private:
    std::function<void()> fn_;
    bool called_ = false;
};

// Runs its actions one after the other.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Sequence* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void setElapsed(double elapsed) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    std::vector<FiniteTimeAction*> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
    double currentStart_ = 0;
};

// Runs two actions together; lasts as long as the longer one.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* a, FiniteTimeAction* b);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void setElapsed(double elapsed) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    FiniteTimeAction* parts_[2] = {nullptr, nullptr};
    bool running_[2] = {false, false};
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void setElapsed(double elapsed) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    double getDuration() const override { return -1; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

private:
    FiniteTimeAction* inner_ = nullptr;
    double elapsed_ = 0;  // within the current round
};

// Advances every running action once a frame, in the order they started.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    // Actions of targets that are not running are left as they are.
    void update(float dt);
    size_t size() const;

private:
    struct Entry {
        Action* action;  // retained
        Node* target;    // retained
        bool removed;
    };
    void removeEntry(Entry& entry, bool callStop);
    // Drops removed entries once they are a good part of the list, so that a
    // scene of n nodes is released in O(n).
    void compactIfWorthIt();
    void compact();

    std::vector<Entry> entries_;
    // Indices into entries_ by target (removed ones included until the next
    // compaction).
    std::unordered_map<const Node*, std::vector<size_t>> byTarget_;
    size_t removed_ = 0;
    int updating_ = 0;
};

}  // namespace engine
