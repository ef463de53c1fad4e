/*
 * Keeps the tree of nodes and turns it into transforms, drawing order and enter/exit calls. A
 * parent holds one reference on each child, while the child's link back to its parent holds none.
 * Entering, leaving and cleanup pass down from parent to children, and visit() carries the
 * combined transform and opacity the same way. Actions, timers and listeners live in the engine's
 * managers under the node's address, so the methods for them only forward, and the node must
 * withdraw its entries before it goes away.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

namespace {
// One counter for all nodes: a larger stamp means added or reordered later, which settles ties in
// z-order.
unsigned g_arrival = 0;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
}  // namespace

Node::Node() = default;

Node* Node::create() { return createWithInit<Node>(); }

Node::~Node() {
    for (Node* child : children_) {
        // A child that someone else retains outlives this node, so its parent link is cleared
        // before the reference is given up.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (Engine* e = Engine::current()) {
        e->scheduler().unscheduleAll(this);
        e->eventDispatcher().removeEventListenersForTarget(this);
    }
}

// Example: size 100x50, anchor (0.5, 0.5), scale 2, no rotation, position (10, 20). The anchor
// lies at (50, 25) and the translation becomes (-90, -30), so local (50, 25) lands exactly on (10,
// 20).
AffineTransform Node::getNodeToParentTransform() const {
    const double r = static_cast<double>(rotation_) * kDegToRad;
    const float cs = static_cast<float>(std::cos(r));
    const float sn = static_cast<float>(std::sin(r));
    const Vec2 anchorPts(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 pos = position_;
    // Makes the position mean the origin at scale 1 without rotation, while scaling and rotating
    // still turn about the anchor.
    if (ignoreAnchor_) pos = pos + anchorPts;
    // p' = pos + R(S(p - anchor)); clockwise rotation in a y-up space.
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    t.tx = pos.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = pos.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied in on the left, so the node's own transform applies first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::addChild(Node* child) { addChild(child, 0); }

void Node::addChild(Node* child, int zOrder) {
    // A node has at most one parent: a child that already has one is ignored, not moved, and must
    // be removed there first.
    if (!child || child->parent_ || child == this) return;
    insertChild(child, zOrder);
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int zOrder) {
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->arrival_ = ++g_arrival;
    children_.push_back(child);
}

// The new stamp puts the node above siblings of equal z-order, even when z itself does not change.
void Node::setLocalZOrder(int z) {
    zOrder_ = z;
    arrival_ = ++g_arrival;
}

std::vector<Node*> Node::getChildrenInDrawOrder() const {
    std::vector<Node*> sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    return sorted;
}

void Node::removeChild(Node* child, bool doCleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    children_.erase(it);
    child->parent_ = nullptr;
    // Comes last because it may delete the child.
    child->release();
}

void Node::detachChild(Node* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this, true);
}

void Node::removeAllChildren() {
    while (!children_.empty()) removeChild(children_.back(), true);
}

void Node::onEnter() {
    if (running_) return;
    // Set before the children enter, so that a child added meanwhile is entered by addChild()
    // itself; it is not in the copy below and is not entered twice.
    running_ = true;
    // Copy: a child's onEnter may add siblings.
    const std::vector<Node*> children = children_;
    for (Node* child : children) child->onEnter();
}

void Node::onExit() {
    if (!running_) return;
    running_ = false;
    const std::vector<Node*> children = children_;
    for (Node* child : children) child->onExit();
}

void Node::cleanup() {
    if (Engine* e = Engine::current()) {
        e->actionManager().removeAllActionsFromTarget(this);
        e->scheduler().unscheduleAll(this);
        e->eventDispatcher().removeEventListenersForTarget(this);
    }
    const std::vector<Node*> children = children_;
    for (Node* child : children) child->cleanup();
}

Action* Node::runAction(Action* action) {
    Engine::get().actionManager().addAction(action, this);
    return action;
}

void Node::stopAllActions() { Engine::get().actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Engine::get().actionManager().removeAction(action); }

int Node::getNumberOfRunningActions() const {
    return Engine::get().actionManager().getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    Engine::get().scheduler().schedule(this, key, std::move(callback), delay, false);
}

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
    Engine::get().scheduler().schedule(this, key, std::move(callback), interval, true);
}

void Node::unschedule(const std::string& key) { Engine::get().scheduler().unschedule(this, key); }

void Node::unscheduleAllCallbacks() { Engine::get().scheduler().unscheduleAll(this); }

bool Node::isScheduled(const std::string& key) const { return Engine::get().scheduler().isScheduled(this, key); }

void Node::scheduleUpdate() { Engine::get().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Engine::get().scheduler().unscheduleUpdate(this); }

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    if (!visible_) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    const float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.f);
    const std::vector<Node*> children = getChildrenInDrawOrder();
    size_t i = 0;
    // Children with negative z-order go behind this node's own drawing: with -1, 0 and 2, the
    // order is -1, the node, 0, 2.
    for (; i < children.size() && children[i]->zOrder_ < 0; ++i) children[i]->visit(renderer, toWorld, opacity);
    draw(renderer, toWorld, opacity);
    for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld, opacity);
}

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
    // With the anchor in the middle but ignored for placement, a layer scales about its centre and
    // is still positioned by its corner.
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    if (Engine* e = Engine::current()) setContentSize(e->sceneManager().getWinSize());
    return true;
}

Scene* Scene::create() { return createWithInit<Scene>(); }

bool Scene::init() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    if (Engine* e = Engine::current()) setContentSize(e->sceneManager().getWinSize());
    return true;
}

}  // namespace engine
