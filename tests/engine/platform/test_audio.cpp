// The audio engine on the real SDL mixer backend, on SDL's dummy driver (it
// consumes audio in real time, so no test waits for a sound to end).
// data/tone_2s.mp3: a 2 s 440 Hz sine made with sox and lame for these tests.
#include <gtest/gtest.h>

#include <atomic>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "engine/core/log.h"
#include "log_capture.h"
#include "engine/platform/sdl_mixer/sdl_mixer_audio.h"

using engine::AudioCall;
using engine::AudioEngine;

namespace {

// Drives AudioEngine over the SDL mixer backend on a dummy device, and once over the null backend.
// The MixerAudio fixture builds a new engine for each test, with a resolver that turns names into
// paths and an observer that turns calls into lines of text. MixPeak builds on it to measure
// loudness: it decodes a screen's sounds, pads them with silence so that their peaks meet, plays
// them over the music and takes the highest sample of the finished mix from a hook on the audio
// thread.
const std::string kDataDir = std::string(NZ_SOURCE_DIR) + "/tests/engine/platform/data/";

// A negative volume or result and an id of 0 count as not set and are left out, so a volume of 0
// is still printed. Loop, pitch, pan and gain have no such unset value, so the call's name decides
// whether they appear.
std::string describe(const AudioCall& c) {
    std::ostringstream out;
    out << c.call;
    if (!c.file.empty()) out << " file=" << c.file;
    if (c.call == "playEffect" || c.call == "playBackgroundMusic") out << " loop=" << c.loop;
    if (c.call == "playEffect") out << " pitch=" << c.pitch << " pan=" << c.pan << " gain=" << c.gain;
    if (c.volume >= 0.f) out << " volume=" << c.volume;
    if (c.id) out << " id=" << c.id;
    if (c.result >= 0) out << " -> " << c.result;
    return out.str();
}


class MixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto backend = engine::createSdlMixerAudioBackend();
        ASSERT_TRUE(backend) << "the dummy audio driver must open";
        audio_ = std::make_unique<AudioEngine>(std::move(backend));
        audio_->setResolver([](const std::string& name) { return kDataDir + name; });
        audio_->setObserver([this](const AudioCall& call) { calls_.push_back(describe(call)); });
    }
    // Members are destroyed in reverse order, calls_ before audio_, so the engine is ended here
    // while the list its observer writes to still exists.
    void TearDown() override { audio_.reset(); }

    std::unique_ptr<AudioEngine> audio_;
    std::vector<std::string> calls_;
};

TEST_F(MixerAudio, ObserverSeesEveryCallWithItsArgumentsAndResult) {
    audio_->playBackgroundMusic("tone_2s.mp3", true);
    audio_->setBackgroundMusicVolume(0.5f);
    // The observer gets the volume after clamping: 1.7 is reported as 1, and -0.25 below as 0.
    audio_->setBackgroundMusicVolume(1.7f);
    audio_->setEffectsVolume(-0.25f);
    // The last three arguments are pitch, pan and gain. The id is 1 because the engine is new for
    // this test.
    unsigned id = audio_->playEffect("tone_2s.mp3", true, 1.f, -0.5f, 0.25f);
    audio_->stopEffect(id);
    audio_->pauseAllEffects();
    audio_->resumeAllEffects();
    audio_->stopAllEffects();
    audio_->pauseBackgroundMusic();
    audio_->resumeBackgroundMusic();
    audio_->stopBackgroundMusic();
    audio_->preloadEffect("tone_2s.mp3");

    EXPECT_EQ(calls_, (std::vector<std::string>{
                          "playBackgroundMusic file=tone_2s.mp3 loop=1",
                          "setBackgroundMusicVolume volume=0.5",
                          "setBackgroundMusicVolume volume=1",  // clamped to the range
                          "setEffectsVolume volume=0",
                          "playEffect file=tone_2s.mp3 loop=1 pitch=1 pan=-0.5 gain=0.25 -> 1",
                          "stopEffect id=1",
                          "pauseAllEffects",
                          "resumeAllEffects",
                          "stopAllEffects",
                          "pauseBackgroundMusic",
                          "resumeBackgroundMusic",
                          "stopBackgroundMusic",
                          "preloadEffect file=tone_2s.mp3",
                      }));
    EXPECT_EQ(audio_->getBackgroundMusicVolume(), 1.f);
    EXPECT_EQ(audio_->getEffectsVolume(), 0.f);
}

