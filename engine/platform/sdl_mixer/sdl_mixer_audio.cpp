// SDL2_mixer audio backend.
//
// Platform: anywhere SDL2_mixer opens a device, headless included (the dummy
// driver consumes audio in real time). Limitations: pitch is not supported
// (logged once, the effect plays at its own pitch). An effect is decoded once
// per file and kept until a screen goes (releaseIdleEffects frees those no
// channel is playing; the next screen decodes what it plays again); music is
// kept until the backend goes. A file that cannot be read plays nothing and
// is logged once. At most kMostChannels effects sound at once: a new one
// beyond that takes the channel of the one that started first.
// Level: SDL_mixer adds the channels and the music in 16 bits and clips the
// sum, which a child's taps (a voice, the success chime, a tap and the music
// at once) took past full scale. Everything is mixed kMixHeadroom down, so
// that the sum of far more sounds than can overlap stays in range, then
// brought back up by kMakeUp in a limiter on the mix (a post-mix effect)
// that holds every sample under kCeiling: the game sounds kMixHeadroom x
// kMakeUp (-6 dB) under its sources, and never clips.
#include "engine/platform/sdl_mixer/sdl_mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr int kInitialChannels = 32;
// Far more than a screen ever plays together (a child's fastest taps, each
// voice cut after 1 s), yet a bound: effects looping forever, or paused in
// the background, must not grow the mixer without end.
constexpr int kMostChannels = 256;

constexpr float kMixHeadroom = 0.25f;
constexpr float kMakeUp = 2.f;
constexpr float kCeiling = 0.708f;      // -3 dBFS
constexpr float kReleaseSeconds = 0.1f;  // back to full gain after a peak

int mixerVolume(float volume) {
    if (!(volume > 0.f)) return 0;
    volume *= kMixHeadroom;
    return volume >= 1.f ? MIX_MAX_VOLUME : std::max(1, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

// The limiter on the mix: gain drops at once to what keeps a frame's peak
// at the ceiling (no sample ever passes it) and recovers smoothly.
struct Limiter {
    float gain = kMakeUp;
    float recovery = 0.f;  // share of the way back to kMakeUp per frame
    int channels = 2;

    static void run(int, void* stream, int len, void* self) {
        auto* l = static_cast<Limiter*>(self);
        auto* samples = static_cast<Sint16*>(stream);
        const int count = len / int(sizeof(Sint16));
        for (int i = 0; i + l->channels <= count; i += l->channels) {
            int peak = 0;
            for (int c = 0; c < l->channels; ++c) peak = std::max(peak, std::abs(int(samples[i + c])));
            const float level = float(peak) / 32768.f;
            l->gain += (kMakeUp - l->gain) * l->recovery;
            if (level * l->gain > kCeiling) l->gain = kCeiling / level;
            for (int c = 0; c < l->channels; ++c)
                samples[i + c] = static_cast<Sint16>(std::lround(float(samples[i + c]) * l->gain));
        }
    }
};

class SdlMixerAudioBackend : public AudioBackend {
public:
    SdlMixerAudioBackend() {
        growChannels(kInitialChannels);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) && format == AUDIO_S16SYS && channels > 0) {
            limiter_.channels = channels;
            limiter_.recovery = 1.f - std::exp(-1.f / (kReleaseSeconds * float(frequency)));
            limited_ = Mix_RegisterEffect(MIX_CHANNEL_POST, &Limiter::run, nullptr, &limiter_) != 0;
        }
        if (!limited_) log(LogLevel::Warning, "audio: the mix has no limiter here (not 16-bit); it plays quieter");
    }

    ~SdlMixerAudioBackend() override {
        if (limited_) Mix_UnregisterEffect(MIX_CHANNEL_POST, &Limiter::run);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& kv : chunks_) Mix_FreeChunk(kv.second);
        for (auto& kv : musics_) Mix_FreeMusic(kv.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl_mixer"; }

    void playMusic(const std::string& path, bool loop) override {
        Mix_Music* music = loadMusic(path);
        if (!music) {
            Mix_HaltMusic();
            return;
        }
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0)
            log(LogLevel::Warning, "audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
    }
    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixerVolume(volume)); }
    bool isMusicPlaying() override { return Mix_PlayingMusic() != 0; }

    bool playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        Mix_Chunk* chunk = loadChunk(path);
        if (!chunk) return false;
        if (pitch != 1.f && !pitchLogged_) {
            pitchLogged_ = true;
            log(LogLevel::Info, "audio: effect pitch is not supported here; effects play at their own pitch");
        }
        int channel = freeChannel();
        if (channel < 0) return false;
        if (channel >= static_cast<int>(gains_.size())) gains_.resize(channel + 1, 1.f);
        gains_[channel] = gain;
        Mix_Volume(channel, mixerVolume(effectsVolume_ * gain));
        setPanning(channel, pan);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) != channel) {
            log(LogLevel::Warning, "audio: cannot play %s: %s", path.c_str(), Mix_GetError());
            return false;
        }
        release(channel);
        owners_[channel] = id;
        channels_[id] = channel;
        if (channel >= static_cast<int>(startedAt_.size())) startedAt_.resize(channel + 1, 0);
        startedAt_[channel] = ++started_;
        return true;
    }

    void stopEffect(unsigned id) override {
        int channel = channelOf(id);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
        release(channel);
    }

    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        channels_.clear();
        owners_.clear();
    }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }

    void setEffectsVolume(float volume) override {
        effectsVolume_ = volume;
        for (int channel = 0; channel < allocated_; ++channel)
            Mix_Volume(channel, mixerVolume(effectsVolume_ * gainOf(channel)));
    }

    // Mix_Playing counts a paused channel as playing, as callers expect.
    bool isEffectPlaying(unsigned id) override { return channelOf(id) >= 0; }

    void preloadEffect(const std::string& path) override { loadChunk(path); }
    void releaseIdleEffects() override {
        std::set<Mix_Chunk*> busy;
        for (int channel = 0; channel < allocated_; ++channel) {
            if (Mix_Playing(channel)) busy.insert(Mix_GetChunk(channel));
        }
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (busy.count(it->second)) {
                ++it;
                continue;
            }
            Mix_FreeChunk(it->second);
            it = chunks_.erase(it);
        }
    }
    void preloadMusic(const std::string& path) override { loadMusic(path); }

