#include "engine/core/engine.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/platform_base.h"

namespace engine {

namespace {

Engine* g_current = nullptr;

// The tasks other threads hand to the engine's thread. `open` and `owner`
// change only under `lock`, so a caller never sees an engine half made or
// half gone.
struct TaskQueue {
    std::mutex lock;
    bool open = false;
    std::thread::id owner;
    std::vector<std::function<void()>> tasks;
    size_t dropped = 0;
};

// Never destroyed: a host's thread may still call in while the process exits.
TaskQueue& taskQueue() {
    static TaskQueue* queue = new TaskQueue;
    return *queue;
}

}  // namespace

Engine::Engine()
    : actions_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>()),
      events_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()),
      scenes_(std::make_unique<SceneManager>()),
      audio_(std::make_unique<AudioEngine>(createNullAudioBackend())),
      store_(createMemoryStore()),
      text_(std::make_unique<NullTextRenderer>()),
      services_(std::make_unique<PlatformServices>()),
      renderer_(std::make_unique<NullRenderer>()) {
    if (g_current) {
        std::fprintf(stderr, "engine: a second Engine was created while one exists\n");
        std::abort();
    }
    g_current = this;
    files_.setServices(services_.get());
    seed(0);
    TaskQueue& queue = taskQueue();
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.open = true;
    queue.owner = std::this_thread::get_id();
    queue.dropped = 0;
}

Engine::~Engine() {
    // Platforms that outlive the engine have nothing left to take back.
    for (PlatformBase* platform : platforms_) platform->installedIn_ = nullptr;
    platforms_.clear();
    // Closed first: what is queued was meant for this game, and no task may
    // run against an engine that is being taken apart. The tasks left are
    // freed outside the lock.
    std::vector<std::function<void()>> left;
    {
        TaskQueue& queue = taskQueue();
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.open = false;
        queue.owner = std::thread::id();
        left.swap(queue.tasks);
    }
    // Scenes first: their cleanup talks to the managers below.
    scenes_->purge();
    AutoreleasePool::instance().drain();
    scenes_.reset();
    AutoreleasePool::instance().drain();
    textures_->removeAll();
    actions_.reset();
    events_.reset();
    scheduler_.reset();
    AutoreleasePool::instance().drain();
    g_current = nullptr;
}

Engine& Engine::get() {
    assert(g_current && "no engine running");
    return *g_current;
}

Engine* Engine::current() { return g_current; }

bool Engine::runOnEngineThread(std::function<void()> task, const std::function<void()>& otherwise) {
    TaskQueue& queue = taskQueue();
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (!queue.open) {
            if (otherwise) otherwise();
            return false;
        }
        if (queue.owner != std::this_thread::get_id()) {
            if (queue.tasks.size() >= kMaxQueuedTasks) {
                ++queue.dropped;
                return false;
            }
            queue.tasks.push_back(std::move(task));
            return true;
        }
    }
    // On the engine's own thread, which alone could end the engine.
    task();
    return true;
}

void Engine::runQueuedTasks() {
    std::vector<std::function<void()>> tasks;
    size_t dropped = 0;
    {
        TaskQueue& queue = taskQueue();
        std::lock_guard<std::mutex> hold(queue.lock);
        tasks.swap(queue.tasks);
        dropped = queue.dropped;
        queue.dropped = 0;
    }
    if (dropped > 0) log(LogLevel::Warning, "engine: %zu calls from other threads dropped: too many were waiting", dropped);
    // Outside the lock: a task may hand on more work, which waits for the next tick.
    for (std::function<void()>& task : tasks) task();
}

void Engine::seed(uint64_t s) {
    random_.reseed(s);
    effectsRandom_.reseed(s ^ 0x5eedf00dcafeULL);
}

void Engine::setAudio(std::unique_ptr<AudioEngine> audio) {
    if (!audio) return;
    audio_ = std::move(audio);
    owners_[AudioSlot] = nullptr;
}

void Engine::setServices(std::unique_ptr<PlatformServices> services) {
    if (!services) return;
    services_ = std::move(services);
    files_.setServices(services_.get());
    owners_[ServicesSlot] = nullptr;
}

void Engine::setPlatform(Platform* platform) {
    platform_ = platform;
    textures_->setWorkers(platform);
    owners_[WorkersSlot] = nullptr;
}

