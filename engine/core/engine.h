// The engine instance: owns every service and runs the frame loop.
//
// One Engine exists at a time (the program's, or a test's). Its frame step
// is fixed (1/60 s by default) and its clock is virtual: the desktop loop
// paces ticks to the display, scripted runs and tests tick as fast as they
// like, so every behaviour can be replayed frame by frame.
//
// The engine, its scene graph and its services belong to the thread that
// created it (the game's thread). Other threads (a host's UI thread calling
// in) reach them only through runOnEngineThread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/audio.h"
#include "engine/core/event.h"
#include "engine/core/platform.h"
#include "engine/core/random.h"
#include "engine/core/render.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"
#include "engine/core/store.h"

namespace engine {

class PlatformBase;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static Engine* current();

    // Hands `task` to the engine's thread; callable from any thread at any
    // time. Called on that thread, `task` runs at once. From any other, it
    // is queued and runs at the start of the engine's next tick, after every
    // task queued before it; an engine that ends first drops what is still
    // queued. With no engine running, `task` is dropped and `otherwise` (when
    // given) runs on the calling thread while no engine can start or end: it
    // must be short and must not call back in here. Past kMaxQueuedTasks
    // waiting tasks a flood is dropped (the engine logs how much once a
    // frame). True when `task` ran or was queued.
    static bool runOnEngineThread(std::function<void()> task, const std::function<void()>& otherwise = {});
    static constexpr size_t kMaxQueuedTasks = 65536;

    SceneManager& sceneManager() { return *scenes_; }
    ActionManager& actionManager() { return *actions_; }
    Scheduler& scheduler() { return *scheduler_; }
    EventDispatcher& eventDispatcher() { return *events_; }
    TextureCache& textureCache() { return *textures_; }
    FileLocator& files() { return files_; }
    // The game's random source, and a separate one for visual effects so that
    // particles never change the game's draws.
    Random& random() { return random_; }
    Random& effectsRandom() { return effectsRandom_; }
    void seed(uint64_t seed);

    AudioEngine& audio() { return *audio_; }
    void setAudio(std::unique_ptr<AudioEngine> audio);
    KeyValueStore& store() { return *store_; }
    void setStore(std::unique_ptr<KeyValueStore> store);
    TextRenderer& textRenderer() { return *text_; }
    void setTextRenderer(std::unique_ptr<TextRenderer> text);
    // Links, message boxes, files and property lists.
    PlatformServices& services() { return *services_; }
    void setServices(std::unique_ptr<PlatformServices> services);
    // The platform the engine runs on. The engine itself asks it only to take
    // background work on its worker threads (decoding pictures ahead); null:
    // none, and that work is done when asked for.
    void setPlatform(Platform* platform);
    Platform* platform() const { return platform_; }
    Renderer& renderer() { return *renderer_; }
    void setRenderer(std::unique_ptr<Renderer> renderer);

    // Seconds of virtual time since the engine started; whole frames.
    double now() const { return static_cast<double>(frames_) * step_; }
    uint64_t frameCount() const { return frames_; }
    float frameStep() const { return static_cast<float>(step_); }
    void setFrameStep(double seconds) { step_ = seconds; }

    // Input, delivered at the start of the next tick in the order queued.
    // Points are in window pixels, origin top-left.
    void queueTouch(TouchPhase phase, const Vec2& viewPoint, int id = 0);
    void queueKey(int keyCode, bool pressed);
    size_t pendingInput() const { return input_.size(); }

    // One frame: input, actions, timers, transitions, scene change, drawing,
    // release of the frame's temporaries.
    void tick();
    // Draws the scene on screen into the renderer (also done by tick).
    void render();
    // The scene on screen as a picture of width x height pixels (either 0
    // or less: the frame's own size), for a screenshot or a read-back: the
    // renderer's kept frame, or the scene drawn once more into the picture
    // where the renderer keeps none. False when the renderer has none to give.
    bool renderPicture(int width, int height, FramePicture* out);
    void setRenderingEnabled(bool on) { renderEnabled_ = on; }

    bool isEnding() const { return scenes_->isEnding(); }

private:
    friend class PlatformBase;
    // Which platform installed each service; null: whoever set it last
    // was not a platform.
    enum Slot { RendererSlot, LoaderSlot, TextSlot, ServicesSlot, AudioSlot, WorkersSlot, kSlots };
    void setOwner(Slot slot, const PlatformBase* owner) { owners_[slot] = owner; }
    // Every service `owner` still owns back to its null kind.
    void withdraw(const PlatformBase* owner);

    struct InputEvent {
        bool isKey;
        TouchPhase phase;
        Vec2 point;
        int id;
        int keyCode;
        bool pressed;
    };
    void deliver(const InputEvent& e);
    void deliverInput();
    void runQueuedTasks();

    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<PlatformServices> services_;
    std::unique_ptr<Renderer> renderer_;
    FileLocator files_;
    Platform* platform_ = nullptr;
    const PlatformBase* owners_[kSlots] = {};
    std::vector<PlatformBase*> platforms_;  // told when the engine ends
    Random random_;
    Random effectsRandom_;
    std::deque<InputEvent> input_;
    uint64_t frames_ = 0;
    double step_ = 1.0 / 60.0;
    bool renderEnabled_ = true;
};

}  // namespace engine
