// The script player in process, as a host that cannot block drives it: the
// real game on the headless SDL platform, played a few frames at a time,
// gives the run that playing to the end in one call gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_run.h"
#include "engine/core/engine.h"
#include "host/desktop/desktop_host.h"
#include "host/start/game_start.h"
#include "host/runner/script_player.h"
#include "tests/monkey/keep_drivers.h"

namespace numberzoo {
namespace {

struct Results : testing::CapturedRun {
    std::vector<long> framesPerStep;  // frames each step() took
};

// Every kind of line, and the learn screen reached and left.
const char* const kScript = R"(
wait 1.0
dump menu.json
tap 900 660
wait 2.5
host ScaleMyView 89
store set SpineResetData int 1000
store set Visitor string a child
drag 100 100 600 400 0.25
background
foreground
key other
dump learn.json
key back
wait 1
down 10 10
move 20 20
up 20 20
dump back.json
)";

// One run on a fresh store, `budget` frames a step (0: to the end at once).
Results play(long budget, const std::string& text = kScript) {
    // Each run opens and closes the platform: the drivers must stay loaded
    // for the leak checker to name what they keep.
    monkey::keepGraphicsDriversLoaded();
    const ScriptParseResult script = parseScript(text);
    EXPECT_TRUE(script.ok) << script.errorLine << ": " << script.error;
    Results results;
    TemporaryStore store("nz-player-test");
    engine::SdlPlatformConfig unattended;
    unattended.unattended = true;
    // The dumps are what is compared; they are the same on either renderer.
    unattended.renderer = engine::RendererChoice::Software;
    DesktopHost host(store.path(), unattended);
    GameStartConfig start;
    start.assets = NZ_ASSET_DIR;
    start.seeded = true;
    start.seed = 5;
    engine::Engine eng;
    std::unique_ptr<engine::Platform> platform = startGame(eng, start, host, &results);
    EXPECT_NE(platform, nullptr);
    if (!platform) return results;
    ScriptPlayer player(eng, *platform, results, host, script.commands);
    if (budget == 0) {
        player.runToEnd();
    } else {
        bool more = true;
        while (more) {
            const uint64_t before = eng.frameCount();
            more = player.step(budget);
            results.framesPerStep.push_back(static_cast<long>(eng.frameCount() - before));
        }
    }
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.step(budget > 0 ? budget : 1));  // nothing left to play
    stopGame(eng, std::move(platform));
    return results;
}

TEST(ScriptPlayer, PlayedAFewFramesAtATimeItGivesTheRunToTheEnd) {
    const Results whole = play(0);
    ASSERT_EQ(whole.files.size(), 3u);
    EXPECT_NE(whole.files.at("learn.json").find("\"scene\": \"LearnNumbers\""), std::string::npos);
    EXPECT_NE(whole.files.at("back.json").find("\"Visitor\": {\"type\": \"string\", \"value\": \"a child\"}"),
              std::string::npos);
    for (long budget : {1L, 7L, 100L}) {
        SCOPED_TRACE(budget);
        const Results stepped = play(budget);
        EXPECT_EQ(stepped.files, whole.files);
        EXPECT_EQ(stepped.audio, whole.audio);
        EXPECT_EQ(stepped.host, whole.host);
        long total = 0;
        for (long n : stepped.framesPerStep) {
            EXPECT_LE(n, budget);
            total += n;
        }
        // wait, tap, wait, drag (its moves, down and up), two keys, wait, three touches.
        EXPECT_EQ(total, 60 + 2 + 150 + 17 + 1 + 1 + 60 + 3);
    }
}

TEST(ScriptPlayer, StopsWhenTheGameEndsItself) {
    // The Back key on the menu, once the menu listens to it (2.0 s), ends the game.
    const Results stepped = play(3, "wait 2.5\nkey back\nwait 5\ndump never.json\n");
    EXPECT_TRUE(stepped.files.empty());
    long total = 0;
    for (long n : stepped.framesPerStep) total += n;
    EXPECT_EQ(total, 150 + 1);
}

}  // namespace
}  // namespace numberzoo
