// The whole game played as a child would, through the real program: launch,
// each activity in turn with one full board or round, the music switch, back
// with the back button and with the Back key, and out by the exit button.
//
// Runs are deterministic for a seed, so the test grows its script step by
// step: it replays the script so far, reads the dump to see where the
// numbers stand, and adds the next touches. It replays only where it has to
// read the board (Number matching's and Find the number's): a longer run of
// the same script writes the same dumps and sounds up to where the shorter
// one ended, so each check reads the longest run there is, its sounds
// counted up to the dump it is about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

using numberzoo::testing::ProgramRun;
using numberzoo::testing::runProgram;
using nlohmann::json;

namespace {

const json* findNode(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children")) {
        for (const json& child : node["children"]) {
            if (const json* found = findNode(child, name)) return found;
        }
    }
    return nullptr;
}

std::string at(const json& node) {
    return std::to_string(node["position"][0].get<double>()) + " " + std::to_string(node["position"][1].get<double>());
}

class EndToEnd : public ::testing::Test {
protected:
    // Replays the script so far plus `more`, keeping `more`.
    ProgramRun play(const std::string& more) {
        script += more;
        ProgramRun run = runProgram(script, {"--seed", "11"});
        EXPECT_EQ(run.status, 0) << run.stderrText;
        return run;
    }
    // Effects played up to `until` (seconds of the run's clock).
    static int heard(const ProgramRun& run, const std::string& file, double until) {
        int n = 0;
        for (const json& a : run.audio) {
            n += a["call"] == "playEffect" && a.value("file", "") == file && a["time"].get<double>() <= until ? 1 : 0;
        }
        return n;
    }
    std::string script;
};

TEST_F(EndToEnd, AChildPlaysEveryActivityAndLeaves) {
    // Learn Numbers: open it, step, play for a while, pause, music off, back;
    // then Number matching, up to where its board is read.
    ProgramRun run = play(
        "wait 1\n"
        "tap 900 660\n"
        "wait 2.5\n"
        "dump learn1.json\n"
        "tap 642 150\n"  // next
        "wait 2\n"
        "tap 512 150\n"  // play
        "wait 4.1\n"
        "tap 512 150\n"  // pause
        "wait 0.5\n"
        "dump learn2.json\n"
        "tap 960 710\n"  // music off
        "wait 0.6\n"
        "dump learn3.json\n"
        "tap 70 710\n"  // back button
        "wait 1.5\n"
        "dump menu1.json\n"
        "wait 1\ntap 900 500\nwait 2\ndump match1.json\n");
    json learn1 = run.dump("learn1.json"), learn2 = run.dump("learn2.json"), learn3 = run.dump("learn3.json");
    EXPECT_EQ(learn1["scene"], "LearnNumbers");
    EXPECT_TRUE(learn1["input_enabled"].get<bool>());
    EXPECT_EQ((*findNode(learn1["nodes"], "Number_Label"))["text"], "1");
    // next -> 2, play -> 3 at once, 4 and 5 after 2 s and 4 s, then pause.
    EXPECT_EQ((*findNode(learn2["nodes"], "Number_Label"))["text"], "5");
    EXPECT_EQ((*findNode(learn2["nodes"], "Play_Pause_Button"))["texture"], "game_resume_btn.png");
    EXPECT_EQ(learn3["music"], 0);
    EXPECT_EQ((*findNode(learn3["nodes"], "Sound_Switch"))["texture"], "Sound-off.png");
    json menu1 = run.dump("menu1.json");
    for (int n = 1; n <= 5; ++n) {
        EXPECT_GE(heard(run, "Number_Vocal_" + std::to_string(n) + ".mp3", menu1["time"]), 1) << n;
    }
    EXPECT_EQ(menu1["scene"], "MainScreen");
    EXPECT_EQ(menu1["Which_Type_Game"], 0);
    EXPECT_EQ(menu1["music"], 0) << "the child's choice holds on the menu";

    // Number matching: read the board, drag the coloured number onto its twin,
    // back by the Back key; then Find the number, up to where its board is read.
    json match1 = run.dump("match1.json");
    ASSERT_EQ(match1["scene"], "LearnJigsawNumber");
    EXPECT_TRUE(match1["input_enabled"].get<bool>());
    const json* drag = findNode(match1["nodes"], "Drag_Label");
    const json* target = findNode(match1["nodes"], "Target_Label");
    ASSERT_TRUE(drag && target);
    EXPECT_EQ((*findNode(match1["nodes"], "Sound_Switch"))["texture"], "Sound-off.png");
    const double tx = (*target)["position"][0], ty = (*target)["position"][1];
    run = play("drag " + at(*drag) + " " + std::to_string(tx) + " " + std::to_string(ty - 60) +
               " 0.5\nwait 0.3\ndump match2.json\nwait 1.5\ndump match3.json\nwait 2\nkey back\nwait 1.5\ndump menu2.json\n"
               "wait 1\ntap 900 340\nwait 2\ndump find1.json\n");
    json match2 = run.dump("match2.json"), match3 = run.dump("match3.json"), menu2 = run.dump("menu2.json");
    EXPECT_EQ(match2["scene"], "LearnJigsawNumber");
    EXPECT_GE(heard(run, "MainButtonSound.mp3", menu2["time"]), 3) << "two activity presses and the snap";
    EXPECT_EQ(match3["scene"], "LearnJigsawNumber");
    EXPECT_TRUE(match3["input_enabled"].get<bool>()) << "the next board unlocks";
    EXPECT_EQ(menu2["scene"], "MainScreen") << "the Back key leaves the activity";

    // Find the number: tap the two tiles that show the spoken number, back by
    // the back button, and out by the exit button.
    json find1 = run.dump("find1.json");
    ASSERT_EQ(find1["scene"], "LearnJigsawPuzzle");
    const json* tile1 = findNode(find1["nodes"], "Number_Tile[1]");
    const json* tile2 = findNode(find1["nodes"], "Number_Tile[2]");
    ASSERT_TRUE(tile1 && tile2);
    EXPECT_EQ((*tile1)["text"], (*findNode(find1["nodes"], "Target_Label"))["text"]);
    run = play("tap " + at(*tile1) + "\nwait 0.3\ntap " + at(*tile2) +
               "\nwait 0.2\ndump find2.json\nwait 1.5\ndump find3.json\ntap 70 710\nwait 1.5\ndump menu3.json\n"
               "wait 1\ntap 60 585\nwait 2\ndump never.json\n");
    json find2 = run.dump("find2.json"), find3 = run.dump("find3.json"), menu3 = run.dump("menu3.json");
    EXPECT_FALSE(find2["input_enabled"].get<bool>()) << "locked once the round is won";
    EXPECT_EQ(find3["scene"], "LearnJigsawPuzzle");
    EXPECT_TRUE(find3["input_enabled"].get<bool>());
    EXPECT_GE(heard(run, "Tap Button.mp3", menu3["time"]), 1);
    EXPECT_EQ(menu3["scene"], "MainScreen");

    // The exit button: the program ends with status 0 (play() checks it)
    // before the last dump, the store flushed.
    EXPECT_TRUE(run.file("never.json").empty());
    EXPECT_EQ(menu3["store"]["SpineResetData"]["value"], 1000);
}

}  // namespace
