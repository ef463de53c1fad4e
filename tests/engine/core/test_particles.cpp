// Particle simulation: emission over time, lifetimes, motion, determinism,
// drawing, and the finished state.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/particle.h"
#include "engine/platform/log_capture.h"
#include "harness.h"

namespace nz::coretest {
namespace {

using engine::ParticleConfig;
using engine::ParticleSystem;
using engine::Vec2;

// Keeps what each draw call was given.
class RecordingRenderer : public engine::Renderer {
public:
    struct Call {
        std::vector<engine::Vertex> vertices;
        int indexCount;
        engine::BlendMode blend;
    };
    void drawTriangles(engine::Texture*, const engine::Vertex* v, int n, const int*, int indexCount,
                       engine::BlendMode blend) override {
        calls.push_back({std::vector<engine::Vertex>(v, v + n), indexCount, blend});
    }
    std::vector<Call> calls;
};

ParticleConfig steadyConfig() {
    ParticleConfig c;
    c.maxParticles = 100;
    c.lifespan = 2.f;  // 50 a second
    c.duration = -1.f;
    c.startSize = 10.f;
    c.speed = 50.f;
    c.angleVariance = 180.f;
    return c;
}

class ParticleTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        auto r = std::make_unique<RecordingRenderer>();
        recorder_ = r.get();
        eng().setRenderer(std::move(r));
        eng().seed(42);
        scene_ = runScene();
    }
    ParticleSystem* add(const ParticleConfig& c) {
        ParticleSystem* s = ParticleSystem::createWithConfig(c);
        scene_->addChild(s);
        return s;
    }
    // Centre of each particle quad drawn in the last frame.
    std::vector<Vec2> lastCentres() {
        recorder_->calls.clear();
        eng().render();
        std::vector<Vec2> out;
        for (const auto& call : recorder_->calls)
            for (size_t i = 0; i + 3 < call.vertices.size(); i += 4)
                out.push_back((call.vertices[i].position + call.vertices[i + 2].position) * 0.5f);
        return out;
    }

    RecordingRenderer* recorder_ = nullptr;
    engine::Scene* scene_ = nullptr;
};

TEST_F(ParticleTest, EmitsAtCapacityOverLifespanAndNeverExceedsCapacity) {
    ParticleSystem* s = add(steadyConfig());
    advance(0.5);
    EXPECT_NEAR(s->getEmittedCount(), 25, 1);
    advance(1.0);
    EXPECT_NEAR(s->getEmittedCount(), 75, 1);
    int most = 0;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        most = std::max(most, s->getParticleCount());
    }
    EXPECT_LE(most, 100);
    // Each particle lives 2 s at 50 a second: the system stays full.
    EXPECT_GE(s->getParticleCount(), 98);
    EXPECT_TRUE(s->isActive());
}

TEST_F(ParticleTest, FinishedSystemStaysInTheGraphAndDrawsNothing) {
    ParticleConfig c = steadyConfig();
    c.duration = 0.5f;
    c.lifespan = 0.25f;
    c.maxParticles = 20;  // 80 a second
    ParticleSystem* s = add(c);
    advance(0.4);
    EXPECT_TRUE(s->isActive());
    EXPECT_GT(s->getParticleCount(), 0);
    EXPECT_FALSE(lastCentres().empty());

    advance(0.2);
    EXPECT_FALSE(s->isActive());
    const long born = s->getEmittedCount();
    EXPECT_NEAR(born, 40, 2);  // half a second at 80 a second
    advance(0.3);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_EQ(s->getEmittedCount(), born);
    EXPECT_EQ(s->getParent(), scene_);
    EXPECT_TRUE(lastCentres().empty());
    EXPECT_TRUE(recorder_->calls.empty());

    s->resetSystem();
    advance(0.1);
    EXPECT_TRUE(s->isActive());
    EXPECT_GT(s->getParticleCount(), 0);
}

TEST_F(ParticleTest, OneDrawCallPerSystemInTheNodesSpace) {
    ParticleConfig c = steadyConfig();
    c.speed = 0.f;
    c.positionVariance = Vec2(5.f, 5.f);
    c.blendDestination = 1;
    ParticleSystem* s = add(c);
    s->setPosition(300.f, 200.f);
    s->setScale(2.f);
    advance(0.5);
    const std::vector<Vec2> centres = lastCentres();
    ASSERT_EQ(recorder_->calls.size(), 1u);
    EXPECT_EQ(recorder_->calls[0].indexCount, 6 * s->getParticleCount());
    EXPECT_EQ(recorder_->calls[0].blend, engine::BlendMode::Additive);
    // Born within 5 units of the emitter, drawn under the node's scale of 2.
    for (const Vec2& p : centres) {
        EXPECT_LE(std::fabs(p.x - 300.f), 10.01f);
        EXPECT_LE(std::fabs(p.y - 200.f), 10.01f);
    }
}

