// The audio engine on the real SDL mixer backend, on SDL's dummy driver (it
// consumes audio in real time, so no test waits for a sound to end).
// data/tone_2s.mp3: a 2 s 440 Hz sine made with sox and lame for these tests.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/core/audio.h"
#include "engine/core/log.h"
#include "log_capture.h"
#include "engine/platform/audio/sdl_mixer_audio.h"

using engine::AudioCall;
using engine::AudioEngine;

namespace {

const std::string kDataDir = std::string(NZ_SOURCE_DIR) + "/tests/engine/platform/data/";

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
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto backend = engine::createSdlMixerAudioBackend();
        ASSERT_TRUE(backend) << "the dummy audio driver must open";
        audio_ = std::make_unique<AudioEngine>(std::move(backend));
        audio_->setResolver([](const std::string& name) { return kDataDir + name; });
        audio_->setObserver([this](const AudioCall& call) { calls_.push_back(describe(call)); });
    }
    void TearDown() override { audio_.reset(); }

    std::unique_ptr<AudioEngine> audio_;
    std::vector<std::string> calls_;
};

TEST_F(MixerAudio, ObserverSeesEveryCallWithItsArgumentsAndResult) {
    audio_->playBackgroundMusic("tone_2s.mp3", true);
    audio_->setBackgroundMusicVolume(0.5f);
    audio_->setBackgroundMusicVolume(1.7f);
    audio_->setEffectsVolume(-0.25f);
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
    ids.push_back(audio_->playEffect("missing.mp3"));
    ids.push_back(audio_->playEffect("tone_2s.mp3"));
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(MixerAudio, StoppingOneEffectStopsOnlyThatOne) {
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
    EXPECT_EQ(Mix_AllocateChannels(-1), 256);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(audio_->isEffectPlaying(ids[i]), i >= 600 - 256) << "effect " << i;
    audio_->pauseAllEffects();  // paused ones still hold their channels
    const unsigned late = audio_->playEffect("tone_2s.mp3");
    EXPECT_TRUE(audio_->isEffectPlaying(late));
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
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[0].find("no_such_sound.mp3"), std::string::npos);
    EXPECT_NE(warnings.lines[1].find("no_such_music.mp3"), std::string::npos);
    audio_->stopEffect(first);  // harmless
}

TEST(NullAudio, GivesIdentifiersPlaysNothingAndSaysSoOnce) {
    std::vector<std::string> lines;
    engine::LogSink old = engine::setLogSink(
        [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    AudioEngine audio(engine::createNullAudioBackend());
    unsigned a = audio.playEffect("tone_2s.mp3");
    unsigned b = audio.playEffect("tone_2s.mp3");
    audio.playBackgroundMusic("tone_2s.mp3", true);
    engine::setLogSink(old);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_STREQ(audio.backend().name(), "null");
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
