// What every real platform does the same way around its own window or page:
// one of its kind at a time, the services it puts into the engine and takes
// back when it goes, the fixed-step pacing of its frame loop, and the frame
// read back through the engine.
//
// A platform derives from PlatformBase, claims its kind in create(), and
// installs its backends through install*. The engine records which
// platform installed each service; when the platform goes, every service it
// still owns is handed back to its null kind, and one the engine has since
// replaced (or an engine that has ended first) is left alone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/platform.h"
#include "engine/core/render.h"

namespace engine {

// Paces fixed steps of the engine's clock to a wall clock (seconds).
// Steps are due one step apart from start(); at most `maxSteps` are run for
// one call of due(), and after a stall of more than kStallSteps the pacer
// starts again from now rather than racing to catch up.
class FixedStepPacer {
public:
    static constexpr int kStallSteps = 5;
    FixedStepPacer(double step, int maxSteps) : step_(step), maxSteps_(maxSteps) {}
    void start(double now) { next_ = now; }
    // How many steps are due at `now`: 0 while the next is still ahead.
    int due(double now) const;
    // Seconds until the next step is due (0 or less: due).
    double untilNext(double now) const { return next_ - now; }
    void stepped() { next_ += step_; }
    // After the steps of a call: forgets a stall.
    void settle(double now) {
        if (now - next_ > kStallSteps * step_) next_ = now;
    }

private:
    double step_;
    int maxSteps_;
    double next_ = 0;
};

class PlatformBase : public Platform {
public:
    ~PlatformBase() override;
    PlatformBase(const PlatformBase&) = delete;
    PlatformBase& operator=(const PlatformBase&) = delete;

    // The engine's picture of the frame at the frame's own size
    // (Engine::renderPicture), with one log line when there is none.
    bool readFrame(std::vector<uint8_t>* rgba, int* width, int* height) override;

protected:
    explicit PlatformBase(Engine& engine);

    // One platform of a kind at a time: false (with one log line) while
    // another of `kind` holds it. Held until this platform goes.
    bool claim(const char* kind);

    // Each puts the backend into the engine as this platform's own.
    void installRenderer(std::unique_ptr<Renderer> renderer);
    void installTextureLoader(std::unique_ptr<TextureLoader> loader, float pixelDensity = 1.f);
    void installTextRenderer(std::unique_ptr<TextRenderer> text);
    void installServices(std::unique_ptr<PlatformServices> services);
    void installAudio(std::unique_ptr<AudioEngine> audio);
    void installWorkers();

    // Hands back now what is still ours (the base's destructor would, but a
    // platform's own destructor frees what those services draw with).
    void withdraw();

    // Engine::renderPicture of the engine this platform runs in; false
    // once that engine has ended.
    bool renderPicture(int width, int height, FramePicture* out);

    // The renderer this platform installed, while the engine still draws
    // with it; null otherwise.
    Renderer* ownRenderer() const;

private:
    friend class Engine;
    Engine* installedIn_;  // null once that engine has ended
    const char* claimed_ = nullptr;
};

}  // namespace engine
