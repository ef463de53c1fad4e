// The scripted headless runs as a user drives them: the real program, a
// script, and what it writes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "run_program.h"

using numberzoo::testing::runProgram;

namespace {

int countEffects(const numberzoo::testing::ProgramRun& run) {
    int n = 0;
    for (const auto& a : run.audio) n += a["call"] == "playEffect" ? 1 : 0;
    return n;
}

// Pixels of two same-sized PNGs that differ by more than `tolerance` in a
// channel, or -1 when either cannot be read or the sizes differ.
long differingPixels(const std::string& a, const std::string& b, int tolerance) {
    SDL_Surface* loadedA = IMG_Load(a.c_str());
    SDL_Surface* loadedB = IMG_Load(b.c_str());
    SDL_Surface* x = loadedA ? SDL_ConvertSurfaceFormat(loadedA, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* y = loadedB ? SDL_ConvertSurfaceFormat(loadedB, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    long differing = -1;
    if (x && y && x->w == y->w && x->h == y->h) {
        differing = 0;
        for (int row = 0; row < x->h; ++row) {
            const auto* p = static_cast<const uint8_t*>(x->pixels) + row * x->pitch;
            const auto* q = static_cast<const uint8_t*>(y->pixels) + row * y->pitch;
            for (int i = 0; i < x->w; ++i) {
                int worst = 0;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[4 * i + c]) - int(q[4 * i + c])));
                differing += worst > tolerance;
            }
        }
    }
    for (SDL_Surface* s : {loadedA, loadedB, x, y}) {
        if (s) SDL_FreeSurface(s);
    }
    return differing;
}

}  // namespace

TEST(ScriptedRun, WaitLandsOnWholeFramesAndTheDumpDescribesTheMenu) {
    auto run = runProgram("wait 0.51\ndump a.json\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    auto d = run.dump("a.json");
    // 0.51 s rounds to 31 frames.
    EXPECT_NEAR(d["time"].get<double>() * 60.0, 31.0, 1e-3);
    EXPECT_EQ(d["scene"], "MainScreen");
    EXPECT_EQ(d["Which_Type_Game"], 0);
    EXPECT_EQ(d["store"]["SpineResetData"]["type"], "int");
    EXPECT_EQ(d["store"]["SpineResetData"]["value"], 1000);
    EXPECT_EQ(d["nodes"]["kind"], "scene");
    const auto& layer = d["nodes"]["children"][0];
    EXPECT_EQ(layer["name"], "MainScreen");
    bool sawLearn = false;
    for (const auto& n : layer["children"]) {
        if (n["name"] == "Learn_Button") {
            sawLearn = true;
            EXPECT_EQ(n["texture"], "game_learn_btn.png");
            EXPECT_EQ(n["position"], (nlohmann::json{900, 660}));
        }
    }
    EXPECT_TRUE(sawLearn);
    // The title voice-over is heard at launch, before the first frame.
    ASSERT_FALSE(run.audio.empty());
    bool title = false;
    for (const auto& a : run.audio) title |= a["call"] == "playEffect" && a["file"] == "zindletitle.mp3" && a["time"] == 0;
    EXPECT_TRUE(title);
}

TEST(ScriptedRun, ATapOnEmptyGroundChangesNothing) {
    auto run = runProgram("wait 1.2\ndump before.json\ntap 600 250\nwait 0.1\ndump after.json\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    auto before = run.dump("before.json");
    auto after = run.dump("after.json");
    EXPECT_EQ(after["scene"], "MainScreen");
    EXPECT_EQ(after["input_enabled"], before["input_enabled"]);
    EXPECT_EQ(after["store"], before["store"]);
    EXPECT_EQ(after["Which_Type_Game"], 0);
    // Only the voice-over at launch was played; the tap played nothing.
    EXPECT_EQ(countEffects(run), 1);
    EXPECT_NE(run.log.find("Animal_eyeblink[1]->setPosition(Vec2(600,-134));"), std::string::npos) << run.log;
}

// Going to the background takes a held touch back, as the platforms do: a
// drag of the matching board's number ends there, the number goes home, and
// a touch elsewhere afterwards does not carry it off.
TEST(ScriptedRun, GoingToTheBackgroundMidDragSendsTheNumberHome) {
    auto run = runProgram(
        "wait 1.0\ntap 900 500\nwait 1.4\ndown 512 250\nmove 300 300\nbackground\nforeground\nwait 0.3\n"
        "down 900 120\nmove 700 150\ndump mid.json\nup 700 150\nwait 0.5\ndump end.json\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    for (const char* name : {"mid.json", "end.json"}) {
        const auto d = run.dump(name);
        ASSERT_EQ(d["scene"], "LearnJigsawNumber") << name;
        bool found = false;
        for (const auto& n : d["nodes"]["children"][0]["children"]) {
            if (n["name"] != "Drag_Label") continue;
            found = true;
            EXPECT_EQ(n["position"], (nlohmann::json{512, 250})) << name;
        }
        EXPECT_TRUE(found) << name;
    }
    int taps = 0;
    for (const auto& a : run.audio) {
        if (a["call"] != "playEffect") continue;
        const std::string file = a["file"];
        EXPECT_EQ(file.rfind("Wrong_SFX_", 0), std::string::npos) << file;
        taps += file == "Tap Button.mp3";
    }
    EXPECT_EQ(taps, 1) << "the pick-up alone";
}

TEST(ScriptedRun, TheSameSeedGivesTheSameRunAndAnotherSeedAnother) {
    const std::string script = "wait 2\ndump menu.json\ntap 900 660\nwait 1.5\ndump d.json\n";
    auto a = runProgram(script, {"--seed", "7"});
    auto b = runProgram(script, {"--seed", "7"});
    auto c = runProgram(script, {"--seed", "8"});
    ASSERT_EQ(a.status, 0) << a.stderrText;
    ASSERT_EQ(b.status, 0);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(a.file("d.json"), b.file("d.json"));
    EXPECT_EQ(a.audioText, b.audioText);
    EXPECT_EQ(a.hostText, b.hostText);
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.file("menu.json"), b.file("menu.json"));
    // The menu's buttons breathe at speeds drawn from the seed.
    EXPECT_NE(a.file("menu.json"), c.file("menu.json"));
}

struct BadLine {
    std::string script;
    int line;
    std::string reason;
};

// The test list names a case by its reason, not by its megabytes of script.
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.line << ": " << b.reason.substr(0, 60); }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class BadScript : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScript, ExitsWithTwoNamingTheLineAndDoesNothing) {
    auto run = runProgram(GetParam().script);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.stderrText, "script.txt:" + std::to_string(GetParam().line) + ": " + GetParam().reason + "\n");
    EXPECT_TRUE(run.audio.empty());  // the game never started
}

