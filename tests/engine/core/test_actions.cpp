// Action timing on the 1/60 s step, end values, start values, composition and
// the order in which the action manager applies competing actions.
#include <cmath>

#include "harness.h"

namespace nz::coretest {
namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveBy;
using engine::MoveTo;
using engine::Node;
using engine::Repeat;
using engine::RepeatForever;
using engine::RotateBy;
using engine::RotateTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

// Fixture for tests that count frames: a running scene with one 10 x 10 node at the origin, which
// each test gives actions and then ticks. On the 1/60 s step a duration becomes a whole number of
// frames, 0.1 s being 6, so the tests can name the exact frame on which something ends.
class Actions : public CoreTest {
protected:
    void SetUp() override {
        // Must come first, as it builds the engine that runScene ticks.
        CoreTest::SetUp();
        // The tick in here is over before any action exists, so it doesn't count towards a test's
        // frames.
        scene = runScene();
        node = box(10, 10);
        scene->addChild(node);
    }
    // Ticks until `node` has no running action; returns how many frames that
    // took (capped so that a never-ending action fails instead of hanging).
    int framesUntilIdle(Node* n, int cap = 1000) {
        int f = 0;
        // The count is read before each tick, so a node that is already idle gives 0.
        while (n->getNumberOfRunningActions() > 0 && f < cap) {
            eng().tick();
            ++f;
        }
        return f;
    }
    engine::Scene* scene = nullptr;
    Node* node = nullptr;
};

// Records the hooks of the finite-time base, as the game's sound action uses
// them.
class HookProbe : public engine::ActionInterval {
public:
    static HookProbe* create(float duration, Journal* j) {
        auto* a = new HookProbe();
        a->initWithDuration(duration);
        a->journal_ = j;
        // Leaves the new action to the autorelease pool; a caller that needs it beyond the current
        // frame must retain it.
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        journal_->push_back("start");
    }
    void update(float t) override {
        // Only the final step is recorded, which keeps the journal the same whatever number of
        // frames the action takes.
        if (t >= 1.f) journal_->push_back("update 1");
    }
    void stop() override {
        journal_->push_back("stop");
        ActionInterval::stop();
    }
    // The copy writes into the same journal, which therefore has to outlive every copy.
    HookProbe* clone() const override { return create(float(duration_), journal_); }
    HookProbe* reverse() const override { return clone(); }

private:
    Journal* journal_ = nullptr;
};

TEST_F(Actions, SequenceOfTwoStepsEndsOnTheFrameWhereBothDurationsHavePassed) {
    int firstDoneAt = -1, secondDoneAt = -1;
    int frame = 0;
    // The callbacks note the frame in which they run. The first pair takes 0.15 * 60 = 9 frames
    // and the second another 9, so the marks are 9 and 18.
    node->runAction(Sequence::create(MoveBy::create(0.15f, Vec2(30, 0)), CallFunc::create([&] { firstDoneAt = frame; }),
                                     ScaleTo::create(0.15f, 2.f), CallFunc::create([&] { secondDoneAt = frame; })));
    while (node->getNumberOfRunningActions() > 0 && frame < 100) {
        // Raised before the tick, so a callback inside the first tick sees 1.
        ++frame;
        eng().tick();
    }
    EXPECT_EQ(firstDoneAt, 9);
    EXPECT_EQ(secondDoneAt, 18);
    EXPECT_EQ(frame, 18);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
}

TEST_F(Actions, IntervalActionIsStoppedOnTheFrameItsDurationIsReached) {
    Journal j;
    node->runAction(HookProbe::create(0.1f, &j));
    // An action run directly is started inside runAction, before any tick; a part of a sequence
    // starts only when its turn comes.
    EXPECT_EQ(j, (Journal{"start"}));
    // Five frames are 0.083 s, just short of the 0.1 s that the sixth completes.
    frames(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    eng().tick();
    EXPECT_EQ(j, (Journal{"start", "update 1", "stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(eng().actionManager().size(), 0u);
}

TEST_F(Actions, EveryPartOfASequenceIsStartedAndStopped) {
    Journal j;
    // The middle part lasts no time at all, yet it must go through start, final update and stop
    // like its neighbours. It adds no frame either: 0.05 + 0 + 0.05 s is 6 frames.
    node->runAction(Sequence::create(HookProbe::create(0.05f, &j), HookProbe::create(0.f, &j),
                                     HookProbe::create(0.05f, &j)));
    EXPECT_EQ(framesUntilIdle(node), 6);
    EXPECT_EQ(j, (Journal{"start", "update 1", "stop", "start", "update 1", "stop", "start", "update 1", "stop"}));
}

TEST_F(Actions, SpawnEndsEachPartOnItsOwnFrameAndLastsAsLongAsTheLonger) {
    node->runAction(Spawn::create(MoveBy::create(0.1f, Vec2(60, 0)), ScaleTo::create(0.2f, 3.f)));
    frames(6);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    // The scale is half way through its 12 frames: 1 + (3 - 1) * 6 / 12 = 2.
    EXPECT_NEAR(node->getScale(), 2.f, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    // Eleven of the twelve frames have now passed, so the longer part must still be running.
    frames(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    eng().tick();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(node->getScale(), 3.f);
}

TEST_F(Actions, RepeatRunsItsActionNTimesBackToBack) {
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
    frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    // Three rounds of 6 frames make 18, of which 6 are gone. A frame lost between rounds would
    // show up here as a larger number.
    EXPECT_EQ(framesUntilIdle(node), 12);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
}

TEST_F(Actions, RepeatForeverKeepsItsRhythmAndNeverFinishes) {
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }))));
    // The delay is 15 frames, so calls fall on frames 15, 30 and 45, and the fourth on frame 60.
    frames(59);
    EXPECT_EQ(calls, 3);
    eng().tick();
    EXPECT_EQ(calls, 4);
    // 3600 more frames hold 3600 / 15 = 240 calls, on top of the 4 already made.
    advance(60.0);
    EXPECT_EQ(calls, 244);  // no drift after a minute of frames
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

TEST_F(Actions, RepeatForeverOfAnInstantActionRunsOnceAFrame) {
    int calls = 0;
    // The repeated action uses up no time, so the repeat has to leave off after one run per tick;
    // looping until the frame's time was spent would never end.
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    frames(10);
    EXPECT_EQ(calls, 10);
}

// The game's button press: a short scale down and back up on top of an idle
// pulse that keeps running.
TEST_F(Actions, PressOnTopOfAPulseDecidesTheScaleWhileItRunsThenThePulseGoverns) {
    auto pulse = [] {
        return RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.f)));
    };
    // Runs the same pulse without a press and so shows at each frame what the pulse alone would
    // give.
    Node* reference = box(10, 10);
    scene->addChild(reference);
    node->runAction(pulse());
    reference->runAction(pulse());
    frames(6);  // 0.1 s into the pulse's first half
    node->runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f), ScaleTo::create(0.1f, 1.f)));
    // The press reads its start on its first frame, after the pulse (started
    // earlier) has stepped to 1 + 0.2 * 7 / 30.
    const float pressStart = 1.f + 0.2f * 7.f / 30.f;
    // Three of the press's six frames: 0.8 + (1.0467 - 0.8) * 0.5 is about 0.923.
    frames(3);
    EXPECT_NEAR(node->getScale(), 0.8f + (pressStart - 0.8f) * 0.5f, 1e-4) << "half way down from the pulse's scale";
    frames(3);
    EXPECT_FLOAT_EQ(node->getScale(), 0.8f);
    // Twelve frames in, the undisturbed pulse stands at 1 + 0.2 * 12 / 30 = 1.08, so the 0.8 above
    // can only come from the press.
    EXPECT_GT(reference->getScale(), 1.07f);
    frames(5);
    EXPECT_NEAR(node->getScale(), 0.8f + 0.2f * 5.f / 6.f, 1e-4);
    eng().tick();
    EXPECT_FLOAT_EQ(node->getScale(), 1.f) << "the press's last frame";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    // 120 frames are two full pulses. The press ended on frame 18, inside the pulse's first half,
    // so the second half, which reads its start on reaching frame 30, finds the same scale on both
    // nodes.
    for (int f = 0; f < 120; ++f) {
        eng().tick();
        ASSERT_FLOAT_EQ(node->getScale(), reference->getScale()) << "frame " << f << " after the press";
    }
}

