// One round as the scene builds it, read back from its nodes and from the
// audio record, over a spread of seeds.
#include <set>
#include <string>

#include "engine/core/random.h"
#include "scenes/find_the_number/puzzle_harness.h"
#include "scenes/find_the_number/learn_jigsaw_puzzle.h"
#include "scenes/find_the_number/scatter_layouts.h"

namespace numberzoo {
namespace {

using testing::PuzzleHarness;

// Each test gets its own round, built in SetUp from the seed that is the test's parameter.
// DrawsFollowTheFixedOrder replays a generator from that same parameter, so seed() must go on
// returning it unchanged.
class PuzzleBoard : public PuzzleHarness, public ::testing::WithParamInterface<uint64_t> {
protected:
    uint64_t seed() const override { return GetParam(); }
    void SetUp() override {
        PuzzleHarness::SetUp();
        runScene(LearnJigsawPuzzle::createScene());
        puzzle = layer<LearnJigsawPuzzle>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests
        // below use puzzle without checking it.
        ASSERT_NE(puzzle, nullptr);
    }
    LearnJigsawPuzzle* puzzle = nullptr;
};

// Finds the layout by comparing all eight tile positions with each table row. Rows count from 1,
// which leaves 0 free to mean that no layout matches. Exact float comparison works because the
// table holds small whole numbers.
int layoutOf(const LearnJigsawPuzzle* p) {
    for (int layout = 1; layout <= kScatterLayoutCount; ++layout) {
        bool all = true;
        for (int k = 1; k <= kTilesPerRound; ++k) {
            const engine::Vec2 at = p->Number_Tile[k]->getPosition();
            all = all && at.x == float(kScatterLayouts[layout][k].x) && at.y == float(kScatterLayouts[layout][k].y);
        }
        if (all) return layout;
    }
    return 0;
}

TEST_P(PuzzleBoard, FourDistinctNumbersOnLabelAndTilesInOneLayout) {
    // The target comes first, then the three choices, so that an index here is also a pair index
    // for the tiles checked below.
    const int numbers[4] = {puzzle->Target_Number, puzzle->Choice_Number[1], puzzle->Choice_Number[2],
                            puzzle->Choice_Number[3]};
    std::set<int> distinct(numbers, numbers + 4);
    EXPECT_EQ(distinct.size(), 4u);
    for (int n : numbers) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 15);
    }

    EXPECT_EQ(puzzle->Target_Label->getString(), std::to_string(puzzle->Target_Number));
    EXPECT_EQ(puzzle->Target_Label->getFontFile(), "BRLNSDB.ttf");
    EXPECT_EQ(puzzle->Target_Label->getFontSize(), 260.f);
    EXPECT_EQ(puzzle->Target_Label->getPosition(), engine::Vec2(512, 650));
    EXPECT_EQ(puzzle->Target_Label->getScale(), 1.f);

    for (int k = 1; k <= kTilesPerRound; ++k) {
        const engine::Label* tile = puzzle->Number_Tile[k];
        EXPECT_EQ(tile->getName(), "Number_Tile[" + std::to_string(k) + "]");
        // Tiles come in pairs, and integer division maps them to numbers: tiles 1 and 2 give 0,
        // the target; 3 and 4 give 1; 7 and 8 give 3.
        EXPECT_EQ(tile->getString(), std::to_string(numbers[(k - 1) / 2])) << "tile " << k;
        EXPECT_EQ(tile->getFontSize(), 200.f);
        EXPECT_TRUE(tile->isVisible());
        EXPECT_EQ(tile->getNumberOfRunningActions(), 0);
        EXPECT_EQ(tile->getPosition(), puzzle->Tile_Position[k]);
    }
    EXPECT_NE(layoutOf(puzzle), 0) << "tiles stand in no layout of the table";

    EXPECT_EQ(puzzle->White_Line->getPosition(), engine::Vec2(512, 500));
    EXPECT_EQ(puzzle->Sound_Switch->getPosition(), engine::Vec2(960, 710));
}

// Later children draw over earlier ones, so the order of addition is the
// picture's stacking order.
TEST_P(PuzzleBoard, ChildrenAreAddedInStackingOrder) {
    std::vector<std::string> names;
    for (engine::Node* child : puzzle->getChildren()) {
        // With every z-order equal, the order of addition alone decides the stacking; a child with
        // another value would make the name list below prove nothing.
        EXPECT_EQ(child->getLocalZOrder(), 0);
        names.push_back(child->getName());
    }
    const std::vector<std::string> expected = {
        "Background",      "Party_done_particle.plist", "Back_Button",     "Target_Label",    "White_Line",
        "Sound_Switch",    "Number_Tile[1]",            "Number_Tile[2]",  "Number_Tile[3]",  "Number_Tile[4]",
        "Number_Tile[5]",  "Number_Tile[6]",            "Number_Tile[7]",  "Number_Tile[8]"};
    EXPECT_EQ(names, expected);
}

