// Touch and key delivery: who is served first, who gets the rest of a touch,
// the dispatcher's global switch and listeners that go away with their node.
#include "harness.h"

namespace nz::coretest {
namespace {

using engine::EventListenerKeyboard;
using engine::Node;
using engine::TouchPhase;
using engine::Vec2;

// Each test gets its own running scene and journal. Handlers append a line per call, so comparing
// the whole journal checks who was called, in what order, and that nobody else was.
class Events : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene = runScene();
    }
    EventListenerKeyboard* listenKeys(Node* node, const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        // The capture copies the name, since the reference would dangle once this function
        // returns, and holds the fixture pointer through which the journal is reached. The fixture
        // must therefore outlive the listener.
        l->onKeyPressed = [=](int code, engine::Event*) { journal.push_back(name + " pressed " + std::to_string(code)); };
        l->onKeyReleased = [=](int code, engine::Event*) { journal.push_back(name + " released " + std::to_string(code)); };
        eng().eventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // Declines each touch. With no claim there is nobody to stop the round, so each listener under
    // test is asked once per tap and no moved or ended lines mix into the order.
    static std::function<bool(engine::Touch*)> never() {
        return [](engine::Touch*) { return false; };
    }
    engine::Scene* scene = nullptr;
    Journal journal;
};

// Serving runs opposite to drawing. With equal z, b was added after a, so b's whole subtree comes
// first, and inside it bBelow (-1) follows its parent. Children at z 0 come before their parent,
// while c at -1 comes even after the scene. Two listeners on one node, b1 and b2, keep the order
// in which they were added.
TEST_F(Events, TopmostIsServedFirstByZOrderThenOrderOfAdding) {
    Node* a = box(10, 10);
    Node* b = box(10, 10);
    Node* c = box(10, 10);
    Node* aChild = box(10, 10);
    Node* bBelow = box(10, 10);
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c, -1);
    a->addChild(aChild);
    b->addChild(bBelow, -1);
    for (auto [node, name] : {std::pair<Node*, const char*>{scene, "scene"}, {a, "a"}, {b, "b1"}, {b, "b2"},
                              {c, "c"}, {aChild, "aChild"}, {bBelow, "bBelow"}}) {
        listenTouches(node, name, &journal, never());
    }
    tap(0, 0);
    EXPECT_EQ(journal, (Journal{"b1 began", "b2 began", "bBelow began", "aChild began", "a began", "scene began",
                                "c began"}));
    journal.clear();
    // The listeners are already registered, so the new z must be picked up by the next touch. Node
    // a rises above b with its subtree: aChild and a now come before b1, and the order within each
    // subtree stays the same.
    a->setLocalZOrder(1);
    tap(0, 0);
    EXPECT_EQ(journal, (Journal{"aChild began", "a began", "b1 began", "b2 began", "bBelow began", "scene began",
                                "c began"}));
}

