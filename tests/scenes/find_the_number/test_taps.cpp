// The play of a round: taps on the tiles, the win and the lock that follows.
// Positions, visibility and actions are read from the nodes, sounds from the
// audio record.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "scenes/find_the_number/puzzle_harness.h"
#include "scenes/find_the_number/learn_jigsaw_puzzle.h"
#include "scenes/main_menu/main_screen.h"

namespace numberzoo {
namespace {

using testing::PuzzleHarness;

constexpr int kOutside = 0;   // a point that hits no tile and no control
constexpr int kBack = -1;     // the back button
constexpr int kSwitch = -2;   // the sound switch

struct Step {
    int target;                       // tile 1..8, or one of the constants above
    std::vector<std::string> heard;   // "stop" for stopAllEffects, "Wrong" for any Wrong_SFX_1..3
    double waitAfter = 0;
};

struct TapCase {
    const char* name;
    std::vector<Step> steps;
    bool target1Found;
    bool target2Found;
};

const std::string kFound = "MainButtonSound.mp3";
const std::string kTap = "Tap Button.mp3";
const std::vector<std::string> kWrong = {"stop", "Wrong"};
const std::vector<std::string> kNothing = {};

// The middle of the part two nodes' boxes share.
engine::Vec2 overlapCentre(const engine::Node* a, const engine::Node* b) {
    const engine::Rect p = a->getBoundingBox();
    const engine::Rect q = b->getBoundingBox();
    return {(std::max(p.getMinX(), q.getMinX()) + std::min(p.getMaxX(), q.getMaxX())) / 2,
            (std::max(p.getMinY(), q.getMinY()) + std::min(p.getMaxY(), q.getMaxY())) / 2};
}

class PuzzleTaps : public PuzzleHarness {
protected:
    void SetUp() override {
        PuzzleHarness::SetUp();
        runScene(LearnJigsawPuzzle::createScene());
        puzzle = layer<LearnJigsawPuzzle>();
        ASSERT_NE(puzzle, nullptr);
        advance(0.85);  // past the unlock timer
        ASSERT_FALSE(inputLocked());
    }

    // Effect starts and stop-alls from `from` on, as the tokens of Step::heard.
    std::vector<std::string> soundsSince(double from) {
        std::vector<std::string> out;
        for (const auto& h : heard) {
            if (h.time + 1e-9 < from) continue;
            if (h.call.call == "stopAllEffects") {
                out.push_back("stop");
            } else if (h.call.call == "playEffect") {
                const std::string& f = h.call.file;
                const bool wrong = f == "Wrong_SFX_1.mp3" || f == "Wrong_SFX_2.mp3" || f == "Wrong_SFX_3.mp3";
                out.push_back(wrong ? "Wrong" : f);
            }
        }
        return out;
    }

    int clickParticles() {
        int n = 0;
        for (engine::Node* child : puzzle->getChildren()) {
            n += child->getName() == "ToolCompleteParticle.plist" && child->getLocalZOrder() == 100;
        }
        return n;
    }

    bool hitsAnything(const engine::Vec2& p) {
        for (int k = 1; k <= 8; ++k) {
            if (puzzle->Number_Tile[k]->getBoundingBox().containsPoint(p)) return true;
        }
        return puzzle->Back_Button->getBoundingBox().containsPoint(p) ||
               puzzle->Sound_Switch->getBoundingBox().containsPoint(p);
    }

    void tapAt(int target) {
        if (target >= 1) return tap(puzzle->Number_Tile[target]);
        if (target == kBack) return tap(puzzle->Back_Button);
        if (target == kSwitch) return tap(puzzle->Sound_Switch);
        const engine::Vec2 outside(1010, 560);
        ASSERT_FALSE(hitsAnything(outside));
        tap(outside.x, outside.y);
    }

