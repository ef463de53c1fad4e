// Frame cost of each of the four screens on the real engine and the SDL
// platform, headless (offscreen video driver, OpenGL through EGL, dummy audio):
// one frame is input, actions, timers, scene change, drawing and handing the
// frame's commands to the driver. Each screen is reached as a child reaches it
// (a tap on the menu), played while measured, and timed frame by frame over
// 600 frames; the counters give the median, the 99th percentile and the worst
// frame in milliseconds. The frame cost leaves out the time a frame waits for
// the driver to finish rasterising older frames (the renderer bounds that
// backlog); with_fill_median_ms keeps it in: what the software rasteriser
// costs a frame on this machine.
//
// BM_FullPlayMemory plays every activity twice and reports the heap in use and
// the resident set on the menu before and after, for the growth figure.
//
// The renderer is OpenGL (SDL's choice of driver unless SDL_RENDER_DRIVER names
// one: opengl, opengles2, software) or, with NZ_RENDERER=software, the game's
// software compositor, whose frame cost includes all its drawing: that is how
// the renderers are compared side by side.
// Figures and commands are in docs/performance.md.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "host/desktop/desktop_host.h"
#include "host/start/game_start.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMeasuredFrames = 600;

engine::Node* findNode(engine::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findNode(child, name)) return found;
    }
    return nullptr;
}

// A line of /proc/self/status in KiB ("VmRSS:", "RssAnon:", "RssFile:").
long statusKiB(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0) kib = std::atol(line + n);
    }
    std::fclose(f);
    return kib;
}
long residentKiB() { return statusKiB("VmRSS:"); }

engine::RendererChoice benchRenderer() {
    engine::RendererChoice choice = engine::RendererChoice::Automatic;
    if (const char* name = std::getenv("NZ_RENDERER")) engine::parseRendererChoice(name, &choice);
    return choice;
}

double heapInUseMiB() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The game as the desktop program starts it, headless, on a store in memory.
class Game {
public:
    Game() : host_("", platformConfig()) {
        // One rasteriser thread unless told otherwise: with one per core the
        // driver's threads fight the frame loop for the CPU and the tail grows.
        setenv("LP_NUM_THREADS", "1", 0);
        engine::setLogLevel(engine::LogLevel::Warning);
        numberzoo::GameStartConfig start;
        start.assets = NZ_ASSET_DIR;
        platform_ = numberzoo::startGame(eng_, start, host_);
        if (!platform_) return;
        frames(60);
    }
    ~Game() {
        if (platform_) numberzoo::stopGame(eng_, std::move(platform_));
    }
    bool ok() const { return platform_ != nullptr; }
    const std::string& rendererName() const { return sdl().rendererName(); }
    double driverWait() const { return sdl().renderer() ? sdl().renderer()->driverWait() : 0.0; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng_.tick();
    }
    void touch(engine::TouchPhase phase, engine::Vec2 design) {
        eng_.queueTouch(phase, eng_.sceneManager().getView()->convertToView(design));
    }
    void tap(engine::Vec2 design) {
        touch(engine::TouchPhase::Began, design);
        eng_.tick();
        touch(engine::TouchPhase::Ended, design);
        eng_.tick();
    }
    engine::Node* node(const std::string& name) { return findNode(eng_.sceneManager().getRunningScene(), name); }
    engine::Vec2 worldPosition(engine::Node* n) {
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    }

    // The menu buttons, in design points; then the slide-in and the first unlock.
    void open(const std::string& activity) {
        if (activity == "LearnNumbers") tap({900, 660});
        if (activity == "LearnJigsawNumber") tap({900, 500});
        if (activity == "LearnJigsawPuzzle") tap({900, 340});
        frames(150);
    }
    void back() {
        tap({70, 710});
        frames(90);
    }

    // One frame of play in the activity on screen; `i` counts frames.
    void play(const std::string& activity, int i) {
        if (activity == "LearnNumbers") {
            if (i == 0) touch(engine::TouchPhase::Began, {512, 150});  // play: the numbers run on by themselves
            if (i == 1) touch(engine::TouchPhase::Ended, {512, 150});
        } else if (activity == "LearnJigsawNumber") {
            // Drag the coloured number onto its twin over half a second, every 1.5 s.
            const int phase = i % 90;
            if (phase == 0) {
                dragged_ = node("Drag_Label");
                engine::Node* target = node("Target_Label");
                if (dragged_ && target) {
                    from_ = worldPosition(dragged_);
                    to_ = worldPosition(target) - engine::Vec2(0, 60);
                    touch(engine::TouchPhase::Began, from_);
                } else {
                    dragged_ = nullptr;
                }
            } else if (dragged_ && phase <= 30) {
                const float t = float(phase) / 30.f;
                touch(phase < 30 ? engine::TouchPhase::Moved : engine::TouchPhase::Ended, from_ + (to_ - from_) * t);
                if (phase == 30) dragged_ = nullptr;
            }
        } else if (activity == "LearnJigsawPuzzle") {
            // Tap the two matching tiles, a new round every 2 s.
            const int phase = i % 120;
            for (int k = 1; k <= 2; ++k) {
                if (phase != k * 20 && phase != k * 20 + 1) continue;
                if (engine::Node* tile = node("Number_Tile[" + std::to_string(k) + "]"))
                    touch(phase == k * 20 ? engine::TouchPhase::Began : engine::TouchPhase::Ended, worldPosition(tile));
            }
        }
        eng_.tick();
    }

private:
    static engine::SdlPlatformConfig platformConfig() {
        engine::SdlPlatformConfig config;
        config.unattended = true;
        config.renderer = benchRenderer();
        return config;
    }
    engine::SdlPlatform& sdl() const { return *host_.platform(); }

