// Learn Numbers driven frame by frame: layout, the number cycle, the controls
// in their order, and leaving while the automatic advance runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/design.h"
#include "engine/core/random.h"
#include "scene_harness.h"
#include "scenes/common/number_palette.h"
#include "scenes/common/skeleton.h"
#include "scenes/learn_numbers/learn_numbers.h"
#include "scenes/main_menu/main_screen.h"

namespace numberzoo {
namespace {

using engine::Color3B;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kTol = 1.6 * kFrame;

struct Voice {
    double at;
    std::string file;
    long long id;
};

class LearnNumbersTest : public testing::SceneHarness {
protected:
    // A spoken number still running at the end is stopped while the engine
    // goes down; the recorder must not ask the dying engine for the time.
    void TearDown() override {
        eng().audio().setObserver(nullptr);
        SceneHarness::TearDown();
    }

    LearnNumbers* start() {
        runScene(LearnNumbers::createScene());
        t0_ = now();
        scene_ = layer<LearnNumbers>();
        return scene_;
    }

    // Seconds since the scene started running.
    double t() { return now() - t0_; }
    void goTo(double sceneTime) {
        while (t() < sceneTime - 1e-6) frames(1);
    }

    engine::Label* label() { return scene_->Number_Label; }
    std::string shown() { return label()->getString(); }

    std::vector<Voice> voices() {
        std::vector<Voice> out;
        for (const auto& h : heard) {
            if (h.call.call == "playEffect" && h.call.file.rfind("Number_Vocal_", 0) == 0) {
                out.push_back({h.time - t0_, h.call.file, h.call.result});
            }
        }
        return out;
    }
    // Scene time at which the effect `id` was stopped, or -1.
    double stoppedAt(long long id) {
        for (const auto& h : heard) {
            if (h.call.call == "stopEffect" && static_cast<long long>(h.call.id) == id) return h.time - t0_;
        }
        return -1;
    }
    int tapSounds(double sinceSceneTime = 0) {
        int n = 0;
        for (const auto& f : effectsSince(t0_ + sinceSceneTime - kFrame)) n += f == "Tap Button.mp3" ? 1 : 0;
        return n;
    }

    // The colour draws of the scene, replayed from the same seed: one draw
    // per number change and none anywhere else.
    Color3B colourOfDraw(int k) {
        engine::Random replay(seed());
        uint32_t r = 0;
        for (int i = 0; i < k; ++i) r = replay.next();
        return kNumberPalette[1 + r % 7];
    }

    // Puts `n` on show as if the child had stepped there.
    void setShown(int n) {
        scene_->Current_Number = n;
        label()->setString(std::to_string(n));
    }

    void expectPoppedIn() {
        EXPECT_FLOAT_EQ(label()->getScaleX(), static_cast<float>(0.9 * designFx()));
        EXPECT_FLOAT_EQ(label()->getScaleY(), static_cast<float>(designFy()));
    }

