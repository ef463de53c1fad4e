/*
 * Plays a seeded stream of random input into the real game and stops at the first recorded failure
 * or when the event budget is spent. run() alternates launch(), a loop of step() and teardown(),
 * so a game that ends itself is started again. step() draws one item, queues its input and mostly
 * runs it through frame(), which ticks the engine and then has watch() test the invariants.
 * counted() advances the event count and sets off the periodic store checks. Figures and failures
 * gather in report_, and the stream's draws come from the one generator rng_, so adding or
 * reordering a draw changes the stream for a given seed.
 */
#include "host/runner/monkey.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

#include "bridge/host_entry.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/particle.h"
#include "engine/core/ref.h"
#include "host/start/game_start.h"
#include "scenes/common/skeleton.h"
#include "scenes/find_the_number/learn_jigsaw_puzzle.h"
#include "scenes/learn_numbers/learn_numbers.h"
#include "scenes/main_menu/main_screen.h"
#include "scenes/number_matching/learn_jigsaw_number.h"

namespace numberzoo {

namespace {

using engine::TouchPhase;
using engine::Vec2;

// Design-space size. Random points are drawn around it, and a box covering 80% of it (about
// 629,146 of 786,432 square units) or more is not aimed at.
constexpr float kWidth = 1024.f, kHeight = 768.f;

struct Box {
    float x, y, w, h;
};

// The game's screen class for a scene, empty when it is none of the four.
std::string screenClass(engine::Scene* scene) {
    // Only the first child is examined, so the screen layer has to stay at the front of its
    // scene's children. watch() treats the empty result as a failure.
    if (!scene || scene->getChildren().empty()) return {};
    engine::Node* layer = scene->getChildren().front();
    if (dynamic_cast<MainScreen*>(layer)) return "MainScreen";
    if (dynamic_cast<LearnNumbers*>(layer)) return "LearnNumbers";
    if (dynamic_cast<LearnJigsawNumber*>(layer)) return "LearnJigsawNumber";
    if (dynamic_cast<LearnJigsawPuzzle*>(layer)) return "LearnJigsawPuzzle";
    return {};
}

// Boxes of the visible sprites, labels and particle systems in design space:
// where a child's finger is most likely to land.
void collectBoxes(const engine::Node* node, std::vector<Box>* out) {
    // Returning before the recursion leaves out the whole subtree of a hidden node, even children
    // that are themselves marked visible. The node must not be null.
    if (!node->isVisible()) return;
    const std::string kind = node->kind();
    // The bounding box is converted through the parent's coordinates, so a node without a parent,
    // such as the scene itself, gives no box.
    if (node->getParent() && (kind == "sprite" || kind == "label" || kind == "particles")) {
        const engine::Rect r = node->getBoundingBox();
        const Vec2 a = node->getParent()->convertToWorldSpace({r.origin.x, r.origin.y});
        const Vec2 b = node->getParent()->convertToWorldSpace({r.origin.x + r.size.width, r.origin.y + r.size.height});
        // A flipped parent can swap the two corners, so the box is rebuilt from the smaller
        // coordinates: a = (300, 200) and b = (200, 260) give x0 = 200, y0 = 200, w = 100, h = 60.
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const float w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
        // A background as large as the screen says nothing about controls.
        if (w > 0 && h > 0 && w * h < kWidth * kHeight * 0.8f) out->push_back({x0, y0, w, h});
    }
    // Children are visited even when their parent's own box was left out, so controls placed on a
    // full-screen background are still found.
    for (const engine::Node* child : node->getChildren()) collectBoxes(child, out);
}

// Entry-point text: numbers of every shape, non-ASCII, very long, raw bytes.
std::string hostText(std::mt19937_64& rng) {
    // Gives 0 to n - 1; n must be above zero because it is the divisor. It draws from the caller's
    // generator, so the text is part of the seeded stream.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    switch (pick(9)) {
        case 0: return std::to_string(pick(120));
        case 1: return "-" + std::to_string(pick(1000000));
        case 2: return "99999999999999999999";
        case 3: return "";
        case 4: return std::string(static_cast<size_t>(1 + pick(20000)), static_cast<char>('0' + pick(10)));
        case 5: return "\xd9\xa8\xd9\xa9";           // Arabic-Indic 8 9
        case 6: return "\xef\xbc\x98\xef\xbc\x99 px";  // full-width 8 9
        case 7: return pick(2) ? "89" : "99";
        default: {
            // Length 0 to 63, so this branch can also give an empty string. The bytes that follow
            // are 1 to 255 and need not form valid UTF-8.
            std::string s(static_cast<size_t>(pick(64)), ' ');
            for (char& c : s) c = static_cast<char>(1 + pick(255));  // no NUL: a Java string ends there
            return s;
        }
    }
}

// One run and its state. The engine, the platform and the held scene exist between launch() and
// teardown(), while the report, the generator and the event count carry on across launches.
class Monkey {
public:
    // The generator is seeded here and not in launch(), so a relaunch continues the stream instead
    // of replaying it.
    Monkey(const MonkeyConfig& c, GameHost& host) : config_(c), host_(host), rng_(c.seed) {}