    numberzoo::DesktopHost host_;
    engine::Engine eng_;
    std::unique_ptr<engine::Platform> platform_;
    engine::Node* dragged_ = nullptr;
    engine::Vec2 from_, to_;
};

void reportFrames(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

void BM_SceneFrame(benchmark::State& state, const std::string& activity) {
    Game game;
    if (!game.ok()) {
        state.SkipWithError("no SDL platform");
        return;
    }
    state.SetLabel(game.rendererName());
    if (activity != "MainScreen") game.open(activity);
    std::vector<double> ms, withFill;
    ms.reserve(kMeasuredFrames);
    withFill.reserve(kMeasuredFrames);
    int i = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        game.play(activity, i++);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double own = std::max(0.0, seconds - game.driverWait());
        state.SetIterationTime(own);
        ms.push_back(own * 1000.0);
        withFill.push_back(seconds * 1000.0);
    }
    std::sort(withFill.begin(), withFill.end());
    if (!withFill.empty()) state.counters["with_fill_median_ms"] = withFill[withFill.size() / 2];
    reportFrames(state, std::move(ms));
}

// The engine's own yardstick: 40 sprites of 200 x 200 units, each turning
// and drawn with its full transform, on a 1024 x 768 design view, headless.
void BM_FortySprites(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "1", 0);
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::Engine eng;
    eng.files().setSearchPaths({NZ_ASSET_DIR});
    engine::SdlPlatformConfig config;
    config.unattended = true;
    config.renderer = benchRenderer();
    std::unique_ptr<engine::SdlPlatform> platform = engine::SdlPlatform::create(config, eng);
    if (!platform) {
        state.SkipWithError("no SDL platform");
        return;
    }
    state.SetLabel(platform->rendererName());
    engine::View* view = engine::View::create("bench", platform->frameSize());
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    eng.sceneManager().setView(view);
    eng.sceneManager().setClearColor(engine::Color3B(0x84, 0xCC, 0xF0));
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; i < 40; ++i) {
        engine::Sprite* sprite = engine::Sprite::create("mainscreen_animal" + std::to_string(i % 8 + 1) + ".png");
        const engine::Size size = sprite->getContentSize();
        sprite->setScale(200.f / size.width, 200.f / size.height);
        sprite->setPosition(80.f + float(i % 8) * 120.f, 100.f + float(i / 8) * 140.f);
        sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.f + float(i % 5), 360.f)));
        scene->addChild(sprite);
    }
    eng.sceneManager().runWithScene(scene);
    for (int i = 0; i < 60; ++i) eng.tick();
    std::vector<double> ms;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        eng.tick();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double own = std::max(0.0, seconds - (platform->renderer() ? platform->renderer()->driverWait() : 0.0));
        state.SetIterationTime(own);
        ms.push_back(own * 1000.0);
    }
    eng.sceneManager().purge();
    platform.reset();
    reportFrames(state, std::move(ms));
}

BENCHMARK(BM_FortySprites)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrame, MainScreen, std::string("MainScreen"))->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrame, LearnNumbers, std::string("LearnNumbers"))->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrame, LearnJigsawNumber, std::string("LearnJigsawNumber"))->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrame, LearnJigsawPuzzle, std::string("LearnJigsawPuzzle"))->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ten seconds on the menu, then every activity played for ten seconds and
// left by its back button, twice over, back on the menu for ten seconds.
void BM_FullPlayMemory(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        if (!game.ok()) {
            state.SkipWithError("no SDL platform");
            return;
        }
        game.frames(600);
        malloc_trim(0);
        const double heapMenu = heapInUseMiB();
        const long rssMenu = residentKiB();
        const long fileMenu = statusKiB("RssFile:");
        double heapAfterFirst = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* activity : {"LearnNumbers", "LearnJigsawNumber", "LearnJigsawPuzzle"}) {
                game.open(activity);
                for (int i = 0; i < 600; ++i) game.play(activity, i);
                game.back();
            }
            game.frames(600);
            malloc_trim(0);
            if (pass == 0) heapAfterFirst = heapInUseMiB();
        }
        const double heapAfter = heapInUseMiB();
        const long rssAfter = residentKiB();
        state.counters["heap_menu_MiB"] = heapMenu;
        state.counters["heap_after_1_MiB"] = heapAfterFirst;
        state.counters["heap_after_2_MiB"] = heapAfter;
        state.counters["heap_growth_pct"] = 100.0 * (heapAfter - heapMenu) / heapMenu;
        state.counters["rss_menu_MiB"] = double(rssMenu) / 1024.0;
        state.counters["rss_after_MiB"] = double(rssAfter) / 1024.0;
        state.counters["rss_growth_pct"] = 100.0 * double(rssAfter - rssMenu) / double(rssMenu);
        // Of the growth, pages of files (the libraries and the font the activities bring in).
        state.counters["rss_file_growth_MiB"] = double(statusKiB("RssFile:") - fileMenu) / 1024.0;
    }
}
BENCHMARK(BM_FullPlayMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