TEST_F(Actions, LaterStartedActionWinsOnTheSameProperty) {
    // Both orders are tried, so that the winner is shown to depend on the order of starting and
    // not on the target.
    for (bool rightFirst : {true, false}) {
        SCOPED_TRACE(rightFirst ? "right, then up" : "up, then right");
        node->setPosition(0, 0);
        Node* reference = box(1, 1);
        scene->addChild(reference);
        auto* right = MoveTo::create(0.5f, Vec2(100, 0));
        auto* upwards = MoveTo::create(0.5f, Vec2(0, 100));
        node->runAction(rightFirst ? right : upwards);
        node->runAction(rightFirst ? upwards : right);
        // The reference runs the later action alone. It needs a clone because the original is
        // already running on the node.
        reference->runAction((rightFirst ? upwards : right)->clone());
        frames(15);
        EXPECT_EQ(node->getPosition(), reference->getPosition());
        // Half way, the earlier move leaves no trace: (0, 50), not a blend such as (50, 50).
        EXPECT_EQ(node->getPosition(), rightFirst ? Vec2(0, 50) : Vec2(50, 0));
        frames(15);
        EXPECT_EQ(node->getPosition(), rightFirst ? Vec2(0, 100) : Vec2(100, 0));
        reference->removeFromParent();
    }
}

