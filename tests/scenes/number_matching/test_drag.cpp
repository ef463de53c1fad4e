// The play of a board: picking the coloured number up, dragging it, and what
// each kind of drop does. Drops are aimed from the nodes' bounding boxes, so
// the cases hold whatever size the labels' text gives them.
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "matching_harness.h"
#include "scenes/main_menu/main_screen.h"
#include "scenes/number_matching/learn_jigsaw_number.h"

namespace numberzoo {
namespace {

using engine::Rect;
using engine::Vec2;
using testing::MatchingHarness;

const std::string kTap = "Tap Button.mp3";
const std::string kRight = "MainButtonSound.mp3";
const std::string kWrong = "Wrong";  // any of Wrong_SFX_1..3

Vec2 centreOf(const Rect& r) { return {r.getMinX() + r.size.width / 2, r.getMinY() + r.size.height / 2}; }
Vec2 centreOf(const engine::Node* n) { return centreOf(n->getBoundingBox()); }

// The box `node` would have with its centre at `at`.
Rect boxAt(const engine::Node* node, const Vec2& at) {
    const Rect b = node->getBoundingBox();
    return Rect(at.x - b.size.width / 2, at.y - b.size.height / 2, b.size.width, b.size.height);
}

Rect snapArea(const LearnJigsawNumber* b) {
    const Vec2 twin = b->Target_Label->getPosition();
    return Rect(twin.x, twin.y, 20, 20);
}

// Does the dragged number, centred at `at`, cover the given parts of the row?
bool covers(const LearnJigsawNumber* b, const Vec2& at, bool answer, bool first, bool second) {
    const Rect d = boxAt(b->Drag_Label, at);
    return d.intersectsRect(snapArea(b)) == answer &&
           d.intersectsRect(b->Choice_Label[0]->getBoundingBox()) == first &&
           d.intersectsRect(b->Choice_Label[1]->getBoundingBox()) == second;
}

// Where to put the number's centre so that its near edge is 1 unit inside the
// twin's snap area, on the side of the wrong number beside the twin.
Vec2 edgeOfTwinTowards(const LearnJigsawNumber* b, const engine::Node* wrong) {
    const Vec2 twin = b->Target_Label->getPosition();
    const float half = b->Drag_Label->getBoundingBox().size.width / 2;
    const float towards = wrong->getPosition().x > twin.x ? 1.f : -1.f;
    return {twin.x + towards * (half - 1), twin.y};
}

const engine::Node* besideTwin(const LearnJigsawNumber* b) {
    const float tx = b->Target_Label->getPosition().x;
    for (const engine::Node* wrong : b->Choice_Label) {
        if (std::abs(wrong->getPosition().x - tx) < 301) return wrong;
    }
    return b->Choice_Label[0];
}

// The number's centre when its box has its lower-left corner (`corner` > 0)
// or its upper-right corner (`corner` < 0) `by` units from the twin's centre
// along both axes.
Vec2 cornerAtTwin(const LearnJigsawNumber* b, float by, int corner) {
    const Vec2 twin = b->Target_Label->getPosition();
    const Rect d = b->Drag_Label->getBoundingBox();
    const float s = corner > 0 ? 1.f : -1.f;
    return {twin.x + s * (by + d.size.width / 2), twin.y + s * (by + d.size.height / 2)};
}

Vec2 emptyGround(const LearnJigsawNumber*) { return {512, 120}; }

enum class Outcome { Stays, SlidesHome, Snaps };

class MatchingDrag : public MatchingHarness {
protected:
    void SetUp() override {
        MatchingHarness::SetUp();
        runScene(LearnJigsawNumber::createScene());
        board = layer<LearnJigsawNumber>();
        ASSERT_NE(board, nullptr);
        advance(0.85);
        ASSERT_FALSE(inputLocked());
    }

