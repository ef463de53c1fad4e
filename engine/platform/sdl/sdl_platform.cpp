#include "engine/platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/sdl_mixer/sdl_mixer_audio.h"
#include "engine/platform/sdl/sdl_services.h"
#include "engine/platform/sdl/sdl_text_renderer.h"
#include "engine/platform/sdl/sdl_texture_loader.h"

namespace engine {

namespace {

// A graphics device OpenGL could draw with. Without one, Mesa's OpenGL is
// a software rasteriser. A user's explicit renderer driver or a request for
// software OpenGL is taken as they stand.
bool hasGraphicsDevice() {
    if (std::getenv("SDL_RENDER_DRIVER")) return true;
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return false;
    for (int n = 128; n < 136; ++n) {
        const std::string node = "/dev/dri/renderD" + std::to_string(n);
        if (access(node.c_str(), R_OK | W_OK) == 0) return true;
    }
    return false;
}
}  // namespace

bool parseRendererChoice(const std::string& text, RendererChoice* choice) {
    if (text == "auto") {
        *choice = RendererChoice::Automatic;
    } else if (text == "gl") {
        *choice = RendererChoice::Accelerated;
    } else if (text == "software") {
        *choice = RendererChoice::Software;
    } else {
        return false;
    }
    return true;
}

std::string preferencePath(const std::string& organisation, const std::string& program, const std::string& file) {
    char* folder = SDL_GetPrefPath(organisation.c_str(), program.c_str());
    if (!folder) return std::string();
    std::string path = std::string(folder) + file;
    SDL_free(folder);
    return path;
}

namespace {
unsigned workerThreads() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return std::min(4u, cores - 1);
}
}  // namespace

SdlPlatform::SdlPlatform(const SdlPlatformConfig& config, Engine& engine)
    : PlatformBase(engine), config_(config), engine_(engine), workers_(workerThreads()) {}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlPlatformConfig& config, Engine& engine) {
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform(config, engine));
    if (!platform->claim("SDL") || !platform->start()) return nullptr;
    return platform;
}

bool SdlPlatform::start() {
    if (config_.unattended) {
        // A test or scripted run may have picked drivers already: keep them.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // The mouse is our one touch; SDL must not also turn it into fingers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log(LogLevel::Error, "platform: SDL video does not start (%s)", SDL_GetError());
        return false;
    }
    videoStarted_ = true;

    // The application says what its drawing surface needs; it counts for an
    // OpenGL window, made from these attributes.
    if (Application* app = Application::getInstance()) app->initGLContextAttrs();
    const GLContextAttrs attrs = Application::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);

    // At the device's own pixels where the desktop scales windows, so that
    // the pictures can be as sharp as the screen (frameSize() stays in the
    // window's units, as the input comes).
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config_.width,
                               config_.height, flags);
    if (!window_) {
        log(LogLevel::Error, "platform: no window opens (%s)", SDL_GetError());
        return false;
    }

    software_ = config_.renderer == RendererChoice::Software ||
                (config_.renderer == RendererChoice::Automatic && !config_.unattended && !hasGraphicsDevice());
    if (software_) {
        // The window's pixels are ours; SDL must not back them with OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window_)) {
            // A video driver without window pixels of its own: OpenGL it is.
            log(LogLevel::Warning, "platform: the window has no pixels of its own (%s): drawing with OpenGL",
                SDL_GetError());
            software_ = false;
        }
    }
    if (software_) {
        context_->software = true;
        rendererName_ = "software compositor";
        installRenderer(std::make_unique<SdlSoftwareRenderer>(window_));
    } else {
        Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        // A window is paced by the display; an unattended run goes as fast as it can.
        if (!config_.unattended) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
        context_->renderer = SDL_CreateRenderer(window_, -1, rendererFlags);
        accelerated_ = context_->renderer != nullptr;
        if (!context_->renderer) {
            log(LogLevel::Warning, "platform: no accelerated renderer (%s): drawing with the software renderer",
                SDL_GetError());
            context_->renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        if (!context_->renderer) {
            log(LogLevel::Error, "platform: no renderer at all (%s)", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(context_->renderer, &info);
        rendererName_ = info.name ? info.name : "?";
        installRenderer(std::make_unique<SdlRenderer>(context_, window_, config_.unattended));
    }
    IMG_Init(IMG_INIT_PNG);

    installTextureLoader(std::make_unique<SdlTextureLoader>(context_), pixelDensity());
    installWorkers();
    installTextRenderer(std::make_unique<SdlTextRenderer>(context_, engine_.files()));
    installServices(std::make_unique<SdlPlatformServices>(config_.unattended));
    installAudio(makeAudioEngine(config_.audio ? createSdlMixerAudioBackend() : nullptr, config_.audio,
                                 "no sound device", engine_.files()));

    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    log(LogLevel::Info, "platform: %s video, %s renderer%s, window %dx%d", SDL_GetCurrentVideoDriver(),
        rendererName_.c_str(), accelerated_ || software_ ? "" : " (software)", w, h);
    return true;
}

SdlPlatform::~SdlPlatform() {
    // The services still ours go back to the engine's null kinds first:
    // they draw into the renderer and window destroyed here.
    withdraw();
    if (context_->renderer) SDL_DestroyRenderer(context_->renderer);
    context_->renderer = nullptr;  // textures still held by nodes were freed with it
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SdlRenderer* SdlPlatform::renderer() const {
    if (software_) return nullptr;
    return static_cast<SdlRenderer*>(ownRenderer());
}

SdlSoftwareRenderer* SdlPlatform::softwareRenderer() const {
    if (!software_) return nullptr;
    return static_cast<SdlSoftwareRenderer*>(ownRenderer());
}

Size SdlPlatform::frameSize() const {
    int w = config_.width, h = config_.height;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(float(w), float(h));
}

float SdlPlatform::pixelDensity() const {
    int w = 0, h = 0, drawnW = 0, drawnH = 0;
    if (!window_ || !context_->renderer) return 1.f;  // the compositor draws the window's own pixels
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || SDL_GetRendererOutputSize(context_->renderer, &drawnW, &drawnH) != 0 || drawnW <= 0) return 1.f;
    return float(drawnW) / float(w);
}

bool SdlPlatform::saveScreenshot(const std::string& path) {
    FramePicture picture;
    if (!renderPicture(config_.screenshotWidth, config_.screenshotHeight, &picture)) {
        log(LogLevel::Warning, "screenshot %s: no frame has been drawn yet", path.c_str());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.rgba.data(), picture.width, picture.height, 32,
                                                              picture.width * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log(LogLevel::Warning, "screenshot %s: %s", path.c_str(), SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return ok;
}

void SdlPlatform::runFrameLoop(std::function<bool()> frame, std::function<void()> finished) {
    if (config_.unattended) {
        while (frame()) {
        }
    } else {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point origin = Clock::now();
        const auto seconds = [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
        FixedStepPacer pacer(engine_.frameStep(), 1);
        pacer.start(seconds());
        for (;;) {
            const double wait = pacer.untilNext(seconds());
            if (wait > 0) {
                // Short naps, so that a frame starts close to its time.
                std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.004)));
                continue;
            }
            if (!frame()) break;
            pacer.stepped();
            pacer.settle(seconds());
        }
    }
    if (finished) finished();
}

bool SdlPlatform::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPlatform::setFullscreen(bool on) {
    if (!window_ || on == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log(LogLevel::Warning, "platform: fullscreen %s refused (%s)", on ? "on" : "off", SDL_GetError());
}

}  // namespace engine