TEST_F(Actions, StartValuesAreReadWhenTheActionStarts) {
    auto* scale = ScaleTo::create(0.1f, 2.f);
    // Twelve frames pass before this action is run, and without a reference of its own it would be
    // freed by then.
    scale->retain();
    node->setScale(4.f);  // after creation, before running
    node->runAction(Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(10, 0))));
    frames(3);
    node->setPosition(100, 100);  // during the delay, before the move starts
    // Nine frames in all: six of delay and three of the six-frame move, which has covered 5 of its
    // 10 from the new position.
    frames(6);
    EXPECT_NEAR(node->getPosition().x, 105.f, 1e-3);
    EXPECT_EQ(node->getPosition().y, 100.f);
    frames(3);
    EXPECT_EQ(node->getPosition(), Vec2(110, 100));

    node->runAction(scale);
    frames(3);
    // Half way from 4 to 2 is 3; a start read at creation, when the scale was 1, would give 1.5.
    EXPECT_NEAR(node->getScale(), 3.f, 1e-4);
    scale->release();
}

TEST_F(Actions, ToActionsLandExactlyOnTheirTarget) {
    // Values for which start + (end - start) * 1 is not `end` in floats.
    const float from = -300.f / 7.f;
    const Vec2 to(-47.f / 3.f, -46.f / 3.f);
    const float scaleTo = -44.f / 3.f;
    node->setPosition(from, from);
    node->setScale(from);
    node->setRotation(from);
    node->runAction(Spawn::create(MoveTo::create(0.1f, to),
                                  Spawn::create(ScaleTo::create(0.1f, scaleTo), RotateTo::create(0.1f, to.x))));
    framesUntilIdle(node);
    // These comparisons are exact on purpose: a last step that is off by one rounding error fails.
    EXPECT_EQ(node->getPosition(), to);
    EXPECT_EQ(node->getScaleX(), scaleTo);
    EXPECT_EQ(node->getRotation(), to.x);
}

