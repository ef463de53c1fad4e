// The view (design resolution onto the window) and the scene manager.
#pragma once

#include <functional>
#include <string>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

enum class ResolutionPolicy {
    // Each axis scaled on its own so that the design area fills the frame.
    ExactFit,
};

class View : public Ref {
public:
    static View* create(const std::string& name, const Size& frameSize);
    const std::string& getName() const { return name_; }
    // The drawing surface in pixels.
    void setFrameSize(const Size& s) { frame_ = s; }
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    bool hasDesignResolution() const { return design_.width > 0 && design_.height > 0; }
    // The design size once set, else the frame size.
    Size getDesignResolutionSize() const { return hasDesignResolution() ? design_ : frame_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Window pixels (origin top-left) to engine coordinates (origin
    // bottom-left, design units).
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToView(const Vec2& glPoint) const;

private:
    std::string name_;
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

class Scene;

// A scene that slides a new scene over the running one, then hands over.
class TransitionScene : public Scene {
public:
    enum class Kind { MoveInLeft, MoveInRight };
    static TransitionScene* create(Kind kind, float duration, Scene* incoming);
    ~TransitionScene() override;
    const char* kind() const override { return "transition"; }
    bool isTransition() const override { return true; }
    Kind getKind() const { return kind_; }
    const char* getKindName() const;
    float getDuration() const { return duration_; }
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    double getElapsed() const { return elapsed_; }
    bool isFinished() const { return elapsed_ + 1e-6 >= duration_; }

private:
    friend class SceneManager;
    void begin(Scene* outgoing, float screenWidth);
    // Lets go of both scenes as children, leaving them as they are.
    void handOver();
    void advance(float dt);

    Kind kind_ = Kind::MoveInLeft;
    float duration_ = 0;
    double elapsed_ = 0;
    float width_ = 0;
    Scene* in_ = nullptr;   // retained
    Scene* out_ = nullptr;  // retained
};

class MoveInLeftTransition {
public:
    static TransitionScene* create(float duration, Scene* incoming) {
        return TransitionScene::create(TransitionScene::Kind::MoveInLeft, duration, incoming);
    }
};
class MoveInRightTransition {
public:
    static TransitionScene* create(float duration, Scene* incoming) {
        return TransitionScene::create(TransitionScene::Kind::MoveInRight, duration, incoming);
    }
};

class SceneManager {
public:
    // Called each time the manager takes a new scene, right after recording
    // it: with the scene running at that moment (may be null) and the new one.
    using SceneChangeHook = std::function<void(Scene* outgoing, Scene* incoming)>;

    ~SceneManager();

    View* getView() const { return view_; }
    void setView(View* view);
    // The design size once set, else the frame size; (0, 0) without a view.
    Size getWinSize() const;
    Vec2 convertToGL(const Vec2& viewPoint) const;

    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float getAnimationInterval() const { return interval_; }
    // The colour behind every scene, where no picture is.
    void setClearColor(const Color3B& color) { clearColor_ = color; }
    const Color3B& getClearColor() const { return clearColor_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    void setSceneChangeHook(SceneChangeHook hook) { hook_ = std::move(hook); }

    void runWithScene(Scene* scene);
    // The change takes effect in the frame loop (after this frame's updates).
    // Asked for during a transition, it waits until the transition has ended.
    void replaceScene(Scene* scene);
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // The scene on screen: a transition while one runs.
    Scene* getRunningScene() const { return running_; }
    // The scene the player sees as current: a transition's incoming scene.
    Scene* getCurrentScene() const;
    bool isInTransition() const { return running_ && running_->isTransition(); }
    // Graphs on screen, in draw order: the running scene (a transition draws
    // both of its scenes).
    std::vector<Node*> getDrawRoots() const;

    // Frame-loop steps.
    void advanceTransition(float dt);
    void applyPendingScene();
    // True once after a scene was let go (replaced, or slid out).
    bool takeSceneLetGo() {
        const bool was = sceneLetGo_;
        sceneLetGo_ = false;
        return was;
    }
    // Exits and destroys the running scene (at the end of the program).
    void purge();

private:
    bool sceneLetGo_ = false;
    void record(Scene* scene);
    void setRunning(Scene* scene);
    void finishTransition();

    View* view_ = nullptr;           // retained
    Scene* running_ = nullptr;       // retained
    Scene* next_ = nullptr;          // retained; recorded, applied by the loop
    Scene* deferred_ = nullptr;      // retained; asked for during a transition
    SceneChangeHook hook_;
    float interval_ = 1.f / 60.f;
    Color3B clearColor_ = Color3B::BLACK;
    bool stats_ = false;
    bool ending_ = false;
};

}  // namespace engine
