// The SDL platform's frame loop: headless as fast as it can, a window paced
// to the engine's frame step.
#include <chrono>
#include <cstdlib>
#include <string>

#include "sdl_fixture.h"

namespace nz::platformtest {
namespace {

TEST_F(SdlTest, HeadlessLoopTicksUntilTheFrameSaysStopThenFinishes) {
    runScene();
    // Counted from here, since the scene's set-up may already have moved the frame counter.
    const uint64_t start = eng().frameCount();
    int finished = 0;
    platform().runFrameLoop(
        [&] {
            if (!platform().pollEvents(nullptr)) return false;
            eng().tick();
            // The 30th tick makes the difference 30 and returns false, so the frame that says stop
            // has itself been run.
            return eng().frameCount() - start < 30;
        },
        [&] { ++finished; });
    EXPECT_EQ(eng().frameCount() - start, 30u);
    EXPECT_EQ(finished, 1);
    Frame f = grab();
    EXPECT_EQ(f.w, 256) << "the loop's frames were drawn";
}

// Builds its own engine and platform instead of using the fixture, because the video driver must
// be chosen before SDL starts its video.
TEST(SdlWindowFrameLoop, AWindowIsPacedToTheFrameStep) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // A copy, since setenv may invalidate the pointer getenv returned. Afterwards before is only
    // compared with null, which keeps an unset variable apart from an empty one.
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        engine::Engine eng;
        eng.setFrameStep(1.0 / 50.0);
        engine::SdlPlatformConfig config;
        config.audio = false;
        config.width = 64;
        config.height = 48;
        auto platform = engine::SdlPlatform::create(config, eng);
        ASSERT_NE(platform, nullptr);
        eng.sceneManager().setView(engine::View::create("test", platform->frameSize()));
        eng.sceneManager().runWithScene(engine::Scene::create());
        int frames = 0;
        const auto started = std::chrono::steady_clock::now();
        platform->runFrameLoop([&] {
            eng.tick();
            // The eleventh call returns false, so ten waits are measured: 10 * 20 = 200 ms, and
            // the bound leaves 5 ms of slack.
            return ++frames < 11;
        }, nullptr);
        // Ten steps of 20 ms lie between the first frame and the eleventh.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(195));
        EXPECT_EQ(frames, 11);
        // The scene goes first, while the platform its nodes drew with is still there.
        eng.sceneManager().purge();
        platform.reset();
    }
    if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace nz::platformtest
