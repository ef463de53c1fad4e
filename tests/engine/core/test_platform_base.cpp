// What every platform shares: one of a kind at a time, the services it
// installs handed back by ownership when it goes, the fixed-step pacing, and
// pictures of the frame through the engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/platform_base.h"
#include "engine/platform/log_capture.h"

namespace {

// Counts frames; offers pictures filled as `fill` says, each frame drawn
// into one going into it.
class CountingRenderer : public engine::Renderer {
public:
    void beginFrame(const engine::FrameSetup& frame) override {
        ++frames;
        if (picturing) ++framesInPicture;
        clear = frame.clearColor;
    }
    void drawTriangles(engine::Texture*, const engine::Vertex*, int, const int*, int, engine::BlendMode) override {}
    PictureFill beginPicture(int width, int height) override {
        asked = {width, height};
        picturing = fill != PictureFill::None;
        return fill;
    }
    bool endPicture(engine::FramePicture* out) override {
        picturing = false;
        out->width = 2;
        out->height = 1;
        out->rgba.assign(8, clear.r);
        return true;
    }
    PictureFill fill = PictureFill::None;
    bool picturing = false;
    int frames = 0, framesInPicture = 0;
    std::pair<int, int> asked;
    engine::Color3B clear;
};

class TestPlatform : public engine::PlatformBase {
public:
    explicit TestPlatform(engine::Engine& eng) : PlatformBase(eng) {}
    const char* name() const override { return "test"; }
    engine::Size frameSize() const override { return engine::Size(64, 48); }
    bool pollEvents(engine::Application*) override { return true; }
    void runFrameLoop(std::function<bool()>, std::function<void()>) override {}
    bool saveScreenshot(const std::string&) override { return false; }

    using PlatformBase::claim;
    using PlatformBase::ownRenderer;
    void installAll() {
        auto renderer = std::make_unique<CountingRenderer>();
        renderer_ = renderer.get();
        installRenderer(std::move(renderer));
        installTextureLoader(std::make_unique<engine::HeaderOnlyTextureLoader>(), 2.f);
        installTextRenderer(std::make_unique<engine::NullTextRenderer>());
        installServices(std::make_unique<engine::PlatformServices>());
        installAudio(std::make_unique<engine::AudioEngine>(engine::createNullAudioBackend()));
        installWorkers();
    }
    CountingRenderer* renderer_ = nullptr;
};

TEST(PlatformBase, TeardownHandsBackWhatItStillOwnsAndLeavesWhatWasReplaced) {
    engine::Engine eng;
    auto platform = std::make_unique<TestPlatform>(eng);
    platform->installAll();
    EXPECT_EQ(platform->ownRenderer(), platform->renderer_);
    EXPECT_EQ(eng.platform(), platform.get());
    engine::TextureLoader* installedLoader = eng.textureCache().getLoader();

    // Replaced by someone else since: no longer the platform's to take back.
    auto mine = std::make_unique<engine::PlatformServices>();
    engine::PlatformServices* replaced = mine.get();
    eng.setServices(std::move(mine));
    auto other = std::make_unique<CountingRenderer>();
    CountingRenderer* otherRenderer = other.get();
    eng.setRenderer(std::move(other));
    EXPECT_EQ(platform->ownRenderer(), nullptr) << "the engine draws with another renderer now";

    engine::AudioEngine* installedAudio = &eng.audio();
    platform.reset();
    EXPECT_EQ(&eng.services(), replaced);
    EXPECT_EQ(&eng.renderer(), otherRenderer);
    EXPECT_NE(&eng.audio(), installedAudio) << "its audio went back to a null one";
    EXPECT_EQ(eng.platform(), nullptr);
    EXPECT_NE(eng.textureCache().getLoader(), installedLoader);
}

TEST(PlatformBase, APlatformOutlivingItsEngineHasNothingToHandBack) {
    auto eng = std::make_unique<engine::Engine>();
    auto platform = std::make_unique<TestPlatform>(*eng);
    platform->installAll();
    eng.reset();
    EXPECT_EQ(platform->ownRenderer(), nullptr);
    // Its destructor must not reach the engine that has gone (the sanitizer
    // presets see it if it does); the next engine is not its to touch either.
    engine::Engine next;
    engine::Renderer* nextRenderer = &next.renderer();
    engine::AudioEngine* nextAudio = &next.audio();
    platform.reset();
    EXPECT_EQ(&next.renderer(), nextRenderer);
    EXPECT_EQ(&next.audio(), nextAudio);
}

TEST(PlatformBase, OneOfAKindAtATime) {
    engine::Engine eng;
    {
        TestPlatform first(eng);
        ASSERT_TRUE(first.claim("test"));
        TestPlatform second(eng);
        WarningCapture errors;
        EXPECT_FALSE(second.claim("test"));
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find("second test platform"), std::string::npos);
        TestPlatform otherKind(eng);
        EXPECT_TRUE(otherKind.claim("other"));
    }
    TestPlatform afterwards(eng);
    EXPECT_TRUE(afterwards.claim("test")) << "the kind is free again once its platform went";
}

