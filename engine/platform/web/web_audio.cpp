// Sound for the browser page: Web Audio.
//
// Music and effects are MP3 files of the page's asset folder, decoded by the
// browser (decodeAudioData) once and kept until the screen that used them has
// gone. The music loops seamlessly through its gain node; effects carry an
// id, pitch (playback rate), pan (a stereo panner) and gain. Browsers start
// sound only after a touch or a key press: until then every effect asked for
// is dropped, not queued (a child must not hear a burst of old sounds on the
// first touch), while the looping music, which is a state rather than an
// event, starts with that first touch.
// Limitations: an effect asked for before its file is decoded starts a few
// milliseconds late (the first time only); a paused effect resumes where it
// stopped, to within a frame.
// Dependencies: web_audio.js, which sends each call to the sound's half on
// the page's thread (page/sound.js: Web Audio).
#include "engine/platform/web/web_audio.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"

namespace engine {

namespace {

class WebAudioBackend : public AudioBackend {
public:
    // The page outlives the game: nothing of it may go on sounding.
    ~WebAudioBackend() override {
        nz_web_music_stop();
        nz_web_effects_stop_all();
    }
    const char* name() const override { return "web audio"; }
    void playMusic(const std::string& path, bool loop) override { nz_web_music_play(path.c_str(), loop ? 1 : 0); }
    void stopMusic() override { nz_web_music_stop(); }
    void pauseMusic() override { nz_web_music_pause(); }
    void resumeMusic() override { nz_web_music_resume(); }
    void setMusicVolume(float volume) override { nz_web_music_volume(volume); }
    bool isMusicPlaying() override { return nz_web_music_playing() != 0; }
    bool playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override {
        if (nz_web_effect_play(id, path.c_str(), loop ? 1 : 0, pitch, pan, gain)) return true;
        if (!reportedLock_) {
            reportedLock_ = true;
            log(LogLevel::Info, "sound: locked by the browser until the first touch; effects until then are dropped");
        }
        return false;
    }
    void stopEffect(unsigned id) override { nz_web_effect_stop(id); }
    void stopAllEffects() override { nz_web_effects_stop_all(); }
    void pauseAllEffects() override { nz_web_effects_pause_all(); }
    void resumeAllEffects() override { nz_web_effects_resume_all(); }
    void setEffectsVolume(float volume) override { nz_web_effects_volume(volume); }
    bool isEffectPlaying(unsigned id) override { return nz_web_effect_playing(id) != 0; }
    void preloadEffect(const std::string& path) override { nz_web_sound_preload(path.c_str()); }
    void preloadMusic(const std::string& path) override { nz_web_sound_preload(path.c_str()); }
    void releaseIdleEffects() override { nz_web_sounds_release_idle(); }

private:
    bool reportedLock_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> createWebAudioBackend() {
    if (!nz_web_audio_start()) return nullptr;
    return std::make_unique<WebAudioBackend>();
}

}  // namespace engine
