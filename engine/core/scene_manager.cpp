/*
 * Maps window pixels to design units and back, and switches scenes in two steps: a request is
 * recorded in next_ and reported to the hook at once, then the frame loop makes it the running
 * scene through applyPendingScene. A transition runs as a scene of its own that holds both others
 * as children until advanceTransition finds it finished and the incoming scene takes its place.
 * Requests made meanwhile wait in deferred_. Stored scene pointers own a reference, so moving a
 * scene between them must keep retains and releases in balance.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// --- View -------------------------------------------------------------------

View* View::create(const std::string& name, const Size& frameSize) {
    auto* v = new View();
    v->name_ = name;
    v->frame_ = frameSize;
    v->autorelease();
    return v;
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = Size(width, height);
    policy_ = policy;
}

// The y axis is flipped as well as scaled. With a 1600x1200 frame and an 800x600 design size,
// pixel (400, 300) becomes (200, 600 - 150) = (200, 450). An empty frame returns the point as it
// came, which avoids a division by zero.
Vec2 View::convertToGL(const Vec2& p) const {
    const Size d = getDesignResolutionSize();
    if (frame_.width <= 0 || frame_.height <= 0) return p;
    return {p.x * d.width / frame_.width, d.height - p.y * d.height / frame_.height};
}

Vec2 View::convertToView(const Vec2& p) const {
    const Size d = getDesignResolutionSize();
    if (d.width <= 0 || d.height <= 0) return p;
    return {p.x * frame_.width / d.width, (d.height - p.y) * frame_.height / d.height};
}

// --- TransitionScene ----------------------------------------------------------

TransitionScene* TransitionScene::create(Kind kind, float duration, Scene* incoming) {
    if (!incoming) return nullptr;
    auto* t = new TransitionScene();
    t->init();
    t->kind_ = kind;
    t->duration_ = duration;
    t->in_ = incoming;
    // The transition may wait in next_ before begin adds this scene as a child, so it needs a
    // reference of its own until the destructor.
    incoming->retain();
    t->autorelease();
    return t;
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

const char* TransitionScene::getKindName() const {
    return kind_ == Kind::MoveInLeft ? "move_in_left" : "move_in_right";
}

// Both scenes are the transition's children while it runs, so that its own
// transform (the banner rule scales it as the new scene) applies to what it
// draws and to the touches its scenes convert; the outgoing one is drawn
// first, under the incoming one.
void TransitionScene::begin(Scene* outgoing, float screenWidth) {
    out_ = outgoing;
    width_ = screenWidth;
    elapsed_ = 0;
    if (out_) {
        out_->retain();
        addChild(out_);
    }
    addChild(in_);
    in_->setPosition(kind_ == Kind::MoveInLeft ? -width_ : width_, 0.f);
    onEnter();
}

void TransitionScene::handOver() {
    if (out_) detachChild(out_);
    detachChild(in_);
}

// The position comes from the total elapsed time, so uneven frames add no drift. For width 800,
// duration 0.5 and elapsed 0.25, a move from the left stands at -800 * 0.5 = -400. A duration of
// zero or less counts as complete at once.
void TransitionScene::advance(float dt) {
    elapsed_ += dt;
    const double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
    const float start = kind_ == Kind::MoveInLeft ? -width_ : width_;
    in_->setPosition(static_cast<float>(start * (1.0 - t)), 0.f);
}

// --- SceneManager ---------------------------------------------------------------

SceneManager::~SceneManager() {
    purge();
    if (view_) view_->release();
}

void SceneManager::setView(View* view) {
    // Retaining first keeps the view alive when the same one is set again.
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size SceneManager::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

Vec2 SceneManager::convertToGL(const Vec2& p) const { return view_ ? view_->convertToGL(p) : p; }

Scene* SceneManager::getCurrentScene() const {
    if (running_ && running_->isTransition()) return static_cast<TransitionScene*>(running_)->getInScene();
    return running_;
}

std::vector<Node*> SceneManager::getDrawRoots() const {
    if (!running_) return {};
    return {running_};
}

void SceneManager::runWithScene(Scene* scene) {
    if (!scene || running_ || next_) {
        replaceScene(scene);
        return;
    }
    record(scene);
}

void SceneManager::replaceScene(Scene* scene) {
    if (!scene) return;
    // A transition that is recorded but not yet started counts as busy too; otherwise this request
    // would drop it before it ran. Of several deferred requests the last wins, and the hook hears
    // of it only once it is recorded.
    const bool transitionBusy = isInTransition() || (next_ && next_->isTransition());
    if (transitionBusy) {
        // Apply it once the running transition has ended.
        scene->retain();
        if (deferred_) deferred_->release();
        deferred_ = scene;
        return;
    }
    record(scene);
}

void SceneManager::record(Scene* scene) {
    scene->retain();
    if (next_) next_->release();  // a change that never took effect
    next_ = scene;
    if (hook_) hook_(running_, scene);
}

void SceneManager::applyPendingScene() {
    if (!next_) return;
    Scene* scene = next_;
    // Cleared before the switch, so that a replaceScene called from onExit or onEnter can record a
    // new scene without it being lost.
    next_ = nullptr;
    setRunning(scene);
    scene->release();
}

void SceneManager::setRunning(Scene* scene) {
    Scene* old = running_;
    if (scene->isTransition()) {
        auto* t = static_cast<TransitionScene*>(scene);
        scene->retain();
        running_ = scene;
        t->begin(old, getWinSize().width);  // takes over the outgoing scene
        // begin has taken its own reference, so the manager's can go. The old scene gets no onExit
        // until the slide ends.
        if (old) old->release();
        return;
    }
    scene->retain();
    running_ = scene;
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
        sceneLetGo_ = true;
    }
    scene->onEnter();
}

void SceneManager::advanceTransition(float dt) {
    if (!isInTransition()) return;
    auto* t = static_cast<TransitionScene*>(running_);
    t->advance(dt);
    if (t->isFinished()) finishTransition();
}

void SceneManager::finishTransition() {
    auto* t = static_cast<TransitionScene*>(running_);
    Scene* in = t->getInScene();
    in->setPosition(0.f, 0.f);
    // This reference becomes the one running_ holds; the transition's own goes with its
    // destructor.
    in->retain();
    if (hook_) hook_(running_, in);
    t->handOver();
    Scene* out = t->out_;
    // The reference moves to the local pointer. Left in place, the destructor would release the
    // scene a second time.
    t->out_ = nullptr;
    if (out) {
        out->onExit();
        out->cleanup();
        out->release();
        sceneLetGo_ = true;
    }
    running_ = in;
    t->onExit();
    t->cleanup();
    t->release();
    if (deferred_) {
        Scene* d = deferred_;
        deferred_ = nullptr;
        // running_ is already the incoming scene here, so the hook gets that one as outgoing, not
        // the transition.
        record(d);
        d->release();
    }
}

void SceneManager::purge() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (deferred_) {
        deferred_->release();
        deferred_ = nullptr;
    }
    if (running_) {
        Scene* s = running_;
        // Cleared first, so that code called from onExit or cleanup finds no running scene.
        running_ = nullptr;
        if (s->isTransition()) {
            auto* t = static_cast<TransitionScene*>(s);
            for (Scene* part : {t->getOutScene(), t->getInScene()}) {
                if (!part) continue;
                part->onExit();
                part->cleanup();
            }
        }
        s->onExit();
        s->cleanup();
        s->release();
    }
}

}  // namespace engine