    // Moves on to new boards until `fits` holds. The seed is fixed, so the
    // same board is found on every run; the search only spares the cases
    // from depending on which numbers the first board drew.
    void boardWhere(const std::function<bool(const LearnJigsawNumber*)>& fits) {
        for (int i = 0; i < 500 && !fits(board); ++i) {
            board->Replace_Scene();
            frames(1);
            board = layer<LearnJigsawNumber>();
            ASSERT_NE(board, nullptr);
        }
        ASSERT_TRUE(fits(board)) << "no board of the seed fits the case";
        advance(0.85);
        ASSERT_FALSE(inputLocked());
    }

    // Picks the number up at its centre and drags it so that its centre ends
    // at `at` (the finger 60 below); the finger leaves at `releaseAt`, or
    // where it last moved to.
    void dragTo(const Vec2& at, std::optional<Vec2> releaseAt = std::nullopt) {
        const Vec2 from = centreOf(board->Drag_Label);
        const Vec2 finger(at.x, at.y - 60);
        down(from.x, from.y);
        move((from.x + finger.x) / 2, (from.y + finger.y) / 2);
        move(finger.x, finger.y);
        const Vec2 off = releaseAt.value_or(finger);
        up(off.x, off.y);
    }

    // Playing effects since `from`, with the three wrong sounds as one token;
    // any other wrong-sound name fails the test.
    std::vector<std::string> soundsSince(double from) {
        std::vector<std::string> out;
        for (const std::string& f : effectsSince(from)) {
            if (f.rfind("Wrong_SFX_", 0) == 0) {
                EXPECT_TRUE(f == "Wrong_SFX_1.mp3" || f == "Wrong_SFX_2.mp3" || f == "Wrong_SFX_3.mp3") << f;
                out.push_back(kWrong);
            } else {
                out.push_back(f);
            }
        }
        return out;
    }

    int clickParticlesAt(const Vec2& at) {
        int n = 0;
        for (engine::Node* child : board->getChildren()) {
            n += child->getName() == "ToolCompleteParticle.plist" && child->getLocalZOrder() == 100 &&
                 child->getPosition() == at;
        }
        return n;
    }