// The draws come in a fixed order (colour, target, three first choices that
// are always replaced, the replacements, the layout), so a seed replays the
// same round.
TEST_P(PuzzleBoard, DrawsFollowTheFixedOrder) {
    // This generator must make exactly as many calls as the scene does: one draw more or fewer
    // shifts every value after it.
    engine::Random r(GetParam());
    auto number = [&] { return int(r.next() % 15) + 1; };
    const int c = int(r.next() % 7) + 1;
    const int target = number();
    // The results are thrown away, but the calls must stay to keep the two sequences in step.
    for (int i = 0; i < 3; ++i) r.next();
    int choice[4] = {};
    // Each rejected draw uses up one call, so the number of calls varies with the seed. With
    // target 5, a raw 19 gives 19 % 15 + 1 = 5 and is refused; a following 20 gives 6 and is kept.
    do choice[1] = number();
    while (choice[1] == target);
    do choice[2] = number();
    while (choice[2] == target || choice[2] == choice[1]);
    do choice[3] = number();
    while (choice[3] == target || choice[3] == choice[1] || choice[3] == choice[2]);
    const int layout = int(r.next() % 10) + 1;

    EXPECT_EQ(puzzle->Target_Number, target);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(puzzle->Choice_Number[i], choice[i]) << "choice " << i;
    EXPECT_EQ(puzzle->Target_Label->getColor(), puzzle->Palette[c]);
    // Tile 8 belongs to the fourth pair, three palette entries past the target's; the highest
    // index, c = 7, reaches entry 10.
    EXPECT_EQ(puzzle->Number_Tile[8]->getColor(), puzzle->Palette[c + 3]);
    EXPECT_EQ(layoutOf(puzzle), layout);
}

TEST_P(PuzzleBoard, NumberIsSpokenAfterFiftyMilliseconds) {
    const std::string file = "Number_Vocal_" + std::to_string(puzzle->Target_Number) + ".mp3";
    EXPECT_TRUE(effectsSince(0).empty());
    advance(0.1);
    EXPECT_EQ(effectsSince(0), std::vector<std::string>{file});
    ASSERT_EQ(heard.size(), 1u);
    // now() - 0.1 is the moment before the advance, and the sound is due 0.05 s later. The
    // tolerance is one and a half frames at 60 per second, 0.025 s.
    EXPECT_NEAR(heard[0].time, now() - 0.1 + 0.05, 1.5 / 60);
}

// Range leaves out its end, so the seeds are 1 to 15.
INSTANTIATE_TEST_SUITE_P(Seeds, PuzzleBoard, ::testing::Range<uint64_t>(1, 16));

// --- colours ------------------------------------------------------------------

struct ColourCase {
    int c;
    engine::Color3B expected[4];  // target, then the three other numbers
};

// The first seed whose first draw gives colour index c.
uint64_t seedForColour(int c) {
    // The search has no upper limit and ends only on a match, so c must lie in 1..7.
    for (uint64_t s = 1;; ++s) {
        engine::Random r(s);
        if (int(r.next() % 7) + 1 == c) return s;
    }
}

class PuzzleColours : public PuzzleHarness, public ::testing::WithParamInterface<ColourCase> {
protected:
    // This relies on the colour being the scene's first draw; if another draw came before it, the
    // chosen seed would no longer give the wanted index.
    uint64_t seed() const override { return seedForColour(GetParam().c); }
};

TEST_P(PuzzleColours, PairsTakeFourConsecutiveColours) {
    runScene(LearnJigsawPuzzle::createScene());
    auto* puzzle = layer<LearnJigsawPuzzle>();
    const ColourCase& want = GetParam();
    EXPECT_EQ(puzzle->Target_Label->getColor(), want.expected[0]);
    for (int k = 1; k <= kTilesPerRound; ++k) {
        EXPECT_EQ(puzzle->Number_Tile[k]->getColor(), want.expected[(k - 1) / 2]) << "tile " << k;
    }
}

// The cases are the two ends of the index range: 1 uses palette entries 1 to 4, and 7 uses 7 to
// 10. The colours are written out rather than read from Palette, so a changed entry among these
// shows up as a failure.
INSTANTIATE_TEST_SUITE_P(
    ColourIndex, PuzzleColours,
    ::testing::Values(
        // red, yellow, blue, green
        ColourCase{1, {{255, 0, 0}, {255, 255, 0}, {0, 0, 255}, {0, 255, 0}}},
        // purple, red-orange, golden yellow, royal blue
        ColourCase{7, {{127, 0, 205}, {231, 47, 9}, {251, 185, 50}, {18, 95, 245}}}),
    [](const auto& tc) { return "c" + std::to_string(tc.param.c); });

}  // namespace
}  // namespace numberzoo
