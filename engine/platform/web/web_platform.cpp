// The browser platform: canvas, WebGL context, the page's events and the
// animation-frame loop, and the services it installs into the engine.
// Limitations and dependencies: web_platform.h.
#include "engine/platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/web/web_audio.h"
#include "engine/platform/web/web_glue.h"
#include "engine/platform/web/web_services.h"
#include "engine/platform/web/web_text_renderer.h"
#include "engine/platform/web/web_texture_loader.h"

namespace engine {

namespace {

WebPlatform* g_platform = nullptr;

// An unattended run's share of each animation frame, in milliseconds.
constexpr double kUnattendedSliceMs = 12.0;
// A slow display (or a stall) never makes one animation frame run more than
// this many fixed steps.
constexpr int kMaxStepsPerFrame = 4;

TouchPhase touchPhase(int phase) {
    switch (phase) {
        case 0: return TouchPhase::Began;
        case 1: return TouchPhase::Moved;
        case 2: return TouchPhase::Ended;
        default: return TouchPhase::Cancelled;
    }
}

}  // namespace

WebPlatform::WebPlatform(const WebPlatformConfig& config, Engine& engine)
    : PlatformBase(engine), config_(config), engine_(engine), pacer_(engine.frameStep(), kMaxStepsPerFrame) {}

std::unique_ptr<WebPlatform> WebPlatform::create(const WebPlatformConfig& config, Engine& engine) {
    std::unique_ptr<WebPlatform> platform(new WebPlatform(config, engine));
    if (!platform->claim("web") || !platform->start()) return nullptr;
    return platform;
}

bool WebPlatform::start() {
    if (!nz_web_install(config_.canvas.c_str())) {
        log(LogLevel::Error, "platform: the page has no canvas %s", config_.canvas.c_str());
        return false;
    }
    g_platform = this;
    keepCanvasSize();

    // The context itself is made with the first frame (WebGlContext), and
    // where the browser gives none the frames go onto a 2D canvas.
    context_->canvas = config_.canvas;

    installRenderer(std::make_unique<WebRenderer>(context_));
    installTextureLoader(std::make_unique<WebTextureLoader>(context_));
    installTextRenderer(std::make_unique<WebTextRenderer>(context_));
    installServices(std::make_unique<WebPlatformServices>(config_.unattended));
    installAudio(makeAudioEngine(config_.audio ? createWebAudioBackend() : nullptr, config_.audio,
                                 "the browser has no Web Audio", engine_.files()));

    log(LogLevel::Info, "platform: web page, canvas %.0fx%.0f", frame_.width, frame_.height);
    return true;
}

WebPlatform::~WebPlatform() {
    // Only a loop still ours: another platform's may run by now.
    if (loopFrame_) emscripten_cancel_main_loop();
    // What is still ours goes back before the context its pictures use.
    withdraw();
    // Pictures still held by nodes must not touch the context after this.
    if (context_->alive) emscripten_webgl_destroy_context(context_->handle);
    context_->alive = false;
    context_->gone = true;
    if (g_platform == this) g_platform = nullptr;
}

namespace {

// The canvas's backing store as the page shows it: its CSS size times the
// screen's pixel ratio, or one pixel a CSS pixel without WebGL, where every
// pixel is the program's own work (the browser stretches the canvas) and one
// at 2x costs four.
Size canvasPixels(const std::string& canvas, bool canvas2d) {
    double cssW = 0, cssH = 0, ratio = 1;
    nz_web_canvas_css_size(canvas.c_str(), &cssW, &cssH, &ratio);
    if (canvas2d) ratio = std::min(ratio, 1.0);
    return Size(float(std::max(1L, std::lround(cssW * ratio))), float(std::max(1L, std::lround(cssH * ratio))));
}

// Gives the canvas that size where it has another: a WebGL canvas resized
// waits for the browser's graphics process, even to the size it had.
void sizeCanvas(const std::string& canvas, const Size& size) {
    const int w = int(size.width), h = int(size.height);
    int shownW = 0, shownH = 0;
    emscripten_get_canvas_element_size(canvas.c_str(), &shownW, &shownH);
    if (shownW != w || shownH != h) emscripten_set_canvas_element_size(canvas.c_str(), w, h);
}

}  // namespace

void WebPlatform::openGraphicsAhead(const std::string& canvas) {
    if (nz_web_webgl_lost()) return;
    // At the size the first frame will want, so that the context is not
    // resized in it.
    sizeCanvas(canvas, canvasPixels(canvas, false));
    openWebGlAhead(canvas);
}

void WebPlatform::keepCanvasSize() {
    const Size size = canvasPixels(config_.canvas, context_->canvas2d);
    if (size == frame_) return;
    sizeCanvas(config_.canvas, size);
    ++context_->resizes;
    frame_ = size;
    if (View* view = engine_.sceneManager().getView()) {
        // Touch points already queued were measured on the old canvas.
        view->setFrameSize(frame_);
        log(LogLevel::Debug, "canvas resized to %.0fx%.0f", size.width, size.height);
    }
}

Size WebPlatform::frameSize() const { return frame_; }

void WebPlatform::queueTouch(int phase, float x, float y) { events_.push_back({PageEvent::Touch, phase, x, y, 0}); }
void WebPlatform::queueKey(int code, bool pressed) { events_.push_back({PageEvent::Key, pressed ? 1 : 0, 0, 0, code}); }
void WebPlatform::queueLifecycle(bool hidden) { events_.push_back({PageEvent::Lifecycle, hidden ? 1 : 0, 0, 0, 0}); }

bool WebPlatform::pollEvents(Application* app) {
    keepCanvasSize();
    while (!events_.empty()) {
        const PageEvent e = events_.front();
        events_.pop_front();
        switch (e.kind) {
            case PageEvent::Touch: {
                if (config_.unattended || background_) break;
                const TouchPhase phase = touchPhase(e.phase);
                if (phase == TouchPhase::Began) {
                    if (touchDown_) break;
                    touchDown_ = true;
                } else if (!touchDown_) {
                    break;
                }
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touchDown_ = false;
                engine_.queueTouch(phase, Vec2(e.x * frame_.width, e.y * frame_.height), 0);
                break;
            }
            case PageEvent::Key:
                if (!config_.unattended && !background_) engine_.queueKey(e.code, e.phase != 0);
                break;
            case PageEvent::Lifecycle:
                if (config_.unattended || (e.phase != 0) == background_) break;
                background_ = e.phase != 0;
                if (background_) {
                    if (touchDown_) engine_.queueTouch(TouchPhase::Cancelled, Vec2(), 0);
                    touchDown_ = false;
                    if (app) app->applicationDidEnterBackground();
                } else if (app) {
                    app->applicationWillEnterForeground();
                }
                break;
        }
    }
    return true;
}

void WebPlatform::frameTick() {
    const double started = emscripten_get_now();
    bool going = loopFrame_ != nullptr;
    if (config_.unattended) {
        // As many frames as fit in a slice of this animation frame, so that a
        // long script plays in a fraction of its time and the page stays
        // alive. Nobody sees those frames: only the slice's last is drawn,
        // to show where the run is (screenshots draw their own).
        engine_.setRenderingEnabled(false);
        while (going && emscripten_get_now() - started < kUnattendedSliceMs) going = loopFrame_();
        engine_.setRenderingEnabled(true);
        if (going) engine_.render();
    } else {
        // Fixed steps paced to the clock; the display may be slower or faster.
        // Only the last step of an animation frame is drawn: the display
        // shows no other, and drawing them all made a slow frame slower
        // still (four draws where one was late).
        const int due = pacer_.due(started / 1000.0);
        for (int steps = 0; going && steps < due; ++steps) {
            engine_.setRenderingEnabled(steps == due - 1);
            going = loopFrame_();
            pacer_.stepped();
        }
        engine_.setRenderingEnabled(true);
        pacer_.settle(started / 1000.0);
    }
    if (frameCost_) frameCost_(emscripten_get_now() - started, context_->frameDraws, context_->framePut);
    if (going) return;
    emscripten_cancel_main_loop();
    loopFrame_ = nullptr;
    std::function<void()> finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished();
}

void WebPlatform::runFrameLoop(std::function<bool()> frame, std::function<void()> finished) {
    loopFrame_ = std::move(frame);
    finished_ = std::move(finished);
    pacer_ = FixedStepPacer(engine_.frameStep(), kMaxStepsPerFrame);
    pacer_.start(emscripten_get_now() / 1000.0);
    // Every animation frame of the browser; this returns at once.
    emscripten_set_main_loop_arg([](void* p) { static_cast<WebPlatform*>(p)->frameTick(); }, this, 0, 0);
}

bool WebPlatform::saveScreenshot(const std::string& path) {
    const int w = config_.screenshotWidth, h = config_.screenshotHeight;
    FramePicture picture;
    if (!renderPicture(w, h, &picture)) {
        log(LogLevel::Warning, "screenshot %s: no %dx%d picture could be drawn", path.c_str(), w, h);
        return false;
    }
    return nz_web_keep_screenshot(path.c_str(), picture.rgba.data(), picture.width, picture.height) != 0;
}

void WebPlatform::gameEnded() { nz_web_game_ended(); }

}  // namespace engine

// The page's listeners call these (web_page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void nz_web_touch(int phase, double x, double y) {
    if (engine::g_platform) engine::g_platform->queueTouch(phase, float(x), float(y));
}

EMSCRIPTEN_KEEPALIVE void nz_web_key(int code, int pressed) {
    if (engine::g_platform) engine::g_platform->queueKey(code, pressed != 0);
}

EMSCRIPTEN_KEEPALIVE void nz_web_lifecycle(int hidden) {
    if (engine::g_platform) engine::g_platform->queueLifecycle(hidden != 0);
}

// A line of the page's JavaScript into the engine's log; takes `text`.
EMSCRIPTEN_KEEPALIVE void nz_web_log_line(int level, char* text) {
    if (!text) return;
    engine::log(level >= 3 ? engine::LogLevel::Error : level == 2 ? engine::LogLevel::Warning : engine::LogLevel::Info,
                "%s", text);
    std::free(text);
}

}  // extern "C"