TEST_F(MixerAudio, MusicPlaysPausedCountsAndStops) {
    audio_->playBackgroundMusic("tone_2s.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->pauseBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

TEST_F(MixerAudio, IdentifiersStartAtOneAndAreNeverReused) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(audio_->playEffect("tone_2s.mp3"));
    audio_->stopAllEffects();
    // A file that cannot be played still uses up an identifier, here 6, and stopping all effects
    // does not start the count again.
    ids.push_back(audio_->playEffect("missing.mp3"));
    ids.push_back(audio_->playEffect("tone_2s.mp3"));
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(MixerAudio, StoppingOneEffectStopsOnlyThatOne) {
    // Looping keeps the three alive until they are stopped, so a false answer below can come only
    // from stopEffect.
    unsigned a = audio_->playEffect("tone_2s.mp3", true);
    unsigned b = audio_->playEffect("tone_2s.mp3", true);
    unsigned c = audio_->playEffect("tone_2s.mp3", true);
    audio_->stopEffect(b);
    EXPECT_TRUE(audio_->isEffectPlaying(a));
    EXPECT_FALSE(audio_->isEffectPlaying(b));
    EXPECT_TRUE(audio_->isEffectPlaying(c));
}

TEST_F(MixerAudio, AStaleIdentifierNeverReachesTheEffectThatTookItsChannel) {
    unsigned old = audio_->playEffect("tone_2s.mp3", true);
    audio_->stopEffect(old);
    unsigned fresh = audio_->playEffect("tone_2s.mp3", true);  // lands on the freed channel
    // The identifier has to be matched, not just the channel it once had: the channel now belongs
    // to fresh, which must go on playing.
    audio_->stopEffect(old);
    EXPECT_FALSE(audio_->isEffectPlaying(old));
    EXPECT_TRUE(audio_->isEffectPlaying(fresh));
}

TEST_F(MixerAudio, PausedEffectsStillCountAsPlaying) {
    unsigned id = audio_->playEffect("tone_2s.mp3", true);
    audio_->pauseAllEffects();
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    // Every channel is paused now: a new effect needs a fresh one.
    unsigned during = audio_->playEffect("tone_2s.mp3", true);
    EXPECT_TRUE(audio_->isEffectPlaying(during));
    audio_->resumeAllEffects();
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(id));
    EXPECT_FALSE(audio_->isEffectPlaying(during));
}

TEST_F(MixerAudio, ABurstBeyondTheFirstChannelsDropsNoEffect) {
    std::vector<unsigned> ids;
    // The pan runs through -1, 0 and 1 in turn, so the burst covers both sides and the centre.
    for (int i = 0; i < 40; ++i) ids.push_back(audio_->playEffect("tone_2s.mp3", true, 1.f, (i % 3) - 1.f, 0.5f));
    for (unsigned id : ids) EXPECT_TRUE(audio_->isEffectPlaying(id)) << "effect " << id;
    audio_->stopEffect(ids[35]);
    for (unsigned id : ids) EXPECT_EQ(audio_->isEffectPlaying(id), id != ids[35]) << "effect " << id;
}

// Effects that never end (looping) stop at 256 at once: the mixer does not
// grow beyond, and each new one takes the place of the one started first.
TEST_F(MixerAudio, ChannelsStopGrowingAtTheMostAndTheOldestEffectGivesWay) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 600; ++i) ids.push_back(audio_->playEffect("tone_2s.mp3", true));
    // An argument of -1 changes nothing and returns the current number of channels.
    EXPECT_EQ(Mix_AllocateChannels(-1), 256);
    // 600 - 256 is 344, so effects 0 to 343 have given way and 344 to 599 still play.
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(audio_->isEffectPlaying(ids[i]), i >= 600 - 256) << "effect " << i;
    audio_->pauseAllEffects();  // paused ones still hold their channels
    const unsigned late = audio_->playEffect("tone_2s.mp3");
    EXPECT_TRUE(audio_->isEffectPlaying(late));
    // The late effect takes the place of number 344, the oldest one left; 345 must be untouched.
    EXPECT_FALSE(audio_->isEffectPlaying(ids[600 - 256]));
    EXPECT_TRUE(audio_->isEffectPlaying(ids[600 - 255]));
}

TEST_F(MixerAudio, AMissingFilePlaysNothingAndIsLoggedOnce) {
    WarningCapture warnings;
    unsigned first = audio_->playEffect("no_such_sound.mp3");
    unsigned second = audio_->playEffect("no_such_sound.mp3");
    audio_->playBackgroundMusic("no_such_music.mp3", true);
    EXPECT_NE(first, second);
    EXPECT_FALSE(audio_->isEffectPlaying(first));
    EXPECT_FALSE(audio_->isEffectPlaying(second));
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    // Three failed calls give two lines, one for each missing file, although the repeated effect
    // got a new identifier.
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[0].find("no_such_sound.mp3"), std::string::npos);
    EXPECT_NE(warnings.lines[1].find("no_such_music.mp3"), std::string::npos);
    audio_->stopEffect(first);  // harmless
}