    LearnNumbers* scene_ = nullptr;
    double t0_ = 0;
};

TEST_F(LearnNumbersTest, BuildsChildrenInOrderWithLabelHiddenAndPaletteFilled) {
    LearnNumbers* s = start();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(s->Current_Number, 1);
    EXPECT_TRUE(s->Is_Paused);

    struct Row {
        const char* name;
        const char* file;
        float x, y;
    };
    const Row rows[] = {{"Background", "Background_5.png", 512, 384},
                        {"Party_done_particle.plist", nullptr, 512, -200},
                        {"Back_Button", "game_back_button.png", 70, 710},
                        {"Prev_Button", "game_prev_btn.png", 382, 150},
                        {"Play_Pause_Button", "game_resume_btn.png", 512, 150},
                        {"Next_Button", "game_next_btn.png", 642, 150},
                        {"Number_Label", nullptr, 512, 500},
                        {"Sound_Switch", "Sound-on.png", 960, 710}};
    const auto& children = s->getChildren();
    ASSERT_EQ(children.size(), std::size(rows));
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const engine::Node* c = children[i];
        EXPECT_EQ(c->getName(), rows[i].name);
        EXPECT_EQ(c->getLocalZOrder(), 0);
        EXPECT_FLOAT_EQ(c->getPosition().x, rows[i].x);
        EXPECT_FLOAT_EQ(c->getPosition().y, rows[i].y);
        if (rows[i].file) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(c);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getFileName(), rows[i].file);
            EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.f);
            EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.f);
        }
    }

    EXPECT_EQ(label()->getString(), "1");
    EXPECT_EQ(label()->getFontFile(), "BRLNSDB.ttf");
    EXPECT_FLOAT_EQ(label()->getFontSize(), 450.f);
    EXPECT_EQ(label()->getOutlineWidth(), 1);
    EXPECT_EQ(label()->getColor(), Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(label()->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(label()->getScaleY(), 0.f);

    for (int n = 0; n < 50; ++n) {
        const Color3B want = (n >= 1 && n <= 10) ? kNumberPalette[n] : Color3B::BLACK;
        EXPECT_EQ(s->Palette[n], want) << "entry " << n;
    }
}

TEST_F(LearnNumbersTest, FreshSceneUnlocksThenPopsInAndSpeaksOne) {
    start();
    goTo(0.8 - 2 * kFrame);
    EXPECT_TRUE(inputLocked());
    goTo(0.8 + 2 * kFrame);
    EXPECT_FALSE(inputLocked());

    goTo(1.0 - 2 * kFrame);
    EXPECT_FLOAT_EQ(label()->getScaleX(), 0.f);
    EXPECT_TRUE(voices().empty());
    goTo(1.0 + 2 * kFrame);
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(label()->getColor(), colourOfDraw(1));
    EXPECT_GT(label()->getScaleX(), 0.f);
    goTo(1.3);
    expectPoppedIn();

    goTo(3.0);
    const auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].file, "Number_Vocal_1.mp3");
    EXPECT_NEAR(v[0].at, 1.25, kTol);
    EXPECT_NEAR(stoppedAt(v[0].id), 2.25, kTol);
}

// Paused stepping: the number moves by one, wraps 15 <-> 1, shows after the
// press, and input comes back 1.5 s after the change.
struct StepCase {
    const char* name;
    int from;
    bool next;
    int during;  // Current_Number while the press runs
    int shows;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class LearnNumbersStep : public LearnNumbersTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LearnNumbersStep, ShowsTheNeighbourAfterThePress) {
    const StepCase& c = GetParam();
    start();
    goTo(2.6);  // past the first number's unlock (2.5 s), so that the step's own is seen
    setShown(c.from);
    engine::Sprite* button = c.next ? scene_->Next_Button : scene_->Prev_Button;

    const double tapAt = t();
    tap(button);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(scene_->Current_Number, c.during);
    EXPECT_EQ(shown(), std::to_string(c.from));
    EXPECT_EQ(effectsSince(tapAt + t0_ - kFrame).front(), "Tap Button.mp3");
    EXPECT_EQ(scene_->Play_Pause_Button->getFileName(), "game_resume_btn.png");

    goTo(tapAt + 0.3 + 2 * kFrame);
    EXPECT_EQ(scene_->Current_Number, c.shows);
    EXPECT_EQ(shown(), std::to_string(c.shows));
    EXPECT_EQ(label()->getColor(), colourOfDraw(2));
    EXPECT_TRUE(scene_->Is_Paused);
    EXPECT_FLOAT_EQ(button->getScaleX(), meanScale(1.0));

    goTo(tapAt + 0.3 + 1.5 - 2 * kFrame);
    EXPECT_TRUE(inputLocked());
    goTo(tapAt + 0.3 + 1.5 + 2 * kFrame);
    EXPECT_FALSE(inputLocked());

    const auto v = voices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].file, "Number_Vocal_" + std::to_string(c.shows) + ".mp3");
    EXPECT_NEAR(v[1].at, tapAt + 0.3 + 0.25, kTol);
    goTo(tapAt + 5.0);
    EXPECT_EQ(voices().size(), 2u) << "stepping leaves the scene paused";
}

