// The null platform drives a real engine: the loop the game's hosts use,
// with nothing to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/null_platform.h"
#include "engine/platform/log_capture.h"

namespace {

TEST(NullPlatform, LoopRunsFramesUntilOneSaysStopThenFinishesOnce) {
    engine::Engine eng;
    engine::NullPlatform platform(engine::Size(800, 600));
    eng.sceneManager().setView(engine::View::create("test", platform.frameSize()));
    eng.sceneManager().runWithScene(engine::Scene::create());
    std::vector<std::string> order;
    platform.runFrameLoop(
        [&] {
            if (!platform.pollEvents(nullptr)) return false;
            eng.tick();
            order.push_back("frame");
            // Stopping happens inside the fifth frame, which still completes and returns true. No
            // sixth frame may follow, so the list ends up with five frames and a single
            // "finished".
            if (eng.frameCount() == 5) platform.stop();
            return true;
        },
        [&] { order.push_back("finished"); });
    EXPECT_EQ(eng.frameCount(), 5u);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.back(), "finished");
    EXPECT_EQ(eng.sceneManager().getView()->getFrameSize().width, 800.f);
    EXPECT_STREQ(platform.name(), "null");
}

TEST(NullPlatform, HasNoPixelsAndSaysSoOnceACall) {
    engine::NullPlatform platform(engine::Size(64, 48));
    std::vector<uint8_t> rgba;
    int w = -1, h = -1;
    WarningCapture warnings;
    EXPECT_FALSE(platform.readFrame(&rgba, &w, &h));
    EXPECT_FALSE(platform.saveScreenshot("shot.png"));
    // Asserted rather than expected, because the next line indexes the second warning. Each of the
    // two calls must log exactly one.
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[1].find("shot.png"), std::string::npos);
    EXPECT_TRUE(rgba.empty());
}

// A platform whose files are not on any disk (a page's preloaded files).
class PreloadedFiles : public engine::PlatformServices {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    bool isFile(const std::string& path) const override { return files.count(path) != 0; }
    bool readFile(const std::string& path, std::vector<uint8_t>* bytes, size_t limit) const override {
        auto it = files.find(path);
        if (it == files.end()) return false;
        // The limit is cut to the file's size, so the end iterator never passes the data: a limit
        // of 20 on a 24-byte file gives 20 bytes, a limit of 100 gives all 24.
        bytes->assign(it->second.begin(), it->second.begin() + long(std::min(limit, it->second.size())));
        return true;
    }
};

TEST(PlatformFiles, AssetsAreFoundAndReadThroughThePlatformServices) {
    engine::Engine eng;
    auto services = std::make_unique<PreloadedFiles>();
    // A PNG signature and an IHDR chunk of 40 x 30, nothing after it.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0,    0,   0,   40,  0,    0,    0,    30};
    services->files["/pack/pictures/tile.png"] = png;
    // Ownership moves to the engine here, before the first lookup, so the searches below already
    // go through the map.
    eng.setServices(std::move(services));
    eng.files().setSearchPaths({"/pack/voices", "/pack/pictures"});
    // The first search path has no such entry, so the lookup has to go on to the second. A full
    // path, as in the next check, is returned unchanged.
    EXPECT_EQ(eng.files().fullPathFor("tile.png"), "/pack/pictures/tile.png");
    EXPECT_EQ(eng.files().fullPathFor("/pack/pictures/tile.png"), "/pack/pictures/tile.png");
    EXPECT_EQ(eng.files().fullPathFor("CMakeLists.txt"), "") << "the disk is not asked";
    engine::Texture* tile = eng.textureCache().addImage("tile.png");
    // The header alone is enough for a real texture with a size: PNG stores width and height as
    // big-endian four-byte numbers, here 40 and 30, and no pixel data follows.
    EXPECT_FALSE(tile->isPlaceholder());
    EXPECT_EQ(tile->getPixelsWide(), 40);
    EXPECT_EQ(tile->getPixelsHigh(), 30);
}

TEST(PlatformFiles, PlainDefaultsReadAPrefixOfARealFile) {
    const engine::PlatformServices& plain = engine::plainPlatformServices();
    const std::string path = std::string(NZ_SOURCE_DIR) + "/CMakeLists.txt";
    ASSERT_TRUE(plain.isFile(path));
    EXPECT_FALSE(plain.isFile(NZ_SOURCE_DIR)) << "a folder is not a file";
    std::vector<uint8_t> bytes;
    // The file is longer than the limit, so the read succeeds with just its first 20 bytes,
    // cutting the word "required" short.
    ASSERT_TRUE(plain.readFile(path, &bytes, 20));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "cmake_minimum_requir");
    EXPECT_FALSE(plain.readFile(path + ".gone", &bytes));
}

}  // namespace
