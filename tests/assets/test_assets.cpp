// Asset set: every file the game loads exists in NZ_ASSET_DIR, is non-empty and
// decodes at header level: PNG signature and IHDR size, MP3 frame sync (after an optional ID3v2
// tag), property lists well-formed XML with a <plist> root. Plain C++17 and pugixml, no engine.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef NZ_ASSET_DIR
#error "NZ_ASSET_DIR must name the asset folder"
#endif

namespace {

// Names are joined to this folder with a slash, so they may carry a subfolder, as "2x/Title.png"
// does.
const std::string kDir = NZ_ASSET_DIR;

// A file that can't be opened gives the same empty vector as an empty one, so the size checks in
// the callers cover both.
std::vector<unsigned char> ReadFile(const std::string& name) {
  std::ifstream in(kDir + "/" + name, std::ios::binary);
  if (!in) return {};
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Big-endian read with no bounds check: the caller must know that at + 4 bytes exist. The casts
// come before the shifts because a byte of 0x80 or more, promoted to int, would overflow at << 24.
// Bytes 00 00 04 00 give 1024.
uint32_t Be32(const std::vector<unsigned char>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

struct PngInfo { bool ok = false; uint32_t w = 0, h = 0; };

PngInfo Png(const std::string& name) {
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngInfo info;
  auto b = ReadFile(name);
  // 33 bytes are the signature (8) and a whole IHDR chunk: length 4, type 4, data 13, CRC 4. This
  // keeps every index below in range; the CRC itself is not compared.
  if (b.size() < 33) return info;
  for (int i = 0; i < 8; ++i) if (b[i] != kSig[i]) return info;
  if (Be32(b, 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return info;
  info.w = Be32(b, 16);
  info.h = Be32(b, 20);
  info.ok = info.w > 0 && info.h > 0;
  return info;
}

struct Mp3Info { int frames = 0; double seconds = 0; };

// Walks MPEG-1/2/2.5 Layer III frame headers from the first sync (after an ID3v2 tag).
Mp3Info Mp3(const std::string& name) {
  auto b = ReadFile(name);
  size_t p = 0;
  if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    // The tag size is four 7-bit groups and leaves out its own 10-byte header: 00 00 02 01 is 2 *
    // 128 + 1 = 257, so frames start at 267. A size past the end skips the loop and yields zero
    // frames.
    p = 10 + ((size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) | (b[9] & 0x7F));
  }
  // Kilobits per second by header index, for MPEG-1 and for MPEG-2/2.5. Index 0 (free format) and
  // 15 (invalid) are 0, which ends the walk.
  static const int kRate1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRate2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  // Rows follow the header's version bits, not the version number; row 1 is the reserved value.
  static const int kHz[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  Mp3Info info;
  while (p + 4 <= b.size()) {
    // Anything but a sync here, such as a trailing tag, ends the walk and keeps the frames counted
    // so far.
    if (b[p] != 0xFF || (b[p + 1] & 0xE0) != 0xE0) break;
    int version = (b[p + 1] >> 3) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    int layer = (b[p + 1] >> 1) & 3;    // 1 = Layer III
    int rate_index = b[p + 2] >> 4, hz_index = (b[p + 2] >> 2) & 3, pad = (b[p + 2] >> 1) & 1;
    // An hz_index of 3 must stop here, as it would read past the three columns of kHz.
    if (version == 1 || layer != 1 || hz_index == 3) break;
    int kbps = version == 3 ? kRate1[rate_index] : kRate2[rate_index];
    int hz = kHz[version][hz_index];
    if (kbps == 0 || hz == 0) break;
    // Integer division drops the fraction, as the format does: 128 kbps at 44100 Hz is 417 bytes,
    // or 418 with padding. Since kbps is not 0, len is positive and the loop moves on.
    size_t len = version == 3 ? 144000 * kbps / hz + pad : 72000 * kbps / hz + pad;
    p += len;
    ++info.frames;
    info.seconds += (version == 3 ? 1152.0 : 576.0) / hz;
  }
  return info;
}

int Mp3Frames(const std::string& name) { return Mp3(name).frames; }

// The caller owns doc because the nodes it looks up afterwards are valid only while the document
// lives.
bool PlistOk(const std::string& name, pugi::xml_document& doc) {
  auto b = ReadFile(name);
  if (b.empty()) return false;
  auto r = doc.load_buffer(b.data(), b.size());
  return r && doc.child("plist") && doc.child("plist").child("dict");
}

// A <dict>'s value for key, or an empty node.
pugi::xml_node DictValue(pugi::xml_node dict, const char* key) {
  // Looks at direct children only, where each key is followed by its value. The first match wins;
  // a key with nothing after it gives an empty node.
  for (auto k = dict.child("key"); k; k = k.next_sibling("key"))
    if (std::string(k.text().get()) == key) return k.next_sibling();
  return {};
}

std::vector<std::string> Pictures() {
  std::vector<std::string> v = {
      "mainscreen_background.png", "Title.png", "Game_Exit.png", "game_rating.png",
      "game_learn_btn.png", "game_game1_btn.png", "game_game2_btn.png", "Animal_Line.png",
      "Background_5.png", "game_back_button.png", "Sound-on.png", "Sound-off.png",
      "game_prev_btn.png", "game_next_btn.png", "game_resume_btn.png", "game_pause_btn.png",
      "White_Line.png"};
  for (int n = 1; n <= 8; ++n) v.push_back("mainscreen_animal" + std::to_string(n) + ".png");
  for (int n = 1; n <= 16; ++n) v.push_back("animal_eyeblink_" + std::to_string(n) + ".png");
  return v;
}

std::vector<std::string> Sounds() {
  std::vector<std::string> v = {"Background_Music.mp3", "zindletitle.mp3", "MainButtonSound.mp3",
                                "Tap Button.mp3"};
  for (int n = 1; n <= 3; ++n) v.push_back("Wrong_SFX_" + std::to_string(n) + ".mp3");
  for (int n = 1; n <= 15; ++n) v.push_back("Number_Vocal_" + std::to_string(n) + ".mp3");
  return v;
}

TEST(Assets, EveryPictureIsAPngWithASize) {
  for (const auto& name : Pictures()) {
    PngInfo info = Png(name);
    EXPECT_TRUE(info.ok) << name;
  }
}

TEST(Assets, EveryPictureHasA2xTwinOfTwiceItsSize) {
  // A twin of another size would draw the picture at another design size.
  for (const auto& name : Pictures()) {
    PngInfo one = Png(name), two = Png("2x/" + name);
    // Only the twin's ok is asserted: an unreadable original has size 0, which can't match a valid
    // twin's doubled size.
    ASSERT_TRUE(two.ok) << "2x/" << name;
    EXPECT_EQ(two.w, 2 * one.w) << name;
    EXPECT_EQ(two.h, 2 * one.h) << name;
  }
}

TEST(Assets, FullScreenPicturesAreDesignSized) {
  for (const char* name : {"mainscreen_background.png", "Background_5.png"}) {
    PngInfo info = Png(name);
    EXPECT_EQ(info.w, 1024u) << name;
    EXPECT_EQ(info.h, 768u) << name;
  }
  EXPECT_GE(Png("Animal_Line.png").w, 1024u);
}

TEST(Assets, ControlsAreBigEnoughAndFitTheirPlaces) {
  for (const auto& name : Pictures()) {
    // rfind(x, 0) == 0 is a prefix test. It is case-sensitive, so "Animal_Line.png" needs its own
    // entry.
    if (name.rfind("animal", 0) == 0 || name.rfind("mainscreen", 0) == 0 || name == "White_Line.png" ||
        name == "Background_5.png" || name == "Animal_Line.png")
      continue;
    PngInfo info = Png(name);
    EXPECT_GE(std::min(info.w, info.h), 64u) << name;
  }
  for (const char* name : {"game_learn_btn.png", "game_game1_btn.png", "game_game2_btn.png"}) {
    // An unreadable picture has height 0 and passes here, but has already failed the minimum of 64
    // above.
    EXPECT_LE(Png(name).h, 150u) << name;  // 160 apart
  }
  PngInfo step = Png("game_prev_btn.png");
  EXPECT_LE(step.w, 120u);                 // 130 apart
  for (const char* name : {"game_next_btn.png", "game_resume_btn.png", "game_pause_btn.png"}) {
    PngInfo other = Png(name);
    EXPECT_EQ(other.w, step.w) << name;    // swapping play and pause keeps the hit area
    EXPECT_EQ(other.h, step.h) << name;
  }
}

TEST(Assets, EverySoundIsAnMp3WithFrames) {
  for (const auto& name : Sounds()) {
    // A second frame shows that the first one's computed length led to another valid header.
    EXPECT_GE(Mp3Frames(name), 2) << name;
  }
}

TEST(Assets, NumberClipsFitTheOneSecondCut) {
  // 0.95 s of audio, plus the LAME info frame and the codec delay (about 2 frames), stays under 1.0 s
  // of frames. (The exact decoded length and lead-in are checked by assets/tools/check_voices.sh.)
  for (int n = 1; n <= 15; ++n) {
    std::string name = "Number_Vocal_" + std::to_string(n) + ".mp3";
    // At 44100 Hz this allows 38 frames (0.993 s) but not 39 (1.019 s).
    EXPECT_LE(Mp3(name).seconds, 1.0) << name;
  }
}

TEST(Assets, MusicIsALoopOfThirtyToSixtySeconds) {
  double seconds = Mp3("Background_Music.mp3").seconds;
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 61.0);
}

TEST(Assets, ParticleFilesParseAndNameTheirTextures) {
  for (const char* name : {"Party_done_particle.plist", "ToolCompleteParticle.plist"}) {
    pugi::xml_document doc;
    // Stops the test here, since the lookups below need the dict.
    ASSERT_TRUE(PlistOk(name, doc)) << name;
    auto dict = doc.child("plist").child("dict");
    for (const char* key : {"maxParticles", "duration", "particleLifespan", "angle", "speed", "gravityx",
                            "gravityy", "startColorRed", "finishColorAlpha", "startParticleSize",
                            "emitterType", "blendFuncSource", "blendFuncDestination"}) {
      // Checks that the key has a value node, not what the value is.
      EXPECT_TRUE(DictValue(dict, key)) << name << " " << key;
    }
    std::string texture = DictValue(dict, "textureFileName").text().get();
    ASSERT_FALSE(texture.empty()) << name;
    EXPECT_TRUE(Png(texture).ok) << name << " -> " << texture;
    // A value that is not a number reads as 0 and fails the check below.
    double duration = DictValue(dict, "duration").text().as_double();
    EXPECT_GT(duration, 0.0) << name << ": the effects are finite";
  }
}

TEST(Assets, DictionaryParses) {
  pugi::xml_document doc;
  EXPECT_TRUE(PlistOk("MultiLanguage.plist", doc));
}

TEST(Assets, FontAliasNamesAnInstalledFontOrAtLeastAPath) {
  std::ifstream in(kDir + "/font-aliases.txt");
  ASSERT_TRUE(in) << "font-aliases.txt";
  std::string line, path;
  while (std::getline(in, line)) {
    // The prefix with its space is 12 characters, so the rest is the path. If several lines match,
    // the last one counts.
    if (line.rfind("BRLNSDB.ttf ", 0) == 0) path = line.substr(12);
  }
  // Must be an ASSERT: front() on an empty string is undefined.
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  std::ifstream font(path, std::ios::binary);
  // A machine without the font skips this check, so the test then proves only that the path is
  // absolute.
  if (font) {  // installed (fonts-dosis): check it is a TrueType or OpenType file
    char head[4] = {};
    font.read(head, 4);
    // The accepted starts are 00 01 00 00 and "true" for TrueType and "OTTO" for OpenType. The
    // explicit length is needed because head has no terminator.
    EXPECT_TRUE((head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0) ||
                std::string(head, 4) == "true" || std::string(head, 4) == "OTTO")
        << path;
  }
}

}  // namespace
