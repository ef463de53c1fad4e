// Particle systems read from property-list files: every key reaches the
// configuration, and the texture is found beside the file.
#include <fstream>

#include "engine/core/particle.h"
#include "engine/platform/pugixml/plist_reader.h"
#include "log_capture.h"
#include "sdl_fixture.h"

namespace nz::platformtest {
namespace {

using engine::ParticleConfig;
using engine::ParticleSystem;

// The loader hands out an autoreleased dictionary; without an engine's frame
// loop the test drains the pool itself.
ParticleConfig loadConfig(const std::string& file) {
    engine::RefPtr<engine::Dictionary> dictionary(engine::loadPlistDictionary(file));
    engine::AutoreleasePool::instance().drain();
    return engine::parseParticleConfig(dictionary->map());
}

TEST(ParticleConfigTest, EditorKeysOfAGravityFile) {
    const ParticleConfig c = loadConfig(dataDir() + "/burst.plist");
    EXPECT_EQ(c.maxParticles, 60);
    EXPECT_FLOAT_EQ(c.duration, 0.4f);
    EXPECT_FLOAT_EQ(c.lifespan, 1.2f);
    EXPECT_FLOAT_EQ(c.lifespanVariance, 0.2f);
    EXPECT_FLOAT_EQ(c.emissionRate(), 50.f);
    EXPECT_FLOAT_EQ(c.angle, 90.f);
    EXPECT_FLOAT_EQ(c.angleVariance, 30.f);
    EXPECT_FLOAT_EQ(c.speed, 260.f);
    EXPECT_FLOAT_EQ(c.speedVariance, 40.f);
    EXPECT_EQ(c.gravity, engine::Vec2(0, -300));
    EXPECT_EQ(c.positionVariance, engine::Vec2(20, 4));
    EXPECT_FLOAT_EQ(c.startColor.g, 0.8f);
    EXPECT_FLOAT_EQ(c.startColorVariance.b, 0.2f);
    EXPECT_FLOAT_EQ(c.finishColor.b, 0.6f);
    EXPECT_FLOAT_EQ(c.finishColor.a, 0.3f);
    EXPECT_FLOAT_EQ(c.startSize, 24.f);
    EXPECT_FLOAT_EQ(c.startSizeVariance, 6.f);
    EXPECT_FLOAT_EQ(c.finishSize, 10.f);
    EXPECT_FLOAT_EQ(c.finishSizeVariance, 2.f);  // written with a capital F, as one editor does
    EXPECT_FLOAT_EQ(c.rotationEnd, 180.f);
    EXPECT_FLOAT_EQ(c.radialAcceleration, -10.f);
    EXPECT_FLOAT_EQ(c.tangentialAcceleration, 15.f);
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    EXPECT_FALSE(c.isAdditive());
    EXPECT_EQ(c.textureFileName, "dot.png");
}

TEST(ParticleConfigTest, EditorKeysOfARadialAdditiveFile) {
    const ParticleConfig c = loadConfig(dataDir() + "/swirl.plist");
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Radial);
    EXPECT_FLOAT_EQ(c.duration, -1.f);
    EXPECT_FLOAT_EQ(c.maxRadius, 90.f);
    EXPECT_FLOAT_EQ(c.maxRadiusVariance, 5.f);
    EXPECT_FLOAT_EQ(c.minRadius, 20.f);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, 120.f);
    EXPECT_FLOAT_EQ(c.rotatePerSecondVariance, 10.f);
    EXPECT_FLOAT_EQ(c.finishSize, -1.f);
    EXPECT_TRUE(c.isAdditive());
}

TEST(ParticleConfigTest, MissingKeysKeepDefaultsAndNumbersInStringsAreRead) {
    engine::ValueMap map;
    map["maxParticles"] = engine::Value("12");
    map["particleLifespan"] = engine::Value(3);
    const ParticleConfig c = engine::parseParticleConfig(map);
    EXPECT_EQ(c.maxParticles, 12);
    EXPECT_FLOAT_EQ(c.lifespan, 3.f);
    EXPECT_FLOAT_EQ(c.duration, -1.f);
    EXPECT_FLOAT_EQ(c.startColor.a, 1.f);
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    EXPECT_TRUE(c.textureFileName.empty());
    EXPECT_EQ(engine::parseParticleConfig({}).emissionRate(), 0.f);
}

TEST_F(SdlTest, SystemLoadsItsFileAndTheTextureBesideIt) {
    // fx/ holds the effect and its picture; fx/ is not a search folder, and
    // the search folders hold a different dot.png.
    ASSERT_EQ(system(("mkdir -p '" + tmp_ + "/fx' && cp '" + dataDir() + "/swirl.plist' '" + tmp_ +
                      "/fx/ring.plist' && cp '" + tmp_ + "/arrow.png' '" + tmp_ + "/fx/dot.png'")
                         .c_str()),
              0);
    WarningCapture warnings;
    ParticleSystem* beside = ParticleSystem::create("fx/ring.plist");
    ASSERT_NE(beside->getTexture(), nullptr);
    EXPECT_FALSE(beside->getTexture()->isPlaceholder());
    EXPECT_EQ(beside->getTexture()->getPixelsWide(), 64);  // the arrow picture copied in as dot.png
    EXPECT_EQ(beside->getConfig().maxParticles, 40);

    ParticleSystem* searched = ParticleSystem::create("burst.plist");
    ASSERT_NE(searched->getTexture(), nullptr);
    EXPECT_EQ(searched->getTexture()->getPixelsWide(), 16);
    EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();

    // A file that is not a property list: no particles, the reader's line.
    std::ofstream(tmp_ + "/bad.plist") << "<plist><dict><key>maxParticles";
    engine::Scene* scene = runScene();
    ParticleSystem* bad = ParticleSystem::create("bad.plist");
    scene->addChild(bad);
    frames(30);
    EXPECT_EQ(bad->getEmittedCount(), 0);
    EXPECT_EQ(warnings.lines.size(), 1u);
}

}  // namespace
}  // namespace nz::platformtest
