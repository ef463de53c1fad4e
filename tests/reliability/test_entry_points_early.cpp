// The Java host's entry points called when the game is not ready for them:
// before any engine exists, with an engine but no scene yet, after the game
// ended, and in long runs of calls; ScaleMyView with text of every shape.
// Each call has a defined result and none crashes.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "bridge/entry_points.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace numberzoo {
namespace {

struct Text {
    const char* name;
    std::string text;
    bool null = false;
    int n = 0;  // what the host meant, as the game reads it
};

void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

const Text kTexts[] = {
    {"null", "", true, 0},
    {"empty", "", false, 0},
    {"huge", "99999999999999999999999999999", false, INT_MAX},
    {"negative", "-250", false, -250},
    {"most_negative", "-99999999999999999999", false, INT_MIN},
    {"non_ascii_digits", "\xd9\xa8\xd9\xa9", false, 0},       // Arabic-Indic 8 9
    {"digits_then_non_ascii", "89\xc3\xa9", false, 89},        // 89é
    {"very_long_digits", std::string(200000, '7'), false, INT_MAX},
    {"very_long_zeros", std::string(200000, '0') + "42", false, 42},
    {"very_long_letters", std::string(100000, 'x'), false, 0},
};

class QuietLog : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = engine::setLogSink([](engine::LogLevel, const std::string&) {});
        ScalePixels = 100.0f;
        IsScaleWithAnimation = false;
    }
    void TearDown() override { engine::setLogSink(old_); }
    void callAll(const Text& t) {
        hostScaleMyView(t.null ? nullptr : t.text.c_str());
        hostIsAdColonyAdAvailable();
        hostAdColonyVideoShown();
        hostSaveShareCallback();
    }
    engine::LogSink old_;
};

class BeforeTheGame : public QuietLog, public ::testing::WithParamInterface<Text> {};

TEST_P(BeforeTheGame, WithoutAnEngineOnlyTheGlobalsChange) {
    ASSERT_EQ(engine::Engine::current(), nullptr);
    callAll(GetParam());
    EXPECT_TRUE(IsScaleWithAnimation);
    EXPECT_EQ(ScalePixels, static_cast<float>(static_cast<double>(GetParam().n) + 1.0));
}

TEST_P(BeforeTheGame, BeforeTheFirstSceneTheStoreTakesTheWrites) {
    engine::Engine eng;
    ASSERT_EQ(eng.sceneManager().getRunningScene(), nullptr);
    callAll(GetParam());
    EXPECT_EQ(ScalePixels, static_cast<float>(static_cast<double>(GetParam().n) + 1.0));
    // No scene to squeeze: no ratio stored; the video flag ends false.
    EXPECT_EQ(eng.store().getFloat("Scale_Ratio"), 0.0f);
    EXPECT_FALSE(eng.store().getBool("isAdColonyAdAvailable"));
    hostIsAdColonyAdAvailable();
    EXPECT_TRUE(eng.store().getBool("isAdColonyAdAvailable"));
    eng.tick();
}

INSTANTIATE_TEST_SUITE_P(Texts, BeforeTheGame, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<Text>& p) { return std::string(p.param.name); });

class ManyInARow : public QuietLog {};

TEST_F(ManyInARow, ThousandsOfSqueezesWithinOneFrameSettleOnTheLast) {
    engine::Engine eng;
    engine::View* view = engine::View::create("test", engine::Size(1024, 768));
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    eng.sceneManager().setView(view);
    engine::Scene* scene = engine::Scene::create();
    eng.sceneManager().runWithScene(scene);
    eng.tick();
    for (int i = 0; i < 3000; ++i) {
        const Text& t = kTexts[static_cast<size_t>(i) % (sizeof kTexts / sizeof kTexts[0])];
        hostScaleMyView(t.null ? nullptr : t.text.c_str());
        if (i % 7 == 0) hostIsAdColonyAdAvailable();
        if (i % 11 == 0) hostAdColonyVideoShown();
        hostSaveShareCallback();
    }
    hostScaleMyView("49");
    hostAdColonyVideoShown();
    for (int i = 0; i < 60; ++i) eng.tick();
    // Every squeeze has ended; the last one asked for decides the height.
    EXPECT_EQ(eng.actionManager().size(), 0u);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(eng.store().getFloat("Scale_Ratio"), 0.5f);
    EXPECT_FALSE(eng.store().getBool("isAdColonyAdAvailable"));
}

// Through the JNI exports, from several of the host's threads at once, while
// no game runs (before one, and after one ended): ScaleMyView's text read as
// no digits sets the globals, and nothing else happens, not even a log line.
TEST(WithoutAGame, TheExportsChangeTheGlobalsAloneAndSayNothing) {
    std::mutex linesLock;
    std::vector<std::string> lines;
    engine::LogSink oldSink = engine::setLogSink([&](engine::LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> hold(linesLock);
        lines.push_back(line);
    });
    const engine::LogLevel oldLevel = engine::logLevel();
    engine::setLogLevel(engine::LogLevel::Debug);
    for (const bool afterAGame : {false, true}) {
        if (afterAGame) {
            engine::Engine eng;
            eng.tick();
        }
        ScalePixels = 100.0f;
        IsScaleWithAnimation = false;
        std::vector<std::thread> host;
        for (int t = 0; t < 4; ++t) {
            host.emplace_back([] {
                for (int i = 0; i < 1000; ++i) {
                    Java_org_numberzoo_host_HostJniBridge_ScaleMyView(nullptr, nullptr, nullptr);
                    Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(nullptr, nullptr);
                    Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(nullptr, nullptr);
                    Java_org_numberzoo_host_HostJniBridge_saveShareCallback(nullptr, nullptr);
                }
            });
        }
        for (std::thread& t : host) t.join();
        EXPECT_TRUE(IsScaleWithAnimation) << afterAGame;
        EXPECT_EQ(ScalePixels, 1.0f) << afterAGame;
        EXPECT_TRUE(lines.empty()) << afterAGame << ": " << lines.front();
    }
    engine::setLogLevel(oldLevel);
    engine::setLogSink(oldSink);
}

}  // namespace
}  // namespace numberzoo
