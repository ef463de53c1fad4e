// The scene harness with the audio record closed before the engine goes, so
// that the spoken number's action, stopped while the engine is torn down,
// does not report to a harness whose engine is already half gone.
#pragma once

#include "scene_harness.h"

namespace numberzoo::testing {

class PuzzleHarness : public SceneHarness {
protected:
    void TearDown() override {
        eng().audio().setObserver(nullptr);
        SceneHarness::TearDown();
    }
};

}  // namespace numberzoo::testing
