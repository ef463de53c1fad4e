// What the three activities share, checked on each of the real classes:
// the input lock and Back-key gate on their timers, the advertisement timer,
// the sound switch, the back button, the click particle, and the timed
// sound-effect action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/globals.h"
#include "bridge/host_call.h"
#include "scene_harness.h"
#include "scenes/common/skeleton.h"
#include "scenes/common/sound_effect_action.h"
#include "scenes/find_the_number/learn_jigsaw_puzzle.h"
#include "scenes/learn_numbers/learn_numbers.h"
#include "scenes/main_menu/main_screen.h"
#include "scenes/number_matching/learn_jigsaw_number.h"

namespace numberzoo {
namespace {

template <class T>
class ActivitySkeleton : public testing::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        // The advertisement goes through the application object.
        numberzooStartHook();
        setHostCallObserver([this](const HostCall& c) {
            if (c.method == "showInterstitialAd") adTimes.push_back(now());
        });
    }
    void TearDown() override {
        setHostCallObserver(nullptr);
        SceneHarness::TearDown();
    }
    T* start() {
        runScene(T::createScene());
        return layer<T>();
    }
    std::vector<double> adTimes;
};

using Activities = ::testing::Types<LearnNumbers, LearnJigsawNumber, LearnJigsawPuzzle>;
// The empty last argument keeps clang from warning on the macro.
TYPED_TEST_SUITE(ActivitySkeleton, Activities, );

TYPED_TEST(ActivitySkeleton, TouchesWaitEightTenthsAndTheBackKeyThreeSeconds) {
    TypeParam* scene = this->start();
    EXPECT_TRUE(this->inputLocked());
    this->advance(0.75);
    EXPECT_TRUE(this->inputLocked());
    this->advance(0.1);
    EXPECT_FALSE(this->inputLocked());
    // A key other than Back does nothing; the Back key waits for 3.0 s.
    this->key('a');
    this->key(engine::kKeyBack);
    this->frames(1);
    EXPECT_EQ(this->template layer<TypeParam>(), scene);
    EXPECT_FALSE(this->inputLocked());
    this->advance(2.2);
    this->key('a');
    EXPECT_EQ(this->template layer<TypeParam>(), scene);
    const double t0 = this->now();
    this->key(engine::kKeyBack);
    EXPECT_TRUE(this->inputLocked());
    EXPECT_TRUE(this->logged("Back Key Click"));
    EXPECT_GE(this->countCalls("stopAllEffects"), 1);
    this->frames(1);
    EXPECT_TRUE(this->eng().sceneManager().isInTransition());
    EXPECT_NE(this->template layer<MainScreen>(), nullptr);
    EXPECT_TRUE(this->effectsSince(t0).empty() || this->effectsSince(t0).front() == "zindletitle.mp3");
}

TYPED_TEST(ActivitySkeleton, AdvertisementsEveryTwoMinutesCountedPerScene) {
    this->start();
    this->advance(119.9);
    EXPECT_TRUE(this->adTimes.empty());
    this->advance(0.2);
    ASSERT_EQ(this->adTimes.size(), 1u);
    // A new scene of the class starts the count again.
    this->eng().sceneManager().replaceScene(TypeParam::createScene());
    this->frames(1);
    this->advance(119.0);
    EXPECT_EQ(this->adTimes.size(), 1u);
    this->advance(1.1);
    EXPECT_EQ(this->adTimes.size(), 2u);
}

TYPED_TEST(ActivitySkeleton, TheSoundSwitchFlipsOncePerTapAndTheChoiceLastsIntoTheNextScene) {
    TypeParam* scene = this->start();
    this->advance(1.0);
    const engine::Vec2 at = scene->Sound_Switch->getPosition();
    EXPECT_EQ(at, TypeParam::Traits.soundSwitchAt);
    const double t0 = this->now();
    this->tap(at.x, at.y);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(scene->Sound_Switch->getFileName(), "Sound-off.png");
    EXPECT_FLOAT_EQ(this->eng().audio().getBackgroundMusicVolume(), 0.f);
    // A second tap during the 0.4 s press is ignored.
    this->advance(0.1);
    this->tap(at.x, at.y);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(this->effectsSince(t0), std::vector<std::string>{"Tap Button.mp3"});
    this->advance(0.4);
    this->tap(at.x, at.y);
    EXPECT_EQ(music, 1);
    EXPECT_FLOAT_EQ(this->eng().audio().getBackgroundMusicVolume(), 0.2f);
    this->advance(0.5);
    this->tap(at.x, at.y);
    EXPECT_EQ(music, 0);
    // Nothing is written to the store; the next scene shows the choice.
    EXPECT_TRUE(this->eng().store().entries().empty());
    this->eng().sceneManager().replaceScene(TypeParam::createScene());
    this->frames(1);
    EXPECT_EQ(this->template layer<TypeParam>()->Sound_Switch->getFileName(), "Sound-off.png");
}

