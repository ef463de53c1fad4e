// The null platform drives a real engine: the loop the game's hosts use,
// with nothing to show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/null_platform.h"
#include "engine/platform/log_capture.h"

namespace {

TEST(NullPlatform, LoopRunsFramesUntilOneSaysStopThenFinishesOnce) {
    engine::Engine eng;
    engine::NullPlatform platform(engine::Size(800, 600));
    eng.sceneManager().setView(engine::View::create("test", platform.frameSize()));
    eng.sceneManager().runWithScene(engine::Scene::create());
    std::vector<std::string> order;
    platform.runFrameLoop(
        [&] {
            if (!platform.pollEvents(nullptr)) return false;
            eng.tick();
            order.push_back("frame");
            if (eng.frameCount() == 5) platform.stop();
            return true;
        },
        [&] { order.push_back("finished"); });
    EXPECT_EQ(eng.frameCount(), 5u);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.back(), "finished");
    EXPECT_EQ(eng.sceneManager().getView()->getFrameSize().width, 800.f);
    EXPECT_STREQ(platform.name(), "null");
}

TEST(NullPlatform, HasNoPixelsAndSaysSoOnceACall) {
    engine::NullPlatform platform(engine::Size(64, 48));
    std::vector<uint8_t> rgba;
    int w = -1, h = -1;
    WarningCapture warnings;
    EXPECT_FALSE(platform.readFrame(&rgba, &w, &h));
    EXPECT_FALSE(platform.saveScreenshot("shot.png"));
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[1].find("shot.png"), std::string::npos);
    EXPECT_TRUE(rgba.empty());
}

}  // namespace
