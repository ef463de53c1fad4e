// The audio engine: background music and sound effects.
//
// AudioEngine is the front every caller uses. It forwards to a backend (SDL
// mixer, or the silent null backend), keeps the volumes, and reports every
// call with its arguments and result to an optional observer (tests and the
// scripted-run audio log use it).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct AudioCall {
    std::string call;      // "playBackgroundMusic", "playEffect", "stopEffect", ...
    std::string file;      // empty when the call takes no file
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
    float volume = -1.f;   // for the volume setters; -1 when not a volume call
    unsigned id = 0;       // argument of stopEffect / pauseEffect...
    long long result = -1; // identifier returned by playEffect; -1 when none
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() = 0;
    // Returns true when the effect started; `id` is the front's identifier.
    virtual bool playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual bool isEffectPlaying(unsigned id) = 0;  // a paused effect still counts
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void preloadMusic(const std::string& path) = 0;
    // Frees the decoded effects no channel is playing (or holds paused).
    virtual void releaseIdleEffects() {}
};

std::unique_ptr<AudioBackend> createNullAudioBackend();

class AudioEngine {
public:
    using Observer = std::function<void(const AudioCall&)>;
    // `resolve` turns an asset name into a path (the asset search list).
    using Resolver = std::function<std::string(const std::string&)>;

    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();

    void setObserver(Observer observer) { observer_ = std::move(observer); }
    void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }
    AudioBackend& backend() { return *backend_; }

    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1
    float getBackgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying();

    // Identifiers start at 1 and are never reused in a process.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f,
                        float pan = 0.f, float gain = 1.f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);  // clamped to 0..1
    float getEffectsVolume() const { return effectsVolume_; }
    bool isEffectPlaying(unsigned id);
    void preloadEffect(const std::string& file);
    void preloadBackgroundMusic(const std::string& file);
    // Housekeeping when a screen has gone: the decoded sound effects nothing
    // plays are freed (decoded again when next played). Not a call of the
    // game's, so the observer does not see it.
    void releaseIdleEffects() { backend_->releaseIdleEffects(); }

private:
    std::string resolve(const std::string& file) const;
    void notify(const AudioCall& call) const;

    std::unique_ptr<AudioBackend> backend_;
    Observer observer_;
    Resolver resolver_;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    unsigned nextId_ = 1;
};

class FileLocator;

// The audio engine a platform installs: its own backend, or the silent one
// (with one log line saying why) when it has none; asset names resolved
// through `files`. Returns the engine made, which `files` must outlive.
std::unique_ptr<AudioEngine> makeAudioEngine(std::unique_ptr<AudioBackend> backend, bool wanted,
                                             const char* whySilent, const FileLocator& files);

}  // namespace engine
