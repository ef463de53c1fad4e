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

JavaRun runJava(const std::string& mainClass, const std::string& classPath, const std::string& script) {
    JavaRun run;
    char tmpl[] = "/tmp/numberzoo-java-XXXXXX";
    run.dir = ::mkdtemp(tmpl);
    std::ofstream(run.dir + "/script.txt") << script;
    const std::string cmd = "cd '" + run.dir + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " NZ_JAVA_ENV "'" NZ_JAVA_EXE
                            "' -Xcheck:jni -Djava.awt.headless=true -Dnumberzoo.library='" NZ_LIBRARY "' -cp '" +
                            classPath + "' " + mainClass +
                            " --headless --script script.txt --store store.sqlite --host-log host.jsonl > out.txt 2>&1";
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

}  // namespace