TEST(NullAudio, GivesIdentifiersPlaysNothingAndSaysSoOnce) {
    std::vector<std::string> lines;
    // The sink is set before the engine and its backend are made, so a line logged while they are
    // created would be counted too.
    engine::LogSink old = engine::setLogSink(
        [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    AudioEngine audio(engine::createNullAudioBackend());
    unsigned a = audio.playEffect("tone_2s.mp3");
    unsigned b = audio.playEffect("tone_2s.mp3");
    audio.playBackgroundMusic("tone_2s.mp3", true);
    // The sink holds a reference to the local lines, so the old one is restored before the test
    // ends.
    engine::setLogSink(old);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_STREQ(audio.backend().name(), "null");
    // Two effects and one music request together give a single line.
    EXPECT_EQ(lines.size(), 1u);
}

// The mix itself, read after everything the backend does to it (the
// post-mix hook runs last): on every screen, the music at that screen's
// volume and the loudest effects that can overlap there, started so that
// their peaks fall on the same sample, the worst case, stay under full scale
// with 1 dB to spare.
struct ScreenMix {
    // The screen becomes the test's name. An effect listed twice is started twice, which doubles
    // its share of the peak.
    const char* screen;
    float musicVolume;
    std::vector<std::string> effects;  // "Number_Vocal": the loudest number
};
void PrintTo(const ScreenMix& m, std::ostream* os) { *os << m.screen; }

class MixPeak : public MixerAudio, public ::testing::WithParamInterface<ScreenMix> {
protected:
    // The samples are interleaved, with all channels in one row. The peak is an absolute sample
    // value, but its position is counted in frames, one sample per channel.
    struct Decoded {
        std::vector<Sint16> samples;
        size_t peakFrame = 0;
        int peak = 0;
    };
    // The file as the mixer plays it (its own decoder, the device's format).
    Decoded decode(const std::string& name) {
        Decoded d;
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(NZ_ASSET_DIR) + "/" + name).c_str());
        EXPECT_NE(chunk, nullptr) << name;
        if (!chunk) return d;
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        // alen counts bytes and a sample has two, hence the half. The samples are copied, so the
        // chunk can be freed right after.
        d.samples.assign(s, s + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        for (size_t i = 0; i < d.samples.size(); ++i) {
            // Widening to int matters because the absolute value of -32768 does not fit a Sint16.
            // On equal peaks the first one is kept.
            if (std::abs(int(d.samples[i])) > d.peak) {
                d.peak = std::abs(int(d.samples[i]));
                // In stereo, sample 7 belongs to frame 3, so sounds are shifted by whole frames
                // and left and right stay in place.
                d.peakFrame = i / size_t(channels_);
            }
        }
        return d;
    }
    // `lead` frames of silence, then the sound, as a WAV file the mixer reads.
    std::string padded(const Decoded& d, size_t lead, int n) {
        const std::string path = dir_ + "/mix" + std::to_string(n) + ".wav";
        std::vector<Sint16> pcm(lead * size_t(channels_), 0);
        pcm.insert(pcm.end(), d.samples.begin(), d.samples.end());
        const uint32_t bytes = uint32_t(pcm.size() * 2);
        FILE* f = std::fopen(path.c_str(), "wb");
        auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
        std::fwrite("RIFF", 1, 4, f);
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, and then come the samples.
        u32(36 + bytes);
        std::fwrite("WAVEfmt ", 1, 8, f);
        u32(16);
        u16(1);
        u16(uint16_t(channels_));
        u32(uint32_t(frequency_));
        // Bytes per second: at 44100 Hz in stereo this is 44100 * 2 * 2 = 176400. The next field
        // is the size of one frame, 4 bytes in that case.
        u32(uint32_t(frequency_ * channels_ * 2));
        u16(uint16_t(channels_ * 2));
        u16(16);
        std::fwrite("data", 1, 4, f);
        u32(bytes);
        std::fwrite(pcm.data(), 2, pcm.size(), f);
        std::fclose(f);
        return path;
    }
    // The device the mixer opened: the one open device that plays.
    static SDL_AudioDeviceID mixerDevice() {
        // SDL keeps id 1 for the device opened with SDL_OpenAudio, so the others start at 2. An id
        // of 0 is never valid and here means that none was found.
        for (SDL_AudioDeviceID id = 2; id < 64; ++id) {
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
        }
        return 0;
    }
    // Runs on the audio thread; the test reads the peak from its own.
    static void meter(void* self, Uint8* stream, int len) {
        auto* peak = static_cast<std::atomic<int>*>(self);
        const auto* s = reinterpret_cast<const Sint16*>(stream);
        int loudest = 0;
        // len is in bytes, so half of it is the number of samples across all channels.
        for (int i = 0; i < len / 2; ++i) loudest = std::max(loudest, std::abs(int(s[i])));
        int seen = peak->load();
        // Raises the stored peak only if this block is louder. When the exchange fails, seen is
        // reloaded with the current value, and the loop ends as soon as that value is at least as
        // high.
        while (loudest > seen && !peak->compare_exchange_weak(seen, loudest)) {
        }
    }

    void SetUp() override {
        MixerAudio::SetUp();
        Uint16 format = 0;
        // Asks for what the device really opened with, since decode and padded depend on the
        // channel count and the rate.
        ASSERT_TRUE(Mix_QuerySpec(&frequency_, &format, &channels_));
        // The decoding, the WAV writing and the meter all treat samples as signed 16-bit, so
        // another format would make the figures meaningless.
        ASSERT_EQ(format, AUDIO_S16SYS);
        char pattern[] = "/tmp/nz-mix-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Replaces the base fixture's resolver: the padded files come with absolute paths and pass
        // unchanged, while other names are looked up among the game's assets.
        audio_->setResolver([](const std::string& name) {
            return name.front() == '/' ? name : std::string(NZ_ASSET_DIR) + "/" + name;
        });
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        MixerAudio::TearDown();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    int frequency_ = 0, channels_ = 0;
    std::string dir_;
};

TEST_P(MixPeak, TheLoudestOverlapStaysUnderFullScale) {
    const ScreenMix& m = GetParam();
    std::vector<Decoded> sounds;
    for (const std::string& name : m.effects) {
        if (name != "Number_Vocal") {
            sounds.push_back(decode(name));
            continue;
        }
        // Stands for whichever number could be spoken: of the 15 recordings the one with the
        // highest peak is used.
        Decoded loudest;
        for (int n = 1; n <= 15; ++n) {
            Decoded d = decode("Number_Vocal_" + std::to_string(n) + ".mp3");
            if (d.peak > loudest.peak) loudest = std::move(d);
        }
        sounds.push_back(std::move(loudest));
    }
    size_t latest = 0;
    for (const Decoded& d : sounds) latest = std::max(latest, d.peakFrame);
    std::vector<std::string> files;
    // With peaks at frames 9000 and 2000 the leads are 0 and 7000, so both peaks fall on frame
    // 9000. The index gives each entry its own file, even when a sound is listed twice.
    for (size_t i = 0; i < sounds.size(); ++i) files.push_back(padded(sounds[i], latest - sounds[i].peakFrame, int(i)));

    audio_->playBackgroundMusic("Background_Music.mp3", true);
    audio_->setBackgroundMusicVolume(m.musicVolume);
    std::atomic<int> peak{0};
    Mix_SetPostMix(&MixPeak::meter, &peak);
    // Every effect starts in the same mix: the mixer's device is locked while
    // they start (SDL_LockAudio would lock only a device opened the old way).
    const SDL_AudioDeviceID device = mixerDevice();
    ASSERT_NE(device, 0u);
    // While the device is locked its callback cannot run, so no block is mixed between the first
    // start and the last.
    SDL_LockAudioDevice(device);
    for (const std::string& file : files) audio_->playEffect(file);
    SDL_UnlockAudioDevice(device);
    // Waits until the common peak has been played, plus 400 ms: a peak at frame 44100 of a 44100
    // Hz device gives 1400 ms.
    SDL_Delay(Uint32(1000 * latest / size_t(frequency_)) + 400);
    const float level = float(peak.load()) / 32768.f;
    // 0.891 is 10 to the power of -1/20, that is 1 dB below full scale.
    EXPECT_LT(level, 0.891f) << "peak " << 20 * std::log10(level) << " dBFS";
    // Silence would pass the upper limit, so this lower one, about -12 dB, proves that the sounds
    // reached the mix.
    EXPECT_GT(level, 0.25f) << "the sounds are heard";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MixPeak,
    ::testing::Values(
        ScreenMix{"menu", 0.5f, {"zindletitle.mp3", "zindletitle.mp3", "MainButtonSound.mp3"}},
        ScreenMix{"learn_numbers", 0.2f, {"Number_Vocal", "Number_Vocal", "Tap Button.mp3"}},
        ScreenMix{"number_matching", 0.2f, {"Number_Vocal", "MainButtonSound.mp3", "Tap Button.mp3", "Wrong_SFX_1.mp3"}},
        ScreenMix{"find_the_number", 0.2f,
                  {"Number_Vocal", "MainButtonSound.mp3", "MainButtonSound.mp3", "Tap Button.mp3", "Wrong_SFX_3.mp3"}}),
    [](const ::testing::TestParamInfo<ScreenMix>& p) { return std::string(p.param.screen); });

}  // namespace
