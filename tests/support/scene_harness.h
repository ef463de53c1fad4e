// Boots the game's screens headless and drives them frame by frame.
//
// Each test gets a fresh engine on the fixed 1/60 s step with a seeded
// random source, the game's asset folder, a design view of 1024 x 768 and the
// globals at their load values. Every audio call is recorded with the frame
// time at which it happened. Touch helpers take design points (origin
// bottom-left) and deliver them on the next frame, as a finger would.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace numberzoo::testing {

struct HeardCall {
    double time;
    engine::AudioCall call;
};

class SceneHarness : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>();
        engine_->seed(seed());
        engine_->files().setSearchPaths({NZ_ASSET_DIR});
        engine::View* view = engine::View::create("test", engine::Size(1024, 768));
        view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        engine_->sceneManager().setView(view);
        music = 1;
        effects = 1;
        Which_Type_Game = 0;
        My_ScreenSize = engine::Size(1024, 768);
        engine_->audio().setObserver([this](const engine::AudioCall& c) { heard.push_back({engine_->now(), c}); });
        oldSink_ = engine::setLogSink([this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
        oldLevel_ = engine::logLevel();
        engine::setLogLevel(engine::LogLevel::Debug);
    }

    void TearDown() override {
        // Sounds still running stop while the engine goes away: stop listening first.
        engine_->audio().setObserver(nullptr);
        engine_.reset();
        engine::setLogSink(oldSink_);
        engine::setLogLevel(oldLevel_);
    }

    virtual uint64_t seed() const { return 1; }

    engine::Engine& eng() { return *engine_; }

    // Runs `scene` as the first scene and ticks once so that it is running.
    void runScene(engine::Scene* scene) {
        eng().sceneManager().runWithScene(scene);
        eng().tick();
    }

    // The layer of the scene the player sees (the incoming one during a
    // transition), cast to the screen class.
    template <class T>
    T* layer() {
        engine::Scene* s = eng().sceneManager().getCurrentScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng().tick();
    }
    // Lets `seconds` pass, rounded to whole frames.
    void advance(double seconds) { frames(static_cast<int>(std::lround(seconds * 60.0))); }
    double now() { return eng().now(); }

    engine::Vec2 toView(float x, float y) { return eng().sceneManager().getView()->convertToView({x, y}); }
    void down(float x, float y) { eng().queueTouch(engine::TouchPhase::Began, toView(x, y)); eng().tick(); }
    void move(float x, float y) { eng().queueTouch(engine::TouchPhase::Moved, toView(x, y)); eng().tick(); }
    void up(float x, float y) { eng().queueTouch(engine::TouchPhase::Ended, toView(x, y)); eng().tick(); }
    void tap(float x, float y) { down(x, y); up(x, y); }
    // The platform takes a touch back (the app left the screen): no place.
    void cancel() { eng().queueTouch(engine::TouchPhase::Cancelled, {}); eng().tick(); }
    void tap(const engine::Node* node) {
        const engine::Vec2 p = node->getParent()->convertToWorldSpace(node->getPosition());
        tap(p.x, p.y);
    }
    void key(int code) {
        eng().queueKey(code, true);
        eng().queueKey(code, false);
        eng().tick();
    }

    bool inputLocked() { return !eng().eventDispatcher().isEnabled(); }

    // Plays `n` frames in which no screen of class T but `left` ever shows,
    // then expects the menu on screen, settled.
    template <class T, class Menu>
    void expectOnlyTheMenuFollows(const T* left, int n = 150) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            const T* shown = layer<T>();
            ASSERT_TRUE(shown == nullptr || shown == left) << "a new " << T::Traits.className << " came at frame " << i;
        }
        EXPECT_NE(layer<Menu>(), nullptr);
        EXPECT_FALSE(eng().sceneManager().isInTransition());
    }

    // Effects started ("playEffect") since `from`, by file name.
    std::vector<std::string> effectsSince(double from, const std::string& call = "playEffect") {
        std::vector<std::string> files;
        for (const auto& h : heard) {
            if (h.time + 1e-9 >= from && h.call.call == call) files.push_back(h.call.file);
        }
        return files;
    }
    int countCalls(const std::string& call) {
        int n = 0;
        for (const auto& h : heard) n += h.call.call == call ? 1 : 0;
        return n;
    }
    bool logged(const std::string& line) {
        for (const auto& l : logLines) {
            if (l == line) return true;
        }
        return false;
    }

    std::vector<HeardCall> heard;
    std::vector<std::string> logLines;

private:
    std::unique_ptr<engine::Engine> engine_;
    engine::LogSink oldSink_;
    engine::LogLevel oldLevel_ = engine::LogLevel::Info;
};

}  // namespace numberzoo::testing