void Engine::setRenderer(std::unique_ptr<Renderer> renderer) {
    if (!renderer) return;
    renderer_ = std::move(renderer);
    owners_[RendererSlot] = nullptr;
}

void Engine::setTextRenderer(std::unique_ptr<TextRenderer> text) {
    if (!text) return;
    text_ = std::move(text);
    owners_[TextSlot] = nullptr;
}

void Engine::withdraw(const PlatformBase* owner) {
    if (owners_[AudioSlot] == owner) setAudio(std::make_unique<AudioEngine>(createNullAudioBackend()));
    if (owners_[ServicesSlot] == owner) setServices(std::make_unique<PlatformServices>());
    if (owners_[TextSlot] == owner) setTextRenderer(std::make_unique<NullTextRenderer>());
    if (owners_[LoaderSlot] == owner) {
        textures_->setLoader(std::make_unique<HeaderOnlyTextureLoader>());
        textures_->setPixelDensity(1.f);
        owners_[LoaderSlot] = nullptr;
    }
    if (owners_[WorkersSlot] == owner) setPlatform(nullptr);
    if (owners_[RendererSlot] == owner) setRenderer(std::make_unique<NullRenderer>());
}

void Engine::setStore(std::unique_ptr<KeyValueStore> store) {
    if (store) store_ = std::move(store);
}

void Engine::queueTouch(TouchPhase phase, const Vec2& viewPoint, int id) {
    input_.push_back({false, phase, viewPoint, id, 0, false});
}

void Engine::queueKey(int keyCode, bool pressed) { input_.push_back({true, TouchPhase::Began, {}, 0, keyCode, pressed}); }

void Engine::deliver(const InputEvent& e) {
    const std::vector<Node*> roots = scenes_->getDrawRoots();
    if (e.isKey) {
        events_->dispatchKey(roots, e.keyCode, e.pressed);
        return;
    }
    RefPtr<Touch> touch = RefPtr<Touch>::adopt(new Touch(e.id, e.point, scenes_->convertToGL(e.point)));
    switch (e.phase) {
        case TouchPhase::Began: events_->dispatchTouchBegan(roots, touch.get()); break;
        case TouchPhase::Moved: events_->dispatchTouchMoved(touch.get()); break;
        case TouchPhase::Ended: events_->dispatchTouchEnded(touch.get()); break;
        case TouchPhase::Cancelled: events_->dispatchTouchCancelled(touch.get()); break;
    }
}

void Engine::deliverInput() {
    while (!input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        deliver(e);
    }
}

void Engine::tick() {
    runQueuedTasks();
    const auto dt = static_cast<float>(step_);
    // The first scene starts running at the end of its first frame (so that
    // its timers count from the next one): that frame's input waits for it,
    // as nothing else could take it.
    const bool beforeFirstScene = scenes_->getRunningScene() == nullptr;
    if (!beforeFirstScene) deliverInput();
    actions_->update(dt);
    scheduler_->update(dt);
    scenes_->advanceTransition(dt);
    scenes_->applyPendingScene();
    if (beforeFirstScene) deliverInput();
    ++frames_;
    if (renderEnabled_) render();
    AutoreleasePool::instance().drain();
    // A screen that has gone leaves its pictures and its sounds to no one:
    // they go too (what the next screen needs is loaded again).
    if (scenes_->takeSceneLetGo()) {
        textures_->removeUnused();
        audio_->releaseIdleEffects();
        text_->releaseFonts();
    }
}

void Engine::render() {
    FrameSetup frame;
    frame.clearColor = scenes_->getClearColor();
    if (View* view = scenes_->getView()) frame.designSize = view->getDesignResolutionSize();
    renderer_->beginFrame(frame);
    for (Node* root : scenes_->getDrawRoots()) root->visit(*renderer_, AffineTransform::identity(), 1.f);
    renderer_->endFrame();
}

bool Engine::renderPicture(int width, int height, FramePicture* out) {
    switch (renderer_->beginPicture(width, height)) {
        case Renderer::PictureFill::None: return false;
        case Renderer::PictureFill::KeptFrame: break;
        // Even while drawing is off (the frames an unattended page does not show).
        case Renderer::PictureFill::NextFrame: render(); break;
    }
    return renderer_->endPicture(out);
}

}  // namespace engine
