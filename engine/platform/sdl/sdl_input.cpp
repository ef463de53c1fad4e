// Input and lifecycle: SDL events into the engine's input queue and the
// application's lifecycle callbacks.
//
// The left mouse button is touch 0 (down, motion while down, up); SDL
// fingers are touches 1, 2, ... in the order they land, placed by their
// normalised position on the frame. Escape, Backspace and the Android back
// key are the Back key; other keys keep their SDL key codes. Minimising or
// hiding the window is going to the background, restoring or showing it
// coming back (each reported once per real change); going to the background
// cancels the touches in progress so that no button stays pressed.
// Limitations: key repeats are dropped; F11 is kept for fullscreen.
// Dependencies: SDL2.
#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {

namespace {

int engineKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return kKeyBack;
        default: break;
    }
    // Keys the engine cannot tell apart from "none" or from Back are dropped.
    if (key <= 0 || key == kKeyBack) return 0;
    return static_cast<int>(key);
}

}  // namespace

Vec2 SdlPlatform::windowToView(float x, float y) const {
    const Size window = frameSize();
    Size frame = window;
    if (View* view = engine_.sceneManager().getView()) frame = view->getFrameSize();
    if (window.width <= 0 || window.height <= 0) return Vec2(x, y);
    return Vec2(x * frame.width / window.width, y * frame.height / window.height);
}

Vec2 SdlPlatform::normalizedToView(float x, float y) const {
    Size frame = frameSize();
    if (View* view = engine_.sceneManager().getView()) frame = view->getFrameSize();
    return Vec2(x * frame.width, y * frame.height);
}

void SdlPlatform::cancelTouches() {
    if (mouseDown_) engine_.queueTouch(TouchPhase::Cancelled, Vec2(), 0);
    mouseDown_ = false;
    for (const auto& kv : fingers_) engine_.queueTouch(TouchPhase::Cancelled, Vec2(), kv.second);
    fingers_.clear();
}

void SdlPlatform::enterBackground(Application* app) {
    if (background_) return;
    background_ = true;
    cancelTouches();
    if (app) app->applicationDidEnterBackground();
}

void SdlPlatform::enterForeground(Application* app) {
    if (!background_) return;
    background_ = false;
    if (app) app->applicationWillEnterForeground();
}

bool SdlPlatform::pollEvents(Application* app) {
    bool keepRunning = true;
    SDL_Event event;
    while (keepRunning && SDL_PollEvent(&event)) handle(event, app, &keepRunning);
    return keepRunning;
}

void SdlPlatform::handle(const SDL_Event& e, Application* app, bool* keepRunning) {
    switch (e.type) {
        case SDL_QUIT: *keepRunning = false; break;

        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            mouseDown_ = true;
            engine_.queueTouch(TouchPhase::Began, windowToView(float(e.button.x), float(e.button.y)), 0);
            break;
        case SDL_MOUSEMOTION:
            if (!mouseDown_ || e.motion.which == SDL_TOUCH_MOUSEID) break;
            engine_.queueTouch(TouchPhase::Moved, windowToView(float(e.motion.x), float(e.motion.y)), 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseDown_ = false;
            engine_.queueTouch(TouchPhase::Ended, windowToView(float(e.button.x), float(e.button.y)), 0);
            break;

        case SDL_FINGERDOWN: {
            const int id = nextFinger_++;
            fingers_[static_cast<long long>(e.tfinger.fingerId)] = id;
            engine_.queueTouch(TouchPhase::Began, normalizedToView(e.tfinger.x, e.tfinger.y), id);
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
            if (it != fingers_.end())
                engine_.queueTouch(TouchPhase::Moved, normalizedToView(e.tfinger.x, e.tfinger.y), it->second);
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
            if (it == fingers_.end()) break;
            engine_.queueTouch(TouchPhase::Ended, normalizedToView(e.tfinger.x, e.tfinger.y), it->second);
            fingers_.erase(it);
            break;
        }

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const bool pressed = e.type == SDL_KEYDOWN;
            if (e.key.keysym.sym == SDLK_F11) {
                if (pressed) setFullscreen(!isFullscreen());
                break;
            }
            const int code = engineKeyCode(e.key.keysym.sym);
            if (code != 0) engine_.queueKey(code, pressed);
            break;
        }

        case SDL_APP_WILLENTERBACKGROUND: enterBackground(app); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(app); break;

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: *keepRunning = false; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: enterBackground(app); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: enterForeground(app); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // What the window showed was lost: the kept frame goes to it whole.
                    if (SdlSoftwareRenderer* soft = softwareRenderer()) soft->windowExposed();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (View* view = engine_.sceneManager().getView()) {
                        const Size frame = frameSize();
                        view->setFrameSize(frame);
                        engine_.textureCache().setPixelDensity(pixelDensity());
                        log(LogLevel::Debug, "window resized to %.0fx%.0f", frame.width, frame.height);
                    }
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

}  // namespace engine
