#include "engine/core/event.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/node.h"

namespace engine {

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

EventDispatcher::~EventDispatcher() {
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = node;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    listener->node_ = nullptr;
    for (auto& [id, claimers] : claims_) {
        claimers.erase(std::remove(claimers.begin(), claimers.end(), listener), claimers.end());
    }
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<RefPtr<EventListener>> gone;
    for (auto& l : listeners_) {
        if (l->node_ == node) gone.push_back(l);
    }
    for (auto& l : gone) removeEventListener(l.get());
}

std::vector<EventListener*> EventDispatcher::listenersFor(const Node* node) const {
    std::vector<EventListener*> found;
    for (const auto& l : listeners_) {
        if (l->node_ == node) found.push_back(l.get());
    }
    return found;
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
        if (l->getType() != type || !l->node_ || !l->node_->isRunning()) continue;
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
    auto& claimers = claims_[touch->getId()];
    claimers.clear();
    for (auto& l : ordered(roots, EventListener::Type::TouchOneByOne)) {
        if (!l->isRegistered() || !l->isEnabled() || !enabled_) continue;
        auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!t->onTouchBegan) continue;
        Event event(Event::Type::Touch);
        if (t->onTouchBegan(touch, &event)) {
            // The handler may have removed listeners; only record live ones.
            if (t->isRegistered()) claims_[touch->getId()].push_back(l);
            if (t->isSwallowTouches()) break;
        }
    }
}

void EventDispatcher::dispatchClaimed(Touch* touch, int phase) {
    if (!enabled_) return;
    RefPtr<Touch> keep(touch);
    auto it = claims_.find(touch->getId());
    if (it == claims_.end()) return;
    std::vector<RefPtr<EventListener>> claimers = it->second;
    if (phase != 0) claims_.erase(touch->getId());
    for (auto& l : claimers) {
        if (!l->isRegistered() || !l->isEnabled() || !enabled_) continue;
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
    for (auto& l : ordered(roots, EventListener::Type::Keyboard)) {
        if (!l->isRegistered() || !l->isEnabled() || !enabled_) continue;
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        Event event(Event::Type::Keyboard);
        if (pressed && k->onKeyPressed) k->onKeyPressed(keyCode, &event);
        if (!pressed && k->onKeyReleased) k->onKeyReleased(keyCode, &event);
    }
}

}  // namespace engine
