// The main menu: its picture and idle life, and what a child's touches and
// the Back key do to it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/application.h"
#include "scene_harness.h"
#include "scenes/learn_numbers/learn_numbers.h"
#include "scenes/main_menu/main_screen.h"

namespace numberzoo {
namespace {

// The application object the menu asks to open links; its lifecycle is
// not under test here.
class TestApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Records the links the menu hands to the platform.
class LinkRecorder : public engine::PlatformServices {
public:
    explicit LinkRecorder(std::vector<std::string>* links) : links_(links) {}
    bool openURL(const std::string& url) override {
        links_->push_back(url);
        return true;
    }

private:
    std::vector<std::string>* links_;
};

class MainScreenTest : public testing::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        eng().setServices(std::make_unique<LinkRecorder>(&links));
    }
    MainScreen* start() {
        runScene(MainScreen::createScene());
        return layer<MainScreen>();
    }
    // The first frame at which `node`'s scale reaches `target` (within a
    // hair), counting from now; -1 if not within `limit` seconds.
    double secondsUntilScale(const engine::Node* node, float target, double limit) {
        const double from = now();
        while (now() - from < limit) {
            frames(1);
            if (std::fabs(node->getScaleX() - target) < 1e-4f) return now() - from;
        }
        return -1;
    }
    // Times (seconds from now) of the first `count` moments when `node`'s
    // scale stops falling and starts to rise: the bottoms of its pulse.
    std::vector<double> pulseBottoms(const engine::Node* node, int count, double limit) {
        std::vector<double> bottoms;
        const double from = now();
        float before = node->getScaleX();
        bool falling = false;
        while (now() - from < limit && static_cast<int>(bottoms.size()) < count) {
            frames(1);
            const float s = node->getScaleX();
            if (s < before) falling = true;
            if (falling && s > before) {
                bottoms.push_back(now() - from - 1.0 / 60.0);
                falling = false;
            }
            before = s;
        }
        return bottoms;
    }
    std::vector<std::string> links;
    TestApplication app;
};

struct Placement {
    const char* name;
    float x, y;
    int z;
};

TEST_F(MainScreenTest, EveryPictureStandsWhereTheLayoutSays) {
    MainScreen* menu = start();
    const std::vector<Placement> expected = {
        {"Background", 512, 384, 0}, {"Title", 340, 630, 0},       {"Exit_Button", 60, 585, 0},
        {"Rating_Button", 65, 710, 0}, {"Learn_Button", 900, 660, 0}, {"Game1_Button", 900, 500, 0},
        {"Game2_Button", 900, 340, 0}, {"Animal_Line", 515, 49, 0},  {"Animal[1]", 343, 12, 2},
        {"Animal[2]", 704, 22, 2},   {"Animal[3]", 524, 12, 2},      {"Animal[4]", 127, 31, 2},
        {"Animal[5]", 476, 174, 1},  {"Animal[6]", 908, -40, 1},     {"Animal[7]", 179, 226, 2},
        {"Animal[8]", 641, 422, 1},
    };
    for (const Placement& p : expected) {
        const engine::Node* node = nullptr;
        for (const engine::Node* c : menu->getChildren()) {
            if (c->getName() == p.name) node = c;
        }
        ASSERT_NE(node, nullptr) << p.name;
        EXPECT_EQ(node->getPosition(), engine::Vec2(p.x, p.y)) << p.name;
        EXPECT_EQ(node->getLocalZOrder(), p.z) << p.name;
    }
    EXPECT_FLOAT_EQ(menu->Title->getRotation(), 7.f);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(menu->Animal[n]->getAnchorPoint(), engine::Vec2(0.5f, 0.f));
    // Blinks sit in their animal's own space: blink 1 in animal 6, 7 in animal 1.
    EXPECT_EQ(menu->Animal_eyeblink[1]->getParent(), menu->Animal[6]);
    EXPECT_EQ(menu->Animal_eyeblink[1]->getPosition(), engine::Vec2(143, 232));
    EXPECT_EQ(menu->Animal_eyeblink[7]->getParent(), menu->Animal[1]);
    EXPECT_EQ(menu->Animal_eyeblink[16]->getPosition(), engine::Vec2(145, 225));
    EXPECT_EQ(menu->Animal_eyeblink[16]->getLocalZOrder(), 1);
}

TEST_F(MainScreenTest, ThePicturesLoadedAheadAreThePicturesTheMenuShows) {
    MainScreen* menu = start();
    std::set<std::string> shown;
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
        if (auto* sprite = dynamic_cast<const engine::Sprite*>(n)) shown.insert(sprite->getTexture()->getName());
        for (const engine::Node* c : n->getChildren()) walk(c);
    };
    walk(menu);
    const std::vector<std::string> listed = MainScreen::pictures();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), shown);
}