INSTANTIATE_TEST_SUITE_P(Steps, LearnNumbersStep,
                         ::testing::Values(StepCase{"NextFrom15Wraps", 15, true, 16, 1},
                                           StepCase{"PrevFrom1Wraps", 1, false, 0, 15},
                                           StepCase{"NextFrom7", 7, true, 8, 8},
                                           StepCase{"PrevFrom7", 7, false, 6, 6}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LearnNumbersTest, PlayFromSevenAdvancesEveryTwoSecondsAndWrapsAfterFifteen) {
    start();
    goTo(2.6);  // past the first number's unlock (2.5 s)
    setShown(7);
    const double tapAt = t();
    tap(scene_->Play_Pause_Button);
    EXPECT_FALSE(scene_->Is_Paused);
    EXPECT_EQ(scene_->Play_Pause_Button->getFileName(), "game_pause_btn.png");
    EXPECT_EQ(shown(), "8");
    EXPECT_TRUE(inputLocked());
    goTo(tapAt + 1.5 - 2 * kFrame);
    EXPECT_TRUE(inputLocked());
    goTo(tapAt + 1.5 + 2 * kFrame);
    EXPECT_FALSE(inputLocked());

    // 8 at once, then one more every 2.0 s: 9 .. 15, 1, 2.
    std::vector<std::string> seen{"8"};
    for (int k = 1; k <= 9; ++k) {
        goTo(tapAt + 2.0 * k + 2 * kFrame);
        seen.push_back(shown());
        EXPECT_EQ(label()->getColor(), colourOfDraw(2 + k)) << "change " << k;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"8", "9", "10", "11", "12", "13", "14", "15", "1", "2"}));

    goTo(tapAt + 18.3);  // the last one is spoken 0.25 s after it shows
    const auto v = voices();
    ASSERT_EQ(v.size(), 11u);
    for (int k = 0; k <= 9; ++k) {
        EXPECT_EQ(v[k + 1].file, "Number_Vocal_" + seen[k] + ".mp3");
        EXPECT_NEAR(v[k + 1].at, tapAt + 2.0 * k + 0.25, kTol);
    }
    EXPECT_EQ(tapSounds(), 1);
}

TEST_F(LearnNumbersTest, PlayWhilePlayingStopsTheAdvanceAndKeepsTheNumber) {
    start();
    goTo(1.2);
    tap(scene_->Play_Pause_Button);  // 2 at once, 3 at +2.0
    goTo(4.0);
    ASSERT_EQ(shown(), "3");
    ASSERT_FALSE(inputLocked());
    tap(scene_->Play_Pause_Button);
    EXPECT_TRUE(scene_->Is_Paused);
    EXPECT_EQ(scene_->Play_Pause_Button->getFileName(), "game_resume_btn.png");
    EXPECT_FALSE(inputLocked());
    const size_t spoken = voices().size();
    goTo(12.0);
    EXPECT_EQ(shown(), "3");
    EXPECT_EQ(scene_->Current_Number, 3);
    EXPECT_EQ(voices().size(), spoken);
    EXPECT_FALSE(inputLocked());
}

TEST_F(LearnNumbersTest, NextWhilePlayingStepsOnceAndPauses) {
    start();
    goTo(1.2);
    tap(scene_->Play_Pause_Button);  // 2 at once
    goTo(2.9);
    const double tapAt = t();
    tap(scene_->Next_Button);  // the advance to 3 was due at 3.2
    EXPECT_TRUE(scene_->Is_Paused);
    EXPECT_EQ(scene_->Play_Pause_Button->getFileName(), "game_resume_btn.png");
    goTo(10.0);
    EXPECT_EQ(shown(), "3");
    const auto v = voices();
    ASSERT_EQ(v.size(), 3u);  // 1, 2, then the step to 3
    EXPECT_EQ(v[2].file, "Number_Vocal_3.mp3");
    EXPECT_NEAR(v[2].at, tapAt + 0.55, kTol);
}

// Between the unlock at 0.8 s and the first number at 1.0 s the first call
// is still pending: a step cancels it, and Playing takes it over.
TEST_F(LearnNumbersTest, StepBeforeTheFirstNumberCancelsIt) {
    start();
    goTo(0.85);
    tap(scene_->Next_Button);
    goTo(6.0);
    EXPECT_EQ(shown(), "2");
    const auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].file, "Number_Vocal_2.mp3");
}

TEST_F(LearnNumbersTest, PlayBeforeTheFirstNumberReplacesItsTimer) {
    start();
    goTo(0.85);
    const double tapAt = t();
    tap(scene_->Play_Pause_Button);
    EXPECT_EQ(shown(), "2");
    goTo(tapAt + 2.0 - 2 * kFrame);
    EXPECT_EQ(shown(), "2") << "the first one-time call must not fire as well";
    goTo(tapAt + 2.0 + 2 * kFrame);
    EXPECT_EQ(shown(), "3");
    tap(scene_->Play_Pause_Button);  // input is open again from tapAt + 1.5
    goTo(tapAt + 8.0);
    EXPECT_EQ(shown(), "3");
}

