// Drives the engine core headless, frame by frame.
//
// Each test gets a fresh engine on the fixed 1/60 s step and a 1024 x 768
// view whose design resolution is the same size (a test may change the frame
// to check the stretch). Touch helpers take design points (origin
// bottom-left), convert them to window pixels as a finger on the screen
// would produce them, and deliver them on the next frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
// Readable values in failure messages.
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height << "}";
}
}  // namespace engine

namespace nz::coretest {

// What happened to the probes of a test, in order ("A enter", "B gone", ...).
using Journal = std::vector<std::string>;

// A scene that writes its entry, exit and destruction into a journal and
// counts how many probe scenes are alive.
class ProbeScene : public engine::Scene {
public:
    static ProbeScene* create(const std::string& name, Journal* journal) {
        auto* s = engine::createWithInit<ProbeScene>();
        s->name_ = name;
        s->journal_ = journal;
        s->setName(name);
        return s;
    }
    ProbeScene() { ++alive(); }
    ~ProbeScene() override {
        --alive();
        if (journal_) journal_->push_back(name_ + " gone");
    }
    void onEnter() override {
        if (!isRunning() && journal_) journal_->push_back(name_ + " enter");
        Scene::onEnter();
    }
    void onExit() override {
        if (isRunning() && journal_) journal_->push_back(name_ + " exit");
        Scene::onExit();
    }
    static int& alive() {
        static int n = 0;
        return n;
    }

private:
    std::string name_;
    Journal* journal_ = nullptr;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>();
        engine::View* view = engine::View::create("test", engine::Size(1024, 768));
        view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        eng().sceneManager().setView(view);
    }

    void TearDown() override {
        engine_.reset();
        EXPECT_EQ(ProbeScene::alive(), 0) << "a probe scene outlived its engine";
    }

    engine::Engine& eng() { return *engine_; }
    engine::SceneManager& scenes() { return eng().sceneManager(); }

    // Runs `scene` (a fresh one by default) as the first scene and ticks once
    // so that it is running.
    engine::Scene* runScene(engine::Scene* scene = nullptr) {
        if (!scene) scene = engine::Scene::create();
        scenes().runWithScene(scene);
        eng().tick();
        return scene;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng().tick();
    }
    // Lets `seconds` pass, rounded to whole frames.
    void advance(double seconds) { frames(static_cast<int>(std::lround(seconds * 60.0))); }

    // A node of known size, anchored at its centre like a sprite.
    static engine::Node* box(float w, float h, float x = 0, float y = 0) {
        engine::Node* n = engine::Node::create();
        n->setContentSize(engine::Size(w, h));
        n->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        n->setPosition(x, y);
        return n;
    }

    // --- input ----------------------------------------------------------------
    engine::Vec2 toView(float x, float y) { return scenes().getView()->convertToView({x, y}); }
    void touch(engine::TouchPhase phase, float x, float y, int id = 0) {
        eng().queueTouch(phase, toView(x, y), id);
        eng().tick();
    }
    void down(float x, float y) { touch(engine::TouchPhase::Began, x, y); }
    void move(float x, float y) { touch(engine::TouchPhase::Moved, x, y); }
    void up(float x, float y) { touch(engine::TouchPhase::Ended, x, y); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }
    void key(int code) {
        eng().queueKey(code, true);
        eng().queueKey(code, false);
        eng().tick();
    }

    // A touch listener on `node` that writes "<name> began|moved|ended" into
    // `journal` and claims the touch when `claims` says so (by default: when
    // the touch is inside the node's bounding box).
    engine::EventListenerTouchOneByOne* listenTouches(engine::Node* node, const std::string& name, Journal* journal,
                                                      std::function<bool(engine::Touch*)> claims = nullptr) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        if (!claims) {
            claims = [node](engine::Touch* t) {
                const engine::Node* parent = node->getParent();
                const engine::Vec2 p = parent ? parent->convertToNodeSpace(t->getLocation()) : t->getLocation();
                return node->getBoundingBox().containsPoint(p);
            };
        }
        l->onTouchBegan = [=](engine::Touch* t, engine::Event*) {
            journal->push_back(name + " began");
            return claims(t);
        };
        l->onTouchMoved = [=](engine::Touch*, engine::Event*) { journal->push_back(name + " moved"); };
        l->onTouchEnded = [=](engine::Touch*, engine::Event*) { journal->push_back(name + " ended"); };
        eng().eventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace nz::coretest
