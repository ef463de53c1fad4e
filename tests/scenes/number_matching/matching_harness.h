// The scene harness for the matching board's tests.
#pragma once

#include <memory>

#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/platform/sdl/sdl_text_renderer.h"
#include "scene_harness.h"

namespace numberzoo::testing {

class MatchingHarness : public SceneHarness {
protected:
    // Which drops touch which numbers follows from the boxes the game's font
    // gives its labels, so the boards are played with that font (rendered
    // into plain pixels: no window is needed), not with an estimate.
    void SetUp() override {
        SceneHarness::SetUp();
        auto pixels = std::make_shared<engine::SdlRenderContext>();
        pixels->software = true;
        eng().setTextRenderer(std::make_unique<engine::SdlTextRenderer>(pixels, eng().files()));
    }

    // A board torn down within its first second still has its spoken number
    // running; stopping it then must not reach the recorder of a half-gone
    // engine.
    void TearDown() override {
        eng().audio().setObserver(nullptr);
        SceneHarness::TearDown();
    }
};

}  // namespace numberzoo::testing