TEST_F(LearnNumbersTest, StepButtonIgnoresATapDuringItsPress) {
    start();
    goTo(2.0);
    setShown(4);
    tap(scene_->Next_Button);
    // Open input by hand: the button's own busy test must still refuse.
    setInputLocked(false);
    tap(scene_->Next_Button);
    tap(scene_->Prev_Button);  // idle: a different button does act
    EXPECT_EQ(scene_->Current_Number, 4);
    goTo(4.0);
    EXPECT_EQ(tapSounds(), 2);
    EXPECT_EQ(voices().size(), 3u);  // 1, then one per accepted step
}

// Each change unlocks 1.5 s after itself, whatever changes follow: the
// automatic advance at 3.2 s opens input at 4.7 s although a step came after
// it, and a tap then is not lost.
TEST_F(LearnNumbersTest, EachChangeUnlocksOnItsOwnTimer) {
    start();
    goTo(1.2);
    tap(scene_->Play_Pause_Button);  // 2 at once, input open from 2.7 s; 3 at 3.2 s
    goTo(3.6);
    ASSERT_EQ(shown(), "3");
    ASSERT_FALSE(inputLocked());
    tap(scene_->Next_Button);  // 4 at the end of its press, 3.9 s
    EXPECT_TRUE(inputLocked());
    goTo(4.7 - 2 * kFrame);
    EXPECT_TRUE(inputLocked());
    goTo(4.7 + 2 * kFrame);
    EXPECT_FALSE(inputLocked()) << "the advance's unlock was put off by the step after it";
    ASSERT_EQ(shown(), "4");
    tap(scene_->Next_Button);
    goTo(5.5);
    EXPECT_EQ(shown(), "5");
}

// The same early unlock in the middle of a step's press: the pressed button
// is busy and refuses a second tap, so the number moves once.
TEST_F(LearnNumbersTest, AStepPressedAcrossAnEarlierUnlockRefusesASecondTap) {
    start();
    goTo(1.2);
    tap(scene_->Play_Pause_Button);  // 2 at once; 3 at 3.2 s, whose unlock comes at 4.7 s
    goTo(4.6);
    tap(scene_->Next_Button);  // pressed until about 4.93 s
    goTo(4.7 + 2 * kFrame);
    ASSERT_FALSE(inputLocked());
    tap(scene_->Next_Button);
    goTo(7.0);
    EXPECT_EQ(shown(), "4");
    EXPECT_EQ(tapSounds(), 2);      // play, one step
    EXPECT_EQ(voices().size(), 4u);  // 1, 2, 3, 4
}

TEST_F(LearnNumbersTest, LabelReplaysOnlyWhenIdleAndChangesNothingElse) {
    start();
    goTo(1.1);  // still growing from the first change
    tap(label());
    goTo(1.5);
    EXPECT_EQ(voices().size(), 1u);

    goTo(3.0);
    const Color3B colour = label()->getColor();
    const double tapAt = t();
    tap(label());
    EXPECT_LT(label()->getScaleX(), 0.9f * static_cast<float>(designFx()));
    tap(label());  // within its 0.45 s: ignored
    goTo(tapAt + 0.3);
    tap(label());  // still within
    goTo(tapAt + 0.5);
    expectPoppedIn();
    EXPECT_EQ(label()->getColor(), colour);
    EXPECT_EQ(scene_->Current_Number, 1);
    EXPECT_TRUE(scene_->Is_Paused);
    EXPECT_FALSE(inputLocked());
    EXPECT_EQ(tapSounds(), 0);

    const auto v = voices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].file, "Number_Vocal_1.mp3");
    EXPECT_NEAR(v[1].at, tapAt + 0.25, kTol);

    // No colour was drawn: the next change takes the second draw.
    tap(scene_->Next_Button);
    goTo(t() + 0.4);
    EXPECT_EQ(label()->getColor(), colourOfDraw(2));
}

TEST_F(LearnNumbersTest, ButtonWinsWhereItOverlapsTheLabel) {
    start();
    goTo(2.0);
    label()->setPosition(scene_->Next_Button->getPosition());
    tap(scene_->Next_Button);
    EXPECT_EQ(scene_->Current_Number, 2);
    expectPoppedIn();  // not reset to 0 by a replay
    EXPECT_EQ(label()->getNumberOfRunningActions(), 0);
}

