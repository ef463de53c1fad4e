/*
 * Keeps the input listeners registered with scene nodes and passes touches and keys to them.
 * Adding a listener puts it in a slot list, which owns it, and in a per-node index of plain
 * pointers. A touch that begins, or a key, goes to a snapshot of the matching listeners, sorted
 * topmost first. Listeners that accept a touch are recorded under its id, and the later phases of
 * that touch go straight to them without sorting again. Handlers may add or remove listeners at
 * any point, so the loops run over copies that hold references and check each listener again
 * before calling it.
 */
#include "engine/core/event.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/node.h"

namespace engine {

// The new listener is left to the autorelease pool, which Engine::tick drains at the end of the
// frame: add it to the dispatcher or hold a reference before then.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

// Listeners held elsewhere can outlive the dispatcher, so each is reset to unregistered and its
// claim places, which index this dispatcher's map, are cleared.
EventDispatcher::~EventDispatcher() {
    for (auto& l : listeners_) {
        if (!l) continue;
        l->registered_ = false;
        l->node_ = nullptr;
        l->claimSlots_.clear();
    }
}

// A listener belongs to one node at a time: adding it again before removal does nothing, even with
// another node.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = node;
    listener->slot_ = listeners_.size();
    listeners_.emplace_back(listener);
    byNode_[node].push_back(listener);
}

void EventDispatcher::unregister(EventListener* listener) {
    // Released last: its handlers may hold the last reference to something
    // whose going removes more listeners.
    RefPtr<EventListener> keep(listener);
    // Cleared first, so that a dispatch already under way skips this listener in its snapshot.
    listener->registered_ = false;
    listener->node_ = nullptr;
    // The places are emptied, not erased, because the other claimers of the touch have their own
    // indexes into the same vector.
    for (const auto& [id, at] : listener->claimSlots_) claims_[id][at] = RefPtr<EventListener>();
    listener->claimSlots_.clear();
    listeners_[listener->slot_] = RefPtr<EventListener>();
    // Closes the gaps once more than half the slots are empty. With 4 slots, the second removal
    // gives 2 * 2 <= 4 and returns; the third gives 6 > 4 and packs the one listener left into
    // slot 0.
    if (++emptySlots_ * 2 <= listeners_.size()) return;
    size_t kept = 0;
    for (auto& l : listeners_) {
        if (!l) continue;
        l->slot_ = kept;
        listeners_[kept++] = std::move(l);
    }
    listeners_.resize(kept);
    emptySlots_ = 0;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto it = byNode_.find(listener->node_);
    if (it != byNode_.end()) {
        auto& ofNode = it->second;
        ofNode.erase(std::find(ofNode.begin(), ofNode.end(), listener));
        if (ofNode.empty()) byNode_.erase(it);
    }
    unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto it = byNode_.find(node);
    if (it == byNode_.end()) return;
    // The index holds plain pointers, so references are taken before the entry goes. They last
    // past the loop, so no handler is destroyed while listeners are still being unregistered.
    const std::vector<RefPtr<EventListener>> gone(it->second.begin(), it->second.end());
    byNode_.erase(it);
    for (const auto& l : gone) {
        if (l->registered_) unregister(l.get());
    }
}

std::vector<EventListener*> EventDispatcher::listenersFor(const Node* node) const {
    auto it = byNode_.find(node);
    return it == byNode_.end() ? std::vector<EventListener*>() : it->second;
}

void EventDispatcher::dropClaims(int touchId) {
    auto it = claims_.find(touchId);
    if (it == claims_.end()) return;
    for (auto& l : it->second) {
        if (!l) continue;
        auto& slots = l->claimSlots_;
        auto slot = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.first == touchId; });
        if (slot != slots.end()) slots.erase(slot);
    }
    claims_.erase(it);
}

namespace {

// Position of every node in draw order across the roots.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    const std::vector<Node*> children = node->getChildrenInDrawOrder();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

}  // namespace