    MonkeyReport run() {
        const auto started = std::chrono::steady_clock::now();
        // Engine log output is dropped until the old sink is put back below, after the last
        // teardown, so messages from shutting down are dropped too.
        engine::LogSink oldSink = engine::setLogSink([](engine::LogLevel, const std::string&) {});
        while (report_.events < config_.events && report_.failures.empty()) {
            // A failed launch() has already released the engine, so teardown() must be skipped
            // here. A failure recorded later still goes through teardown().
            if (!launch()) break;
            while (report_.events < config_.events && report_.failures.empty() && !eng_->isEnding()) step();
            teardown();
        }
        engine::setLogSink(oldSink);
        report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return report_;
    }

private:
    // Gives 0 to n - 1 for n above zero.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
    // The remainder runs from 0 to 1000000, so both ends can be reached. For -16 to 1040, a
    // remainder of 500000 gives -16 + 1056 * 0.5 = 512.
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng_() % 1000001) / 1e6f; }

    // Records the failure with the seed and position needed to find it again, but does not
    // interrupt the current item: run() looks at the list only between items, so a long drag can
    // report the same broken limit on several frames. The time reads 0 when there is no engine, as
    // after a teardown.
    void fail(const std::string& what) {
        std::ostringstream s;
        s << "seed " << config_.seed << ", event " << report_.events << ", launch " << report_.launches << ", t="
          << (eng_ ? eng_->now() : 0.0) << " s: " << what;
        report_.failures.push_back(s.str());
    }

    // The game's launch, on the same store every time.
    bool launch() {
        eng_ = std::make_unique<engine::Engine>();
        GameStartConfig start;
        start.assets = config_.assets;
        start.seeded = true;
        // Each launch gets its own repeatable game seed: with seed 1 the first launch uses 1000003
        // and the second 1000004. The launch counter goes up only after a successful start,
        // further down.
        start.seed = config_.seed * 1000003u + static_cast<uint64_t>(report_.launches);
        platform_ = startGame(*eng_, start, host_);
        if (!platform_) {
            fail("the headless platform did not start");
            eng_.reset();
            return false;
        }
        ++report_.launches;
        // State from the previous run is cleared. With scene_ empty, the first scene watch() sees
        // counts as new, which also sets sceneStart_ and unlockedSinceStart_.
        background_ = false;
        lockedSince_ = -1;
        scene_ = engine::RefPtr<engine::Scene>();
        // The launch keys must be in the store before the first frame. The frame that follows runs
        // before any input and is not an event.
        checkStore();
        frame();
        return true;
    }

    void teardown() {
        // The held reference goes first; otherwise it would keep the scene alive past its engine
        // and add to the live count below.
        scene_ = engine::RefPtr<engine::Scene>();
        // stopGame() needs the engine, so the engine is released only afterwards.
        stopGame(*eng_, std::move(platform_));
        eng_.reset();
        // Everything a run made is gone with it, whatever the run did.
        const long left = engine::Ref::liveCount();
        // A negative value means no baseline yet. The first teardown sets it, and later ones must
        // match it exactly: after a baseline of 12, both 11 and 13 fail.
        if (report_.refsAfterTeardown < 0) {
            report_.refsAfterTeardown = left;
        } else if (left != report_.refsAfterTeardown) {
            fail("live objects after teardown: " + std::to_string(left) + ", after the first run " +
                 std::to_string(report_.refsAfterTeardown));
        }
        // Checked again with the game stopped, so what shutting down left in the store is tested
        // too.
        checkStore();
    }

    // A second connection, as the next launch or another process sees it.
    void checkStore() {
        std::unique_ptr<engine::KeyValueStore> other = host_.openStore();
        std::map<std::string, engine::StoreEntry> byKey;
        for (const engine::StoreEntry& e : other->entries()) byKey[e.key] = e;
        // These keys must be present at each check, whatever input has been played.
        for (const char* key : {"SpineIndex", "IsAppOpenFirsTime_Spine", "SpineResetData", "AdScaleRatio",
                                "Scale_Ratio", "Ad_Gravity_Bottom"}) {
            if (!byKey.count(key)) fail(std::string("the store lost the launch key ") + key);
        }
        // The count() test keeps a missing key, already reported above, from being reported again
        // as a wrong value, since operator[] would insert a default entry.
        if (byKey.count("SpineResetData") && byKey["SpineResetData"].asInteger() != 1000)
            fail("SpineResetData is " + byKey["SpineResetData"].asString());
        if (byKey.count("SpineIndex") && byKey["SpineIndex"].asInteger() != 1) fail("SpineIndex changed");
    }

    // One frame, then the invariants.
    void frame() {
        // Must be set before the tick it applies to. With renderEvery at 10, frames 0, 10, 20 and
        // so on are drawn; the count runs on across launches. The test for zero comes first so
        // that the remainder never divides by it.
        eng_->setRenderingEnabled(config_.renderEvery > 0 && report_.frames % config_.renderEvery == 0);
        eng_->tick();
        ++report_.frames;
        watch();
    }
    // Stops early once the game is ending, so n is an upper limit.
    void frames(int n) {
        for (int i = 0; i < n && !eng_->isEnding(); ++i) frame();
    }

    void watch() {
        // A game that is ending is no longer held to the invariants.
        if (eng_->isEnding()) return;
        const double now = eng_->now();
        engine::SceneManager& sm = eng_->sceneManager();
        engine::Scene* current = sm.getCurrentScene();
        const std::string cls = screenClass(current);
        if (cls.empty()) fail("the scene on screen is not one of the game's screens");
        // Held so that a freed scene's address cannot pass for the next one.
        if (scene_ != current) {
            scene_ = engine::RefPtr<engine::Scene>(current);
            // The clock starts at the first frame on which the scene is seen here, not at its
            // construction.
            sceneStart_ = now;
            unlockedSinceStart_ = false;
            ++report_.scenes[cls];
        }
        const bool enabled = eng_->eventDispatcher().isEnabled();
        if (enabled && !unlockedSinceStart_) {
            unlockedSinceStart_ = true;
            report_.slowestUnlock = std::max(report_.slowestUnlock, now - sceneStart_);
        }
        // The small margin absorbs rounding in the clock: with a limit of 2 s, a difference of 2.0
        // passes and 2.02 fails. An unlock on this very frame has already set the flag above and
        // does not fail.
        if (!unlockedSinceStart_ && now - sceneStart_ > config_.unlockWithin + 1e-6) {
            fail(cls + " still has input locked " + std::to_string(now - sceneStart_) + " s after it started");
            unlockedSinceStart_ = true;  // once per scene
        }
        if (enabled) {
            lockedSince_ = -1;
        } else {
            // The start of the stretch is kept while input stays locked, even across a change of
            // scene. Locked frames from t = 3.0 to t = 3.5 count as 0.5 s. This figure is only
            // reported; no limit applies to it.
            if (lockedSince_ < 0) lockedSince_ = now;
            report_.longestLock = std::max(report_.longestLock, now - lockedSince_);
        }
        const long live = engine::Ref::liveCount();
        const size_t timers = eng_->scheduler().size(), actions = eng_->actionManager().size();
        // Peaks are stored before the limits are tested, so the report includes the value that
        // failed. A limit itself is allowed: with maxLiveRefs at 1000, 1000 passes and 1001 fails.
        report_.maxLiveRefs = std::max(report_.maxLiveRefs, live);
        report_.maxTimers = std::max(report_.maxTimers, timers);
        report_.maxActions = std::max(report_.maxActions, actions);
        if (live > config_.maxLiveRefs) fail("live objects " + std::to_string(live));
        if (timers > config_.maxTimers) fail("timers " + std::to_string(timers));
        if (actions > config_.maxActions) fail("actions " + std::to_string(actions));
    }

    Vec2 anywhere() {
        Vec2 p{uniform(-16.f, kWidth + 16.f), uniform(-16.f, kHeight + 16.f)};
        // Edges and corners exactly, and just outside them.
        static const float xs[] = {-1.f, 0.f, 0.5f, kWidth - 1.f, kWidth, kWidth + 1.f};
        static const float ys[] = {-1.f, 0.f, 0.5f, kHeight - 1.f, kHeight, kHeight + 1.f};
        // The axes are replaced independently, one time in four each, so about one point in
        // sixteen has both coordinates from the tables and lands on or beside a corner.
        if (pick(4) == 0) p.x = xs[pick(6)];
        if (pick(4) == 0) p.y = ys[pick(6)];
        return p;
    }
    Vec2 aimed() {
        // Collected anew for each point because nodes move and scenes change between events. A
        // scene without usable boxes falls back to anywhere().
        std::vector<Box> boxes;
        collectBoxes(eng_->sceneManager().getCurrentScene(), &boxes);
        if (boxes.empty()) return anywhere();
        // Boxes are equally likely whatever their size, so a small button is hit as often as a
        // large picture.
        const Box& b = boxes[static_cast<size_t>(pick(static_cast<int>(boxes.size())))];
        // Both coordinates are taken from the edges, so these points are corners: a box at (100,
        // 50) sized 40 by 20 gives x of 100 or 140 and y of 50 or 70.
        if (pick(10) == 0) return {pick(2) ? b.x : b.x + b.w, pick(2) ? b.y : b.y + b.h};  // on the border
        return {uniform(b.x, b.x + b.w), uniform(b.y, b.y + b.h)};
    }
    Vec2 target() { return pick(2) ? aimed() : anywhere(); }

    void queue(TouchPhase phase, const Vec2& design, int id = 0) {
        // Points are chosen in design space but the engine's queue takes view coordinates. The
        // touch waits there until a frame() delivers it.
        eng_->queueTouch(phase, eng_->sceneManager().getView()->convertToView(design), id);
    }
    // Books one event and tells whether the item may go on. False means the budget is spent or the
    // game is ending, and an item of several events must then stop, or it would overrun the count.
    bool counted(const char* kind) {
        ++report_.events;
        ++report_.kinds[kind];
        if (config_.progress && config_.progressEvery > 0 && report_.events % config_.progressEvery == 0)
            config_.progress(report_.events);
        if (config_.storeCheckEvery > 0 && report_.events % config_.storeCheckEvery == 0) checkStore();
        return report_.events < config_.events && !eng_->isEnding();
    }

    // One item of the stream (a tap or drag is several events).
    void step() {
        // Out of 100 draws on average: 30 taps, 12 drags, 10 bursts, 4 Back keys, 2 other keys, 3
        // lifecycle changes, 3 host calls and 36 waits. An item's last counted() result can be
        // ignored because run() tests the same conditions before the next step.
        const int r = pick(100);
        if (r < 30) {
            const Vec2 p = target();
            queue(TouchPhase::Began, p);
            frame();
            if (!counted("touch")) return;
            if (pick(3) == 0) frames(1 + pick(20));  // a long press
            // One time in eight the finger lifts at an unrelated point, with no move in between.
            queue(TouchPhase::Ended, pick(8) ? p : anywhere());
            frame();
            counted("touch");
        } else if (r < 42) {
            const Vec2 a = target(), b = target();
            const int n = 1 + pick(40);
            queue(TouchPhase::Began, a);
            frame();
            if (!counted("touch")) return;
            for (int i = 1; i <= n; ++i) {
                // t ends at exactly 1, so the last move reaches b, where the finger is released.
                // With n = 4 and x going from 100 to 300, the moves are at 150, 200, 250 and 300.
                // A full drag is n + 2 events.
                const float t = static_cast<float>(i) / static_cast<float>(n);
                queue(TouchPhase::Moved, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                frame();
                if (!counted("touch")) return;
            }
            queue(pick(10) ? TouchPhase::Ended : TouchPhase::Cancelled, b);
            frame();
            counted("touch");
        } else if (r < 52) {
            // Faster than a frame: several phases, possibly of two fingers,
            // delivered together at the next tick.
            const int n = 2 + pick(7);
            bool more = true;
            for (int i = 0; i < n && more; ++i) {
                static const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                                    TouchPhase::Cancelled};
                // Phases are drawn without regard to order, so a touch may end before it began or
                // begin twice. One in four belongs to the second finger.
                queue(phases[pick(4)], target(), pick(4) == 0 ? 1 : 0);
                // The last phase is counted after the frame that delivers it. With n = 3, two are
                // counted here and one below. If counting says stop, the frame still delivers what
                // is queued, and nothing is counted twice.
                if (i + 1 < n) more = counted("burst");
            }
            frame();
            if (more) counted("burst");
        } else if (r < 56) {
            eng_->queueKey(engine::kKeyBack, true);
            eng_->queueKey(engine::kKeyBack, false);
            frame();
            counted("back");
        } else if (r < 58) {
            static const int codes[] = {'a', 0, -1, 5, 7, 27, 4096, 1 << 30};
            const int code = codes[pick(8)];
            eng_->queueKey(code, true);
            // One key in four is left without a release.
            if (pick(4)) eng_->queueKey(code, false);
            frame();
            counted("key");
        } else if (r < 61) {
            // Three times in four the state changes, and once in four the present one is repeated:
            // with background_ false, a draw of 0 takes the foreground branch again. No frame runs
            // here, so the effect is watched at the next one.
            engine::Application* app = engine::Application::getInstance();
            // Unpaired changes too: the platform may repeat either.
            if (pick(4) == 0 ? background_ : !background_) {
                app->applicationDidEnterBackground();
                background_ = true;
                counted("background");
            } else {
                app->applicationWillEnterForeground();
                background_ = false;
                counted("foreground");
            }
        } else if (r < 64) {
            // The default branch covers two of the six draws. Its text is a temporary that lives
            // only until the call returns.
            switch (pick(6)) {
                case 0: hostScaleMyView(nullptr); break;
                case 1: hostIsAdColonyAdAvailable(); break;
                case 2: hostAdColonyVideoShown(); break;
                case 3: hostSaveShareCallback(); break;
                default: hostScaleMyView(hostText(rng_).c_str()); break;
            }
            counted("host");
        } else {
            // Time passes: mostly a few frames, sometimes long enough for
            // timers, boards and advertisements to come round.
            frames(pick(5) ? 1 + pick(8) : 20 + pick(160));
            counted("wait");
        }
    }

    MonkeyConfig config_;
    // Held by reference, so the host must outlive the run.
    GameHost& host_;
    std::mt19937_64 rng_;
    MonkeyReport report_;
    std::unique_ptr<engine::Engine> eng_;
    std::unique_ptr<engine::Platform> platform_;
    engine::RefPtr<engine::Scene> scene_;
    // This and lockedSince_ are in the engine's own time, unlike the wall time in report_.seconds.
    // lockedSince_ is -1 while input is unlocked.
    double sceneStart_ = 0;
    bool unlockedSinceStart_ = false;
    double lockedSince_ = -1;
    bool background_ = false;
};

}  // namespace