TEST_F(Events, RestOfATouchGoesOnlyToWhoClaimedIt) {
    struct Case {
        const char* name;
        bool topClaims;
        bool topSwallows;
        Journal expected;
    };
    // A listener that declines has still been asked, so its "began" appears in the journal with no
    // "moved" or "ended" after it. Without swallowing, the listener below is asked whatever the
    // top one answers. A claim that swallows keeps even "began" from it.
    const Case cases[] = {
        {"top declines", false, false,
         {"top began", "bottom began", "bottom moved", "bottom ended"}},
        {"both claim", true, false,
         {"top began", "bottom began", "top moved", "bottom moved", "top ended", "bottom ended"}},
        {"top swallows", true, true, {"top began", "top moved", "top ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* bottom = box(100, 100, 500, 400);
        Node* top = box(100, 100, 520, 400);
        scene->addChild(bottom);
        scene->addChild(top);
        listenTouches(bottom, "bottom", &journal);
        auto* l = listenTouches(top, "top", &journal, [&](engine::Touch*) { return c.topClaims; });
        l->setSwallowTouches(c.topSwallows);
        // Bottom spans x 450 to 550 and top 470 to 570, so 510 lies in both boxes.
        down(510, 400);
        move(700, 700);  // far outside both: still theirs
        up(700, 700);
        EXPECT_EQ(journal, c.expected);
        journal.clear();
        move(510, 400);  // no touch is down: nobody hears a stray move
        up(510, 400);
        EXPECT_TRUE(journal.empty());
        // Taking the nodes away takes their listeners along; otherwise this pair would also answer
        // the touches of the next case.
        bottom->removeFromParent();
        top->removeFromParent();
    }
}

TEST_F(Events, TouchOutsideEveryBoxIsClaimedByNobody) {
    Node* button = box(100, 50, 200, 200);
    scene->addChild(button);
    listenTouches(button, "button", &journal);
    // The box is centred on its position, so it spans x 150 to 250 and y 175 to 225. This tap is
    // asked about and declined, which leaves a lone "began"; the tap on the corner gives the
    // "began" and "ended" pair.
    tap(251, 200);  // just beyond the right edge
    tap(250, 225);  // on the corner: the border is inside
    EXPECT_EQ(journal, (Journal{"button began", "button began", "button ended"}));
}

TEST_F(Events, GlobalSwitchDropsEventsInsteadOfQueueingThem) {
    Node* button = box(100, 100, 100, 100);
    scene->addChild(button);
    listenTouches(button, "button", &journal);
    listenKeys(button, "keys");
    eng().eventDispatcher().setEnabled(false);
    tap(100, 100);
    key(engine::kKeyBack);
    frames(3);
    eng().eventDispatcher().setEnabled(true);
    // Anything held back while the switch was off would be delivered in these frames and show up
    // in the journal.
    frames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(eng().pendingInput(), 0u);
    tap(100, 100);
    EXPECT_EQ(journal, (Journal{"button began", "button ended"}));
}

// The upper listener doesn't swallow, so only the switch can explain why lower stays silent. The
// claim doesn't help upper either: the end of its own touch is dropped too.
TEST_F(Events, SwitchTurnedOffByAHandlerStopsTheRestOfThatEvent) {
    Node* lower = box(100, 100, 100, 100);
    Node* upper = box(100, 100, 100, 100);
    scene->addChild(lower);
    scene->addChild(upper);
    listenTouches(lower, "lower", &journal);
    listenTouches(upper, "upper", &journal, [&](engine::Touch*) {
        eng().eventDispatcher().setEnabled(false);
        return true;
    });
    tap(100, 100);
    EXPECT_EQ(journal, (Journal{"upper began"}));
}

TEST_F(Events, DisabledListenerIsSkippedUntilEnabledAgain) {
    Node* lower = box(100, 100, 100, 100);
    Node* upper = box(100, 100, 100, 100);
    scene->addChild(lower);
    scene->addChild(upper);
    listenTouches(lower, "lower", &journal);
    auto* l = listenTouches(upper, "upper", &journal);
    // Swallowing makes the two halves differ. While disabled, upper must not block lower; once
    // enabled, it must take the touch alone.
    l->setSwallowTouches(true);
    l->setEnabled(false);
    tap(100, 100);
    EXPECT_EQ(journal, (Journal{"lower began", "lower ended"}));
    journal.clear();
    l->setEnabled(true);
    tap(100, 100);
    EXPECT_EQ(journal, (Journal{"upper began", "upper ended"}));
}

TEST_F(Events, KeyListenerHearsTheBackKeyPressedAndReleased) {
    Node* n = box(1, 1);
    scene->addChild(n);
    listenKeys(n, "keys");
    key(engine::kKeyBack);
    EXPECT_EQ(journal, (Journal{"keys pressed 6", "keys released 6"}));
}

TEST_F(Events, ListenersGoAwayWithTheirNode) {
    Node* parent = box(100, 100, 100, 100);
    Node* child = box(100, 100, 50, 50);
    parent->addChild(child);
    scene->addChild(parent);
    listenTouches(parent, "parent", &journal);
    listenTouches(child, "child", &journal);
    listenKeys(child, "keys");
    EXPECT_EQ(eng().eventDispatcher().listenerCount(), 3u);
    // Only the parent is removed, yet the child's touch and key listeners have to go as well,
    // which brings the count from 3 to 0.
    parent->removeFromParent();
    EXPECT_EQ(eng().eventDispatcher().listenerCount(), 0u);
    tap(100, 100);
    key(engine::kKeyBack);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Events, NodeOffStageIsNotServed) {
    Node* n = box(100, 100, 100, 100);
    // This reference keeps the node alive between removal and re-adding; the release at the end
    // balances it.
    n->retain();
    scene->addChild(n);
    listenTouches(n, "n", &journal);
    // Passing false removes the node without cleanup, so its listener stays registered and works
    // again after re-adding, with no new registration.
    scene->removeChild(n, false);
    tap(100, 100);
    EXPECT_TRUE(journal.empty());
    scene->addChild(n);
    tap(100, 100);
    EXPECT_EQ(journal, (Journal{"n began", "n ended"}));
    n->release();
}

TEST_F(Events, ClaimerRemovedMidTouchHearsNoMore) {
    Node* button = box(100, 100, 100, 100);
    scene->addChild(button);
    listenTouches(button, "button", &journal, [&](engine::Touch*) {
        // This drops the listener while its own callback is running, and the claim is returned
        // only afterwards. That late claim must not bring it the rest of the touch.
        button->removeFromParent();  // a button that goes away when pressed
        return true;
    });
    down(100, 100);
    move(110, 100);
    up(110, 100);
    EXPECT_EQ(journal, (Journal{"button began"}));
}

// Most of the claimers of a held touch go (their slots are reclaimed on the
// way), one comes back at once, one joins: the one claimer left hears the
// rest of the touch, the newcomers only the next touch, in draw order.
TEST_F(Events, ClaimersRemovedMidTouchLeaveTheRestInOrder) {
    std::vector<engine::EventListenerTouchOneByOne*> listeners;
    std::vector<Node*> nodes;
    for (int i = 0; i < 6; ++i) {
        nodes.push_back(box(100, 100, 100, 100));
        scene->addChild(nodes.back());
        listeners.push_back(listenTouches(nodes.back(), "n" + std::to_string(i), &journal));
    }
    down(100, 100);
    EXPECT_EQ(journal, (Journal{"n5 began", "n4 began", "n3 began", "n2 began", "n1 began", "n0 began"}));
    journal.clear();
    auto& events = eng().eventDispatcher();
    // Holds listener 2 through its removal, so that the same object can be registered again below.
    const engine::RefPtr<engine::EventListener> comesBack(listeners[2]);
    for (int i : {5, 1, 2, 4}) events.removeEventListener(listeners[static_cast<size_t>(i)]);
    events.removeEventListenersForTarget(nodes[4]);  // nothing left there
    events.addEventListenerWithSceneGraphPriority(listeners[2], nodes[2]);
    auto* again = listenTouches(nodes[3], "n3 again", &journal);
    events.removeEventListener(listeners[3]);  // moved to another slot on the way
    // Six listeners less four leaves n0 and n3. Adding n2 back and "n3 again" makes four, and
    // removing the first listener of n3 makes three.
    EXPECT_EQ(events.listenerCount(), 3u);
    EXPECT_EQ(events.listenersFor(nodes[3]), std::vector<engine::EventListener*>{again});
    EXPECT_TRUE(events.listenersFor(nodes[5]).empty());
    move(100, 100);
    up(100, 100);
    EXPECT_EQ(journal, (Journal{"n0 moved", "n0 ended"}));
    journal.clear();
    tap(100, 100);
    EXPECT_EQ(journal, (Journal{"n3 again began", "n2 began", "n0 began", "n3 again ended", "n2 ended", "n0 ended"}));
}

TEST_F(Events, TouchLocationsArriveInDesignUnitsFromBottomLeft) {
    scenes().getView()->setFrameSize(engine::Size(512, 192));  // stretched: x by 1/2, y by 1/4
    std::vector<Vec2> seen;
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        seen.push_back(t->getLocation());
        return false;
    };
    eng().eventDispatcher().addEventListenerWithSceneGraphPriority(l, scene);
    // All three are queued before a single tick and must arrive in that order. Pixel y runs down
    // from the top, so (128, 48) becomes x = 128 * 2 = 256 and y = 768 - 48 * 4 = 576.
    for (Vec2 pixel : {Vec2(0, 0), Vec2(512, 192), Vec2(128, 48)}) eng().queueTouch(TouchPhase::Began, pixel);
    eng().tick();
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(0, 768), Vec2(1024, 0), Vec2(256, 576)}));
}

}  // namespace
}  // namespace nz::coretest