INSTANTIATE_TEST_SUITE_P(Lines, BadScript,
                         ::testing::Values(BadLine{"wait 1\njump 3 4\n", 2, "unknown command: jump"},
                                           BadLine{"# fine\n\ntap 1\n", 3, "tap takes two numbers: X Y"},
                                           BadLine{"wait -1\n", 1, "wait takes one number of seconds, 0 or more"},
                                           BadLine{"key sideways\n", 1, "key takes back or other"},
                                           BadLine{"store set K int 1.5\n", 1, "an int is a whole 32-bit number"},
                                           BadLine{"host Nothing\n", 1, "unknown host entry point: Nothing"}));

// Bounds that keep a runaway script from taking the machine or the run
// forever: each refused at the line it is crossed, before anything runs.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BadScript,
    ::testing::Values(
        // 3 MB of `wait 0`: the bound falls in line 149797.
        BadLine{repeated("wait 0\n", 450000), 149797, "a script is at most 1048576 bytes"},
        BadLine{repeated("\n", 100000) + "wait 0\n", 100001, "a script is at most 100000 lines"},
        BadLine{"wait 1\nhost ScaleMyView " + std::string(5000, '9') + "\n", 2, "a line is at most 4096 bytes"},
        // One too long for the clock to reach, one whose frames would overflow.
        BadLine{"wait 1\nwait 1e17\n", 2, "a script lasts at most 604800 seconds in all"},
        BadLine{"wait 1e300\n", 1, "a script lasts at most 604800 seconds in all"},
        BadLine{"drag 1 1 2 2 1e300\n", 1, "a script lasts at most 604800 seconds in all"},
        // Exactly a week, then the tap's two frames beyond it.
        BadLine{"wait 600000\nwait 4800\ntap 1 1\n", 3, "a script lasts at most 604800 seconds in all"},
        // The offending word, cut short and escaped.
        BadLine{"\x01\xff\xc3\xa9\\" + std::string(3000, 'z') + " 1\n", 1,
                "unknown command: \\x01\\xff\xc3\xa9\\\\" + std::string(60, 'z') + "... (3005 bytes)"}));