TEST_F(MainScreenTest, AnimalsFiveSixAndEightAreDrawnBehindTheOthersAndAllInFrontOfTheButtons) {
    MainScreen* menu = start();
    std::vector<std::string> order;
    for (const engine::Node* c : menu->getChildrenInDrawOrder()) order.push_back(c->getName());
    auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    for (const char* back : {"Animal[5]", "Animal[6]", "Animal[8]"}) {
        for (const char* front : {"Animal[1]", "Animal[2]", "Animal[3]", "Animal[4]", "Animal[7]"}) {
            EXPECT_LT(at(back), at(front)) << back << " / " << front;
        }
        EXPECT_GT(at(back), at("Game2_Button"));
        EXPECT_GT(at(back), at("Animal_Line"));
    }
}

TEST_F(MainScreenTest, IdlePeriodsAreDrawnOncePerButtonAndDifferFromMenuToMenu) {
    MainScreen* menu = start();
    // The learn button shrinks to 0.8 in d1 (in [1.2, 1.5]) and grows back in
    // d2: its bottoms come at d1, then every d1 + d2 (in [2.4, 3.0]).
    const std::vector<double> bottoms = pulseBottoms(menu->Learn_Button, 3, 8.0);
    ASSERT_EQ(bottoms.size(), 3u);
    const double frame = 1.0 / 60.0;
    EXPECT_GE(bottoms[0], 1.2 - frame);
    EXPECT_LE(bottoms[0], 1.5 + frame);
    const double period1 = bottoms[1] - bottoms[0];
    const double period2 = bottoms[2] - bottoms[1];
    EXPECT_GE(period1, 2.4 - 2 * frame);
    EXPECT_LE(period1, 3.0 + 2 * frame);
    EXPECT_NEAR(period1, period2, 1.5 * frame) << "the period stays fixed for the scene's life";

    std::vector<float> scales;
    for (engine::Sprite* b : {menu->Learn_Button, menu->Game1_Button, menu->Game2_Button}) scales.push_back(b->getScaleX());
    EXPECT_FALSE(scales[0] == scales[1] && scales[1] == scales[2]) << "the three buttons drift out of step";

    // A new menu draws new durations from the random source.
    eng().sceneManager().replaceScene(MainScreen::createScene());
    frames(1);
    MainScreen* second = layer<MainScreen>();
    ASSERT_NE(second, menu);
    const std::vector<double> again = pulseBottoms(second->Learn_Button, 1, 3.0);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(std::lround(bottoms[0] * 60), std::lround(again[0] * 60));
}

TEST_F(MainScreenTest, BlinksCloseAtOnceThenEveryVisiblePlusHiddenTime) {
    MainScreen* menu = start();
    engine::Sprite* blink = menu->Animal_eyeblink[7];  // animal 1: 0.23 s, then 2.5 s hidden
    EXPECT_TRUE(blink->isVisible());
    advance(0.25);
    EXPECT_FALSE(blink->isVisible());
    advance(2.5);
    EXPECT_TRUE(blink->isVisible());
    EXPECT_TRUE(menu->Animal_eyeblink[8]->isVisible());  // the pair stays in step
}

TEST_F(MainScreenTest, TimelineVoiceOverAdBackKeyAndTouchesAtOnceAtLaunch) {
    start();
    EXPECT_EQ(effectsSince(0), std::vector<std::string>{"zindletitle.mp3"});
    EXPECT_FALSE(inputLocked());
    advance(0.9);
    EXPECT_FALSE(logged("ShowFullAds: request made"));
    advance(0.2);
    EXPECT_TRUE(logged("ShowFullAds: request made"));
    // The Back key does nothing before 2.0 s ...
    key(engine::kKeyBack);
    EXPECT_FALSE(eng().isEnding());
    advance(1.0);
    key('a');
    EXPECT_TRUE(logged("EXIT"));
    EXPECT_FALSE(eng().isEnding());
    // ... and ends the game afterwards, silencing the effects.
    key(engine::kKeyBack);
    EXPECT_TRUE(eng().isEnding());
    EXPECT_TRUE(inputLocked());
    EXPECT_GE(countCalls("stopAllEffects"), 1);
    size_t ads = 0;
    for (const auto& l : logLines) ads += l == "ShowFullAds: request made" ? 1 : 0;
    EXPECT_EQ(ads, 1u);
}

// At launch touches work at once: a tap in the very first frame, before the
// menu has drawn anything, presses the button under it.
TEST_F(MainScreenTest, ATapInTheFirstFrameReachesTheMenu) {
    eng().sceneManager().runWithScene(MainScreen::createScene());
    tap(900, 660);  // the learn button
    EXPECT_EQ(Which_Type_Game, 3);
    EXPECT_EQ(effectsSince(0), (std::vector<std::string>{"zindletitle.mp3", "MainButtonSound.mp3"}));
    EXPECT_TRUE(inputLocked());
}

