// The scene harness for the matching board's tests.
#pragma once

#include "scene_harness.h"

namespace numberzoo::testing {

class MatchingHarness : public SceneHarness {
protected:
    // A board torn down within its first second still has its spoken number
    // running; stopping it then must not reach the recorder of a half-gone
    // engine.
    void TearDown() override {
        eng().audio().setObserver(nullptr);
        SceneHarness::TearDown();
    }
};

}  // namespace numberzoo::testing