    LearnJigsawPuzzle* puzzle = nullptr;
};

class PuzzleTapCases : public PuzzleTaps, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PuzzleTapCases, SoundsVisibilityAndShakes) {
    const TapCase& c = GetParam();
    engine::Vec2 home[9];
    for (int k = 1; k <= 8; ++k) home[k] = puzzle->Number_Tile[k]->getPosition();

    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const double t0 = now();
        const int actionsBefore = step.target >= 3 ? puzzle->Number_Tile[step.target]->getNumberOfRunningActions() : 0;
        tapAt(step.target);
        EXPECT_EQ(soundsSince(t0), step.heard);
        if (step.target >= 3) {
            // A tapped distractor shakes once, busy or not: a busy one gets no second shake.
            EXPECT_EQ(puzzle->Number_Tile[step.target]->getNumberOfRunningActions(), 1);
            if (actionsBefore == 0) {
                // The first move takes the tile 15 to the left; the second brings it back.
                float leftmost = home[step.target].x;
                for (int f = 0; f < 12; ++f) {
                    frames(1);
                    leftmost = std::min(leftmost, puzzle->Number_Tile[step.target]->getPosition().x);
                    EXPECT_EQ(puzzle->Number_Tile[step.target]->getPosition().y, home[step.target].y);
                }
                EXPECT_NEAR(leftmost, home[step.target].x - 15, 0.01);
            }
        }
        for (int k = 3; k <= 8; ++k) {
            if (k != step.target) {
                EXPECT_EQ(puzzle->Number_Tile[k]->getNumberOfRunningActions(), 0) << "tile " << k;
            }
        }
        advance(step.waitAfter);
    }

    const bool won = c.target1Found && c.target2Found;
    EXPECT_EQ(!puzzle->Number_Tile[1]->isVisible(), c.target1Found);
    EXPECT_EQ(!puzzle->Number_Tile[2]->isVisible(), c.target2Found);
    EXPECT_EQ(clickParticles(), int(c.target1Found) + int(c.target2Found));
    EXPECT_EQ(inputLocked(), won);
    if (!won) {
        // Every shake has ended where it started.
        advance(0.7);
        for (int k = 3; k <= 8; ++k) {
            EXPECT_EQ(puzzle->Number_Tile[k]->getPosition(), home[k]) << "tile " << k;
            EXPECT_EQ(puzzle->Number_Tile[k]->getNumberOfRunningActions(), 0) << "tile " << k;
        }
    }
}