std::vector<RefPtr<EventListener>> EventDispatcher::ordered(const Roots& roots, EventListener::Type type) const {
    std::unordered_map<const Node*, int> order;
    int next = 0;
    for (Node* root : roots) {
        if (root) numberInDrawOrder(root, order, next);
    }
    std::vector<std::pair<int, RefPtr<EventListener>>> found;
    for (const auto& l : listeners_) {
        // Listeners whose node is stopped or lies outside the given roots are left out. Whether a
        // listener is enabled is checked at the call, since an earlier handler may change it.
        if (!l || l->getType() != type || !l->node_ || !l->node_->isRunning()) continue;
        auto it = order.find(l->node_);
        if (it == order.end()) continue;
        found.emplace_back(it->second, l);
    }
    // Topmost first; listeners of one node in the order they were added.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<RefPtr<EventListener>> result;
    for (auto& f : found) result.push_back(f.second);
    return result;
}

void EventDispatcher::dispatchTouchBegan(const Roots& roots, Touch* touch) {
    if (!enabled_) return;
    RefPtr<Touch> keep(touch);
    const int id = touch->getId();
    // Claims left from an earlier touch with this id, such as one whose end came while the
    // dispatcher was off, are forgotten without a call to their handlers.
    dropClaims(id);
    for (auto& l : ordered(roots, EventListener::Type::TouchOneByOne)) {
        if (!l->isRegistered() || !l->isEnabled() || !enabled_) continue;
        auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!t->onTouchBegan) continue;
        Event event(Event::Type::Touch);
        if (t->onTouchBegan(touch, &event)) {
            // The handler may have removed listeners; only record live ones.
            if (t->isRegistered()) {
                auto& claimers = claims_[id];
                // The place is the size before the push: the first claimer stores (id, 0), the
                // second (id, 1).
                t->claimSlots_.emplace_back(id, claimers.size());
                claimers.push_back(l);
            }
            // Only a listener that accepted the touch can keep it from those below, and it does so
            // even if its handler has just removed it.
            if (t->isSwallowTouches()) break;
        }
    }
}

// Phase 0 is moved, 1 ended and 2 cancelled.
void EventDispatcher::dispatchClaimed(Touch* touch, int phase) {
    if (!enabled_) return;
    RefPtr<Touch> keep(touch);
    auto it = claims_.find(touch->getId());
    if (it == claims_.end()) return;
    std::vector<RefPtr<EventListener>> claimers = it->second;
    // The last two phases finish the touch, so its claims go before any handler runs; the copy
    // above still names whom to call.
    if (phase != 0) dropClaims(touch->getId());
    for (auto& l : claimers) {
        if (!l || !l->isRegistered() || !l->isEnabled() || !enabled_) continue;
        // A claim can last many frames, and the node may have stopped running since the touch
        // began.
        if (!l->getSceneGraphNode() || !l->getSceneGraphNode()->isRunning()) continue;
        auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
        Event event(Event::Type::Touch);
        if (phase == 0 && t->onTouchMoved) t->onTouchMoved(touch, &event);
        if (phase == 1 && t->onTouchEnded) t->onTouchEnded(touch, &event);
        if (phase == 2 && t->onTouchCancelled) t->onTouchCancelled(touch, &event);
    }
}

void EventDispatcher::dispatchTouchMoved(Touch* touch) { dispatchClaimed(touch, 0); }
void EventDispatcher::dispatchTouchEnded(Touch* touch) { dispatchClaimed(touch, 1); }
void EventDispatcher::dispatchTouchCancelled(Touch* touch) { dispatchClaimed(touch, 2); }

void EventDispatcher::dispatchKey(const Roots& roots, int keyCode, bool pressed) {
    if (!enabled_) return;
    // Keys have no claiming or swallowing: each enabled listener in the snapshot is served.
    for (auto& l : ordered(roots, EventListener::Type::Keyboard)) {
        if (!l->isRegistered() || !l->isEnabled() || !enabled_) continue;
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        Event event(Event::Type::Keyboard);
        if (pressed && k->onKeyPressed) k->onKeyPressed(keyCode, &event);
        if (!pressed && k->onKeyReleased) k->onKeyReleased(keyCode, &event);
    }
}

}  // namespace engine
