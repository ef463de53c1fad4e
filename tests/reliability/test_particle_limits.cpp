// A particle file damaged into asking for billions of particles, or for sizes
// and rates beyond a float, makes a bounded effect instead of ending the game
// (the fuzz target fuzz_particle found the first: the reservation alone ran out
// of memory).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/particle.h"
#include "engine/platform/pugixml/plist_reader.h"

namespace engine {
namespace {

ParticleConfig configOf(const std::string& body) {
    return parseParticleConfig(parsePlist("<plist><dict>" + body + "</dict></plist>", nullptr));
}

TEST(ParticleLimits, CountsFromTheFileAreHeldToWhatAnEffectCanUse) {
    EXPECT_EQ(configOf("<key>maxParticles</key><integer>2000000000</integer>").maxParticles, 10000);
    EXPECT_EQ(configOf("<key>maxParticles</key><real>1e30</real>").maxParticles >= 0, true);
    EXPECT_EQ(configOf("<key>maxParticles</key><integer>-5</integer>").maxParticles, 0);
    EXPECT_EQ(configOf("<key>maxParticles</key><integer>160</integer>").maxParticles, 160);
}

TEST(ParticleLimits, ABillionParticleFilePlaysBoundedForASecond) {
    Engine eng;
    ParticleSystem* system = ParticleSystem::createWithConfig(
        configOf("<key>maxParticles</key><integer>2000000000</integer>"
                 "<key>particleLifespan</key><real>1e-30</real><key>speed</key><real>1e300</real>"));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 60; ++i) {
        system->update(1.0f / 60.0f);
        ASSERT_LE(system->getParticleCount(), 10000);
    }
}

}  // namespace
}  // namespace engine