TEST(ScriptedRun, TheHostLogShowsEveryAttemptAsNotFoundWithoutAJavaVm) {
    auto run = runProgram("wait 1.1\nforeground\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    int ads = 0;
    for (const auto& h : run.host) {
        EXPECT_FALSE(h["found"].get<bool>());
        if (h["method"] == "showInterstitialAd") ++ads;
    }
    // One at 1.0 s on the menu, one on coming back to the foreground.
    EXPECT_EQ(ads, 2);
}

TEST(ScriptedRun, TheBackKeyOnTheMenuEndsTheGameWithStatusZero) {
    auto run = runProgram("wait 2.1\nkey back\nwait 5\ndump never.json\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(run.file("never.json").empty());
}

TEST(ScriptedRun, TheSoftwareCompositorDrawsEveryScreenAsOpenGLDoes) {
    // The renderer of windows on machines without a graphics device.
    const std::string script =
        "wait 1.5\nscreenshot menu.png\ntap 900 660\nwait 2\nscreenshot learn.png\nkey back\nwait 3\n"
        "tap 900 500\nwait 2\nscreenshot match.png\ntap 70 710\nwait 3\ntap 900 340\nwait 2\n"
        "screenshot find.png\ntap 70 710\nwait 0.7\nscreenshot sliding.png\n";
    auto gl = runProgram(script, {"--seed", "5", "--renderer", "gl"});
    auto soft = runProgram(script, {"--seed", "5", "--renderer", "software"});
    ASSERT_EQ(gl.status, 0) << gl.stderrText;
    ASSERT_EQ(soft.status, 0) << soft.stderrText;
    EXPECT_NE(soft.log.find("software compositor"), std::string::npos);
    for (const char* shot : {"menu.png", "learn.png", "match.png", "find.png", "sliding.png"}) {
        const long off = differingPixels(gl.dir + "/" + shot, soft.dir + "/" + shot, 48);
        EXPECT_GE(off, 0) << shot;
        // Edges are sampled a little differently; no picture may be missing or misplaced.
        EXPECT_LT(off, 1024 * 768 / 100) << shot;
    }
}

TEST(ScriptedRun, TheSoftwareRendererDrawsEveryScreenToo) {
    // The fallback when no accelerated renderer can be had.
    auto run = runProgram(
        "wait 1\nscreenshot menu.png\ntap 900 660\nwait 2\nscreenshot learn.png\nkey back\nwait 3\n"
        "tap 900 500\nwait 2\nscreenshot match.png\ntap 70 710\nwait 3\ntap 900 340\nwait 2\n"
        "screenshot find.png\ndump find.json\n",
        {"--renderer", "gl"}, "SDL_RENDER_DRIVER=software");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(run.log.find("software"), std::string::npos);
    for (const char* shot : {"menu.png", "learn.png", "match.png", "find.png"}) {
        EXPECT_GT(run.file(shot).size(), 20000u) << shot;
    }
    EXPECT_EQ(run.dump("find.json")["scene"], "LearnJigsawPuzzle");
}

TEST(ScriptedRun, AWindowOfTwiceTheDesignDrawsThe2xPicturesAndPlaysTheSameGame) {
    const std::string script =
        "wait 1.5\ndump menu.json\ntap 900 660\nwait 2\ndump learn.json\nkey back\nwait 3\n"
        "tap 900 500\nwait 2\ndump match.json\ntap 70 710\nwait 3\ntap 900 340\nwait 2\ndump find.json\n";
    // On the software compositor: four times the pixels on Mesa's rasteriser cost a minute of CPU, and
    // the drawing of 2x pictures on both renderers is the picture-set tests' (test_picture_sets.cpp).
    auto small = runProgram(script, {"--seed", "5", "--renderer", "software"});
    auto large = runProgram(script, {"--seed", "5", "--window", "2048x1536", "--renderer", "software"});
    ASSERT_EQ(small.status, 0) << small.stderrText;
    ASSERT_EQ(large.status, 0) << large.stderrText;
    EXPECT_NE(small.log.find("pictures: the 1x set"), std::string::npos) << small.log;
    EXPECT_NE(large.log.find("pictures: the 2x set"), std::string::npos) << large.log;
    for (const char* name : {"menu.json", "learn.json", "match.json", "find.json"}) {
        auto a = small.dump(name), b = large.dump(name);
        ASSERT_FALSE(a.is_null()) << name;
        // Only the frame's own size may differ: every node, box and texture name is the same.
        EXPECT_EQ(b["GlobalSizeX"], 2048) << name;
        for (auto* d : {&a, &b}) {
            d->erase("GlobalSizeX");
            d->erase("GlobalSizeY");
        }
        EXPECT_EQ(a, b) << name;
    }
}
