// A short monkey stream over the whole game for several seeds: random taps,
// drags, bursts, keys, app switches and entry-point calls, with the game's
// health checked after every frame (host/runner/monkey.h).
#include <gtest/gtest.h>

#include "host/desktop/desktop_monkey.h"
#include "keep_drivers.h"

namespace numberzoo {
namespace {

class MonkeyStream : public ::testing::TestWithParam<uint64_t> {};

// The first seed draws on OpenGL, the others on the software compositor: the
// streams are what differ from seed to seed, and Mesa's rasteriser, which
// redraws every pixel, costs each stream ten times the CPU. Under the address
// sanitizer it is the other way round (the compositor's loops are ours, and
// instrumented; Mesa's are not), so there every seed draws on OpenGL.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSoftwareIsCheaper = false;
#elif defined(__has_feature)
constexpr bool kSoftwareIsCheaper = !__has_feature(address_sanitizer);
#else
constexpr bool kSoftwareIsCheaper = true;
#endif

TEST_P(MonkeyStream, KeepsTheGameHealthy) {
    monkey::keepGraphicsDriversLoaded();
    MonkeyConfig config;
    config.seed = GetParam();
    config.events = 10000;
    config.softwareRenderer = kSoftwareIsCheaper && config.seed != 1;
    const MonkeyReport report = runMonkey(config);
    SCOPED_TRACE(describe(report));
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.events, config.events);
    // The stream reached every screen, and ended the game at least once.
    for (const char* screen : {"MainScreen", "LearnNumbers", "LearnJigsawNumber", "LearnJigsawPuzzle"})
        EXPECT_GT(report.scenes.count(screen) ? report.scenes.at(screen) : 0, 0) << screen;
    EXPECT_GT(report.launches, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyStream, ::testing::Values(1, 2, 3, 4, 5, 6));

// The software compositor under the same stream: transitions, bursts and
// screens coming and going, every third frame drawn.
TEST(MonkeyStreamSoftware, KeepsTheGameHealthyOnTheSoftwareCompositor) {
    MonkeyConfig config;
    config.seed = 11;
    config.events = 5000;
    config.renderEvery = 3;
    config.softwareRenderer = true;
    const MonkeyReport report = runMonkey(config);
    SCOPED_TRACE(describe(report));
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.events, config.events);
    EXPECT_GT(report.scenes.size(), 2u);
}

}  // namespace
}  // namespace numberzoo
