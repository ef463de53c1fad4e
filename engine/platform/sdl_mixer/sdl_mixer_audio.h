// Audio backend on SDL2_mixer: MP3 music and sound effects.
#pragma once

#include <memory>

#include "engine/core/audio.h"

namespace engine {

// nullptr (with one log line) when no audio device opens; the caller then
// serves with createNullAudioBackend(). One at a time per process: the mixer
// is a process-wide device.
std::unique_ptr<AudioBackend> createSdlMixerAudioBackend();

}  // namespace engine
