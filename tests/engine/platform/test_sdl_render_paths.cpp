// The renderer's two cost-saving paths: pictures without an alpha channel
// drawn without blending, and a window drawn straight into its back buffer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sdl_fixture.h"

namespace {

using engine::Sprite;
using nz::platformtest::SdlTest;

// "opaque.png", 32 x 32 solid red, stored without an alpha channel.
void writeOpaquePicture(const std::string& dir) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 0));
    IMG_SavePNG(s, (dir + "/opaque.png").c_str());
    SDL_FreeSurface(s);
}

class SdlRenderPaths : public SdlTest {
protected:
    // A red picture without alpha, 64 x 64 design units (32 x 32 pixels,
    // 84..116 across and 76..108 down) over the sky.
    Frame drawRed(uint8_t opacity) {
        writeOpaquePicture(tmp_);
        engine::Scene* scene = runScene();
        Sprite* red = Sprite::create("opaque.png");
        red->setPosition(200, 200);
        red->setScale(2.f);
        red->setOpacity(opacity);
        scene->addChild(red);
        frames(1);
        return grab();
    }
};

TEST_F(SdlRenderPaths, PictureWithoutAlphaCoversWhenOpaqueAndBlendsWhenFaded) {
    const Frame full = drawRed(255);
    const uint8_t* covered = full.at(100, 92);
    EXPECT_GT(covered[0], 240);
    EXPECT_LT(covered[1], 15);
    EXPECT_LT(covered[2], 15);

    // Half over the sky (132, 204, 240): a faded node still shows what is behind it.
    const Frame half = drawRed(128);
    const uint8_t* mixed = half.at(100, 92);
    EXPECT_NEAR(mixed[0], 194, 25);
    EXPECT_NEAR(mixed[1], 102, 25);
    EXPECT_NEAR(mixed[2], 120, 25);
}

TEST(SdlWindowRenderPath, WindowDrawnStraightIntoStillGivesItsLastFrame) {
    // A window (not headless) on the offscreen driver: drawn into its back
    // buffer until a read-back is asked for.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        engine::Engine eng;
        engine::SdlPlatformConfig config;
        config.audio = false;
        config.width = 256;
        config.height = 192;
        config.renderer = engine::RendererChoice::Accelerated;  // the OpenGL window path
        auto platform = engine::SdlPlatform::create(config, eng);
        ASSERT_NE(platform, nullptr);
        engine::View* view = engine::View::create("test", platform->frameSize());
        view->setDesignResolutionSize(512, 384, engine::ResolutionPolicy::ExactFit);
        eng.sceneManager().setView(view);
        eng.sceneManager().setClearColor(nz::platformtest::kSky);
        engine::Scene* scene = engine::Scene::create();
        eng.sceneManager().runWithScene(scene);
        eng.tick();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // A red square through the untextured path, 64 x 48 design units at (100, 300).
        struct Square : engine::Node {
            void draw(engine::Renderer& r, const engine::AffineTransform& m, float opacity) override {
                engine::drawQuad(r, nullptr, engine::Size(64, 48), m, engine::Color3B(230, 20, 20), opacity);
            }
        };
        auto* square = new Square();
        square->autorelease();
        square->setPosition(100, 300);
        scene->addChild(square);
        eng.tick();
        eng.tick();
        ASSERT_TRUE(platform->readFrame(&rgba, &w, &h));
        ASSERT_EQ(w, 256);
        ASSERT_EQ(h, 192);
        auto at = [&](int x, int y) { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
        EXPECT_GT(at(55, 35)[0], 180) << "the square, read back once the window switched to a target";
        EXPECT_GT(at(45, 35)[2], 200) << "the sky beside it";
        square->setPosition(300, 100);
        eng.tick();
        ASSERT_TRUE(platform->readFrame(&rgba, &w, &h));
        EXPECT_GT(at(45, 35)[2], 200) << "the next frame is read, not the first one kept";
        EXPECT_GT(at(155, 135)[0], 180);
        eng.sceneManager().purge();
        platform.reset();
    }
    if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
