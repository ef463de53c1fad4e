/*
 * Ties a platform's lifetime to the services it puts into an engine, and works out how many fixed
 * steps are due. The constructor registers the platform with the engine, an install call sets a
 * service and records this platform as the owner of its slot, and withdraw() goes back through the
 * engine to undo both. Claimed kinds live in one process-wide list apart from any engine, so a
 * claim outlasts withdraw() and ends with the destructor.
 */
#include "engine/core/platform_base.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {
// The kinds whose one platform exists now.
std::vector<const char*>& claimedKinds() {
    static std::vector<const char*> kinds;
    return kinds;
}
}  // namespace

int FixedStepPacer::due(double now) const {
    if (now < next_) return 0;
    // The added one counts the step due at next_ itself: with a step of 0.5 and next_ at 10, a
    // `now` of 11.2 gives 2 + 1 = 3, then cut to maxSteps_.
    return std::min(maxSteps_, int((now - next_) / step_) + 1);
}

void PlatformBase::withdraw() {
    Engine* engine = installedIn_;
    if (!engine) return;
    // Cleared first, so a second call, such as the destructor's after a derived class has
    // withdrawn, returns at the check above.
    installedIn_ = nullptr;
    engine->withdraw(this);
    auto& held = engine->platforms_;
    held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

PlatformBase::~PlatformBase() {
    withdraw();
    if (claimed_) {
        auto& kinds = claimedKinds();
        kinds.erase(std::remove(kinds.begin(), kinds.end(), claimed_), kinds.end());
    }
}

PlatformBase::PlatformBase(Engine& engine) : installedIn_(&engine) { engine.platforms_.push_back(this); }

bool PlatformBase::claim(const char* kind) {
    auto& kinds = claimedKinds();
    for (const char* held : kinds) {
        if (std::strcmp(held, kind) == 0) {
            log(LogLevel::Error, "platform: a second %s platform was asked for while one exists", kind);
            return false;
        }
    }
    // The pointer is kept, not a copy of the text, so `kind` must outlive this platform, as a
    // string literal does.
    kinds.push_back(kind);
    claimed_ = kind;
    return true;
}

void PlatformBase::installRenderer(std::unique_ptr<Renderer> renderer) {
    // The installers use installedIn_ unchecked, so they must run before withdraw().
    installedIn_->setRenderer(std::move(renderer));
    installedIn_->setOwner(Engine::RendererSlot, this);
}

void PlatformBase::installTextureLoader(std::unique_ptr<TextureLoader> loader, float pixelDensity) {
    installedIn_->textureCache().setLoader(std::move(loader));
    installedIn_->textureCache().setPixelDensity(pixelDensity);
    installedIn_->setOwner(Engine::LoaderSlot, this);
}

void PlatformBase::installTextRenderer(std::unique_ptr<TextRenderer> text) {
    installedIn_->setTextRenderer(std::move(text));
    installedIn_->setOwner(Engine::TextSlot, this);
}

void PlatformBase::installServices(std::unique_ptr<PlatformServices> services) {
    installedIn_->setServices(std::move(services));
    installedIn_->setOwner(Engine::ServicesSlot, this);
}

void PlatformBase::installAudio(std::unique_ptr<AudioEngine> audio) {
    installedIn_->setAudio(std::move(audio));
    installedIn_->setOwner(Engine::AudioSlot, this);
}

void PlatformBase::installWorkers() {
    installedIn_->setPlatform(this);
    installedIn_->setOwner(Engine::WorkersSlot, this);
}

bool PlatformBase::renderPicture(int width, int height, FramePicture* out) {
    return installedIn_ && installedIn_->renderPicture(width, height, out);
}

bool PlatformBase::readFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
    FramePicture picture;
    // The outputs are written after this check, so on failure the caller's buffer and sizes keep
    // their values.
    if (!renderPicture(0, 0, &picture)) {
        log(LogLevel::Warning, "platform: no frame to read");
        return false;
    }
    *rgba = std::move(picture.rgba);
    *width = picture.width;
    *height = picture.height;
    return true;
}

Renderer* PlatformBase::ownRenderer() const {
    if (!installedIn_ || installedIn_->owners_[Engine::RendererSlot] != this) return nullptr;
    return installedIn_->renderer_.get();
}

}  // namespace engine
