/*
 * Starting the action plays its file once, without looping, and keeps the id the audio engine
 * returns; stopping it uses that id to end the same effect.
 */
#include "scenes/common/sound_effect_action.h"

#include <new>

#include "engine/core/engine.h"

namespace numberzoo {

SoundEffectAction* SoundEffectAction::create(const std::string& fileName, float duration) {
    auto* action = new (std::nothrow) SoundEffectAction();
    if (action && action->initWithFileName(fileName, duration)) {
        action->autorelease();
        return action;
    }
    // Reached when allocation or initialisation failed; deleting a null pointer does nothing, so
    // both cases end here.
    delete action;
    return nullptr;
}

bool SoundEffectAction::initWithFileName(const std::string& file, float duration) {
    if (!initWithDuration(duration)) return false;
    fileName = file;
    return true;
}

void SoundEffectAction::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    soundId = engine::Engine::get().audio().playEffect(fileName, false, 1.0f, 0.0f, 1.0f);
}

void SoundEffectAction::stop() {
    engine::ActionInterval::stop();
    engine::Engine::get().audio().stopEffect(soundId);
}

SoundEffectAction* SoundEffectAction::clone() const {
    // Only name and duration carry over; the copy gets a sound id when it starts.
    return create(getFileName(), static_cast<float>(getDuration()));
}

SoundEffectAction* SoundEffectAction::reverse() const { return clone(); }

}  // namespace numberzoo
