// The browser platform: the page's canvas, WebGL, input and lifecycle, and
// the engine services built on the browser's own facilities.
//
// create() readies a WebGL 1 context on the canvas (made with the first
// frame; without WebGL the software compositor draws onto a 2D canvas),
// hooks the page's events (web_page.js) and installs into the engine:
// renderer, texture loader, text renderer, platform services and audio (the
// store is the host's choice: openWebStore). The canvas is kept at its CSS size times the
// device's pixel ratio (at most 1 without WebGL), and the view's frame size
// follows it. Input: pointer
// events of a finger, the mouse's main button or a pen are the one touch (id
// 0); further fingers are ignored while one is down. Escape, Backspace and
// the browser's own back are the Back key. The page hidden (visibilitychange,
// pagehide) is going to the background, shown again coming back; going to the
// background cancels the touch in progress.
// Limitations: one canvas and one platform per page; a page cannot close its
// tab, so when the game ends itself the host tells the platform (gameEnded:
// the browser's back leaves the page again) and shows the page its own
// "play again" picture.
// Dependencies: emscripten (html5.h, libGL), web_page.js and, for the
// services it installs, web_canvas2d.js, web_text.js, web_audio.js.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/platform.h"
#include "engine/core/platform_base.h"
#include "engine/platform/web/web_renderer.h"

namespace engine {

struct WebPlatformConfig {
    std::string canvas = "#canvas";  // CSS selector of the page's canvas
    // An unattended run: nobody plays it (a script). The page's own touches,
    // keys and visibility changes are not the game's, links never open, and
    // the loop runs as many frames as fit in each animation frame.
    bool unattended = false;
    bool audio = true;
    // Screenshots are this size whatever the canvas's (the size scripted
    // runs compare their pictures at).
    int screenshotWidth = 1024, screenshotHeight = 768;
};

class WebPlatform : public PlatformBase {
public:
    // Null, with one log line, when the canvas is missing.
    static std::unique_ptr<WebPlatform> create(const WebPlatformConfig& config, Engine& engine);
    // Makes the WebGL context of `canvas`, at the size the first frame will
    // give the canvas, before any platform is made: a tab's first context
    // waits for the browser's graphics process (about a tenth of a second),
    // which the page can have it do while it waits for its files rather than
    // in the game's first frame. The first platform on that canvas takes it.
    // Nothing where WebGL was lost for good in this tab or is not given.
    static void openGraphicsAhead(const std::string& canvas);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    const char* name() const override { return "web"; }
    Size frameSize() const override;
    bool pollEvents(Application* app) override;
    // On the browser's animation frames, returning at once: `frame` runs once
    // a fixed step (1/60 s) of the clock, at most four times an animation
    // frame, drawing only in the last; an unattended run calls it as often as
    // fits in 12 ms of each.
    void runFrameLoop(std::function<bool()> frame, std::function<void()> finished) override;
    // Hands the engine's picture of the frame (Engine::renderPicture), of the
    // configured screenshot size, to the page as its pixels (web_page.js):
    // the page keeps it as a PNG data URL.
    bool saveScreenshot(const std::string& path) override;

    // The game ended itself (the host decides when): the page shows
    // its "play again" picture, and the browser's back leaves the page again.
    void gameEnded();
    // Told what each animation frame's game work cost, in milliseconds.
    // After each animation frame: its game work in milliseconds, and what it
    // drew (WebGL draws, or the share of the 2D canvas it put).
    void setFrameCostHook(std::function<void(double, int, double)> hook) { frameCost_ = std::move(hook); }

    // From the page's listeners (web_page.js); a touch's x and y are 0..1
    // across and down the canvas.
    void queueTouch(int phase, float x, float y);
    void queueKey(int code, bool pressed);
    void queueLifecycle(bool hidden);

private:
    WebPlatform(const WebPlatformConfig& config, Engine& engine);
    bool start();
    void keepCanvasSize();
    void frameTick();

    struct PageEvent {
        enum Kind { Touch, Key, Lifecycle } kind;
        int phase;  // touch phase, or key pressed, or page hidden
        float x, y;
        int code;
    };

    WebPlatformConfig config_;
    Engine& engine_;
    std::shared_ptr<WebGlContext> context_ = std::make_shared<WebGlContext>();
    Size frame_;
    std::deque<PageEvent> events_;
    bool background_ = false;
    bool touchDown_ = false;
    std::function<bool()> loopFrame_;
    std::function<void()> finished_;
    std::function<void(double, int, double)> frameCost_;
    FixedStepPacer pacer_;
};

}  // namespace engine
