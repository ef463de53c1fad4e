// Rectangles, bounding boxes under the full node transform, conversions
// between world and node space, and the view's stretch.
#include "harness.h"

namespace nz::coretest {
namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

// Neighbouring floats near 1000 lie about 0.0001 apart, so this leaves room for the rounding that
// sines, cosines and chained transforms add.
constexpr float kTol = 1e-3f;

void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), kTol);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), kTol);
    EXPECT_NEAR(actual.getMaxX(), expected.getMaxX(), kTol);
    EXPECT_NEAR(actual.getMaxY(), expected.getMaxY(), kTol);
}

TEST(RectTest, ContainsPointWithTheBorderInside) {
    // Origin and size, not two corners: it spans x 10 to 40 and y 20 to 60, and the points below
    // sit on those borders or 0.01 beyond them.
    const Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 p;
        bool inside;
    };
    for (const Case& c : {Case{{25, 40}, true}, Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{10, 60}, true},
                          Case{{40, 35}, true}, Case{{9.99f, 40}, false}, Case{{40.01f, 40}, false},
                          Case{{25, 19.99f}, false}, Case{{25, 60.01f}, false}}) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << ", " << c.p.y;
    }
    EXPECT_TRUE(Rect(5, 5, 0, 0).containsPoint({5, 5})) << "an empty rectangle holds its own corner";
}

TEST(RectTest, IntersectsWhenTouchingAtAnEdgeOrCorner) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        const char* name;
        Rect other;
        bool meets;
    };
    // Sharing a single border point counts as meeting. "left of" ends at -5.01 + 5 = -0.01, a gap
    // just large enough to fail. Each pair is also asked the other way round, as the answer must
    // not depend on the order.
    for (const Case& c : {Case{"overlap", {5, 5, 10, 10}, true}, Case{"inside", {2, 2, 1, 1}, true},
                          Case{"right edge", {10, 0, 5, 5}, true}, Case{"top edge", {3, 10, 2, 2}, true},
                          Case{"corner", {10, 10, 1, 1}, true}, Case{"left of", {-5.01f, 0, 5, 5}, false},
                          Case{"above", {0, 10.01f, 5, 5}, false}, Case{"diagonal gap", {10.5f, 10.5f, 2, 2}, false}}) {
        EXPECT_EQ(r.intersectsRect(c.other), c.meets) << c.name;
        EXPECT_EQ(c.other.intersectsRect(r), c.meets) << c.name << " (swapped)";
    }
}

class Geometry : public CoreTest {};