TEST_F(Actions, RotateToTurnsTheShortWayRound) {
    struct Case {
        float from, to, halfway;
    };
    // 350 to 10 goes forward 20 degrees through 360, and 10 to 350 goes back 20 through 0. -350 is
    // the same direction as 10, so it turns back 10 to reach 0 and is at 5 half way.
    for (const Case& c : {Case{350, 10, 360}, Case{10, 350, 0}, Case{0, 90, 45}, Case{-350, 0, 5}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        node->setRotation(c.from);
        node->runAction(RotateTo::create(0.2f, c.to));
        frames(6);
        // fmod keeps the sign of its argument, so 720 is added first: -355 becomes 365 and then 5.
        EXPECT_NEAR(std::fmod(node->getRotation() + 720.f, 360.f), std::fmod(c.halfway + 720.f, 360.f), 1e-3);
        frames(6);
        // The end is the angle asked for, not an equal one: 350 to 10 must read 10, not 370.
        EXPECT_FLOAT_EQ(node->getRotation(), c.to);
    }
}

TEST_F(Actions, ReverseUndoesAndCloneRunsIndependently) {
    auto* there = Sequence::create(MoveBy::create(0.1f, Vec2(40, 10)), RotateBy::create(0.1f, 90.f),
                                   engine::Hide::create());
    // Kept for the reverse, which is taken only after the action has run and ended.
    there->retain();
    Node* other = box(10, 10);
    scene->addChild(other);
    node->runAction(there);
    other->runAction(there->clone());
    // Both nodes started together with equal durations, so waiting for one is enough.
    framesUntilIdle(node);
    for (Node* n : {node, other}) {
        EXPECT_EQ(n->getPosition(), Vec2(40, 10));
        EXPECT_FLOAT_EQ(n->getRotation(), 90.f);
        EXPECT_FALSE(n->isVisible());
    }
    Journal order;
    node->runAction(Sequence::create(there->reverse(), CallFunc::create([&] { order.push_back("back"); })));
    frames(1);
    EXPECT_TRUE(node->isVisible()) << "show comes first in the reverse";
    // The whole reverse takes 12 frames, and one has already been ticked.
    EXPECT_EQ(framesUntilIdle(node), 11);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(node->getRotation(), 0.f);
    EXPECT_EQ(order, (Journal{"back"}));
    there->release();
}

TEST_F(Actions, RunningCountFollowsStartStopAndEnd) {
    auto* forever = node->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    auto* shortMove = node->runAction(MoveBy::create(0.05f, Vec2(1, 0)));
    node->runAction(DelayTime::create(1.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3);
    frames(3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2) << "the move has ended";
    node->stopAction(forever);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    node->stopAction(shortMove);  // already gone: nothing happens
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(eng().actionManager().size(), 0u);
}

TEST_F(Actions, ActionsWaitWhileTheirNodeIsOutsideTheRunningScene) {
    Node* loose = box(10, 10);
    // Nothing else holds the node while it has no parent.
    loose->retain();
    loose->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    frames(30);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    scene->addChild(loose);
    frames(3);
    // The 30 frames outside the scene count for nothing: three of six frames give 60 * 3 / 6 = 30.
    EXPECT_NEAR(loose->getPosition().x, 30.f, 1e-3);
    loose->release();
}

TEST_F(Actions, CallBackMayStopItsOwnActionOrRemoveItsNode) {
    int after = 0;
    // Both callbacks are instant and would run in the same frame, so the stop must take effect
    // inside the running sequence.
    node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++after; })));
    Node* doomed = box(1, 1);
    scene->addChild(doomed);
    // The removal comes on frame 3, from within the node's own action, and the callback after it
    // must not run.
    doomed->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] { doomed->removeFromParent(); }),
                                       CallFunc::create([&] { ++after; })));
    frames(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildren().size(), 1u);
    EXPECT_EQ(eng().actionManager().size(), 0u);
}

}  // namespace
}  // namespace nz::coretest
