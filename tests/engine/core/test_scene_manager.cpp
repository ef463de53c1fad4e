// Who runs when across scene changes, when the outgoing scene dies, the
// scene-change hook, and changes asked for while a transition is running.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "harness.h"

namespace nz::coretest {
namespace {

using engine::MoveInLeftTransition;
using engine::MoveInRightTransition;
using engine::Scene;
using engine::Sprite;
using engine::TransitionScene;

// Checks the order of events across scene changes by comparing a whole journal, in which the
// scene-change hook and the probe scenes write their lines as they happen. Outside a transition,
// asking for a change calls the hook at once but leaves the running scene alone; a later tick
// makes the change, so the tests ask, tick and then look at the journal. During a slide a request
// is held back, hook included, until the slide is over. Frame counters handed to the probes show
// in which frames a scene was running.
class Scenes : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scenes().setSceneChangeHook([this](Scene* out, Scene* in) {
            journal.push_back("hook " + label(out) + " -> " + label(in));
        });
    }
    static std::string label(Scene* s) {
        if (!s) return "none";
        return s->isTransition() ? "T" : s->getName();
    }
    // A probe scene whose frames of running are counted in `frames`.
    ProbeScene* probe(const std::string& name, int* framesRun) {
        ProbeScene* s = ProbeScene::create(name, &journal);
        // An interval of 0 fires on each frame the scene runs, so the counter equals the number of
        // frames run.
        s->schedule([framesRun](float) { ++*framesRun; }, 0.f, "count");
        return s;
    }
    // Runs the first scene and forgets the journal of it.
    void start(Scene* first) {
        // Running comes first, since it writes the hook and enter lines that the clear then drops.
        runScene(first);
        journal.clear();
    }
    Journal journal;
};

TEST_F(Scenes, FirstSceneRunsFromTheFrameAfterItIsRecorded) {
    int ran = 0;
    ProbeScene* a = probe("A", &ran);
    scenes().runWithScene(a);
    EXPECT_EQ(journal, (Journal{"hook none -> A"}));
    EXPECT_EQ(scenes().getRunningScene(), nullptr);
    eng().tick();
    EXPECT_EQ(scenes().getRunningScene(), a);
    EXPECT_EQ(scenes().getCurrentScene(), a);
    EXPECT_TRUE(a->isRunning());
    // The tick that starts the scene does not run its timers, so three more frames give exactly 3.
    EXPECT_EQ(ran, 0);
    frames(3);
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(journal, (Journal{"hook none -> A", "A enter"}));
}

// Input of the very first frame reaches the first scene, in that frame,
// once the scene has started; its timers still count from the next frame.
TEST_F(Scenes, TheFirstFramesTouchReachesTheFirstScene) {
    int ran = 0;
    ProbeScene* a = probe("A", &ran);
    Journal touches;
    listenTouches(a, "A", &touches, [](engine::Touch*) { return true; });
    scenes().runWithScene(a);
    // down and up each run a frame: A starts in the first, with its timer still at 0, and the
    // second brings the count to 1.
    down(500, 300);
    EXPECT_EQ(touches, (Journal{"A began"}));
    EXPECT_EQ(ran, 0);
    up(500, 300);
    EXPECT_EQ(touches, (Journal{"A began", "A ended"}));
    EXPECT_EQ(ran, 1);
}

TEST_F(Scenes, ReplaceWithoutTransitionDestroysTheOldSceneAtTheEndOfTheFrame) {
    int ranA = 0, ranB = 0;
    start(probe("A", &ranA));
    ProbeScene* b = probe("B", &ranB);
    scenes().replaceScene(b);
    EXPECT_EQ(journal, (Journal{"hook A -> B"}));
    eng().tick();
    EXPECT_EQ(ranA, 1) << "the old scene still ran the frame of the change";
    EXPECT_EQ(journal, (Journal{"hook A -> B", "A exit", "A gone", "B enter"}));
    EXPECT_EQ(scenes().getRunningScene(), b);
    EXPECT_EQ(ProbeScene::alive(), 1);
}

TEST_F(Scenes, TwoReplacesInOneFrameApplyTheLast) {
    int ran = 0;
    start(probe("A", &ran));
    scenes().replaceScene(probe("B", &ran));
    scenes().replaceScene(probe("C", &ran));
    eng().tick();
    // B never ran; it goes when the frame's temporaries are released.
    EXPECT_EQ(journal, (Journal{"hook A -> B", "hook A -> C", "A exit", "A gone", "C enter", "B gone"}));
    EXPECT_EQ(label(scenes().getRunningScene()), "C");
}

