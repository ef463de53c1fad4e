// Timers on nodes: when they fire, how they are cancelled, and that they
// count only while their node is in the running scene.
#include <memory>

#include "harness.h"

namespace nz::coretest {
namespace {

using engine::Node;

// Runs timers on nodes and checks when, or how often, they fire. A frame lasts 1/60 s, so delays
// turn into frame numbers, such as 0.5 s into 30. recordInto() builds a call-back that notes those
// numbers, counted from the moment it is built, so it has to be made right where the timer is
// scheduled. SetUp supplies a running scene with one node in it; some tests also check how many
// timers the scheduler still holds.
class Timers : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene = runScene();
        node = box(10, 10);
        scene->addChild(node);
    }
    // Frame numbers (counted from now) at which `key` fired.
    engine::Node::TimerCallback recordInto(std::vector<uint64_t>* at) {
        const uint64_t start = eng().frameCount();
        // frameCount() does not yet include the frame being run, hence the + 1: a call in the
        // first frame sees start itself and records 1.
        return [this, at, start](float) { at->push_back(eng().frameCount() - start + 1); };
    }
    engine::Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(Timers, OnceFiresOnceOnTheFrameItsDelayHasPassed) {
    std::vector<uint64_t> at;
    node->scheduleOnce(recordInto(&at), 0.5f, "once");
    EXPECT_TRUE(node->isScheduled("once"));
    advance(2.0);
    EXPECT_EQ(at, (std::vector<uint64_t>{30}));
    EXPECT_FALSE(node->isScheduled("once"));
    EXPECT_EQ(eng().scheduler().size(), 0u);
}

TEST_F(Timers, EveryIntervalFirstFiresAfterOneIntervalAndHandsItOver) {
    std::vector<uint64_t> at;
    float given = 0;
    auto record = recordInto(&at);
    node->schedule([&](float dt) { given = dt; record(dt); }, 0.25f, "tick");
    advance(1.0);
    EXPECT_EQ(at, (std::vector<uint64_t>{15, 30, 45, 60}));
    EXPECT_FLOAT_EQ(given, 0.25f);
    // Completes 60 s, which at four calls a second make 240; a timer losing a frame to rounding at
    // each interval would fall short.
    advance(59.0);
    EXPECT_EQ(at.size(), 240u) << "no drift after a minute";
}

TEST_F(Timers, CancelledByKeyOthersGoOn) {
    int a = 0, b = 0, self = 0;
    node->schedule([&](float) { ++a; }, 0.1f, "a");
    node->schedule([&](float) { ++b; }, 0.1f, "b");
    node->schedule([&](float) { if (++self == 2) node->unschedule("self"); }, 0.1f, "self");
    frames(6);
    node->unschedule("a");
    node->unschedule("unknown");
    // 60 more frames after the 6 above: b fires every 6, so 66 / 6 = 11, while a stopped after its
    // first call.
    advance(1.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 11);
    EXPECT_EQ(self, 2) << "a timer may cancel itself from its call-back";
    EXPECT_FALSE(node->isScheduled("a"));
    EXPECT_TRUE(node->isScheduled("b"));
}

TEST_F(Timers, SchedulingAKeyAgainRestartsIt) {
    std::vector<uint64_t> first, second;
    node->scheduleOnce(recordInto(&first), 0.5f, "k");
    frames(20);
    // The old timer had 10 frames left; the new one counts its full 30 from here.
    node->scheduleOnce(recordInto(&second), 0.5f, "k");
    advance(1.0);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<uint64_t>{30}));
}

TEST_F(Timers, SameKeyOnTwoNodesAreTwoTimers) {
    Node* other = box(1, 1);
    scene->addChild(other);
    int mine = 0, theirs = 0;
    node->schedule([&](float) { ++mine; }, 0.1f, "k");
    other->schedule([&](float) { ++theirs; }, 0.1f, "k");
    other->unschedule("k");
    frames(6);
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(theirs, 0);
}

TEST_F(Timers, DoNotCountBeforeTheirSceneRuns) {
    // The reference keeps the scene through 60 frames in which the pool would otherwise let it go.
    engine::RefPtr<engine::Scene> next(engine::Scene::create());
    Node* child = box(1, 1);
    next->addChild(child);
    uint64_t firedOnFrame = 0;
    child->scheduleOnce([&](float) { firedOnFrame = eng().frameCount() + 1; }, 0.5f, "later");
    frames(60);  // `next` exists but is not running
    EXPECT_EQ(firedOnFrame, 0u);
    scenes().replaceScene(next.get());
    eng().tick();  // applied at the end of this frame
    ASSERT_TRUE(child->isRunning());
    const uint64_t runningFrom = eng().frameCount();
    frames(40);
    EXPECT_EQ(firedOnFrame, runningFrom + 30);
}

TEST_F(Timers, PauseWhileTheNodeIsOffStageAndResumeWhereTheyWere) {
    int calls = 0;
    // Needed because removeChild below drops the scene's hold on the node.
    node->retain();
    node->schedule([&](float) { ++calls; }, 0.5f, "k");
    frames(20);
    // 20 of the 30 frames are spent. The progress is kept off stage, so after coming back the
    // timer needs exactly 10 more.
    scene->removeChild(node, false);  // off stage, not cleaned up
    frames(100);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    frames(9);
    EXPECT_EQ(calls, 0);
    eng().tick();
    EXPECT_EQ(calls, 1);
    node->release();
}

TEST_F(Timers, DieWithTheirNodeAndReleaseWhatTheyCaptured) {
    auto captured = std::make_shared<int>(0);
    Node* child = box(1, 1);
    node->addChild(child);
    child->schedule([captured](float) { ++*captured; }, 0.1f, "k");
    node->scheduleOnce([captured](float) { ++*captured; }, 5.f, "k");
    node->scheduleUpdate();
    frames(6);
    EXPECT_EQ(*captured, 1);
    // The child's k, the node's k and the node's per-frame update.
    EXPECT_EQ(eng().scheduler().size(), 3u);
    node->removeFromParent();
    EXPECT_EQ(eng().scheduler().size(), 0u);
    eng().tick();
    EXPECT_EQ(captured.use_count(), 1) << "the call-backs were freed";
    // 10 s, well past the 5 s timer that went with the node.
    frames(600);
    EXPECT_EQ(*captured, 1);
}

TEST_F(Timers, ACallBackMayRemoveItsOwnNode) {
    int after = 0;
    // Both timers are due on frame 6, so the node goes while the scheduler still has the other
    // node's timer to run.
    node->scheduleOnce([&](float) { node->removeFromParent(); }, 0.1f, "remove");
    Node* other = box(1, 1);
    scene->addChild(other);
    other->schedule([&](float) { ++after; }, 0.1f, "k");
    frames(6);
    EXPECT_EQ(scene->getChildren().size(), 1u);
    EXPECT_EQ(after, 1) << "timers after the removed node's still run";
}

}  // namespace
}  // namespace nz::coretest