TEST_F(LearnNumbersTest, SoundSwitchIsTriedAfterTheControls) {
    start();
    goTo(1.0);
    tap(scene_->Sound_Switch);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(scene_->Sound_Switch->getFileName(), "Sound-off.png");
}

TEST_F(LearnNumbersTest, BackButtonCancelsThePendingFirstNumber) {
    start();
    goTo(0.9);
    tap(scene_->Back_Button);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(effectsSince(0), std::vector<std::string>{"Tap Button.mp3"});
    // The old scene goes on running through the press and the slide; the
    // number due at 1.0 s must never come.
    goTo(2.0);
    EXPECT_TRUE(voices().empty());
    EXPECT_NE(layer<MainScreen>(), nullptr);
}

// Leaving while the automatic advance runs: the last change's pending unlock
// fires inside the scene change and must not lift the lock; the lock holds
// until the main menu's own unlock 0.8 s after it starts running, and a
// second press in that window starts no second change.
struct LeaveCase {
    const char* name;
    bool byKey;
    double leaveAt;  // an unlock of the old scene is due at 4.7
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LearnNumbersLeave : public LearnNumbersTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LearnNumbersLeave, LockHoldsUntilTheMainMenuUnlocks) {
    const LeaveCase& c = GetParam();
    int homeRequests = 0;
    eng().sceneManager().setSceneChangeHook([&](engine::Scene*, engine::Scene* in) {
        if (in->isTransition()) ++homeRequests;
    });
    start();
    goTo(1.2);
    tap(scene_->Play_Pause_Button);  // changes at 1.2, 3.2, 5.2; unlocks at 2.7, 4.7, 6.7
    goTo(c.leaveAt);
    ASSERT_FALSE(inputLocked());
    ASSERT_FALSE(scene_->Is_Paused);

    engine::Sprite* back = scene_->Back_Button;
    back->retain();
    if (c.byKey) {
        key(engine::kKeyBack);
        EXPECT_TRUE(logged("Back Key Click"));
    } else {
        tap(back);
    }
    const size_t spoken = voices().size();

    double menuRunningAt = -1;
    while (t() < c.leaveAt + 2.5) {
        auto* menu = layer<MainScreen>();
        if (menu && menu->isRunning() && menuRunningAt < 0) menuRunningAt = t();
        const bool beforeUnlock = menuRunningAt < 0 || t() < menuRunningAt + 0.8 - 2 * kFrame;
        if (beforeUnlock) {
            ASSERT_TRUE(inputLocked()) << "unlocked at " << t();
            // A second press in the window is lost.
            if (c.byKey) {
                key(engine::kKeyBack);
            } else if (back->getParent()) {
                tap(back);
            } else {
                frames(1);
            }
        } else {
            frames(1);
        }
    }
    back->release();

    ASSERT_GE(menuRunningAt, 0);
    EXPECT_NEAR(menuRunningAt, c.leaveAt + (c.byKey ? 0.0 : 0.3), 3 * kFrame);
    EXPECT_FALSE(inputLocked());
    EXPECT_EQ(homeRequests, 1);
    EXPECT_EQ(tapSounds(c.leaveAt), c.byKey ? 0 : 1);
    if (!c.byKey) {
        EXPECT_EQ(voices().size(), spoken) << "the back button stops the advance";
    }
}

INSTANTIATE_TEST_SUITE_P(Leaving, LearnNumbersLeave,
                         ::testing::Values(LeaveCase{"BackButton", false, 4.0},
                                           LeaveCase{"BackKey", true, 4.4}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LearnNumbersTest, BackKeyWaitsThreeSecondsAndLeavesAtOnceWithoutStoppingTheTimer) {
    start();
    goTo(1.2);
    tap(scene_->Play_Pause_Button);  // unlocks at 2.7; the next unlock is due at 4.7
    goTo(2.9);
    key(engine::kKeyBack);
    EXPECT_FALSE(inputLocked());
    EXPECT_EQ(layer<LearnNumbers>(), scene_);

    goTo(3.5);
    LearnNumbers* old = scene_;
    old->retain();
    key(engine::kKeyBack);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(countCalls("stopAllEffects"), 1);
    EXPECT_NE(layer<MainScreen>(), nullptr);
    EXPECT_TRUE(old->isScheduled("Number_Change_Call"));
    old->release();
}

}  // namespace
}  // namespace numberzoo
