// Audio backend on the browser's Web Audio (web_audio.cpp says how).
#pragma once

#include <memory>

#include "engine/core/audio.h"

namespace engine {

// nullptr when the page has no audio context; the caller then serves with
// createNullAudioBackend().
std::unique_ptr<AudioBackend> createWebAudioBackend();

}  // namespace engine