TEST_F(MainScreenTest, AnActivityPressLocksInputAndSlidesTheActivityInFromTheRight) {
    MainScreen* menu = start();
    const size_t childrenBefore = menu->getChildren().size();
    const double t0 = now();
    tap(menu->Learn_Button);
    EXPECT_EQ(Which_Type_Game, 3);
    EXPECT_TRUE(inputLocked());
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"MainButtonSound.mp3"});
    ASSERT_EQ(menu->getChildren().size(), childrenBefore + 1);
    EXPECT_EQ(menu->getChildren().back()->getLocalZOrder(), 100);
    EXPECT_EQ(menu->getChildren().back()->getPosition(), engine::Vec2(900, 660));

    // A second touch in the half second before the change is lost.
    tap(menu->Game1_Button);
    EXPECT_EQ(Which_Type_Game, 3);

    // The slide starts half a second after the touch.
    advance(0.3);
    EXPECT_FALSE(eng().sceneManager().isInTransition());
    advance(0.15);
    EXPECT_TRUE(inputLocked());
    EXPECT_TRUE(eng().sceneManager().isInTransition());
    auto* t = static_cast<engine::TransitionScene*>(eng().sceneManager().getRunningScene());
    EXPECT_EQ(t->getKind(), engine::TransitionScene::Kind::MoveInRight);
    ASSERT_NE(layer<LearnNumbers>(), nullptr);
    advance(0.5);
    // The menu's own unlock timer (0.8 s after launch) fired during the
    // slide and left the lock alone: it belongs to the scene change.
    EXPECT_GT(now(), 0.8);
    EXPECT_FALSE(eng().sceneManager().isInTransition());
    EXPECT_NE(layer<LearnNumbers>(), nullptr);
    EXPECT_TRUE(inputLocked());
    // The activity lifts the lock 0.8 s after it started running.
    advance(0.35);
    EXPECT_FALSE(inputLocked());
}

TEST_F(MainScreenTest, TheTitleFlipsOnlyWhenItsPulseRunsAlone) {
    MainScreen* menu = start();
    const double t0 = now();
    tap(menu->Title);
    EXPECT_EQ(menu->Title->getNumberOfRunningActions(), 2);
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"zindletitle.mp3"});
    advance(0.3);
    tap(menu->Title);  // while it flips: no second voice-over
    EXPECT_EQ(effectsSince(t0).size(), 1u);
    advance(1.2);
    EXPECT_EQ(menu->Title->getNumberOfRunningActions(), 1);
    tap(menu->Title);
    EXPECT_EQ(effectsSince(t0).size(), 2u);
}

TEST_F(MainScreenTest, TheRatingButtonOpensTheLinkOnEveryTapWithoutLockingInput) {
    MainScreen* menu = start();
    tap(menu->Rating_Button);
    tap(menu->Rating_Button);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links.front(), "appstream://org.numberzoo.NumberZoo");  // the software centre's page of the game
    EXPECT_FALSE(inputLocked());
    EXPECT_EQ(Which_Type_Game, 0);
}

TEST_F(MainScreenTest, TheExitButtonEndsTheGame) {
    MainScreen* menu = start();
    tap(menu->Exit_Button);
    EXPECT_TRUE(eng().isEnding());
    EXPECT_TRUE(inputLocked());
}

TEST_F(MainScreenTest, HitAreasFollowThePulse) {
    MainScreen* menu = start();
    engine::Sprite* button = menu->Game2_Button;
    const float halfWidth = button->getContentSize().width / 2;
    // Just inside the full-size box, outside the box at 0.8.
    const engine::Vec2 edge(button->getPosition().x + halfWidth * 0.95f, button->getPosition().y);
    while (button->getScaleX() > 0.82f) frames(1);
    tap(edge.x, edge.y);
    EXPECT_EQ(Which_Type_Game, 0) << "missed while small";
    while (button->getScaleX() < 0.98f) frames(1);
    tap(edge.x, edge.y);
    EXPECT_EQ(Which_Type_Game, 2) << "hit at full size";
}

TEST_F(MainScreenTest, EveryTouchCountsAndTheTouchEndedLineReportsIt) {
    MainScreen* menu = start();
    tap(600, 250);
    tap(610, 260);
    EXPECT_EQ(menu->Touch_Count, 2);
    EXPECT_TRUE(logged("Animal_eyeblink[2]->setPosition(Vec2(610,-124));"));
}

TEST_F(MainScreenTest, ComingBackFromAnActivityLosesTouchesForEightTenthsOfASecond) {
    runScene(LearnNumbers::createScene());
    advance(1.0);
    LearnNumbers* learn = layer<LearnNumbers>();
    tap(learn->Back_Button);
    advance(0.3);  // the press, then the slide begins
    MainScreen* menu = layer<MainScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Which_Type_Game, 0);
    EXPECT_TRUE(inputLocked());
    advance(0.75);
    EXPECT_TRUE(inputLocked());
    advance(0.1);
    EXPECT_FALSE(inputLocked());
}

}  // namespace
}  // namespace numberzoo