TEST_F(ParticleTest, GravityRadialModesAndColourFollowTheirLaws) {
    // One particle each, without variance, so that its path is known.
    ParticleConfig fall;
    fall.maxParticles = 1;
    fall.lifespan = 2.f;
    fall.startSize = 4.f;
    fall.gravity = Vec2(0.f, -100.f);
    fall.speed = 60.f;  // angle 0: to the right
    fall.startColor = {1, 1, 1, 1};
    fall.finishColor = {1, 1, 1, 0};
    ParticleSystem* a = add(fall);
    a->setPosition(100.f, 500.f);

    ParticleConfig swirl;
    swirl.maxParticles = 1;
    swirl.lifespan = 2.f;
    swirl.startSize = 4.f;
    swirl.mode = ParticleConfig::Mode::Radial;
    swirl.maxRadius = 100.f;
    swirl.minRadius = 0.f;
    swirl.rotatePerSecond = 90.f;
    ParticleSystem* b = add(swirl);
    b->setPosition(600.f, 300.f);

    // A lone particle is born one lifespan in (the rate is 1 per 2 s).
    advance(1.9);
    EXPECT_EQ(a->getParticleCount() + b->getParticleCount(), 0);
    advance(1.1);
    recorder_->calls.clear();
    eng().render();
    ASSERT_EQ(recorder_->calls.size(), 2u);
    const auto centre = [](const RecordingRenderer::Call& call) {
        return (call.vertices[0].position + call.vertices[2].position) * 0.5f;
    };
    // About one second of flight: x = 60 t, y = -50 t^2 (a frame of slack
    // for the step and the moment of birth).
    const Vec2 p = centre(recorder_->calls[0]);
    EXPECT_NEAR(p.x - 100.f, 60.f, 2.f);
    EXPECT_NEAR(p.y - 500.f, -50.f, 3.f);
    EXPECT_NEAR(recorder_->calls[0].vertices[0].color.a, 128, 6);  // half its life: half faded

    // Halfway from radius 100 to 0, a quarter turn from where it started.
    const Vec2 q = centre(recorder_->calls[1]) - Vec2(600.f, 300.f);
    EXPECT_NEAR(std::hypot(q.x, q.y), 50.f, 2.f);
    EXPECT_NEAR(q.x, 0.f, 3.f);
    EXPECT_NEAR(q.y, -50.f, 3.f);
}

TEST_F(ParticleTest, SameSeedSamePicturesAndTheGameRandomIsUntouched) {
    auto run = [&] {
        eng().seed(7);
        ParticleSystem* s = add(steadyConfig());
        advance(0.5);
        std::vector<Vec2> centres = lastCentres();
        s->removeFromParent();
        const uint32_t gameDraw = eng().random().next();
        return std::make_pair(centres, gameDraw);
    };
    const auto first = run();
    const auto second = run();
    ASSERT_FALSE(first.first.empty());
    EXPECT_EQ(first.first, second.first);
    eng().seed(7);
    EXPECT_EQ(first.second, eng().random().next()) << "particles drew from the game's random source";
}

// A damaged file may hold nan or numbers far beyond any sensible range: each
// setting is held to its type's range, and what grows from nan (colours,
// sizes) draws as nothing rather than as an undefined conversion.
TEST_F(ParticleTest, DamagedNumbersAreHeldToTheirRangeAndDrawn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    engine::ValueMap file;
    file["maxParticles"] = engine::Value(1e12);
    file["emitterType"] = engine::Value(nan);
    file["blendFuncDestination"] = engine::Value(-1e300);
    file["particleLifespan"] = engine::Value(1e300);
    file["duration"] = engine::Value(-1.0);
    file["startParticleSize"] = engine::Value(nan);
    for (const char* channel : {"Red", "Green", "Blue", "Alpha"}) {
        file[std::string("startColor") + channel] = engine::Value(nan);
        file[std::string("finishColor") + channel] = engine::Value(1e300);
    }
    const ParticleConfig c = engine::parseParticleConfig(file);
    EXPECT_EQ(c.maxParticles, 10000);
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    EXPECT_EQ(c.blendDestination, INT_MIN);
    EXPECT_EQ(c.lifespan, std::numeric_limits<float>::max());

    engine::ValueMap odd = file;
    odd["startParticleSize"] = engine::Value(20.0);
    odd["startColorAlpha"] = engine::Value(1.0);
    for (const engine::ValueMap& m : {file, odd}) add(engine::parseParticleConfig(m))->setPosition(300.f, 200.f);
    advance(0.5);
    recorder_->calls.clear();
    eng().render();
    for (const auto& call : recorder_->calls)
        for (const engine::Vertex& v : call.vertices) EXPECT_EQ(v.color.r, 0) << "nan red draws as none";
}

TEST_F(ParticleTest, MissingFileGivesASystemThatEmitsNothingAndOneLogLine) {
    WarningCapture warnings;
    ParticleSystem* s = ParticleSystem::create("no_such_effect.plist");
    ASSERT_NE(s, nullptr);
    scene_->addChild(s);
    advance(1.0);
    EXPECT_EQ(s->getEmittedCount(), 0);
    EXPECT_FALSE(s->isActive());
    EXPECT_STREQ(s->kind(), "particles");
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("no_such_effect.plist"), std::string::npos);
}

}  // namespace
}  // namespace nz::coretest
