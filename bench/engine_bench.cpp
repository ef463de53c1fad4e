// Per-frame costs of the engine core for scenes of 10^2 to 10^5 nodes: the
// action manager's step, the scheduler's step, hit tests against bounding
// boxes and a whole frame (input, actions, timers, drawing into the null
// renderer), and letting go of a scene's timers, actions and listeners. Each
// should grow linearly with the node count.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/xml_parser.h"

namespace {

using namespace engine;

constexpr float kStep = 1.f / 60.f;

// An engine with a running scene of `count` sprite-sized nodes on a grid,
// some rotated and scaled so that bounding boxes are not trivial.
struct Stage {
    explicit Stage(int count) {
        setLogLevel(LogLevel::Warning);  // the silent-audio notice, once per engine
        View* view = View::create("bench", Size(1024, 768));
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        engine.sceneManager().setView(view);
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < count; ++i) {
            Node* n = Node::create();
            n->setContentSize(Size(40, 40));
            n->setAnchorPoint(Vec2(0.5f, 0.5f));
            n->setPosition(float(i % 32) * 32.f + 16.f, float((i / 32) % 24) * 32.f + 16.f);
            n->setRotation(float(i % 7) * 15.f);
            n->setScale(1.f + float(i % 3) * 0.25f, 1.f);
            layer->addChild(n, i % 5);
            nodes.push_back(n);
        }
        engine.sceneManager().runWithScene(scene);
        engine.tick();
    }
    Engine engine;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<Node*> nodes;
};

// A pulse and a drift per node, as the game's idle animations do.
void animate(Stage& stage) {
    for (Node* n : stage.nodes) {
        n->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.f))));
        n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.4f, Vec2(8, 0)), DelayTime::create(0.1f),
                                                            MoveBy::create(0.4f, Vec2(-8, 0)))));
    }
}

void schedulePerNode(Stage& stage, long* calls) {
    for (Node* n : stage.nodes) {
        n->schedule([calls](float) { ++*calls; }, 0.25f, "tick");
        n->scheduleOnce([calls](float) { ++*calls; }, 1e6f, "never");
    }
}

void BM_ActionStep(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    animate(stage);
    for (auto _ : state) stage.engine.actionManager().update(kStep);
    state.SetComplexityN(state.range(0));
    state.counters["actions"] = double(stage.engine.actionManager().size());
}

void BM_TimerStep(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    long calls = 0;
    schedulePerNode(stage, &calls);
    for (auto _ : state) stage.engine.scheduler().update(kStep);
    benchmark::DoNotOptimize(calls);
    state.SetComplexityN(state.range(0));
    state.counters["timers"] = double(stage.engine.scheduler().size());
}

// One touch tested against every node's bounding box, the way a screen's
// touch handler looks for what was hit.
void BM_HitTest(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    const Vec2 world(500, 380);
    long hits = 0;
    for (auto _ : state) {
        const Vec2 p = stage.layer->convertToNodeSpace(world);
        for (const Node* n : stage.nodes) hits += n->getBoundingBox().containsPoint(p) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetComplexityN(state.range(0));
}

// A touch listener per node that claims the touches inside the node's box.
void listenPerNode(Stage& stage) {
    for (Node* n : stage.nodes) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [n](Touch* t, Event*) {
            return n->getBoundingBox().containsPoint(n->getParent()->convertToNodeSpace(t->getLocation()));
        };
        stage.engine.eventDispatcher().addEventListenerWithSceneGraphPriority(l, n);
    }
}

// A whole frame: a touch, every action and timer, and drawing.
void BM_Frame(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    animate(stage);
    long calls = 0;
    schedulePerNode(stage, &calls);
    listenPerNode(stage);
    for (auto _ : state) {
        stage.engine.queueTouch(TouchPhase::Began, Vec2(500, 380));
        stage.engine.queueTouch(TouchPhase::Ended, Vec2(500, 380));
        stage.engine.tick();
    }
    state.SetComplexityN(state.range(0));
}

// Replacing a busy scene by an empty one: every node's actions, timers and
// listeners are let go. Only up to 10^4 nodes: the cost grows faster than
// linearly (see docs/performance.md).
void BM_SceneRelease(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>(static_cast<int>(state.range(0)));
        animate(*stage);
        long calls = 0;
        schedulePerNode(*stage, &calls);
        stage->engine.sceneManager().replaceScene(Scene::create());
        stage->engine.setRenderingEnabled(false);
        state.ResumeTiming();
        stage->engine.tick();
        state.PauseTiming();
        stage.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Every node's listeners let go, in the order a screen's clean-up visits
// them, with a touch held by all of them (a finger down as the screen goes).
void BM_ListenerRemoval(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>(static_cast<int>(state.range(0)));
        listenPerNode(*stage);
        EventDispatcher& events = stage->engine.eventDispatcher();
        for (Node* n : stage->nodes) {
            for (EventListener* l : events.listenersFor(n))
                static_cast<EventListenerTouchOneByOne*>(l)->onTouchBegan = [](Touch*, Event*) { return true; };
        }
        const auto finger = RefPtr<Touch>::adopt(new Touch(0, Vec2(500, 380), Vec2(500, 380)));
        events.dispatchTouchBegan({stage->scene}, finger.get());
        state.ResumeTiming();
        for (Node* n : stage->nodes) events.removeEventListenersForTarget(n);
        state.PauseTiming();
        if (events.listenerCount() != 0) state.SkipWithError("listeners left");
        stage.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Parses `text` once an iteration, for a file of state.range(0) parts.
void parseEachIteration(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        XmlTree tree;
        PlistFault fault;
        if (!parseXml(text, &tree, &fault)) state.SkipWithError(fault.what.c_str());
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetComplexityN(state.range(0));
}

// The engine's own XML parser on a property list of n entries, each key
// with a string holding a reference and a real, as the particle files are.
void BM_XmlParse(benchmark::State& state) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (long i = 0; i < state.range(0); ++i)
        text += "  <key>k" + std::to_string(i) + "</key><string>a &amp; b</string><real>1.5</real>\n";
    text += "</dict></plist>\n";
    parseEachIteration(state, text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The same parser on n elements inside each other, each declaring a prefix
// its child uses: the open elements and the prefixes in scope grow with n.
void BM_XmlParseDeep(benchmark::State& state) {
    std::string text;
    for (long i = 0; i < state.range(0); ++i) text += "<p" + std::to_string(i) + ":a xmlns:p" +
                                                      std::to_string(i + 1) + "=\"u\" xmlns:p" + std::to_string(i) + "=\"u\">";
    for (long i = state.range(0) - 1; i >= 0; --i) text += "</p" + std::to_string(i) + ":a>";
    parseEachIteration(state, text);
}

BENCHMARK(BM_ActionStep)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_TimerStep)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_HitTest)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_Frame)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_SceneRelease)->RangeMultiplier(10)->Range(100, 10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListenerRemoval)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParse)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmlParseDeep)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