// Each call uses a fresh Monkey, so no counters or random state pass from one run to the next.
MonkeyReport runMonkey(const MonkeyConfig& config, GameHost& host) { return Monkey(config, host).run(); }

std::string describe(const MonkeyReport& r) {
    std::ostringstream s;
    // Play time assumes 60 frames a second: 600 frames print as 10 s.
    s << r.events << " events, " << r.frames << " frames (" << r.frames / 60.0 << " s of play), " << r.launches
      << " launches, " << r.seconds << " s wall\n";
    // The teardown figure prints as -1 when no teardown took place, as when the first launch
    // failed.
    s << "peak live objects " << r.maxLiveRefs << ", timers " << r.maxTimers << ", actions " << r.maxActions
      << "; objects left after each teardown " << r.refsAfterTeardown << "\n";
    s << "longest input lock " << r.longestLock << " s, slowest first unlock " << r.slowestUnlock << " s\n";
    s << "scenes started:";
    // The maps are sorted by name, so two reports list their entries in the same order and can be
    // compared as text.
    for (const auto& [name, n] : r.scenes) s << " " << name << " " << n;
    s << "\nevents:";
    for (const auto& [name, n] : r.kinds) s << " " << name << " " << n;
    s << "\n";
    for (const std::string& f : r.failures) s << "FAILURE " << f << "\n";
    return s.str();
}

}  // namespace numberzoo