private:
    // The channel still playing effect `id`, or -1 once it ended or was
    // taken over by a later effect.
    int channelOf(unsigned id) {
        auto it = channels_.find(id);
        if (it == channels_.end()) return -1;
        int channel = it->second;
        auto owner = owners_.find(channel);
        if (Mix_Playing(channel) && owner != owners_.end() && owner->second == id) return channel;
        release(channel);
        return -1;
    }

    void release(int channel) {
        auto owner = owners_.find(channel);
        if (owner == owners_.end()) return;
        channels_.erase(owner->second);
        owners_.erase(owner);
    }

    // A burst must never drop an effect: when every channel is busy (paused
    // ones included), double the channels, up to the most; there, the effect
    // that started first gives way.
    int freeChannel() {
        for (int channel = 0; channel < allocated_; ++channel)
            if (!Mix_Playing(channel)) return channel;
        int first = allocated_;
        if (allocated_ < kMostChannels) growChannels(std::min(allocated_ * 2, kMostChannels));
        if (first < allocated_) return first;
        int oldest = -1;
        for (int channel = 0; channel < allocated_ && channel < static_cast<int>(startedAt_.size()); ++channel)
            if (oldest < 0 || startedAt_[channel] < startedAt_[oldest]) oldest = channel;
        if (oldest < 0) return -1;
        Mix_HaltChannel(oldest);
        release(oldest);
        return oldest;
    }

    void growChannels(int count) {
        int before = allocated_;
        allocated_ = Mix_AllocateChannels(count);
        for (int channel = before; channel < allocated_; ++channel)
            Mix_Volume(channel, mixerVolume(effectsVolume_));
    }

    float gainOf(int channel) const {
        return channel < static_cast<int>(gains_.size()) ? gains_[channel] : 1.f;
    }

    // pan -1 is all left, +1 all right; the nearer side stays at full level.
    static void setPanning(int channel, float pan) {
        if (std::isnan(pan)) pan = 0.f;
        pan = pan < -1.f ? -1.f : (pan > 1.f ? 1.f : pan);
        auto left = static_cast<Uint8>(std::lround(255.f * (pan > 0.f ? 1.f - pan : 1.f)));
        auto right = static_cast<Uint8>(std::lround(255.f * (pan < 0.f ? 1.f + pan : 1.f)));
        Mix_SetPanning(channel, left, right);
    }

    Mix_Chunk* loadChunk(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        // Opening the file ourselves keeps the reason ("no such file") that
        // the decoder would otherwise overwrite.
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 1) : nullptr;
        if (!chunk) {
            if (failed_.insert(path).second)
                log(LogLevel::Warning, "audio: cannot load sound %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks_[path] = chunk;
        return chunk;
    }

    Mix_Music* loadMusic(const std::string& path) {
        auto it = musics_.find(path);
        if (it != musics_.end()) return it->second;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) {
            if (failed_.insert(path).second)
                log(LogLevel::Warning, "audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        musics_[path] = music;
        return music;
    }

    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> musics_;
    std::set<std::string> failed_;
    std::map<unsigned, int> channels_;  // front id -> channel
    std::map<int, unsigned> owners_;    // channel -> front id
    std::vector<float> gains_;          // per channel
    std::vector<unsigned long long> startedAt_;  // per channel: when its effect started
    unsigned long long started_ = 0;
    float effectsVolume_ = 1.f;
    Limiter limiter_;
    bool limited_ = false;
    int allocated_ = 0;
    bool pitchLogged_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(LogLevel::Warning, "audio: SDL audio does not start (%s)", SDL_GetError());
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log(LogLevel::Warning, "audio: no MP3 decoder for music (%s)", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log(LogLevel::Warning, "audio: no audio device opens (%s)", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMixerAudioBackend>();
}

}  // namespace engine
