// The scene graph: nodes, layers and scenes.
//
// A node holds its children (retained) and is the target of its actions,
// timers and event listeners. While a node is part of the running scene it
// is "running": only then do its actions and timers advance and its
// listeners receive events. A node that leaves the graph is cleaned up: its
// actions are stopped, its timers cancelled and its listeners removed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

class Action;
class Renderer;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;
    virtual bool init() { return true; }

    // Short kind for dumps: "node", "layer", "scene", "sprite", "label", "particles".
    virtual const char* kind() const { return "node"; }

    // --- geometry -------------------------------------------------------
    void setPosition(const Vec2& p) { position_ = p; dirty_ = true; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { position_.x = x; dirty_ = true; }
    void setPositionY(float y) { position_.y = y; dirty_ = true; }

    void setAnchorPoint(const Vec2& a) { anchor_ = a; dirty_ = true; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    // Layers and scenes are placed by their origin, whatever their anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; dirty_ = true; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float s) { scaleX_ = scaleY_ = s; dirty_ = true; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; dirty_ = true; }
    void setScaleX(float s) { scaleX_ = s; dirty_ = true; }
    void setScaleY(float s) { scaleY_ = s; dirty_ = true; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The uniform scale; meaningful when both axes agree.
    float getScale() const { return scaleX_; }

    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; dirty_ = true; }
    float getRotation() const { return rotation_; }

    virtual void setContentSize(const Size& s) { contentSize_ = s; dirty_ = true; }
    const Size& getContentSize() const { return contentSize_; }

    // Maps the node's own space into its parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    // Axis-aligned box of the content rectangle in the parent's space; it
    // follows scale and rotation.
    Rect getBoundingBox() const;

    // --- appearance -----------------------------------------------------
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // --- hierarchy ------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    // Children sorted for drawing: by z-order, ties in the order of adding.
    std::vector<Node*> getChildrenInDrawOrder() const;
    int getLocalZOrder() const { return zOrder_; }
    void setLocalZOrder(int z);
    unsigned getOrderOfArrival() const { return arrival_; }

    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

    // --- life in the running scene -------------------------------------
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, cancels timers and removes listeners, recursively.
    virtual void cleanup();

    // --- actions --------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Actions of this node that are still running.
    int getNumberOfRunningActions() const;

    // --- timers ---------------------------------------------------------
    using TimerCallback = std::function<void(float)>;
    // Once, `delay` seconds after now (counting only while running).
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    // Every `interval` seconds, the first call `interval` after now.
    void schedule(TimerCallback callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- drawing --------------------------------------------------------
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) {}

    Node();

protected:
    Vec2 position_;
    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    Size contentSize_;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool dirty_ = true;

    // Takes `child` out of this node's children and leaves it running, with
    // its actions, timers and listeners: a transition handing its scene over.
    void detachChild(Node* child);

private:
    void insertChild(Node* child, int zOrder);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int zOrder_ = 0;
    unsigned arrival_ = 0;
    int tag_ = -1;
    std::string name_;
    bool running_ = false;
};

// A full-screen node placed by its origin; the base of every game screen.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* kind() const override { return "layer"; }

};

// The root of a screen; the scene manager runs one at a time.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* kind() const override { return "scene"; }
    virtual bool isTransition() const { return false; }

};

}  // namespace engine
