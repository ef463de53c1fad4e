// The board as the scene builds it: the draws and their order, the labels
// read back from the nodes, the spoken number, and the class's own rows of
// the skeleton (sound switch place, scene changes that lock input).
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "engine/core/random.h"
#include "matching_harness.h"
#include "scenes/number_matching/learn_jigsaw_number.h"

namespace numberzoo {
namespace {

using testing::MatchingHarness;

const engine::Color3B kRed{255, 0, 0};
const engine::Color3B kGreen{0, 255, 0};
constexpr float kRowX[3] = {260, 560, 860};

// Index of the row place (0..2) at which `label` stands, or -1.
int placeOf(const engine::Node* label) {
    for (int i = 0; i < 3; ++i) {
        if (label->getPosition() == engine::Vec2(kRowX[i], 590)) return i;
    }
    return -1;
}

// The order of the row as the 0..5 of the board's table, from the places of
// the first choice, the second choice and the answer.
int rowOrderOf(const LearnJigsawNumber* board) {
    const std::array<int, 3> at = {placeOf(board->Choice_Label[0]), placeOf(board->Choice_Label[1]),
                                   placeOf(board->Target_Label)};
    // Places of (first, second, target) for orders 0..5.
    const std::array<std::array<int, 3>, 6> orders = {{{0, 1, 2}, {1, 0, 2}, {0, 2, 1},
                                                      {2, 0, 1}, {1, 2, 0}, {2, 1, 0}}};
    for (int p = 0; p < 6; ++p) {
        if (orders[p] == at) return p;
    }
    return -1;
}

class MatchingBoard : public MatchingHarness {
protected:
    // Builds the next board the way the game does: the first one as the
    // running scene, every later one through the board's own Replace_Scene.
    LearnJigsawNumber* nextBoard() {
        if (auto* current = layer<LearnJigsawNumber>()) {
            current->Replace_Scene();
        } else {
            eng().sceneManager().runWithScene(LearnJigsawNumber::createScene());
        }
        frames(1);
        return layer<LearnJigsawNumber>();
    }
};

TEST_F(MatchingBoard, LabelsShowTheBoardInBlackWithTheColouredTwinAtHome) {
    runScene(LearnJigsawNumber::createScene());
    auto* board = layer<LearnJigsawNumber>();
    ASSERT_NE(board, nullptr);

    const std::string target = std::to_string(board->Target_Number);
    struct Expect {
        engine::Label* label;
        const char* name;
        std::string text;
        int z;
    };
    const Expect labels[] = {
        {board->Choice_Label[0], "Choice_Label[0]", std::to_string(board->Choice_Number[0]), 10},
        {board->Choice_Label[1], "Choice_Label[1]", std::to_string(board->Choice_Number[1]), 10},
        {board->Target_Label, "Target_Label", target, 12},
        {board->Drag_Label, "Drag_Label", target, 12},
    };
    for (const Expect& e : labels) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.label, nullptr);
        EXPECT_EQ(e.label->getName(), e.name);
        EXPECT_EQ(e.label->getParent(), board);
        EXPECT_EQ(e.label->getString(), e.text);
        EXPECT_EQ(e.label->getFontFile(), "BRLNSDB.ttf");
        EXPECT_EQ(e.label->getFontSize(), 300.f);
        EXPECT_EQ(e.label->getLocalZOrder(), e.z);
        EXPECT_EQ(e.label->getScale(), 1.f);
        EXPECT_EQ(e.label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    }
    for (engine::Label* black : {board->Choice_Label[0], board->Choice_Label[1], board->Target_Label}) {
        EXPECT_EQ(black->getColor(), engine::Color3B::BLACK);
    }
    EXPECT_EQ(board->Drag_Label->getColor(), board->Drag_Colour);
    EXPECT_EQ(board->Drag_Label->getPosition(), engine::Vec2(512, 250));
    EXPECT_EQ(LearnJigsawNumber::homePosition(), engine::Vec2(512, 250));
    EXPECT_FALSE(board->Is_Dragging);

    // Same z-order as the black twin but added after it, so drawn on top.
    const auto& children = board->getChildren();
    const auto indexOf = [&](const engine::Node* n) {
        return std::find(children.begin(), children.end(), n) - children.begin();
    };
    EXPECT_GT(indexOf(board->Drag_Label), indexOf(board->Target_Label));

