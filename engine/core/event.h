// Touch and key events, their listeners and the event dispatcher.
//
// Listeners are registered with a node (their scene-graph target): they are
// served in draw order, topmost first, only while that node is running, and
// go away with it. The dispatcher has one global switch: while it is off, no
// touch and no key event reaches any listener; events are dropped, not
// queued.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

class Node;

// The Back key (Escape, Backspace, the Android back key).
constexpr int kKeyBack = 6;

class Touch : public Ref {
public:
    Touch(int id, const Vec2& viewLocation, const Vec2& glLocation)
        : id_(id), view_(viewLocation), gl_(glLocation) {}
    int getId() const { return id_; }
    // Window pixels, origin top-left.
    const Vec2& getLocationInView() const { return view_; }
    // Engine coordinates: design units, origin bottom-left.
    const Vec2& getLocation() const { return gl_; }

private:
    int id_;
    Vec2 view_;
    Vec2 gl_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }

private:
    Type type_;
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };
    explicit EventListener(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getSceneGraphNode() const { return node_; }
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    // Its place in the dispatcher's list and in each touch it holds (touch
    // id, place among that touch's claimers), so that letting it go costs
    // no search.
    size_t slot_ = 0;
    std::vector<std::pair<int, size_t>> claimSlots_;
};

// Serves one touch at a time: began says whether the listener claims the
// touch; moved and ended reach only the listeners that claimed it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    std::function<void(int, Event*)> onKeyPressed;
    std::function<void(int, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);

    // The global switch.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Delivery, called by the frame loop. `roots` are the graphs on screen in
    // draw order (the running scene; both scenes during a transition); their
    // draw order decides who is served first.
    using Roots = std::vector<Node*>;
    void dispatchTouchBegan(const Roots& roots, Touch* touch);
    void dispatchTouchMoved(Touch* touch);
    void dispatchTouchEnded(Touch* touch);
    void dispatchTouchCancelled(Touch* touch);
    void dispatchKey(const Roots& roots, int keyCode, bool pressed);

    size_t listenerCount() const { return listeners_.size() - emptySlots_; }
    // Listeners registered with `node` (dumps, tests).
    std::vector<EventListener*> listenersFor(const Node* node) const;

private:
    std::vector<RefPtr<EventListener>> ordered(const Roots& roots, EventListener::Type type) const;
    void dispatchClaimed(Touch* touch, int phase);
    void unregister(EventListener* listener);
    void dropClaims(int touchId);

    // In the order of adding; a removed listener leaves an empty slot until
    // half of them are empty, so that removing n listeners costs O(n).
    std::vector<RefPtr<EventListener>> listeners_;
    size_t emptySlots_ = 0;
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;  // in the order of adding
    std::map<int, std::vector<RefPtr<EventListener>>> claims_;              // touch id -> claimers (slots emptied likewise)
    bool enabled_ = true;
};

}  // namespace engine