    LearnJigsawNumber* board = nullptr;
};

class MatchingDrop;

struct DropCase {
    const char* name;
    std::function<bool(const LearnJigsawNumber*)> board;  // which boards the case can be played on
    std::function<void(MatchingDrop&)> gesture;
    std::vector<std::string> sounds;
    Outcome outcome;
};

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class MatchingDrop : public MatchingDrag, public ::testing::WithParamInterface<DropCase> {
public:
    // The table's gestures drive the fixture through these.
    using MatchingDrag::board;
    using MatchingDrag::dragTo;
    using SceneHarness::advance;
    using SceneHarness::down;
    using SceneHarness::move;
    using SceneHarness::up;
};

const auto anyBoard = [](const LearnJigsawNumber*) { return true; };

const DropCase kDropCases[] = {
    {"TapWithoutMoving",
     [](const LearnJigsawNumber* b) { return covers(b, LearnJigsawNumber::homePosition(), false, false, false); },
     [](MatchingDrop& d) {
         const Vec2 c = centreOf(d.board->Drag_Label);
         d.down(c.x, c.y);
         d.up(c.x, c.y);
     },
     {kTap}, Outcome::SlidesHome},
    {"CoversTheTwinsCentreAndAWrongNumber",
     [](const LearnJigsawNumber* b) {
         const engine::Node* wrong = besideTwin(b);
         const Vec2 at = edgeOfTwinTowards(b, wrong);
         return covers(b, at, true, wrong == b->Choice_Label[0], wrong == b->Choice_Label[1]);
     },
     [](MatchingDrop& d) {
         d.dragTo(edgeOfTwinTowards(d.board, besideTwin(d.board)));
     },
     {kTap, kRight}, Outcome::Snaps},
    {"OnTheTwinReleasedOverEmptyGround", anyBoard,
     [](MatchingDrop& d) {
         d.dragTo(d.board->Target_Label->getPosition(), emptyGround(d.board));
     },
     {kTap, kRight}, Outcome::Snaps},
    // The snap area reaches from the twin's centre 20 units right and up.
    {"CornerJustInsideTheFarEndOfTheSnapArea", anyBoard,
     [](MatchingDrop& d) { d.dragTo(cornerAtTwin(d.board, 19, +1)); },
     {kTap, kRight}, Outcome::Snaps},
    {"CornerJustBeyondTheFarEndOfTheSnapArea",
     [](const LearnJigsawNumber* b) { return covers(b, cornerAtTwin(b, 21, +1), false, false, false); },
     [](MatchingDrop& d) { d.dragTo(cornerAtTwin(d.board, 21, +1)); },
     {kTap}, Outcome::SlidesHome},
    {"CornerJustShortOfTheTwinsCentre",
     [](const LearnJigsawNumber* b) { return covers(b, cornerAtTwin(b, 1, -1), false, false, false); },
     [](MatchingDrop& d) { d.dragTo(cornerAtTwin(d.board, 1, -1)); },
     {kTap}, Outcome::SlidesHome},
    {"CoversBothWrongNumbers",
     [](const LearnJigsawNumber* b) {
         const Vec2 mid = (b->Choice_Label[0]->getPosition() + b->Choice_Label[1]->getPosition()) * 0.5f;
         return covers(b, mid, false, true, true);
     },
     [](MatchingDrop& d) {
         d.dragTo((d.board->Choice_Label[0]->getPosition() + d.board->Choice_Label[1]->getPosition()) * 0.5f);
     },
     {kTap, kWrong, kWrong}, Outcome::SlidesHome},
    {"OnOneWrongNumber",
     [](const LearnJigsawNumber* b) { return covers(b, b->Choice_Label[1]->getPosition(), false, false, true); },
     [](MatchingDrop& d) {
         d.dragTo(d.board->Choice_Label[1]->getPosition());
     },
     {kTap, kWrong}, Outcome::SlidesHome},
    {"OnEmptyGround",
     [](const LearnJigsawNumber* b) { return covers(b, emptyGround(b), false, false, false); },
     [](MatchingDrop& d) {
         d.dragTo(emptyGround(d.board));
     },
     {kTap}, Outcome::SlidesHome},
    {"OnEmptyGroundReleasedOverTheTwin",
     [](const LearnJigsawNumber* b) { return covers(b, emptyGround(b), false, false, false); },
     [](MatchingDrop& d) {
         d.dragTo(emptyGround(d.board), d.board->Target_Label->getPosition());
     },
     {kTap}, Outcome::SlidesHome},
    {"TouchWhileSlidingHome",
     [](const LearnJigsawNumber* b) { return covers(b, emptyGround(b), false, false, false); },
     [](MatchingDrop& d) {
         d.dragTo(emptyGround(d.board));
         d.advance(0.1);
         const Vec2 c = centreOf(d.board->Drag_Label);
         d.down(c.x, c.y);
         d.move(c.x - 200, c.y + 300);
         d.up(c.x - 200, c.y + 300);
     },
     {kTap}, Outcome::SlidesHome},
    {"TouchWhileSnapping", anyBoard,
     [](MatchingDrop& d) {
         d.dragTo(d.board->Target_Label->getPosition());
         d.advance(0.05);
         const Vec2 c = centreOf(d.board->Drag_Label);
         d.down(c.x, c.y);
         d.move(512, 120);
         d.up(512, 120);
     },
     {kTap, kRight}, Outcome::Snaps},
    {"TouchThatBeginsElsewhereAndMoves", anyBoard,
     [](MatchingDrop& d) {
         const Rect home = d.board->Drag_Label->getBoundingBox();
         const Vec2 start(home.getMaxX() + 40, 30);
         d.down(start.x, start.y);
         d.move(home.getMinX() + 10, home.getMinY() + 10);
         d.move(d.board->Target_Label->getPosition().x, d.board->Target_Label->getPosition().y);
         d.up(d.board->Target_Label->getPosition().x, d.board->Target_Label->getPosition().y);
     },
     {}, Outcome::Stays},
};

TEST_P(MatchingDrop, SoundsAndWhereTheNumberGoes) {
    const DropCase& c = GetParam();
    boardWhere(c.board);
    LearnJigsawNumber* played = board;
    const double start = now();
    c.gesture(*this);

    EXPECT_EQ(soundsSince(start), c.sounds);
    EXPECT_FALSE(played->Is_Dragging);
    const Vec2 twin = played->Target_Label->getPosition();
    switch (c.outcome) {
        case Outcome::Stays:
            EXPECT_EQ(played->Drag_Label->getPosition(), LearnJigsawNumber::homePosition());
            EXPECT_EQ(played->Drag_Label->getNumberOfRunningActions(), 0);
            break;
        case Outcome::SlidesHome:
            EXPECT_EQ(played->Drag_Label->getNumberOfRunningActions(), 1);
            advance(0.2);
            EXPECT_EQ(played->Drag_Label->getPosition(), LearnJigsawNumber::homePosition());
            EXPECT_EQ(played->Drag_Label->getNumberOfRunningActions(), 0);
            EXPECT_EQ(clickParticlesAt(twin), 0);
            break;
        case Outcome::Snaps:
            EXPECT_EQ(clickParticlesAt(twin), 1);
            advance(0.15);
            EXPECT_EQ(played->Drag_Label->getPosition(), twin);
            break;
    }
    // Nothing here has ended the board yet, and play goes on unlocked.
    EXPECT_EQ(layer<LearnJigsawNumber>(), played);
    EXPECT_FALSE(inputLocked());
}

INSTANTIATE_TEST_SUITE_P(Drops, MatchingDrop, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& p) { return p.param.name; });

// A tap on the number picks it up and drops it where it lies; the box it
// has at home must stay clear of the row on every board, whatever numbers
// stand there and in which order.
TEST_F(MatchingDrag, APlainTapOnTheNumberPlaysOnlyTheTapOnEveryBoard) {
    for (int i = 0; i < 60; ++i) {
        const double start = now();
        const Vec2 home = LearnJigsawNumber::homePosition();
        down(home.x, home.y);
        up(home.x, home.y);
        EXPECT_EQ(soundsSince(start), std::vector<std::string>{kTap})
            << "board " << i << ": " << board->Choice_Number[0] << " " << board->Choice_Number[1] << " "
            << board->Target_Number;
        EXPECT_EQ(board->Drag_Label->getNumberOfRunningActions(), 1) << "the number slides home";
        board->Replace_Scene();
        frames(1);
        board = layer<LearnJigsawNumber>();
        ASSERT_NE(board, nullptr);
        advance(0.85);
    }
}

TEST_F(MatchingDrag, TheNumberRidesSixtyAboveTheFingerFromTheFirstMove) {
    const Vec2 from = centreOf(board->Drag_Label);
    down(from.x, from.y);
    EXPECT_TRUE(board->Is_Dragging);
    EXPECT_EQ(board->Drag_Label->getPosition(), LearnJigsawNumber::homePosition());
    move(300, 200);
    EXPECT_EQ(board->Drag_Label->getPosition(), Vec2(300, 260));
    move(700, 100);
    EXPECT_EQ(board->Drag_Label->getPosition(), Vec2(700, 160));
    up(700, 100);
    EXPECT_FALSE(board->Is_Dragging);
}

TEST_F(MatchingDrag, CorrectDropShowsTheNextBoardAfterSnapAndWaitThenUnlocks) {
    dragTo(board->Target_Label->getPosition());
    const double released = now();
    LearnJigsawNumber* first = board;

    advance(0.6);
    EXPECT_EQ(layer<LearnJigsawNumber>(), first);
    EXPECT_FALSE(inputLocked()) << "input stays open until the scene is replaced";
    while (layer<LearnJigsawNumber>() == first && now() - released < 1.0) frames(1);
    LearnJigsawNumber* next = layer<LearnJigsawNumber>();
    ASSERT_NE(next, first);
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(now() - released, 0.65, 1.5 / 60);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(next->Drag_Label->getPosition(), LearnJigsawNumber::homePosition());

    const double shown = now();
    while (inputLocked() && now() - shown < 2.0) frames(1);
    EXPECT_NEAR(now() - shown, 0.8, 1.5 / 60);
}

TEST_F(MatchingDrag, ControlsStillAnswerWhileTheNumberSlidesHome) {
    dragTo(emptyGround(board));
    ASSERT_EQ(board->Drag_Label->getNumberOfRunningActions(), 1);
    ASSERT_EQ(music, 1);
    tap(board->Sound_Switch);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(board->Sound_Switch->getFileName(), "Sound-off.png");

    advance(0.5);
    dragTo(emptyGround(board));
    ASSERT_EQ(board->Drag_Label->getNumberOfRunningActions(), 1);
    tap(board->Back_Button);
    EXPECT_TRUE(inputLocked());
    advance(0.9);
    EXPECT_EQ(layer<LearnJigsawNumber>(), nullptr) << "the main menu has replaced the board";
}

// Minimising the window mid-drag: the platform takes the touch back, and the
// drag ends as a drop on empty ground would. A later touch elsewhere does
// not pick the number up.
TEST_F(MatchingDrag, ACancelledDragSendsTheNumberHomeSilently) {
    const double start = now();
    const Vec2 home = LearnJigsawNumber::homePosition();
    down(home.x, home.y);
    move(300, 200);
    ASSERT_EQ(board->Drag_Label->getPosition(), Vec2(300, 260));
    cancel();
    EXPECT_FALSE(board->Is_Dragging);
    EXPECT_EQ(board->Drag_Label->getNumberOfRunningActions(), 1);
    advance(1.0);
    EXPECT_EQ(board->Drag_Label->getPosition(), home);

    down(900, 120);
    move(700, 150);
    up(700, 150);
    EXPECT_EQ(board->Drag_Label->getPosition(), home);
    EXPECT_EQ(soundsSince(start), std::vector<std::string>{kTap});
}

// The back button or the Back key while a correct drop snaps: the menu
// slides in and stays; the new board the snap had pending is not made.
class MatchingBackDuringSnap : public MatchingDrag, public ::testing::WithParamInterface<bool> {};

TEST_P(MatchingBackDuringSnap, TheMenuComesAndStays) {
    const bool byKey = GetParam();
    advance(2.3);  // the Back key works from 3.0 s
    dragTo(board->Target_Label->getPosition());
    ASSERT_EQ(clickParticlesAt(board->Target_Label->getPosition()), 1) << "a correct drop";
    advance(0.2);
    if (byKey) {
        key(engine::kKeyBack);
    } else {
        tap(board->Back_Button);
    }
    expectOnlyTheMenuFollows<LearnJigsawNumber, MainScreen>(board);
}

INSTANTIATE_TEST_SUITE_P(ButtonAndKey, MatchingBackDuringSnap, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "BackKey" : "BackButton"; });

// Each covered wrong number draws its own sound; over a few drops all three
// files come up.
TEST_F(MatchingDrag, WrongSoundsComeFromAllThreeFiles) {
    boardWhere([](const LearnJigsawNumber* b) {
        return covers(b, b->Choice_Label[0]->getPosition(), false, true, false);
    });
    const double start = now();
    for (int i = 0; i < 30; ++i) {
        dragTo(board->Choice_Label[0]->getPosition());
        advance(0.25);
    }
    const std::vector<std::string> files = effectsSince(start);
    const std::set<std::string> wrong(files.begin(), files.end());
    EXPECT_EQ(wrong, (std::set<std::string>{kTap, "Wrong_SFX_1.mp3", "Wrong_SFX_2.mp3", "Wrong_SFX_3.mp3"}));
    EXPECT_EQ(files.size(), 60u);
}

}  // namespace
}  // namespace numberzoo