    EXPECT_NE(rowOrderOf(board), -1) << "the three labels stand at the three places of the row";
    EXPECT_EQ(board->Sound_Switch->getPosition(), engine::Vec2(70, 600));
    EXPECT_EQ(board->Sound_Switch->getNumberOfRunningActions(), 1);
}

// Each board draws colour, first choice, answer, second choice, the redraws
// of the two choices, then the row order; replayed here on a copy of the
// game's random source taken just before the board is built.
TEST_F(MatchingBoard, DrawsColourNumbersAndRowInThatOrder) {
    const engine::Color3B colours[7] = {{255, 0, 0},   {255, 255, 0}, {0, 0, 255},  {255, 0, 0},
                                        {255, 0, 255}, {255, 127, 0}, {127, 0, 205}};
    int firstRedraws = 0;
    for (int round = 0; round < 100; ++round) {
        engine::Random replay = eng().random();
        LearnJigsawNumber* board = nextBoard();
        ASSERT_NE(board, nullptr);

        const auto n = [&] { return static_cast<int>(replay.next() % 15) + 1; };
        const engine::Color3B colour = colours[replay.next() % 7];
        int first = n();
        const int target = n();
        int second = n();
        int draws = 0;
        do ++draws, first = n();
        while (first == target);
        firstRedraws += draws > 1;
        do second = n();
        while (second == first || second == target);
        const int order = static_cast<int>(replay.next() % 6);

        SCOPED_TRACE("board " + std::to_string(round));
        EXPECT_EQ(board->Drag_Colour, colour);
        EXPECT_EQ(board->Target_Number, target);
        EXPECT_EQ(board->Choice_Number[0], first);
        EXPECT_EQ(board->Choice_Number[1], second);
        EXPECT_EQ(rowOrderOf(board), order);
        // Nothing else draws from the game's source, neither while the
        // board is built nor in its first frame.
        EXPECT_EQ(eng().random().next(), replay.next());
    }
    EXPECT_GT(firstRedraws, 0) << "no board exercised a repeated redraw";
}

// Many boards from one fixed seed; the bounds are several standard
// deviations wide, so they hold for any fair draw yet catch a wrong table.
TEST_F(MatchingBoard, BoardsAreDistinctAndSpreadOverPlacesOrdersAndColours) {
    constexpr int kBoards = 2100;
    std::set<int> targets;
    std::map<int, int> targetPlaces;
    std::map<int, int> orders;
    int red = 0;
    for (int i = 0; i < kBoards; ++i) {
        LearnJigsawNumber* board = nextBoard();
        ASSERT_NE(board, nullptr);
        const int numbers[3] = {board->Target_Number, board->Choice_Number[0], board->Choice_Number[1]};
        ASSERT_EQ(std::set<int>(numbers, numbers + 3).size(), 3u) << "board " << i;
        for (int v : numbers) {
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 15);
        }
        targets.insert(board->Target_Number);
        ++targetPlaces[placeOf(board->Target_Label)];
        ++orders[rowOrderOf(board)];
        const engine::Color3B c = board->Drag_Colour;
        ASSERT_NE(c, kGreen);
        ASSERT_NE(c, engine::Color3B::BLACK);
        red += c == kRed;
    }
    EXPECT_EQ(targets.size(), 15u);
    ASSERT_EQ(targetPlaces.size(), 3u);
    EXPECT_EQ(targetPlaces.count(-1), 0u);
    EXPECT_EQ(orders.size(), 6u);
    EXPECT_EQ(orders.count(-1), 0u);
    for (const auto& [order, count] : orders) EXPECT_GT(count, kBoards / 6 / 2) << "order " << order;
    // Expected 600 of 2100; one standard deviation is about 21.
    EXPECT_GT(red, 500);
    EXPECT_LT(red, 700);
}

TEST_F(MatchingBoard, SpeaksTheNumberFromJustAfterTheStartForOneSecond) {
    runScene(LearnJigsawNumber::createScene());
    const double start = now();
    auto* board = layer<LearnJigsawNumber>();
    const std::string file = "Number_Vocal_" + std::to_string(board->Target_Number) + ".mp3";
    advance(1.2);

    double played = -1, stopped = -1;
    long long id = -1;
    for (const auto& h : heard) {
        if (h.call.call == "playEffect" && h.call.file == file) played = h.time, id = h.call.result;
        if (h.call.call == "stopEffect" && id >= 0 && h.call.id == id) stopped = h.time;
    }
    ASSERT_GE(played, 0) << file << " never started";
    EXPECT_NEAR(played - start, 0.05, 1.5 / 60);
    ASSERT_GE(stopped, 0);
    EXPECT_NEAR(stopped - played, 1.0, 1.5 / 60);
    EXPECT_EQ(effectsSince(0), std::vector<std::string>{file});
}

TEST_F(MatchingBoard, InputLockedWhileBuildingAndLiftedAfterPointEightSeconds) {
    runScene(LearnJigsawNumber::createScene());
    EXPECT_TRUE(inputLocked());
    advance(0.75);
    EXPECT_TRUE(inputLocked());
    advance(0.1);
    EXPECT_FALSE(inputLocked());
}

// Unlike the other activities, this class's Home_Redirect locks input even
// when its caller has not. (Its Replace_Scene locks too, but the new board
// locks as it builds, so that lock cannot be told apart from outside.)
TEST_F(MatchingBoard, HomeRedirectLocksInputItself) {
    runScene(LearnJigsawNumber::createScene());
    advance(0.85);
    ASSERT_FALSE(inputLocked());
    layer<LearnJigsawNumber>()->Home_Redirect();
    EXPECT_TRUE(inputLocked());
    advance(0.6);
    EXPECT_EQ(layer<LearnJigsawNumber>(), nullptr);
    EXPECT_TRUE(inputLocked()) << "the menu lifts the lock only 0.8 s after it starts";
}

}  // namespace
}  // namespace numberzoo
