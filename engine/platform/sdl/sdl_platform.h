// The SDL2 platform: window, renderer, input, lifecycle, and the engine
// services built on them.
//
// create() starts SDL's video, opens a resizable window (the offscreen video
// driver and the dummy audio driver when unattended), makes the renderer (the
// one the config chooses: SDL's accelerated renderer, falling back to SDL's
// software renderer with one log line, or our software compositor) and installs into the engine: renderer, texture loader, text
// renderer, platform services and audio. It does not make the engine's View:
// the application does, with frameSize(); the platform keeps the view's frame
// size in step with the window.
// Destroy it before the engine or after: whichever goes first, the engine is
// left with its null services and no texture is freed twice.
// Limitations: one window; the mouse is a single touch (left button); a
// second platform while one exists is refused.
// Dependencies: SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, the plist reader.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/platform.h"
#include "engine/core/platform_base.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/platform/sdl/sdl_software_renderer.h"
#include "engine/platform/sdl/worker_threads.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// How frames are drawn. Accelerated: SDL's OpenGL renderer (SDL's own
// software renderer if none opens). Software: our compositor into the
// window's pixels, redrawing only what changed. Automatic: software for a
// window on a machine without a graphics device (where OpenGL would be a
// software rasteriser redrawing everything), accelerated otherwise; unattended
// runs are accelerated unless asked.
enum class RendererChoice { Automatic, Accelerated, Software };

// Parses "auto", "gl" or "software"; false for anything else.
bool parseRendererChoice(const std::string& text, RendererChoice* choice);

// `file` in the user's preference folder for this organisation and program
// (made when missing); empty when the desktop has none.
std::string preferencePath(const std::string& organisation, const std::string& program, const std::string& file);

struct SdlPlatformConfig {
    // An unattended run: nobody plays it (a script, the monkey, a test). No
    // window and no sound device (SDL's offscreen and dummy drivers unless
    // some are picked already), links never open, message boxes only log,
    // and the loop runs as fast as it can.
    bool unattended = false;
    RendererChoice renderer = RendererChoice::Automatic;
    int width = 1024, height = 768;
    bool fullscreen = false;
    std::string title = "Number Zoo";
    bool audio = true;
    // Screenshots are this size whatever the window's (the size scripted
    // runs compare their pictures at).
    int screenshotWidth = 1024, screenshotHeight = 768;
};

class SdlPlatform : public PlatformBase {
public:
    // Null, with one log line, when SDL has no video or no window opens.
    static std::unique_ptr<SdlPlatform> create(const SdlPlatformConfig& config, Engine& engine);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    const char* name() const override { return "sdl"; }

    // Takes every waiting SDL event: touches and keys go to the engine's
    // input queue, lifecycle changes to `app` (which may be null). False once
    // the window is closed or the program asked to quit.
    bool pollEvents(Application* app) override;

    // The window's size in pixels: the frame size to make the View with.
    Size frameSize() const override;
    // Device pixels a window pixel covers: more than 1 only where the
    // desktop scales windows (a dense screen on Wayland) and OpenGL draws
    // at the device's pixels.
    float pixelDensity() const;

    // Blocks until `frame` returns false. A window is paced to the engine's
    // frame step on the clock (the display may be faster or slower; after a
    // stall it does not race to catch up); an unattended run goes as fast as
    // it can.
    void runFrameLoop(std::function<bool()> frame, std::function<void()> finished) override;

    // The engine's picture of the frame (Engine::renderPicture) as a PNG of
    // the configured screenshot size.
    bool saveScreenshot(const std::string& path) override;

    // Up to four threads, a core left to the main thread; they start with
    // the first job.
    unsigned workerCount() const override { return workers_.count(); }
    void runInBackground(std::function<void()> job) override { workers_.run(std::move(job)); }

    // The renderer in use, of its kind; null for the other kind (or when the
    // engine draws with another renderer now).
    SdlRenderer* renderer() const;
    SdlSoftwareRenderer* softwareRenderer() const;
    SDL_Window* window() const { return window_; }
    const std::string& rendererName() const { return rendererName_; }
    bool isFullscreen() const;
    void setFullscreen(bool on);
    bool isInBackground() const { return background_; }

private:
    SdlPlatform(const SdlPlatformConfig& config, Engine& engine);
    bool start();
    void handle(const SDL_Event& event, Application* app, bool* keepRunning);
    Vec2 windowToView(float x, float y) const;
    Vec2 normalizedToView(float x, float y) const;
    void enterBackground(Application* app);
    void enterForeground(Application* app);
    void cancelTouches();

    SdlPlatformConfig config_;
    Engine& engine_;
    std::shared_ptr<SdlRenderContext> context_ = std::make_shared<SdlRenderContext>();
    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
    bool accelerated_ = false;
    bool software_ = false;  // our compositor draws
    std::string rendererName_;

    bool background_ = false;
    bool mouseDown_ = false;
    std::map<long long, int> fingers_;  // SDL finger id -> engine touch id
    int nextFinger_ = 1;                // 0 is the mouse
    WorkerThreads workers_;
};

}  // namespace engine
