// An engine going away with work still pending must release everything
// exactly once.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

TEST(Shutdown, NodesThatNeverRanButHoldActionsAreReleasedOnce) {
    const long before = engine::Ref::liveCount();
    {
        engine::Engine eng;
        for (int i = 0; i < 8; ++i) {
            // Never added to a scene: their actions wait, holding them.
            engine::Node* n = engine::Node::create();
            n->runAction(engine::MoveBy::create(1.f, engine::Vec2(1, 0)));
            n->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.f, 90.f)));
        }
        eng.tick();
        EXPECT_EQ(eng.actionManager().size(), 16u);
    }
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

}  // namespace
