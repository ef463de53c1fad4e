// A real engine on the SDL platform, headless (offscreen video through EGL,
// dummy audio), with pictures of known shape written for the test, and the
// comparison of frames against stored reference pictures.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace nz::platformtest {

constexpr engine::Color3B kSky{0x84, 0xCC, 0xF0};
constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline std::string dataDir() { return std::string(NZ_SOURCE_DIR) + "/tests/engine/platform/data"; }
inline std::string referenceDir() { return std::string(NZ_SOURCE_DIR) + "/tests/engine/platform/reference"; }

inline SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

inline void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, a));
}

// "arrow.png", 64 x 48: red, a blue right third, a green top band, so that
// a turn, a flip or a swapped axis all show. "dot.png", 16 x 16: a soft
// white disc for particles.
inline void writeTestPictures(const std::string& dir) {
    SDL_Surface* arrow = newSurface(64, 48);
    fill(arrow, 0, 0, 64, 48, 220, 40, 40);
    fill(arrow, 43, 0, 21, 48, 40, 60, 220);
    fill(arrow, 0, 0, 64, 10, 40, 180, 60);
    IMG_SavePNG(arrow, (dir + "/arrow.png").c_str());
    SDL_FreeSurface(arrow);

    SDL_Surface* dot = newSurface(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = (float(x) - 7.5f) / 8.f, dy = (float(y) - 7.5f) / 8.f;
            const float k = 1.f - (dx * dx + dy * dy);
            fill(dot, x, y, 1, 1, 255, 255, 255, Uint8(k > 0 ? 255.f * k : 0.f));
        }
    IMG_SavePNG(dot, (dir + "/dot.png").c_str());
    SDL_FreeSurface(dot);
}

class SdlTest : public ::testing::Test {
protected:
    // Window (frame) size and design size; a test may reopen with others.
    void open(int frameW, int frameH, float designW, float designH) {
        close();
        engine_ = std::make_unique<engine::Engine>();
        engine_->seed(3);
        engine::SdlPlatformConfig config;
        config.unattended = true;
        config.audio = false;
        config.width = frameW;
        config.height = frameH;
        config.renderer = rendererChoice_;
        platform_ = engine::SdlPlatform::create(config, *engine_);
        ASSERT_NE(platform_, nullptr);
        engine::View* view = engine::View::create("test", platform_->frameSize());
        view->setDesignResolutionSize(designW, designH, engine::ResolutionPolicy::ExactFit);
        engine_->sceneManager().setView(view);
        // The game's sky behind the scenes, as the reference pictures show.
        engine_->sceneManager().setClearColor(kSky);
        char pattern[] = "/tmp/nz-sdl-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        writeTestPictures(tmp_);
        engine_->files().setSearchPaths({tmp_, dataDir()});
        // Whatever the window sent on opening is not the test's.
        platform_->pollEvents(nullptr);
    }
    void close() {
        if (engine_) engine_->sceneManager().purge();
        platform_.reset();
        engine_.reset();
        if (!tmp_.empty()) std::system(("rm -rf '" + tmp_ + "'").c_str());
        tmp_.clear();
    }
    // Lets the platform go first, the engine staying.
    void closePlatformOnly() { platform_.reset(); }
    void SetUp() override { open(256, 192, 512, 384); }
    void TearDown() override { close(); }

    engine::Engine& eng() { return *engine_; }
    engine::SdlPlatform& platform() { return *platform_; }
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        eng().sceneManager().runWithScene(scene);
        eng().tick();
        return scene;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng().tick();
    }

    struct Frame {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    };
    Frame grab() {
        Frame f;
        EXPECT_TRUE(platform().readFrame(&f.rgba, &f.w, &f.h));
        return f;
    }

    // Compares the last frame with reference/<name>.png: at most 0.5 % of
    // the pixels may differ by more than 40 in a channel (edges rasterised a
    // little differently). NZ_UPDATE_REFERENCES=1 writes the reference.
    // With `slack` 1 a pixel may match any of its neighbours in the
    // reference instead (another rasteriser, edges a fraction of a pixel off).
    void expectMatchesReference(const std::string& name, int slack = 0) {
        const Frame f = grab();
        const std::string ref = referenceDir() + "/" + name + ".png";
        SDL_Surface* actual = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(f.rgba.data()), f.w, f.h, 32,
                                                                 f.w * 4, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(actual, nullptr);
        const char* update = std::getenv("NZ_UPDATE_REFERENCES");
        if (update && std::string(update) == "1") {
            EXPECT_EQ(IMG_SavePNG(actual, ref.c_str()), 0);
            SDL_FreeSurface(actual);
            std::printf("wrote reference %s\n", ref.c_str());
            return;
        }
        SDL_Surface* loaded = IMG_Load(ref.c_str());
        ASSERT_NE(loaded, nullptr) << "no reference " << ref << " (run with NZ_UPDATE_REFERENCES=1)";
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(expected->w, f.w);
        ASSERT_EQ(expected->h, f.h);
        auto differs = [&](const uint8_t* a, int x, int y) {
            const uint8_t* e = static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch + x * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[c]) - int(e[c])));
            return worst > 40;
        };
        long off = 0;
        for (int y = 0; y < f.h; ++y) {
            for (int x = 0; x < f.w; ++x) {
                bool matched = false;
                for (int dy = -slack; dy <= slack && !matched; ++dy)
                    for (int dx = -slack; dx <= slack && !matched; ++dx) {
                        const int ex = x + dx, ey = y + dy;
                        matched = ex >= 0 && ey >= 0 && ex < f.w && ey < f.h && !differs(f.at(x, y), ex, ey);
                    }
                if (!matched) ++off;
            }
        }
        SDL_FreeSurface(expected);
        const long allowed = long(f.w) * f.h / 200;
        if (off > allowed) {
            const std::string out = std::string(NZ_BINARY_DIR) + "/" + name + ".actual.png";
            IMG_SavePNG(actual, out.c_str());
            ADD_FAILURE() << name << ": " << off << " pixels differ (allowed " << allowed << "); frame written to "
                          << out;
        }
        SDL_FreeSurface(actual);
    }

    std::string tmp_;
    // Set before SetUp to draw with the software compositor.
    engine::RendererChoice rendererChoice_ = engine::RendererChoice::Accelerated;

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::SdlPlatform> platform_;
};

}  // namespace nz::platformtest
