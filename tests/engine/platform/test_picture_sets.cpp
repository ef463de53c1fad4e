// Picture sets on the SDL platform, headless: a frame that gives a design
// unit two device pixels draws the 2x pictures, at the 1x pictures' design
// size, with both renderers; a set without a picture falls back to another.
#include <sys/stat.h>

#include "sdl_fixture.h"

namespace nz::platformtest {
namespace {

using engine::Sprite;

// A picture of one flat colour, so that a frame shows which set was drawn.
void writePicture(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = newSurface(w, h);
    fill(s, 0, 0, w, h, r, g, b);
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << path;
    SDL_FreeSurface(s);
}

class PictureSetTest : public SdlTest, public ::testing::WithParamInterface<engine::RendererChoice> {
protected:
    void SetUp() override { rendererChoice_ = GetParam(); }
    // The game's design on a frame of `w` x `h` pixels, with "pic.png" red
    // (40 x 30) and its 2x twin blue (80 x 60).
    void openFrame(int w, int h) {
        open(w, h, 1024, 768);
        mkdir((tmp_ + "/2x").c_str(), 0755);
        writePicture(tmp_ + "/pic.png", 40, 30, 230, 30, 30);
        writePicture(tmp_ + "/2x/pic.png", 80, 60, 30, 30, 230);
    }
};

TEST_P(PictureSetTest, TheFrameChoosesTheSetAndTheDesignSizeStaysTheSame) {
    struct Case {
        int frameW, frameH, scale;
        bool blue;
    };
    // A 4K monitor and a 2x tablet take 2x; the design's own size, and a
    // frame just 1.25 times it, keep 1x.
    for (const Case c : {Case{2048, 1536, 2, true}, Case{3840, 2160, 2, true}, Case{1024, 768, 1, false},
                         Case{1280, 960, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH));
        openFrame(c.frameW, c.frameH);
        EXPECT_EQ(eng().textureCache().pictureScale(), c.scale);
        // As a screen does it: asked for ahead (the compositor decodes on its
        // workers), then by name.
        eng().textureCache().prefetch({"pic.png"});
        engine::Scene* scene = runScene();
        Sprite* sprite = Sprite::create("pic.png");
        sprite->setPosition(512, 384);
        sprite->setScale(4);
        scene->addChild(sprite);
        frames(1);
        engine::Texture* texture = sprite->getTexture();
        EXPECT_EQ(texture->getScale(), c.scale);
        EXPECT_EQ(texture->getPixelsWide(), 40 * c.scale);
        EXPECT_EQ(texture->getPixelsHigh(), 30 * c.scale);
        EXPECT_EQ(texture->getName(), "pic.png");
        EXPECT_EQ(sprite->getContentSize(), engine::Size(40, 30));
        const engine::Rect box = sprite->getBoundingBox();
        EXPECT_EQ(box.origin, engine::Vec2(432, 324));
        EXPECT_EQ(box.size, engine::Size(160, 120));
        const Frame f = grab();
        ASSERT_EQ(f.w, c.frameW);
        const uint8_t* centre = f.at(f.w / 2, f.h / 2);
        EXPECT_EQ(centre[2] > 150, c.blue) << "blue is the 2x picture, red the 1x";
        EXPECT_EQ(centre[0] > 150, !c.blue);
    }
}

TEST_P(PictureSetTest, APictureMissingFromTheWantedSetComesFromAnother) {
    openFrame(2048, 1536);
    writePicture(tmp_ + "/only1x.png", 20, 10, 200, 200, 200);
    engine::Texture* only1x = eng().textureCache().addImage("only1x.png");
    EXPECT_FALSE(only1x->isPlaceholder());
    EXPECT_EQ(only1x->getScale(), 1);
    EXPECT_EQ(only1x->getContentSize(), engine::Size(20, 10));

    // A set's folder sits beside its 1x pictures, wherever those are.
    mkdir((tmp_ + "/sub").c_str(), 0755);
    mkdir((tmp_ + "/sub/2x").c_str(), 0755);
    writePicture(tmp_ + "/sub/deep.png", 10, 10, 200, 0, 0);
    writePicture(tmp_ + "/sub/2x/deep.png", 20, 20, 0, 0, 200);
    engine::Texture* deep = eng().textureCache().addImage("sub/deep.png");
    EXPECT_EQ(deep->getScale(), 2);
    EXPECT_EQ(deep->getContentSize(), engine::Size(10, 10));

    // A page that fetched only the 2x set still has its pictures on a frame
    // that wants 1x.
    openFrame(1024, 768);
    writePicture(tmp_ + "/2x/only2x.png", 40, 20, 200, 200, 200);
    engine::Texture* only2x = eng().textureCache().addImage("only2x.png");
    EXPECT_FALSE(only2x->isPlaceholder());
    EXPECT_EQ(only2x->getScale(), 2);
    EXPECT_EQ(only2x->getContentSize(), engine::Size(20, 10));
    // In neither set: the placeholder, at its own size.
    engine::Texture* none = eng().textureCache().addImage("nowhere.png");
    EXPECT_TRUE(none->isPlaceholder());
    EXPECT_EQ(none->getContentSize(), engine::Size(engine::kPlaceholderSize, engine::kPlaceholderSize));
}

INSTANTIATE_TEST_SUITE_P(Renderers, PictureSetTest,
                         ::testing::Values(engine::RendererChoice::Accelerated, engine::RendererChoice::Software),
                         [](const auto& param) {
                             return param.param == engine::RendererChoice::Software ? "Software" : "OpenGL";
                         });

TEST(PictureScale, IsTheSmallestSetAsFineAsTheFrameAlongItsFinerAxis) {
    struct Case {
        float w, h;
        int scale;
    };
    const engine::Size design(1024, 768);
    for (const Case c : {Case{1024, 768, 1}, Case{800, 600, 1}, Case{1280, 800, 1}, Case{1280, 961, 2},
                         Case{1366, 768, 2}, Case{2560, 1600, 2}, Case{2532, 1170, 2}, Case{7680, 4320, 2},
                         Case{768, 1024, 2}}) {
        EXPECT_EQ(engine::pictureScaleFor(engine::Size(c.w, c.h), design), c.scale) << c.w << "x" << c.h;
    }
    EXPECT_EQ(engine::pictureScaleFor(engine::Size(2048, 1536), engine::Size()), 1) << "no design yet";
}

}  // namespace
}  // namespace nz::platformtest
