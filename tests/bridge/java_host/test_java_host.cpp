// The real Java host: `java` loads libnumberzoo.so, whose load hook starts
// the game, runs it headless for a few frames and exits.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run_program.h"

namespace {

using numberzoo::testing::readAll;
using numberzoo::testing::readJsonLines;

struct JavaRun {
    int status = -1;
    std::string output;
    std::string dir;
};

// `mainArgs` come before the game's own options.
JavaRun runJava(const std::string& mainClass, const std::string& classPath, const std::string& script,
                const std::string& mainArgs = "") {
    JavaRun run;
    run.dir = numberzoo::testing::scratchFolder("numberzoo-java");
    std::ofstream(run.dir + "/script.txt") << script;
    const std::string cmd = "cd '" + run.dir + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " NZ_JAVA_ENV "'" NZ_JAVA_EXE
                            "' -Xcheck:jni -Djava.awt.headless=true -Dnumberzoo.library='" NZ_LIBRARY "' -cp '" +
                            classPath + "' " + mainClass + " " + mainArgs +
                            " --headless --script script.txt --store store.sqlite --host-log host.jsonl --log game.log > out.txt 2>&1";
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.output = readAll(run.dir + "/out.txt");
    return run;
}

// A failed run's folder stays for a look.
void removeRun(const JavaRun& run) { std::system(("rm -rf '" + run.dir + "'").c_str()); }

TEST(JavaHost, StartsTheGameInsideTheJvm) {
    const JavaRun run = runJava("org.numberzoo.host.Main", NZ_HOST_JAR, "wait 1.2\ndump state.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[host] native library loaded"), std::string::npos) << run.output;
    // The main menu's one advertisement request reached the Java host.
    EXPECT_NE(run.output.find("[host] full-screen advertisement requested"), std::string::npos) << run.output;

    nlohmann::json state;
    std::ifstream(run.dir + "/state.json") >> state;
    EXPECT_EQ(state["scene"], "MainScreen");
    EXPECT_EQ(state["store"]["SpineResetData"]["value"], 1000);
    EXPECT_GT(state["towerPositions"].get<int>(), 0);

    bool popupFound = false, adFound = false;
    for (const auto& call : readJsonLines(readAll(run.dir + "/host.jsonl"))) {
        popupFound |= call["method"] == "mainScreenFalse" && call["found"] == true;
        adFound |= call["method"] == "showInterstitialAd" && call["found"] == true;
    }
    EXPECT_TRUE(popupFound);
    EXPECT_TRUE(adFound);
    if (!HasFailure()) removeRun(run);
}

// Each native method resolves by its exported name, also before the game
// has an engine.
TEST(JavaHost, EntryPointsResolveByName) {
    const JavaRun run = runJava("org.numberzoo.hosttest.EndToEnd", NZ_HOST_JAR ":" NZ_END_TO_END_JAR, "wait 0.1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("entry points answered"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("UnsatisfiedLinkError"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    if (!HasFailure()) removeRun(run);
}

// A phone's host calls in from its own threads while the game plays on its
// thread: four threads call the four entry points thousands of times with
// every shape of text (null, "", a NUL, lone surrogates, 200 000 digits)
// before, during and after a game that changes screens; a second game is
// asked for meanwhile.
TEST(JavaHost, EntryPointsFromManyThreadsDuringAGame) {
    const JavaRun run = runJava("org.numberzoo.hosttest.ManyThreads", NZ_HOST_JAR ":" NZ_END_TO_END_JAR,
                                "wait 1\ntap 900 660\nwait 1.5\ntap 70 710\nwait 1.5\ndump state.json\n",
                                "4 20000");
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("game: status 0"), std::string::npos) << run.output.substr(0, 4000);
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output.substr(0, 4000);

    // The second game is refused with one line; the first one plays on.
    EXPECT_NE(run.output.find("second game: status 1 while the first ran"), std::string::npos) << run.output;
    const std::string refusal = "numberzoo: a game already runs in this process";
    const size_t first = run.output.find(refusal);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(refusal, first + 1), std::string::npos);

    // The game played its script to the end through the calls (where the
    // taps land depends on the squeezes), and the calls reached it.
    nlohmann::json state;
    std::ifstream(run.dir + "/state.json") >> state;
    EXPECT_TRUE(state["scene"].is_string()) << state.dump();
    const std::string log = readAll(run.dir + "/game.log");
    EXPECT_NE(log.find(" View Scale\n"), std::string::npos);
    EXPECT_NE(log.find("[debug] Sharing Done\n"), std::string::npos);

    // Once the game has ended the calls are quiet.
    const size_t after = run.output.find("after the game:\n");
    ASSERT_NE(after, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(after), "after the game:\nentry points answered after the game\n");
    if (!HasFailure()) removeRun(run);
}

}  // namespace
