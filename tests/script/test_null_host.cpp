// The scripted-run library on a host with no backend at all (the null
// platform, settings in memory), driven the way a browser drives it: a few
// script frames each time the platform's frame loop calls back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "captured_run.h"
#include "engine/core/engine.h"
#include "engine/core/null_platform.h"
#include "host/start/game_start.h"
#include "host/runner/script_player.h"

namespace numberzoo {
namespace {

class NullHost : public GameHost, public testing::CapturedRun {
public:
    std::unique_ptr<engine::KeyValueStore> openStore() override { return engine::createMemoryStore(); }
    std::unique_ptr<engine::Platform> openPlatform(engine::Engine&) override {
        return std::make_unique<engine::NullPlatform>(engine::Size(1024, 768));
    }
};

TEST(ScriptOnTheNullPlatform, PlaysInPortionsFromTheFrameLoopAndWritesItsDumpsAndLogs) {
    const ScriptParseResult script = parseScript("wait 1.1\ntap 900 660\nwait 2.5\nscreenshot learn.png\ndump learn.json\n");
    ASSERT_TRUE(script.ok);
    NullHost host;
    GameStartConfig start;
    start.assets = NZ_ASSET_DIR;
    start.seeded = true;
    start.seed = 3;
    engine::Engine eng;
    std::unique_ptr<engine::Platform> platform = startGame(eng, start, host, &host);
    ASSERT_NE(platform, nullptr);
    ScriptPlayer player(eng, *platform, host, host, script.commands);
    int callbacks = 0;
    bool finished = false;
    platform->runFrameLoop(
        [&] {
            ++callbacks;
            return player.step(8);
        },
        [&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(eng.frameCount(), 66u + 2u + 150u);
    EXPECT_EQ(callbacks, (66 + 2 + 150 + 7) / 8);

    ASSERT_EQ(host.files.count("learn.json"), 1u);
    EXPECT_NE(host.files["learn.json"].find("\"scene\": \"LearnNumbers\""), std::string::npos);
    EXPECT_EQ(host.files.count("learn.png"), 0u);  // the null platform keeps no pictures
    // The menu's advertisement at 1.0 s, as a host without a Java VM logs it.
    const std::string ad =
        "{\"time\": 1, \"class\": \"org/numberzoo/host/HostBaseActivity\", \"method\": \"showInterstitialAd\", "
        "\"signature\": \"()V\", \"args\": [], \"found\": false}";
    EXPECT_NE(std::find(host.host.begin(), host.host.end(), ad), host.host.end());
    bool tapHeard = false;
    for (const std::string& line : host.audio) tapHeard = tapHeard || line.find("MainButtonSound.mp3") != std::string::npos;
    EXPECT_TRUE(tapHeard);
    stopGame(eng, std::move(platform));
}

}  // namespace
}  // namespace numberzoo