TEST_F(Geometry, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* name;
        float rotation, sx, sy;
        Vec2 anchor;
        Rect expected;
    };
    // Scale applies before rotation: 100 x 50 scaled by (2, 0.5) is 200 x 25, and the quarter turn
    // makes it 25 x 200. At 45 degrees the half extent is (50 + 25) * 0.7071 = 53.033 on both
    // axes. Mirroring about a left-hand anchor makes the box run from 200 back to 100, still
    // reported with its smaller edge as the minimum.
    const Case cases[] = {
        {"plain, centred", 0, 1, 1, {0.5f, 0.5f}, {150, 175, 100, 50}},
        {"bottom-left anchor", 0, 1, 1, {0, 0}, {200, 200, 100, 50}},
        {"quarter turn", 90, 1, 1, {0.5f, 0.5f}, {175, 150, 50, 100}},
        {"half turn, negative", -180, 1, 1, {0.5f, 0.5f}, {150, 175, 100, 50}},
        {"eighth turn", 45, 1, 1, {0.5f, 0.5f}, {200 - 53.033f, 200 - 53.033f, 106.066f, 106.066f}},
        {"scaled apart", 0, 2, 0.5f, {0.5f, 0.5f}, {100, 187.5f, 200, 25}},
        {"scaled then turned", 90, 2, 0.5f, {0.5f, 0.5f}, {187.5f, 100, 25, 200}},
        {"mirrored", 0, -1, 1, {0, 0}, {100, 200, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = box(100, 50, 200, 200);
        n->setAnchorPoint(c.anchor);
        n->setRotation(c.rotation);
        n->setScale(c.sx, c.sy);
        expectRectNear(n->getBoundingBox(), c.expected);
    }
}

// The anchor is the centre (50, 10), placed at the origin. The point (100, 10) is 50 to its right,
// so after the turn it must lie 50 below.
TEST_F(Geometry, RotationIsClockwise) {
    Node* n = box(100, 20, 0, 0);
    n->setRotation(90);
    // The node's right-hand end (+x) turns clockwise to point down.
    const Vec2 tip = n->convertToWorldSpace({100, 10});
    EXPECT_NEAR(tip.x, 0, kTol);
    EXPECT_NEAR(tip.y, -50, kTol);
}

// A child turned a quarter inside a parent stretched along x: the child is
// rotated first and then stretched, so its box in world space is twice as
// wide as its box in the parent, and a hit test done in the parent's space
// must use the rotated box.
TEST_F(Geometry, ChildRotatedInsideAParentWithNonUniformScale) {
    Node* parent = box(0, 0, 0, 0);
    parent->setAnchorPoint({0, 0});
    parent->setScale(2, 1);
    Node* child = box(100, 50, 100, 100);
    child->setRotation(90);
    parent->addChild(child);
    expectRectNear(child->getBoundingBox(), {75, 50, 50, 100});
    // In the parent the turned child spans x 75 to 125 and y 50 to 150. The parent's stretch
    // doubles only x, giving 150 to 250.
    expectRectNear(child->getNodeToWorldTransform().applyToRect({0, 0, 100, 50}), {150, 50, 100, 100});

    // The point goes back into the parent's space, where the child's box is expressed. World (260,
    // 100) becomes (130, 100), past the turned box's edge at 125 but within the unrotated 50 to
    // 150.
    auto hit = [&](Vec2 world) { return child->getBoundingBox().containsPoint(parent->convertToNodeSpace(world)); };
    EXPECT_TRUE(hit({160, 60}));
    EXPECT_TRUE(hit({250, 150})) << "the far corner";
    EXPECT_FALSE(hit({260, 100})) << "inside the unrotated box, outside the turned one";
    EXPECT_FALSE(hit({140, 100}));
}

TEST_F(Geometry, ConvertToNodeSpaceUndoesTheWholeChain) {
    Node* layer = box(0, 0, 30, 40);
    layer->setAnchorPoint({0, 0});
    layer->setScale(0.5f);
    Node* n = box(40, 40, 100, 100);
    // The layer's 0.5 and this 2 cancel out, so 10 units in the world are also 10 units in the
    // node.
    n->setScale(2);
    n->setRotation(90);
    layer->addChild(n);
    // The node's centre (20, 20) sits at the layer's (100, 100), i.e. world
    // (80, 90); 10 units along its x run clockwise, downwards on screen.
    const Vec2 centre = n->convertToNodeSpace({80, 90});
    EXPECT_NEAR(centre.x, 20, kTol);
    EXPECT_NEAR(centre.y, 20, kTol);
    const Vec2 along = n->convertToNodeSpace({80, 80});
    EXPECT_NEAR(along.x, 30, kTol);
    EXPECT_NEAR(along.y, 20, kTol);
    // The round trip must hold for points outside the node's box too, such as (13, -7).
    for (Vec2 p : {Vec2(0, 0), Vec2(13, -7), Vec2(40, 40)}) {
        const Vec2 back = n->convertToNodeSpace(n->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, kTol);
        EXPECT_NEAR(back.y, p.y, kTol);
    }
}

TEST_F(Geometry, LayersAndScenesArePlacedByTheirOrigin) {
    engine::Layer* layer = engine::Layer::create();
    EXPECT_EQ(layer->getContentSize(), engine::Size(1024, 768));
    layer->setPosition(10, 20);
    // A centred anchor would put the left edge at 10 - 512 = -502; for a layer, the position is
    // the bottom-left corner itself.
    expectRectNear(layer->getBoundingBox(), {10, 20, 1024, 768});
    const Vec2 p = layer->convertToNodeSpace({10, 20});
    EXPECT_NEAR(p.x, 0, kTol);
    EXPECT_NEAR(p.y, 0, kTol);
}

TEST_F(Geometry, ViewStretchesEachAxisOnItsOwn) {
    engine::View* view = scenes().getView();
    struct Case {
        engine::Size frame;
        Vec2 design, pixel;
    };
    // In the 800 x 1200 window, x = 256 * 800 / 1024 = 200 and y = (768 - 192) * 1200 / 768 = 900,
    // flipped because pixels count from the top.
    for (const Case& c : {Case{{1024, 768}, {0, 0}, {0, 768}}, Case{{1024, 768}, {1024, 768}, {1024, 0}},
                          Case{{2048, 768}, {512, 384}, {1024, 384}}, Case{{800, 1200}, {256, 192}, {200, 900}}}) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        view->setFrameSize(c.frame);
        EXPECT_EQ(view->convertToView(c.design), c.pixel);
        EXPECT_EQ(view->convertToGL(c.pixel), c.design);
        EXPECT_EQ(scenes().getWinSize(), engine::Size(1024, 768)) << "design units whatever the window";
    }
}

}  // namespace
}  // namespace nz::coretest