INSTANTIATE_TEST_SUITE_P(
    Rounds, PuzzleTapCases,
    ::testing::Values(
        TapCase{"TargetTappedTwice", {{1, {kFound}}, {1, kNothing}}, true, false},
        TapCase{"FirstThenSecondWithDistractorsBetween",
                {{1, {kFound}}, {3, kWrong, 0.7}, {8, kWrong, 0.7}, {2, {kFound, kTap}}}, true, true},
        TapCase{"SecondThenFirstWithDistractorsBetween",
                {{2, {kFound}}, {5, kWrong, 0.7}, {6, kWrong, 0.7}, {1, {kFound, kTap}}}, true, true},
        TapCase{"BusyDistractorIgnoredUntilItsShakeEnds",
                {{4, kWrong, 0.3}, {4, kNothing, 0.31}, {4, kWrong}}, false, false},
        TapCase{"TapOutsideEverything", {{kOutside, kNothing}}, false, false},
        TapCase{"FoundTileAndDistractorsDoNotWinAlone", {{2, {kFound}}, {7, kWrong, 0.7}, {2, kNothing}},
                false, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Where a target's box overlaps a distractor's, one tap does both.
TEST_F(PuzzleTaps, TapOnOverlappingBoxesFindsTargetAndShakesDistractor) {
    const engine::Rect target = puzzle->Number_Tile[1]->getBoundingBox();
    int other = 0;
    for (int k = 3; k <= 8 && !other; ++k) {
        if (target.intersectsRect(puzzle->Number_Tile[k]->getBoundingBox())) other = k;
    }
    ASSERT_NE(other, 0) << "no distractor overlaps tile 1 with this seed";
    const engine::Vec2 p = overlapCentre(puzzle->Number_Tile[1], puzzle->Number_Tile[other]);
    const double t0 = now();
    tap(p.x, p.y);
    EXPECT_EQ(soundsSince(t0), (std::vector<std::string>{kFound, "stop", "Wrong"}));
    EXPECT_FALSE(puzzle->Number_Tile[1]->isVisible());
    EXPECT_EQ(puzzle->Number_Tile[other]->getNumberOfRunningActions(), 1);
}

// Two distractors whose boxes overlap: one tap shakes only the first; while
// it is busy, the next tap on the same point passes to the second.
TEST_F(PuzzleTaps, OneShakePerTapAndBusyTilesPassTheTapOn) {
    int first = 0, second = 0;
    for (int j = 3; j <= 8 && !first; ++j) {
        for (int k = j + 1; k <= 8 && !first; ++k) {
            if (puzzle->Number_Tile[j]->getBoundingBox().intersectsRect(puzzle->Number_Tile[k]->getBoundingBox())) {
                first = j;
                second = k;
            }
        }
    }
    ASSERT_NE(first, 0) << "no two distractors overlap with this seed";
    const engine::Vec2 p = overlapCentre(puzzle->Number_Tile[first], puzzle->Number_Tile[second]);
    ASSERT_FALSE(puzzle->Number_Tile[1]->getBoundingBox().containsPoint(p));
    ASSERT_FALSE(puzzle->Number_Tile[2]->getBoundingBox().containsPoint(p));

    double t0 = now();
    tap(p.x, p.y);
    EXPECT_EQ(soundsSince(t0), kWrong);
    EXPECT_EQ(puzzle->Number_Tile[first]->getNumberOfRunningActions(), 1);
    EXPECT_EQ(puzzle->Number_Tile[second]->getNumberOfRunningActions(), 0);

    t0 = now();
    tap(p.x, p.y);
    EXPECT_EQ(soundsSince(t0), kWrong);
    EXPECT_EQ(puzzle->Number_Tile[first]->getNumberOfRunningActions(), 1);
    EXPECT_EQ(puzzle->Number_Tile[second]->getNumberOfRunningActions(), 1);
}

TEST_F(PuzzleTaps, EachWrongTapDrawsItsOwnSound) {
    std::set<std::string> files;
    for (int i = 0; i < 12; ++i) {
        tapAt(3 + i % 6);
        advance(0.1);
    }
    for (const auto& h : heard) {
        if (h.call.call == "playEffect" && h.call.file.rfind("Wrong_SFX_", 0) == 0) files.insert(h.call.file);
    }
    EXPECT_EQ(files, (std::set<std::string>{"Wrong_SFX_1.mp3", "Wrong_SFX_2.mp3", "Wrong_SFX_3.mp3"}));
}

TEST_F(PuzzleTaps, ControlsAnswerAfterTheTiles) {
    tapAt(kSwitch);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(puzzle->Sound_Switch->getFileName(), "Sound-off.png");
    double t0 = now();
    tapAt(kBack);
    EXPECT_EQ(soundsSince(t0), std::vector<std::string>{kTap});
    EXPECT_TRUE(inputLocked());
    advance(1.0);
    EXPECT_EQ(layer<LearnJigsawPuzzle>(), nullptr) << "the main menu has replaced the round";
}

// The winning tap locks input at once; the lock holds through the next
// round's first 0.8 s, and the Back key stays off for its first 3.0 s.
TEST_F(PuzzleTaps, LockAfterWinningLastsIntoTheNextRound) {
    tapAt(1);
    tapAt(2);
    ASSERT_TRUE(inputLocked());
    const double won = now();

    tapAt(3);
    key(engine::kKeyBack);
    EXPECT_EQ(soundsSince(won), kNothing);
    EXPECT_FALSE(logged("Back Key Click"));

    LearnJigsawPuzzle* next = nullptr;
    while (now() - won < 1.0 && !next) {
        frames(1);
        auto* current = layer<LearnJigsawPuzzle>();
        if (current != puzzle) next = current;
    }
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(now() - won, 0.5, 2.5 / 60);
    puzzle = next;
    const double start = now();

    advance(0.7);  // the tap and the key take three frames: all before 0.8 s
    double t0 = now();
    tapAt(3);
    key(engine::kKeyBack);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(soundsSince(t0), kNothing);
    EXPECT_FALSE(logged("Back Key Click"));

    advance(0.85 - (now() - start));
    EXPECT_FALSE(inputLocked());
    t0 = now();
    tapAt(3);
    EXPECT_EQ(soundsSince(t0), kWrong);
    key(engine::kKeyBack);
    EXPECT_FALSE(logged("Back Key Click")) << "the Back key waits for 3.0 s";

    advance(3.05 - (now() - start));
    key(engine::kKeyBack);
    EXPECT_TRUE(logged("Back Key Click"));
    EXPECT_TRUE(inputLocked());
}

// The Back key in the 0.5 s between a won round and the next: the menu
// comes and stays, and the round's pending change gives way. Input is locked
// from the win on, so no key reaches the round through the dispatcher; the
// handler is called as the key listener would call it, so that the rule holds
// whatever path brings the key. (A touch then cannot reach the back button:
// with both targets found, every touch is the winning one.)
TEST_F(PuzzleTaps, BackKeyAfterAWinLeavesForTheMenuForGood) {
    advance(2.3);  // the Back key works from 3.0 s
    tapAt(1);
    tapAt(2);
    ASSERT_TRUE(inputLocked()) << "the round is won";
    advance(0.2);
    puzzle->onKeyReleased(engine::kKeyBack, nullptr);
    expectOnlyTheMenuFollows<LearnJigsawPuzzle, MainScreen>(puzzle);
}

}  // namespace
}  // namespace numberzoo