TYPED_TEST(ActivitySkeleton, TheBackButtonCountsAtOnceAndLeavesOnlyOnce) {
    TypeParam* scene = this->start();
    this->advance(1.0);
    // Kept past the scene's end to read its scale after the press.
    engine::RefPtr<engine::Sprite> button(scene->Back_Button);
    const engine::Vec2 at = button->getPosition();
    int changes = 0;
    this->eng().sceneManager().setSceneChangeHook([&](engine::Scene*, engine::Scene* in) {
        if (in->isTransition()) ++changes;
    });
    const double t0 = this->now();
    this->tap(at.x, at.y);
    EXPECT_TRUE(this->inputLocked());
    EXPECT_EQ(this->effectsSince(t0), std::vector<std::string>{"Tap Button.mp3"});
    for (int i = 0; i < 40; ++i) this->tap(at.x, at.y);  // locked: lost
    this->advance(0.6);
    EXPECT_EQ(changes, 1);
    EXPECT_NE(this->template layer<MainScreen>(), nullptr);
    // After its press the back button has the uniform scale s.
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.f);
}

class SkeletonPieces : public testing::SceneHarness {};

TEST_F(SkeletonPieces, EachClickParticleAddsOneChildOnTop) {
    runScene(LearnJigsawPuzzle::createScene());
    LearnJigsawPuzzle* scene = layer<LearnJigsawPuzzle>();
    const size_t before = scene->getChildren().size();
    for (int i = 1; i <= 3; ++i) {
        clickParticleAt(scene, engine::Vec2(100.f * i, 200.f));
        ASSERT_EQ(scene->getChildren().size(), before + i);
        EXPECT_EQ(scene->getChildren().back()->getLocalZOrder(), 100);
        EXPECT_EQ(scene->getChildren().back()->getPosition(), engine::Vec2(100.f * i, 200.f));
    }
    advance(3.0);  // finished bursts stay until the scene goes
    EXPECT_EQ(scene->getChildren().size(), before + 3);
}

TEST_F(SkeletonPieces, SoundEffectActionPlaysAfterItsDelayAndStopsItsOwnSound) {
    runScene(engine::Scene::create());
    engine::Node* a = engine::Node::create();
    eng().sceneManager().getRunningScene()->addChild(a);
    a->runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                          SoundEffectAction::create("Number_Vocal_3.mp3", 1.0f)));
    // A second one at once on the same node: two effects, each stopped alone.
    auto* second = SoundEffectAction::create("Number_Vocal_7.mp3", 1.0f);
    const double t0 = now();
    a->runAction(second);
    advance(0.2);
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"Number_Vocal_7.mp3"});
    advance(0.1);
    EXPECT_EQ(effectsSince(t0), (std::vector<std::string>{"Number_Vocal_7.mp3", "Number_Vocal_3.mp3"}));
    const unsigned id7 = second->getID();
    advance(0.75);  // 1.05 s: the second has stopped, the first plays on
    std::vector<unsigned> stopped;
    for (const auto& h : heard) {
        if (h.call.call == "stopEffect") stopped.push_back(h.call.id);
    }
    EXPECT_EQ(stopped, std::vector<unsigned>{id7});
    advance(0.25);  // 1.25 s after the start, the first is stopped too
    stopped.clear();
    for (const auto& h : heard) {
        if (h.call.call == "stopEffect") stopped.push_back(h.call.id);
    }
    EXPECT_EQ(stopped.size(), 2u);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);
}

TEST_F(SkeletonPieces, SoundEffectActionCloneAndReverseKeepFileAndDuration) {
    SoundEffectAction* action = SoundEffectAction::create("Number_Vocal_3.mp3", 1.0f);
    for (SoundEffectAction* copy : {action->clone(), action->reverse()}) {
        EXPECT_EQ(copy->getFileName(), "Number_Vocal_3.mp3");
        EXPECT_DOUBLE_EQ(copy->getDuration(), 1.0);
        EXPECT_NE(copy, action);
    }
}

}  // namespace
}  // namespace numberzoo