TEST_F(Scenes, ReplaceAskedForByTheOldScenesOwnCallBack) {
    int ran = 0;
    ProbeScene* a = probe("A", &ran);
    start(a);
    // 0.1 s is six frames. The request made there is only recorded, so A is destroyed at the end
    // of the frame and not while its own call-back is running.
    a->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([&] {
                                              scenes().replaceScene(probe("B", &ran));
                                          })));
    frames(7);
    EXPECT_EQ(journal, (Journal{"hook A -> B", "A exit", "A gone", "B enter"}));
}

TEST_F(Scenes, MoveInTransitionsRunBothScenesThenDestroyTheOutgoing) {
    struct Case {
        const char* name;
        // Both create functions must return exactly the base pointer, because a function pointer
        // does not convert between return types.
        TransitionScene* (*make)(float, Scene*);
        float from;
    };
    for (const Case& c : {Case{"from left", &MoveInLeftTransition::create, -1024.f},
                          Case{"from right", &MoveInRightTransition::create, 1024.f}}) {
        SCOPED_TRACE(c.name);
        int ranA = 0, ranB = 0;
        start(probe("A", &ranA));
        ProbeScene* b = probe("B", &ranB);
        scenes().replaceScene(c.make(0.5f, b));
        EXPECT_EQ(journal, (Journal{"hook A -> T"}));
        eng().tick();
        // The transition has begun: the incoming scene runs from here on.
        EXPECT_TRUE(scenes().isInTransition());
        EXPECT_EQ(scenes().getCurrentScene(), b);
        EXPECT_TRUE(b->isRunning());
        EXPECT_EQ(b->getPosition().x, c.from);
        EXPECT_EQ(journal, (Journal{"hook A -> T", "B enter"}));
        // Counts start over here so that they measure the slide alone, without the frame that
        // began it.
        ranA = ranB = 0;
        // 0.5 s is 30 frames and the movement is even, so after 15 of them the scene coming from
        // -1024 stands at -512.
        frames(15);
        EXPECT_NEAR(b->getPosition().x, c.from / 2, 1e-2);
        EXPECT_EQ(ranB, 15);
        frames(14);
        EXPECT_EQ(ranA, 29) << "the outgoing scene runs to the end";
        EXPECT_EQ(ProbeScene::alive(), 2);
        EXPECT_EQ(journal.size(), 2u);
        // Frame 30 ends the slide. The hook reports a second change, T to B, and B is not entered
        // again since it has been running all along.
        eng().tick();
        EXPECT_EQ(journal, (Journal{"hook A -> T", "B enter", "hook T -> B", "A exit", "A gone"}));
        EXPECT_FALSE(scenes().isInTransition());
        EXPECT_EQ(scenes().getRunningScene(), b);
        EXPECT_EQ(b->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(ProbeScene::alive(), 1);
        frames(10);
        // 15 + 14 + 1 + 10: the handover neither skips a frame of B nor runs one twice.
        EXPECT_EQ(ranB, 40);
        journal.clear();
    }
}

TEST_F(Scenes, ChangeAskedForDuringATransitionWaitsForItsEnd) {
    struct Case {
        const char* name;
        bool withTransition;
        Journal atTheEnd;
    };
    const Case cases[] = {
        {"plain", false, {"hook T -> B", "A exit", "A gone", "hook B -> C", "B exit", "B gone", "C enter"}},
        {"another transition", true,
         {"hook T -> B", "A exit", "A gone", "hook B -> T", "C enter", "hook T -> C", "B exit", "B gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ran = 0;
        ProbeScene* a = probe("A", &ran);
        start(a);
        ProbeScene* b = probe("B", &ran);  // after start: its frame releases unclaimed scenes
        scenes().replaceScene(MoveInRightTransition::create(0.5f, b));
        eng().tick();
        // 10 of the slide's 30 frames; the loop below runs 19 more and the tick after it the last.
        frames(10);
        ProbeScene* sceneC = probe("C", &ran);
        // The cast gives both branches the type Scene*; the compiler finds no common type between
        // a transition and a probe scene by itself.
        scenes().replaceScene(c.withTransition ? static_cast<Scene*>(MoveInLeftTransition::create(0.2f, sceneC))
                                               : sceneC);
        EXPECT_TRUE(journal.back() != "hook B -> C" && journal.back() != "hook B -> T") << "not recorded yet";
        journal.clear();
        for (int f = 1; f < 20; ++f) {
            eng().tick();
            ASSERT_TRUE(a->isRunning() && b->isRunning()) << "frame " << f;
            ASSERT_FALSE(sceneC->isRunning()) << "frame " << f;
        }
        eng().tick();  // the first transition ends
        EXPECT_TRUE(sceneC->isRunning());
        // C's own 0.2 s slide takes 12 frames; without a slide it is already in place after the
        // tick above.
        frames(c.withTransition ? 12 : 0);
        EXPECT_EQ(journal, c.atTheEnd);
        EXPECT_EQ(scenes().getRunningScene(), sceneC);
        EXPECT_FALSE(scenes().isInTransition());
        EXPECT_EQ(ProbeScene::alive(), 1);
        journal.clear();
    }
}

TEST_F(Scenes, TouchesDuringATransitionReachTheIncomingSceneFirst) {
    int ran = 0;
    ProbeScene* a = probe("A", &ran);
    start(a);
    ProbeScene* b = probe("B", &ran);
    Journal touches;
    // Neither listener claims the touch, so it passes from B on to A and no ended lines follow.
    listenTouches(a, "A", &touches, [](engine::Touch*) { return false; });
    listenTouches(b, "B", &touches, [](engine::Touch*) { return false; });
    scenes().replaceScene(MoveInLeftTransition::create(0.5f, b));
    eng().tick();
    tap(500, 300);
    EXPECT_EQ(touches, (Journal{"B began", "A began"}));
}

TEST_F(Scenes, EndAndPurgeReleaseTheRunningScene) {
    int ran = 0;
    start(probe("A", &ran));
    scenes().end();
    EXPECT_TRUE(eng().isEnding());
    scenes().purge();
    // purge makes no hook call: the journal holds only A's own lines.
    EXPECT_EQ(journal, (Journal{"A exit", "A gone"}));
    EXPECT_EQ(scenes().getRunningScene(), nullptr);
}

TEST_F(Scenes, PurgeInTheMiddleOfATransitionReleasesBothScenes) {
    int ran = 0;
    start(probe("A", &ran));
    scenes().replaceScene(MoveInLeftTransition::create(0.5f, probe("B", &ran)));
    frames(5);
    // C is still waiting behind the slide and never enters, so purge has to give up this third
    // scene as well; the tick then frees what the pool holds.
    scenes().replaceScene(probe("C", &ran));
    scenes().purge();
    eng().tick();
    EXPECT_EQ(ProbeScene::alive(), 0);
    EXPECT_EQ(eng().scheduler().size(), 0u);
}

TEST_F(Scenes, PicturesOfAScreenThatWentAreLetGoAndPlaceholdersKept) {
    // The pictures only the old screen showed go once it is destroyed, after
    // a slide as after a plain replacement; those the new one shows stay,
    // and so does the placeholder of a missing file (not looked for twice).
    char folder[] = "/tmp/nz-core-pictures-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why folder is an array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const char* name : {"only_a.png", "shared.png"}) {
        // A PNG signature and header of 4 x 4 pixels: all the sizes-only loader reads.
        const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                          'I',  'H', 'D', 'R', 0,    0,    0,    4,    0, 0, 0, 4};
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a sprite loads it.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(header), sizeof header);
    }
    eng().files().setSearchPaths({folder});
    engine::TextureCache& cache = eng().textureCache();
    for (bool slide : {false, true}) {
        SCOPED_TRACE(slide ? "slide" : "replace");
        // Without this, the placeholder and the shared picture of the first round would already be
        // in the cache when the second begins.
        cache.removeAll();
        int ran = 0;
        ProbeScene* a = probe("A", &ran);
        a->addChild(Sprite::create("only_a.png"));
        a->addChild(Sprite::create("shared.png"));
        a->addChild(Sprite::create("missing.png"));
        start(a);
        // The missing file counts too, through its placeholder.
        ASSERT_EQ(cache.size(), 3u);
        ProbeScene* b = probe("B", &ran);
        b->addChild(Sprite::create("shared.png"));
        scenes().replaceScene(slide ? static_cast<Scene*>(MoveInRightTransition::create(0.5f, b)) : b);
        eng().tick();
        if (slide) {
            EXPECT_EQ(cache.size(), 3u) << "both screens show during the slide";
            // The 30 frames of the slide and one to spare.
            for (int i = 0; i < 31; ++i) eng().tick();
        }
        EXPECT_NE(std::find(journal.begin(), journal.end(), "A gone"), journal.end());
        // shared.png and the placeholder stay; only_a.png has lost its last sprite.
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(cache.addImage("missing.png")->isPlaceholder(), true);
        EXPECT_EQ(cache.size(), 2u) << "the placeholder was still there";
        journal.clear();
    }
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}

}  // namespace
}  // namespace nz::coretest
