// The application shell on the real SQLite store: launch and its settings
// seeding, the lifecycle handlers, the banner rule on real scene changes,
// the frame-buffer attributes and the start hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "app/support/app_fixture.h"
#include "scenes/main_menu/main_screen.h"

namespace numberzoo {
namespace {

using testing::AppFixture;
using Writes = std::vector<std::string>;

using LaunchTest = AppFixture;

// The writes of one seeding run after its flags.
Writes runEnd() { return {"SpineIndex=1", "IsAppOpenFirsTime_Spine=false", "SpineResetData=1000"}; }
Writes launchEnd() { return {"AdScaleRatio=1", "Scale_Ratio=1", "Ad_Gravity_Bottom=true"}; }

Writes concat(std::initializer_list<Writes> parts) {
    Writes out;
    for (const Writes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(LaunchTest, FirstLaunchLeavesExactlyTheSevenKeys) {
    launch();
    std::vector<std::string> found;
    for (const engine::StoreEntry& e : store->inner().entries())
        found.push_back(e.key + ":" + engine::storeTypeName(e.type) + "=" + e.asString());
    const std::vector<std::string> expected = {
        "AdScaleRatio:float=1", "Ad_Gravity_Bottom:bool=true", "IsAppOpenFirsTime_Spine:bool=false", "Scale_Ratio:float=1",
        "SpineDataFlag_:bool=false", "SpineIndex:int=1", "SpineResetData:int=1000"};
    EXPECT_EQ(found, expected);
    // The first run of a first launch finds no "SpineResetData" and writes no flag.
    EXPECT_EQ(store->writes(), concat({runEnd(), {"SpineDataFlag_=false"}, runEnd(), launchEnd()}));
    EXPECT_TRUE(store->everyWriteFlushed());
}

struct Seeding {
    const char* name;
    int resetData;                          // stored under "SpineResetData" before launch; 0: absent
    std::vector<std::pair<std::string, std::string>> strings;  // key -> stored string
    Writes firstRunFlags;
    Writes secondRunFlags;
};

void PrintTo(const Seeding& c, std::ostream* os) { *os << c.name; }

class SeedingTest : public AppFixture, public ::testing::WithParamInterface<Seeding> {};

TEST_P(SeedingTest, WritesTheFlagOfEachStoredString) {
    const Seeding& c = GetParam();
    if (c.resetData) store->inner().setInteger("SpineResetData", c.resetData);
    for (const auto& [key, text] : c.strings) store->inner().setString(key, text);
    store->inner().flush();

    launch();
    EXPECT_EQ(store->writes(), concat({c.firstRunFlags, runEnd(), c.secondRunFlags, runEnd(), launchEnd()}));
    // The flags of a run share one transaction; every other write has its own.
    std::vector<Writes> expected;
    for (const Writes* flags : {&c.firstRunFlags, &c.secondRunFlags}) {
        if (!flags->empty()) expected.push_back(*flags);
        for (const std::string& w : runEnd()) expected.push_back({w});
    }
    for (const std::string& w : launchEnd()) expected.push_back({w});
    EXPECT_EQ(store->transactions(), expected);
    EXPECT_EQ(store->getInteger("SpineResetData"), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Launches, SeedingTest,
    ::testing::Values(
        Seeding{"abc_under_1000", 1000, {{"1000", "abc"}}, {"SpineDataFlag_abc=false"}, {"SpineDataFlag_abc=false"}},
        Seeding{"two_above_1000",
                1002,
                {{"1000", "a"}, {"1001", "b"}, {"1002", "c"}, {"1003", "d"}},
                {"SpineDataFlag_a=false", "SpineDataFlag_b=false", "SpineDataFlag_c=false"},
                {"SpineDataFlag_a=false"}},
        // The stored text is data: a format directive in it stays as written.
        Seeding{"format_directives_literal", 1000, {{"1000", "%s%n%d"}}, {"SpineDataFlag_%s%n%d=false"},
                {"SpineDataFlag_%s%n%d=false"}},
        Seeding{"below_1000_writes_no_flag_first", 999, {{"1000", "x"}}, {}, {"SpineDataFlag_x=false"}},
        // Every number without a key of its own gives the same flag: the work
        // follows the keys that exist, not the number. Keys that "%d" never
        // writes (a sign, a leading zero, below 1000) are not the loop's.
        Seeding{"largest_int",
                INT_MAX,
                {{"1000", "a"}, {"5000", "b"}, {"2147483647", "z"}, {"999", "low"}, {"01001", "zero"}, {"+1002", "sign"}},
                {"SpineDataFlag_a=false", "SpineDataFlag_=false", "SpineDataFlag_b=false", "SpineDataFlag_z=false"},
                {"SpineDataFlag_a=false"}},
        Seeding{"negative", -7, {{"1000", "a"}}, {}, {"SpineDataFlag_a=false"}}),
    [](const ::testing::TestParamInfo<Seeding>& p) { return std::string(p.param.name); });

// Another user of the store raising "SpineResetData" during the first pass
// makes the loop go on: the value is read before every pass.
TEST_F(LaunchTest, SeedingReadsTheLimitBeforeEveryPass) {
    store->inner().setInteger("SpineResetData", 1000);
    store->inner().setString("1000", "a");
    store->inner().setString("1001", "b");
    store->inner().flush();
    bool raised = false;
    store->afterWrite = [&](const std::string& key) {
        if (key == "SpineDataFlag_a" && !raised) {
            raised = true;
            store->inner().setInteger("SpineResetData", 1001);
        }
    };
    seedSettings();
    EXPECT_EQ(store->writes(), concat({{"SpineDataFlag_a=false", "SpineDataFlag_b=false"}, runEnd()}));
}

TEST_F(LaunchTest, RatiosAreOneWhateverWasStored) {
    for (int launchNo = 0; launchNo < 2; ++launchNo) {
        store->setFloat("AdScaleRatio", 0.5f);
        store->setFloat("Scale_Ratio", 0.25f);
        store->flush();
        launch();
        // Read back from the file, as another process would.
        auto other = engine::openSqliteStore(dir().storePath());
        EXPECT_EQ(other->getFloat("AdScaleRatio"), 1.0f);
        EXPECT_EQ(other->getFloat("Scale_Ratio"), 1.0f);
    }
}

TEST_F(LaunchTest, SetsUpTheViewAudioGlobalsAndFirstScene) {
    launch();
    engine::View* view = scenes().getView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getName(), "AndroidSampleProject");
    EXPECT_EQ(view->getDesignResolutionSize().width, 1024.f);
    EXPECT_EQ(view->getDesignResolutionSize().height, 768.f);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(scenes().getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(scenes().isDisplayStats());

    EXPECT_EQ(My_ScreenSize.width, 1024.f);
    EXPECT_EQ(My_ScreenSize.height, 768.f);
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_GT(towerPositions->count(), 0u) << "MultiLanguage.plist was not loaded";
    EXPECT_GE(towerPositions->getReferenceCount(), 1u);

    const auto music = audioCalls("playBackgroundMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].file, "Background_Music.mp3");
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(eng().audio().getBackgroundMusicVolume(), 0.5f);

    engine::Scene* first = scenes().getRunningScene();
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->getChildren().empty());
    EXPECT_NE(dynamic_cast<MainScreen*>(first->getChildren().front()), nullptr);
}

// The window's pixels, recorded before the design resolution replaces the
// win size; an existing view stays and still gets the design resolution.
TEST_F(LaunchTest, KeepsAnExistingViewAndRecordsItsFrame) {
    engine::View* mine = engine::View::create("desktop", engine::Size(1280, 720));
    scenes().setView(mine);
    launch();
    EXPECT_EQ(scenes().getView(), mine);
    EXPECT_EQ(mine->getName(), "desktop");
    EXPECT_EQ(mine->getFrameSize().width, 1280.f);
    EXPECT_EQ(mine->getDesignResolutionSize().width, 1024.f);
    EXPECT_EQ(mine->getDesignResolutionSize().height, 768.f);
    EXPECT_EQ(GlobalSizeX, 1280.f);
    EXPECT_EQ(GlobalSizeY, 720.f);
}

TEST_F(LaunchTest, MissingDictionaryLeavesAnEmptyOne) {
    eng().files().setSearchPaths({dir().path()});
    launch();
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_EQ(towerPositions->count(), 0u);
}

struct Foreground {
    const char* name;
    int music;
    int gameType;
    float musicVolume;  // after background then foreground
};

void PrintTo(const Foreground& c, std::ostream* os) { *os << c.name; }

class ForegroundTest : public AppFixture, public ::testing::WithParamInterface<Foreground> {};

TEST_P(ForegroundTest, RestoresVolumesAndAsksForOneAdvertisement) {
    const Foreground& c = GetParam();
    launch();
    music = c.music;
    Which_Type_Game = c.gameType;
    for (int round = 0; round < 2; ++round) {
        audio.clear();
        hostCalls.clear();
        app.applicationDidEnterBackground();
        std::vector<std::string> order;
        for (const auto& a : audio) order.push_back(a.call + " " + std::to_string(a.volume));
        EXPECT_EQ(order, (std::vector<std::string>{"pauseAllEffects -1.000000", "setEffectsVolume 0.000000",
                                                   "setBackgroundMusicVolume 0.000000"}));
        EXPECT_TRUE(audioCalls("stopBackgroundMusic").empty() && audioCalls("pauseBackgroundMusic").empty());

        app.applicationWillEnterForeground();
        EXPECT_EQ(audioCalls("resumeAllEffects").size(), 1u);
        EXPECT_EQ(eng().audio().getBackgroundMusicVolume(), c.musicVolume);
        EXPECT_EQ(eng().audio().getEffectsVolume(), 1.0f);
        ASSERT_EQ(hostCalls.size(), 1u);
        EXPECT_EQ(hostCalls[0].classPath, "org/numberzoo/host/HostBaseActivity");
        EXPECT_EQ(hostCalls[0].method, "showInterstitialAd");
        EXPECT_EQ(hostCalls[0].signature, "()V");
        EXPECT_FALSE(hostCalls[0].found);  // no Java VM here
    }
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, ForegroundTest,
                         ::testing::Values(Foreground{"menu", 1, 0, 0.5f}, Foreground{"learn_numbers", 1, 3, 0.2f},
                                           Foreground{"matching", 1, 1, 0.2f},
                                           Foreground{"music_off_stays_silent", 0, 0, 0.0f},
                                           Foreground{"music_off_in_activity", 0, 2, 0.0f}),
                         [](const ::testing::TestParamInfo<Foreground>& p) { return std::string(p.param.name); });

struct Banner {
    const char* name;
    bool adView;
    bool adLoaded;
    float outgoingScaleY;  // expected after the change (set to 0.7 before)
    bool outgoingActionsStopped;
    float incomingScaleY;  // expected (set to 0.8 before)
};

void PrintTo(const Banner& c, std::ostream* os) { *os << c.name; }

class BannerTest : public AppFixture, public ::testing::WithParamInterface<Banner> {
protected:
    // A scene with a long action on itself and on its one child.
    engine::Scene* busyScene(float scaleY) {
        engine::Scene* s = engine::Scene::create();
        engine::Node* child = engine::Layer::create();
        s->addChild(child);
        s->setScaleY(scaleY);
        s->runAction(engine::MoveBy::create(100.f, engine::Vec2(1, 0)));
        child->runAction(engine::MoveBy::create(100.f, engine::Vec2(1, 0)));
        return s;
    }
    void storeBanner(const Banner& c) {
        store->setBool("AdView", c.adView);
        store->setBool("isAdLoaded", c.adLoaded);
        store->setFloat("AdScaleRatio", 0.9f);
        store->flush();
    }
    void expectChange(const Banner& c, engine::Scene* out, engine::Scene* in) {
        EXPECT_EQ(out->getScaleY(), c.outgoingScaleY);
        EXPECT_EQ(out->getNumberOfRunningActions(), c.outgoingActionsStopped ? 0 : 1);
        EXPECT_EQ(out->getChildren().front()->getNumberOfRunningActions(), 1) << "children's actions go on";
        EXPECT_EQ(in->getScaleY(), c.incomingScaleY);
    }
};

TEST_P(BannerTest, AppliesOnReplacement) {
    const Banner& c = GetParam();
    launch();
    engine::RefPtr<engine::Scene> out = busyScene(0.7f);
    scenes().replaceScene(out.get());
    eng().tick();
    storeBanner(c);
    engine::RefPtr<engine::Scene> in = busyScene(0.8f);
    scenes().replaceScene(in.get());
    expectChange(c, out.get(), in.get());
}

// The change that ends a transition is a scene change of its own.
TEST_P(BannerTest, AppliesWhenATransitionEnds) {
    const Banner& c = GetParam();
    launch();
    engine::RefPtr<engine::Scene> out = busyScene(0.7f);
    scenes().replaceScene(out.get());
    eng().tick();
    engine::RefPtr<engine::Scene> in = busyScene(0.8f);
    scenes().replaceScene(engine::MoveInRightTransition::create(0.5f, in.get()));
    eng().tick();
    ASSERT_TRUE(scenes().isInTransition());
    storeBanner(c);
    advance(0.6);
    ASSERT_EQ(scenes().getRunningScene(), in.get());
    EXPECT_EQ(in->getScaleY(), c.incomingScaleY);
}

// Keeps the height of every quad drawn.
class QuadHeights : public engine::Renderer {
public:
    void drawTriangles(engine::Texture*, const engine::Vertex* v, int n, const int*, int, engine::BlendMode) override {
        float low = v[0].position.y, high = v[0].position.y;
        for (int i = 1; i < n; ++i) {
            low = std::min(low, v[i].position.y);
            high = std::max(high, v[i].position.y);
        }
        heights.push_back(high - low);
    }
    std::vector<float> heights;
};

// At the start of a slide the new scene is the transition: the rule's scale
// on it applies to both scenes it draws, so the picture keeps the banner's
// height through the slide and does not jump when the slide ends.
TEST_F(AppFixture, TheBannersHeightHoldsThroughASlide) {
    launch();
    auto quads = std::make_unique<QuadHeights>();
    QuadHeights* drawn = quads.get();
    eng().setRenderer(std::move(quads));
    store->setBool("AdView", true);
    store->setBool("isAdLoaded", true);
    store->setFloat("AdScaleRatio", 0.9f);
    store->flush();
    auto sceneOf = [](int height) {
        engine::Scene* s = engine::Scene::create();
        engine::Sprite* picture =
            engine::Sprite::createWithTexture(engine::RefPtr<engine::Texture>::adopt(new engine::SizedTexture(8, height)).get());
        picture->setPosition(512, 384);
        s->addChild(picture);
        return s;
    };
    scenes().replaceScene(sceneOf(100));
    eng().tick();
    scenes().replaceScene(engine::MoveInRightTransition::create(0.5f, sceneOf(200)));
    advance(0.25);
    ASSERT_TRUE(scenes().isInTransition());
    drawn->heights.clear();
    eng().render();
    EXPECT_EQ(drawn->heights, (std::vector<float>{90, 180})) << "the old scene, then the new one";

    advance(0.5);
    ASSERT_FALSE(scenes().isInTransition());
    drawn->heights.clear();
    eng().render();
    EXPECT_EQ(drawn->heights, std::vector<float>{180});
}

INSTANTIATE_TEST_SUITE_P(
    Rule, BannerTest,
    ::testing::Values(Banner{"no_banner_view", false, true, 0.7f, false, 0.8f},
                      Banner{"banner_not_loaded", true, false, 1.0f, true, 0.8f},
                      Banner{"banner_loaded", true, true, 1.0f, true, 0.9f}),
    [](const ::testing::TestParamInfo<Banner>& p) { return std::string(p.param.name); });

TEST(GameApplicationStart, FrameBufferAttributes) {
    engine::Application::setGLContextAttrs(engine::GLContextAttrs{1, 1, 1, 1, 1, 1});
    GameApplication app;
    app.initGLContextAttrs();
    const engine::GLContextAttrs a = engine::Application::getGLContextAttrs();
    EXPECT_EQ(std::vector<int>({a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
}

TEST(GameApplicationStart, StartHookCreatesOneInstance) {
    ASSERT_EQ(engine::Application::getInstance(), nullptr);
    numberzooStartHook();
    engine::Application* first = engine::Application::getInstance();
    ASSERT_NE(dynamic_cast<GameApplication*>(first), nullptr);
    numberzooStartHook();
    EXPECT_EQ(engine::Application::getInstance(), first);
    delete first;  // only so that later tests start without one
}

}  // namespace
}  // namespace numberzoo