TEST(PlatformBase, APictureIsTheKeptFrameOrTheSceneDrawnOnceMoreIntoIt) {
    using Fill = engine::Renderer::PictureFill;
    const struct Case {
        Fill fill;
        bool given;
        int framesInPicture;
    } cases[] = {
        {Fill::None, false, 0},
        {Fill::KeptFrame, true, 0},
        {Fill::NextFrame, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fill));
        engine::Engine eng;
        TestPlatform platform(eng);
        platform.installAll();
        CountingRenderer& renderer = *platform.renderer_;
        renderer.fill = c.fill;
        eng.sceneManager().setClearColor(engine::Color3B(7, 8, 9));
        eng.setRenderingEnabled(false);  // as between the frames an unattended page draws

        engine::FramePicture picture;
        WarningCapture warnings;
        EXPECT_EQ(eng.renderPicture(640, 360, &picture), c.given);
        EXPECT_EQ(renderer.asked, std::make_pair(640, 360));
        EXPECT_EQ(renderer.framesInPicture, c.framesInPicture);
        EXPECT_EQ(renderer.frames, c.framesInPicture) << "no frame drawn beside the picture";
        EXPECT_TRUE(warnings.lines.empty()) << "the engine leaves saying why to whoever asked";
        if (c.framesInPicture) {
            EXPECT_EQ(picture.rgba[0], 7) << "the engine's usual frame, its clear colour";
        }

        // A read-back is that picture at the frame's own size, or one line saying there is none.
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_EQ(platform.readFrame(&rgba, &w, &h), c.given);
        EXPECT_EQ(renderer.asked, std::make_pair(0, 0));
        EXPECT_EQ(warnings.lines.size(), c.given ? 0u : 1u);
        if (c.given) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(2, 1));
        }
    }
}

TEST(FixedStepPacer, StepsDueCappedAndAStallForgotten) {
    const double step = 0.01;
    struct Case {
        double now;
        int maxSteps;
        int due;
    } cases[] = {
        {-0.001, 4, 0},  // the first step still ahead
        {0.0, 4, 1},     {0.0099, 4, 1}, {0.0101, 4, 2}, {0.035, 4, 4},
        {0.5, 4, 4},     // a long stall still runs at most the cap
        {0.5, 1, 1},
    };
    for (const Case& c : cases) {
        engine::FixedStepPacer pacer(step, c.maxSteps);
        pacer.start(0.0);
        EXPECT_EQ(pacer.due(c.now), c.due) << "at " << c.now << " with at most " << c.maxSteps;
    }

    engine::FixedStepPacer pacer(step, 4);
    pacer.start(0.0);
    for (int i = 0; i < 4; ++i) pacer.stepped();
    pacer.settle(0.045);  // four behind and a half: not a stall yet
    EXPECT_EQ(pacer.due(0.045), 1);
    pacer.settle(0.0905);  // more than five steps behind: from now on
    EXPECT_EQ(pacer.due(0.0905), 1);
    EXPECT_NEAR(pacer.untilNext(0.0905), 0.0, 1e-12);
    pacer.stepped();
    EXPECT_EQ(pacer.due(0.095), 0) << "not racing to catch up after a stall";
}

}  // namespace
