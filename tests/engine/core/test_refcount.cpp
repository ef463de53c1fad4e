// Ownership: the frame's release pool, and everything a replaced scene held
// (nodes, textures, actions, timers, listeners, captured references) going
// away with it.
#include <memory>

#include "harness.h"

namespace nz::coretest {
namespace {

using engine::Node;
using engine::Ref;
using engine::RefPtr;
using engine::Scene;
using engine::Vec2;

// Builds scenes and nodes, lets frames pass or takes the nodes away, then checks that
// Ref::liveCount() is back at a baseline taken beforehand. A new object's first reference belongs
// to the frame's release pool, which gives it up when a frame ends, so a tick has to pass before a
// count shows the real owners alone. busyScene() supplies a scene with actions, timers and
// listeners still pending; the tests replace or remove it and expect those registries to empty
// along with the count.
class Release : public CoreTest {
protected:
    // A scene holding what a game screen holds: nested layers, a sprite and
    // a label with textures, actions of every kind, timers, a per-frame
    // update, touch and key listeners, and call-backs that keep references to
    // nodes of the scene itself.
    Scene* busyScene() {
        Scene* scene = Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        // This local reference ends with the function; from then on the texture depends on the
        // sprite showing it, and must go when the sprite goes.
        RefPtr<engine::Texture> picture = RefPtr<engine::Texture>::adopt(new engine::SizedTexture(120, 80));
        engine::Sprite* sprite = engine::Sprite::createWithTexture(picture.get());
        sprite->setPosition(300, 300);
        layer->addChild(sprite, 2);
        engine::Label* label = engine::Label::createWithTTF("12", "BRLNSDB.ttf", 40);
        label->enableOutline(engine::Color3B::BLACK, 2);
        layer->addChild(label);
        for (int i = 0; i < 5; ++i) layer->addChild(box(10, 10, 20.f * i, 50));

        // The call-backs below copy this reference, so an action of the sprite itself keeps the
        // sprite alive. Counting alone could never free such a ring: cleanup has to drop the
        // actions, timers and listeners first.
        RefPtr<Node> keepSprite(sprite);
        sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.5f, 1.2f), engine::ScaleTo::create(0.5f, 1.f),
            engine::CallFunc::create([keepSprite] { keepSprite->setColor(engine::Color3B::WHITE); }))));
        // Long times keep these pending when the scene goes: the tests run at most 40 frames,
        // about 0.67 s, before that, against 10 s here and a 20 s move next.
        label->runAction(engine::Sequence::create(engine::DelayTime::create(10.f), engine::Hide::create()));
        layer->runAction(engine::Spawn::create(engine::MoveBy::create(20.f, Vec2(5, 5)),
                                               engine::Repeat::create(engine::RotateBy::create(1.f, 5.f), 9)));
        label->schedule([keepSprite](float) { keepSprite->setVisible(true); }, 0.2f, "blink");
        sprite->scheduleOnce([label](float) { label->setString("13"); }, 30.f, "later");
        scene->scheduleUpdate();

        listenTouches(sprite, "sprite", &touches);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [keepSprite](int, engine::Event*) { keepSprite->setScale(1.f); };
        eng().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, layer);
        return scene;
    }
    Journal touches;
};

TEST_F(Release, UnclaimedObjectsGoAtTheEndOfTheFrameRetainedOnesStay) {
    const long before = Ref::liveCount();
    Node* temporary = Node::create();
    Node* kept = Node::create();
    // Two claims now, the pool's and this one; the tick takes the pool's away, which leaves a
    // count of 1 for kept and none for temporary.
    kept->retain();
    EXPECT_EQ(Ref::liveCount(), before + 2);
    EXPECT_EQ(temporary->getReferenceCount(), 1u);
    eng().tick();
    EXPECT_EQ(Ref::liveCount(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    {
        RefPtr<Node> a(kept);
        RefPtr<Node> b = a;
        // Copying adds a reference and moving hands one over: 1 from retain, 2 with a, 3 with b,
        // and still 3 once c has taken b's.
        RefPtr<Node> c = std::move(b);
        EXPECT_EQ(kept->getReferenceCount(), 3u);
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(Release, ChildrenLiveAsLongAsTheirParentHoldsThem) {
    Scene* scene = runScene();
    const long before = Ref::liveCount();
    Node* parent = box(1, 1);
    Node* child = box(1, 1);
    parent->addChild(child);
    scene->addChild(parent);
    // Drains the pool, so the scene is the parent's only owner and the parent the child's.
    // Removing the parent then frees both at once, with no further tick.
    eng().tick();
    EXPECT_EQ(Ref::liveCount(), before + 2);
    EXPECT_EQ(child->getParent(), parent);
    parent->removeFromParent();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(Release, ReplacedSceneLeavesNothingBehind) {
    struct Case {
        const char* name;
        int transition;  // 0 none, 1 move in from left, 2 move in from right
        bool touchHeld;  // replaced while a finger is down on one of its buttons
    };
    for (const Case& c : {Case{"replace", 0, false}, Case{"move in from left", 1, false},
                          Case{"move in from right", 2, false}, Case{"replace under a held touch", 0, true}}) {
        SCOPED_TRACE(c.name);
        runScene(Scene::create());  // the baseline holds one empty scene
        const long baseline = Ref::liveCount();

        scenes().replaceScene(busyScene());
        frames(40);
        touches.clear();
        if (c.touchHeld) down(300, 300);
        EXPECT_GT(Ref::liveCount(), baseline + 10);
        EXPECT_GT(eng().actionManager().size(), 0u);
        EXPECT_GT(eng().scheduler().size(), 0u);
        EXPECT_EQ(eng().eventDispatcher().listenerCount(), 2u);

        Scene* next = Scene::create();
        if (c.transition == 0) scenes().replaceScene(next);
        if (c.transition == 1) scenes().replaceScene(engine::MoveInLeftTransition::create(0.3f, next));
        if (c.transition == 2) scenes().replaceScene(engine::MoveInRightTransition::create(0.3f, next));
        // 30 frames, more than the 18 that a 0.3 s slide takes, so the old scene has gone and the
        // pool has drained in each case.
        advance(0.5);
        if (c.touchHeld) up(300, 300);
        EXPECT_EQ(scenes().getRunningScene(), next);
        EXPECT_EQ(Ref::liveCount(), baseline) << "only the new empty scene in place of the old one";
        EXPECT_EQ(eng().actionManager().size(), 0u);
        EXPECT_EQ(eng().scheduler().size(), 0u);
        EXPECT_EQ(eng().eventDispatcher().listenerCount(), 0u);
        EXPECT_EQ(engine::AutoreleasePool::instance().size(), 0u);
        if (c.touchHeld) {
            EXPECT_EQ(touches, (Journal{"sprite began"})) << "the lift reaches no dead listener";
        }
        // Drops the running scene so that the next case starts from none.
        scenes().purge();
        eng().tick();
    }
}

TEST_F(Release, NodeRemovedFromTheGraphTakesItsActionsTimersAndListeners) {
    Scene* scene = runScene();
    const long baseline = Ref::liveCount();
    scene->addChild(busyScene());  // a whole screen as a child, then taken away
    frames(10);
    scene->removeAllChildren();
    // Lets the pool give up whatever it still holds before the counts are read.
    eng().tick();
    EXPECT_EQ(Ref::liveCount(), baseline);
    EXPECT_EQ(eng().actionManager().size(), 0u);
    EXPECT_EQ(eng().scheduler().size(), 0u);
    EXPECT_EQ(eng().eventDispatcher().listenerCount(), 0u);
}

}  // namespace
}  // namespace nz::coretest
