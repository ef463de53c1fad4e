// An action that plays one sound effect when it starts and stops that same
// effect when it stops, so that a sound can take its place in a sequence
// (a short delay, then a spoken number cut off after its duration).
#pragma once

#include <string>

#include "engine/core/action.h"

namespace numberzoo {

class SoundEffectAction : public engine::ActionInterval {
public:
    static SoundEffectAction* create(const std::string& fileName, float duration);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    const std::string& getFileName() const { return fileName; }
    unsigned getID() const { return soundId; }
    bool initWithFileName(const std::string& file, float duration);
    SoundEffectAction* clone() const override;
    // A sound has no reverse: the same as clone.
    SoundEffectAction* reverse() const override;

private:
    std::string fileName;
    unsigned soundId = 0;
};

}  // namespace numberzoo
