// Every asset the game loads, damaged in turn: missing, empty, cut in half, or
// replaced by random bytes of the same length. The real program runs on a
// copy of the asset folder with that one file damaged, plays every screen to
// the end of the script, and its log names the bad file once (a texture
// becomes a placeholder, a sound silence, a particle file no particles).
//
// Which cases run: all four damages for one file of each kind (below); for
// every other file one damage, chosen by turns from a fixed seed, so that
// each damage meets every kind of file across the list; the sanitizer build,
// whose program draws several times slower, takes every second of those
// files. NZ_ASSET_CASES=all runs all four for every file. Each case is its own test, so ctest runs them
// side by side.
//
// The pictures of every damage play on OpenGL, as a headless run does by default; every other case on
// the software compositor, which loads pictures ahead on worker threads and so takes the other loading
// path a damaged picture can meet, at a tenth of the CPU (Mesa's rasteriser redraws every pixel). A
// sound, a particle file, the dictionary or the font list reaches the renderer only as what the game
// made of it, which is the same on both.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "program.h"

namespace numberzoo::testing {
namespace {

using nlohmann::json;

const char* const kDamages[] = {"missing", "empty", "truncated", "random"};
constexpr unsigned kSeed = 5;
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kEveryNthFile = 2;
#else
constexpr unsigned kEveryNthFile = 1;
#endif

// One of each kind: a picture on every screen, the back button the script
// must still press, a voice, the music, a particle file, the dictionary, the
// font list.
const std::vector<std::string> kEveryDamage = {"Title.png",         "game_back_button.png",
                                               "Number_Vocal_1.mp3", "Background_Music.mp3",
                                               "ToolCompleteParticle.plist", "MultiLanguage.plist",
                                               "font-aliases.txt"};

struct Case {
    std::string file;
    std::string damage;
    unsigned index = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << " " << c.damage; }

std::vector<std::string> assetFiles() {
    std::vector<std::string> files;
    if (DIR* d = ::opendir(NZ_ASSET_DIR)) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            struct stat st {};
            if (name[0] != '.' && ::stat((std::string(NZ_ASSET_DIR) + "/" + name).c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                files.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Case> cases() {
    const char* all = std::getenv("NZ_ASSET_CASES");
    const bool everything = all && std::string(all) == "all";
    std::vector<Case> out;
    unsigned i = 0;
    for (const std::string& file : assetFiles()) {
        const bool each = everything || std::count(kEveryDamage.begin(), kEveryDamage.end(), file) > 0;
        const bool taken = (i + kSeed) % kEveryNthFile == 0;
        for (unsigned d = 0; d < 4; ++d) {
            if (each || (taken && d == (i + kSeed) / kEveryNthFile % 4)) out.push_back({file, kDamages[d], i});
        }
        ++i;
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void copyAssets(const std::string& to) {
    ::mkdir(to.c_str(), 0755);
    for (const std::string& f : assetFiles()) writeFile(to + "/" + f, readAll(std::string(NZ_ASSET_DIR) + "/" + f));
}

class BadAsset : public ::testing::TestWithParam<Case> {};

TEST_P(BadAsset, TheGamePlaysEveryScreenAndNamesTheFileOnce) {
    const Case& c = GetParam();
    const std::string dir = makeRunDir();
    const std::string assets = dir + "/assets";
    copyAssets(assets);
    const std::string path = assets + "/" + c.file;
    const std::string original = readAll(path);
    if (c.damage == "missing") {
        ::unlink(path.c_str());
    } else if (c.damage == "empty") {
        writeFile(path, "");
    } else if (c.damage == "truncated") {
        writeFile(path, original.substr(0, original.size() / 2));
    } else {
        std::mt19937 rng(kSeed * 1000 + c.index);
        std::string bytes(original.size(), '\0');
        for (char& b : bytes) b = static_cast<char>(rng());
        writeFile(path, bytes);
    }

    const bool onOpenGl =
        endsWith(c.file, ".png") && std::count(kEveryDamage.begin(), kEveryDamage.end(), c.file) > 0;
    ASSERT_EQ(playIn(dir, kEveryScreenScript,
                     {"--assets", assets, "--seed", "3", "--audio-log", "audio.jsonl", "--renderer",
                      onOpenGl ? "gl" : "software"}),
              0)
        << readAll(dir + "/stderr.txt");
    for (size_t i = 0; i < kEveryScreenDumps.size(); ++i) {
        const json dump = readDump(dir + "/" + kEveryScreenDumps[i]);
        EXPECT_EQ(dump.value("scene", ""), kEveryScreenClasses[i]) << kEveryScreenDumps[i];
    }

    // The warnings of the run are all about this file, and there is at most one.
    // The font list names fonts: its damage is reported under the font's name.
    const std::string named = c.file == "font-aliases.txt" ? "BRLNSDB.ttf" : c.file;
    std::istringstream log(readAll(dir + "/log.txt"));
    std::string line;
    int aboutTheFile = 0;
    while (std::getline(log, line)) {
        if (line.rfind("[warning]", 0) != 0 && line.rfind("[error]", 0) != 0) continue;
        if (line.find(named) != std::string::npos) {
            ++aboutTheFile;
        } else {
            ADD_FAILURE() << "a warning about something else: " << line;
        }
    }
    EXPECT_LE(aboutTheFile, 1);
    // A missing or empty file is always noticed; sound decoders take what they
    // can of damaged data, the stricter formats refuse it. A sound counts only
    // once the game asked for it: the numbers it did not reach stay unread.
    const bool sound = endsWith(c.file, ".mp3");
    const bool asked = !sound || readAll(dir + "/audio.jsonl").find("\"" + c.file + "\"") != std::string::npos;
    const bool lenient = sound && (c.damage == "truncated" || c.damage == "random");
    if (asked && !lenient && c.file != "font-aliases.txt") {
        EXPECT_EQ(aboutTheFile, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, BadAsset, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             std::string name = p.param.file + "_" + p.param.damage;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace numberzoo::testing
