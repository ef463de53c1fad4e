/*
 * Plays music and effects through a replaceable backend and reports the calls to an optional
 * observer. A play or preload call first turns the asset name into a path through the resolver,
 * then calls the backend, then hands the observer a record of the call. Volumes are clamped and
 * remembered here before the backend gets them. When no backend is given, a silent one takes its
 * place, so callers need no special case for a machine without sound.
 */
#include "engine/core/audio.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/platform.h"

namespace engine {

namespace {

// Brings a volume into 0..1: 1.5 becomes 1 and -0.2 becomes 0. NaN needs its own test because it
// compares false with everything and would otherwise pass through both range checks unchanged.
float clampVolume(float v) {
    if (std::isnan(v) || v < 0.f) return 0.f;
    return v > 1.f ? 1.f : v;
}

// Serves when no audio device opens: the game goes on without sound, and the
// log says so once rather than on every call.
class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    void playMusic(const std::string&, bool) override { sayOnce(); }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    bool isMusicPlaying() override { return false; }
    bool playEffect(unsigned, const std::string&, bool, float, float, float) override {
        sayOnce();
        return false;
    }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
    bool isEffectPlaying(unsigned) override { return false; }
    void preloadEffect(const std::string&) override {}
    void preloadMusic(const std::string&) override {}

private:
    // Said on the first sound, not at construction: an engine starts with
    // this backend before the platform installs a real one.
    void sayOnce() {
        // Music and effects share this flag, so one backend object logs at most one line,
        // whichever is asked for first.
        if (said_) return;
        said_ = true;
        engine::log(LogLevel::Info, "audio: no audio device, sound is silent");
    }
    bool said_ = false;
};

// Fields not set here keep their defaults, where -1 in volume or result means the call has none.
// Callers fill in what applies to them before notifying.
AudioCall makeCall(const char* name, const std::string& file = std::string()) {
    AudioCall call;
    call.call = name;
    call.file = file;
    return call;
}

}  // namespace

std::unique_ptr<AudioBackend> createNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

// A null argument is replaced by the silent backend, since the methods below use backend_ without
// checking it.
AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : createNullAudioBackend()) {}

// Goes to the backend directly, so the observer gets no record of this final stop.
AudioEngine::~AudioEngine() {
    // Stop before the backend goes, so that no channel outlives its chunk.
    backend_->stopAllEffects();
    backend_->stopMusic();
}

std::string AudioEngine::resolve(const std::string& file) const {
    // Without a resolver the name itself serves as the path.
    return resolver_ ? resolver_(file) : file;
}

void AudioEngine::notify(const AudioCall& call) const {
    if (observer_) observer_(call);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(resolve(file), loop);
    // The record carries the name the caller gave, not the resolved path, and is sent after the
    // backend has acted.
    AudioCall call = makeCall("playBackgroundMusic", file);
    call.loop = loop;
    notify(call);
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    notify(makeCall("stopBackgroundMusic"));
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    notify(makeCall("pauseBackgroundMusic"));
}

void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
    notify(makeCall("resumeBackgroundMusic"));
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // The getter, the backend and the observer all see the clamped value: a request for 1.5 is
    // stored, applied and reported as 1.
    musicVolume_ = clampVolume(volume);
    backend_->setMusicVolume(musicVolume_);
    AudioCall call = makeCall("setBackgroundMusicVolume");
    call.volume = musicVolume_;
    notify(call);
}

bool AudioEngine::isBackgroundMusicPlaying() {
    bool playing = backend_->isMusicPlaying();
    AudioCall call = makeCall("isBackgroundMusicPlaying");
    // Stored as 1 or 0, which keeps a "no" answer distinct from the default -1.
    call.result = playing ? 1 : 0;
    notify(call);
    return playing;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    // An identifier is handed out even when nothing can play, so that a later
    // stop of it is harmless and never hits another effect.
    unsigned id = nextId_++;
    // The backend's success flag is dropped: the caller and the observer get the identifier either
    // way. The first call yields 1, the next 2, even on the silent backend.
    backend_->playEffect(id, resolve(file), loop, pitch, pan, gain);
    AudioCall call = makeCall("playEffect", file);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.result = id;
    notify(call);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    backend_->stopEffect(id);
    AudioCall call = makeCall("stopEffect");
    call.id = id;
    notify(call);
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
    notify(makeCall("stopAllEffects"));
}

void AudioEngine::pauseAllEffects() {
    backend_->pauseAllEffects();
    notify(makeCall("pauseAllEffects"));
}

void AudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
    notify(makeCall("resumeAllEffects"));
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    backend_->setEffectsVolume(effectsVolume_);
    AudioCall call = makeCall("setEffectsVolume");
    call.volume = effectsVolume_;
    notify(call);
}

bool AudioEngine::isEffectPlaying(unsigned id) {
    bool playing = backend_->isEffectPlaying(id);
    AudioCall call = makeCall("isEffectPlaying");
    call.id = id;
    call.result = playing ? 1 : 0;
    notify(call);
    return playing;
}

void AudioEngine::preloadEffect(const std::string& file) {
    backend_->preloadEffect(resolve(file));
    notify(makeCall("preloadEffect", file));
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    backend_->preloadMusic(resolve(file));
    notify(makeCall("preloadBackgroundMusic", file));
}

std::unique_ptr<AudioEngine> makeAudioEngine(std::unique_ptr<AudioBackend> backend, bool wanted,
                                             const char* whySilent, const FileLocator& files) {
    if (!backend) {
        // The warning appears only if sound was wanted; otherwise the silent backend is installed
        // without it.
        if (wanted) log(LogLevel::Warning, "platform: %s: the game plays silent", whySilent);
        backend = createNullAudioBackend();
    }
    auto audio = std::make_unique<AudioEngine>(std::move(backend));
    // The lookup runs at each play or preload call rather than once here, which is why the
    // reference to files is kept.
    audio->setResolver([&files](const std::string& name) {
        const std::string path = files.fullPathFor(name);
        // An empty path from the locator falls back to the plain name, so the backend is still
        // asked for the file under that name.
        return path.empty() ? name : path;
    });
    return audio;
}

}  // namespace engine
