// Drawing on the SDL platform, headless: reference pictures per node kind,
// the design stretch, batching, placeholders, screenshots, and the order in
// which the platform and the engine may go.
#include <algorithm>
#include <functional>

#include "engine/core/particle.h"
#include "log_capture.h"
#include "sdl_fixture.h"

namespace nz::platformtest {
namespace {

using engine::Color3B;
using engine::Label;
using engine::Node;
using engine::ParticleSystem;
using engine::Sprite;

struct ReferenceCase {
    const char* name;
    std::function<void(engine::Scene*)> build;
    int frames;
};
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

void spriteScene(engine::Scene* scene) {
    // A turned sprite under a parent's non-uniform scale: the quad is skewed,
    // which only a full affine transform draws right.
    Node* parent = Node::create();
    parent->setPosition(200, 200);
    parent->setScale(1.8f, 0.9f);
    scene->addChild(parent);
    Sprite* skewed = Sprite::create("arrow.png");
    skewed->setRotation(30);
    parent->addChild(skewed);

    Sprite* tinted = Sprite::create("arrow.png");
    tinted->setPosition(400, 260);
    tinted->setScale(1.2f, -1.2f);
    tinted->setRotation(-15);
    tinted->setColor(Color3B(255, 160, 0));
    tinted->setOpacity(150);
    scene->addChild(tinted);

    Sprite* anchored = Sprite::create("arrow.png");
    anchored->setAnchorPoint({0, 0});
    anchored->setPosition(380, 40);
    scene->addChild(anchored);
}

void labelScene(engine::Scene* scene) {
    Label* number = Label::createWithTTF("15", kTestFont, 110);
    number->enableOutline(Color3B::BLACK, 6);
    number->setColor(Color3B(255, 214, 0));
    number->setPosition(170, 220);
    scene->addChild(number);

    Label* word = Label::createWithTTF("Zoo", kTestFont, 64);
    word->setColor(Color3B(200, 30, 60));
    word->setRotation(-12);
    word->setPosition(380, 110);
    scene->addChild(word);
}

// Outlines of a colour of their own under labels of other colours.
void colouredOutlineScene(engine::Scene* scene) {
    Label* number = Label::createWithTTF("15", kTestFont, 110);
    number->enableOutline(Color3B(30, 90, 230), 6);
    number->setColor(Color3B(255, 214, 0));
    number->setPosition(170, 220);
    scene->addChild(number);

    Label* word = Label::createWithTTF("Zoo", kTestFont, 64);
    word->enableOutline(Color3B::WHITE, 4);
    word->setColor(Color3B(200, 30, 60));
    word->setRotation(-12);
    word->setPosition(380, 110);
    scene->addChild(word);
}

void particleScene(engine::Scene* scene) {
    ParticleSystem* burst = ParticleSystem::create("burst.plist");
    burst->setPosition(160, 60);
    scene->addChild(burst);
    ParticleSystem* swirl = ParticleSystem::create("swirl.plist");
    swirl->setPosition(370, 220);
    scene->addChild(swirl);
}

class ReferenceTest : public SdlTest, public ::testing::WithParamInterface<ReferenceCase> {
protected:
    // Builds the case's scene and plays its frames.
    const ReferenceCase& drawCase() {
        const ReferenceCase& c = GetParam();
        c.build(runScene());
        frames(c.frames);
        return c;
    }
};

TEST_P(ReferenceTest, FrameMatchesStoredPicture) {
    WarningCapture warnings;
    const ReferenceCase& c = drawCase();
    EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
    expectMatchesReference(c.name);
}

const auto kNodeKinds = ::testing::Values(ReferenceCase{"sprite_transform", spriteScene, 1},
                                          ReferenceCase{"label_outline", labelScene, 1},
                                          ReferenceCase{"label_coloured_outline", colouredOutlineScene, 1},
                                          // 0.5 s in: the burst at its height, the ring full.
                                          ReferenceCase{"particle_burst", particleScene, 30});
auto caseName = [](const ::testing::TestParamInfo<ReferenceCase>& p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(NodeKinds, ReferenceTest, kNodeKinds, caseName);

// The software compositor draws the same pictures as OpenGL.
class SoftwareReferenceTest : public ReferenceTest {
protected:
    SoftwareReferenceTest() { rendererChoice_ = engine::RendererChoice::Software; }
};

TEST_P(SoftwareReferenceTest, FrameMatchesStoredPicture) {
    const ReferenceCase& c = drawCase();
    ASSERT_NE(platform().softwareRenderer(), nullptr);
    expectMatchesReference(c.name);
}

INSTANTIATE_TEST_SUITE_P(NodeKinds, SoftwareReferenceTest, kNodeKinds, caseName);

class SoftwareRendererTest : public SdlTest {
protected:
    SoftwareRendererTest() { rendererChoice_ = engine::RendererChoice::Software; }
};

TEST_F(SoftwareRendererTest, SendsTheWindowOnlyWhatChanged) {
    engine::Scene* scene = runScene();
    Sprite* still = Sprite::create("arrow.png");
    still->setPosition(100, 100);
    scene->addChild(still);
    Sprite* moving = Sprite::create("arrow.png");
    moving->setPosition(400, 300);
    scene->addChild(moving);
    frames(1);
    engine::SdlSoftwareRenderer* soft = platform().softwareRenderer();
    ASSERT_NE(soft, nullptr);
    EXPECT_GT(soft->shownPixels(), 0) << "the new sprites are drawn";

    frames(1);
    EXPECT_EQ(soft->shownPixels(), 0) << "nothing moved";

    moving->setPositionX(420);
    frames(1);
    // The arrow is 64 x 48 design units, 32 x 24 pixels: its old and new places.
    EXPECT_GT(soft->shownPixels(), 0);
    EXPECT_LE(soft->shownPixels(), 45L * 27L);
    const Frame f = grab();
    const uint8_t* where = f.at(420 / 2, (384 - 300) / 2);
    EXPECT_GT(where[0], 150) << "the red arrow is drawn where it went";

    soft->windowExposed();
    frames(1);
    EXPECT_EQ(soft->shownPixels(), 256L * 192L) << "an uncovered window gets the whole kept frame";
}

TEST_F(SoftwareRendererTest, PicturesLoadedAheadAreTheOnesTheCacheHandsOut) {
    WarningCapture warnings;
    engine::TextureCache& cache = eng().textureCache();
    cache.prefetch({"arrow.png", "dot.png", "nowhere.png"});
    cache.prefetch({"arrow.png"});  // already on its way
    engine::Texture* arrow = cache.addImage("arrow.png");
    ASSERT_NE(dynamic_cast<engine::PixelTexture*>(arrow), nullptr);
    EXPECT_EQ(arrow->getPixelsWide(), 64);
    EXPECT_EQ(arrow->getPixelsHigh(), 48);
    EXPECT_EQ(cache.addImage("arrow.png"), arrow);
    EXPECT_EQ(cache.addImage("dot.png")->getPixelsWide(), 16);
    // A picture that is not there is the placeholder, logged once, as without loading ahead.
    EXPECT_TRUE(cache.addImage("nowhere.png")->isPlaceholder());
    EXPECT_EQ(warnings.lines.size(), 1u);
    // Finished on the worker, border and all: the same texels and facts as loaded here.
    for (const char* name : {"arrow.png", "dot.png"}) {
        auto* ahead = dynamic_cast<engine::PixelTexture*>(cache.addImage(name));
        engine::RefPtr<engine::Texture> loaded = cache.getLoader()->load(eng().files().fullPathFor(name));
        auto* here = dynamic_cast<engine::PixelTexture*>(loaded.get());
        ASSERT_TRUE(ahead && here) << name;
        ASSERT_EQ(ahead->stride(), here->stride()) << name;
        const size_t texels = size_t(ahead->stride()) * size_t(ahead->getPixelsHigh() + 2);
        const uint32_t* a = ahead->pixels() - ahead->stride() - 1;
        const uint32_t* b = here->pixels() - here->stride() - 1;
        EXPECT_TRUE(std::equal(a, a + texels, b)) << name;
        EXPECT_EQ(ahead->isOpaque(), here->isOpaque()) << name;
        EXPECT_EQ(ahead->content(), here->content()) << name;
        EXPECT_NE(ahead->serial(), here->serial()) << name;
    }
    // Drawn as any other picture.
    engine::Scene* scene = runScene();
    Sprite* sprite = Sprite::createWithTexture(arrow);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    frames(1);
    const Frame f = grab();
    EXPECT_GT(f.at(50, (384 - 100) / 2)[0], 150) << "the red arrow";
}

TEST_F(SoftwareRendererTest, ScreenshotIs1024By768) {
    runScene()->addChild(Sprite::create("arrow.png"));
    frames(1);
    const std::string path = tmp_ + "/shot.png";
    ASSERT_TRUE(platform().saveScreenshot(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1024);
    EXPECT_EQ(shot->h, 768);
    SDL_FreeSurface(shot);
}

TEST_F(SoftwareRendererTest, ScreensBuiltWhilePicturesLoadAheadGetEveryPictureWhole) {
    // As the menu does: the screen's pictures are asked for ahead, then at
    // once one by one while the workers are still at them, screen after screen.
    constexpr int kPictures = 16;
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i) {
        SDL_Surface* s = newSurface(96 + i, 64);
        fill(s, 0, 0, 96 + i, 64, 200, 40, Uint8(10 * i), 180);
        names.push_back("ahead" + std::to_string(i) + ".png");
        ASSERT_EQ(IMG_SavePNG(s, (tmp_ + "/" + names.back()).c_str()), 0);
        SDL_FreeSurface(s);
    }
    runScene();
    for (int round = 0; round < 6; ++round) {
        engine::Scene* scene = engine::Scene::create();
        eng().textureCache().prefetch(names);
        for (int i = 0; i < kPictures; ++i) scene->addChild(Sprite::create(names[size_t(i)]));
        eng().sceneManager().replaceScene(scene);
        frames(2);
        for (int i = 0; i < kPictures; ++i) {
            auto* sprite = static_cast<Sprite*>(scene->getChildren()[size_t(i)]);
            ASSERT_EQ(sprite->getTexture()->getPixelsWide(), 96 + i) << names[size_t(i)];
            ASSERT_FALSE(sprite->getTexture()->isPlaceholder());
        }
    }
}

TEST_F(SdlTest, DesignAreaIsStretchedOntoTheFrameBottomLeftFirst) {
    // 256 x 192 pixels show 512 x 384 design units; the frame is upside
    // down relative to the design (row 0 is the top).
    engine::Scene* scene = runScene();
    Sprite* s = Sprite::create("arrow.png");  // 64 x 48 design units: 32 x 24 pixels
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 300);
    scene->addChild(s);
    frames(1);
    const Frame f = grab();
    ASSERT_EQ(f.w, 256);
    ASSERT_EQ(f.h, 192);
    // Design (100..164, 300..348) -> pixels x 50..82, y 18..42 (top 5 rows green).
    const uint8_t* red = f.at(55, 35);
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[2], 90);
    const uint8_t* green = f.at(60, 20);
    EXPECT_GT(green[1], 140);
    EXPECT_LT(green[0], 90);
    const uint8_t* blue = f.at(79, 35);
    EXPECT_GT(blue[2], 180);
    // Outside: the sky.
    const uint8_t* sky = f.at(45, 35);
    EXPECT_GT(sky[2], 200);
    EXPECT_GT(sky[1], 170);
}

TEST_F(SdlTest, ConsecutiveDrawsOfOneTextureShareOneGeometryCall) {
    engine::Scene* scene = runScene();
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::create("arrow.png");
        s->setPosition(30.f + 40.f * i, 100);
        scene->addChild(s);
    }
    frames(1);
    EXPECT_EQ(platform().renderer()->drawCalls(), 10);
    EXPECT_EQ(platform().renderer()->geometryCalls(), 1);

    // Alternating pictures cannot be merged without changing the overlap.
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::create(i % 2 ? "arrow.png" : "dot.png");
        s->setPosition(30.f + 40.f * i, 250);
        scene->addChild(s);
    }
    frames(1);
    EXPECT_EQ(platform().renderer()->drawCalls(), 20);
    EXPECT_EQ(platform().renderer()->geometryCalls(), 11);
}

TEST_F(SdlTest, PictureThatCannotLoadIsAVisiblePlaceholderLoggedOnce) {
    {
        FILE* f = std::fopen((tmp_ + "/broken.png").c_str(), "w");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    for (const char* name : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(name);
        WarningCapture warnings;
        Sprite* a = Sprite::create(name);
        Sprite* b = Sprite::create(name);
        ASSERT_TRUE(a->getTexture()->isPlaceholder());
        EXPECT_EQ(a->getTexture(), b->getTexture());
        EXPECT_EQ(a->getContentSize(), engine::Size(64, 64));
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(name), std::string::npos);
    }
    engine::Scene* scene = runScene();
    Sprite* s = Sprite::create("missing.png");
    s->setAnchorPoint({0, 0});
    s->setPosition(0, 0);
    s->setScale(4);  // 256 x 256 design units: 128 x 128 pixels, 16 px squares
    scene->addChild(s);
    frames(1);
    const Frame f = grab();
    // Two neighbouring squares: one magenta, one white.
    const uint8_t* a = f.at(8, 191 - 8);
    const uint8_t* b = f.at(24, 191 - 8);
    const uint8_t* magenta = a[1] < b[1] ? a : b;
    const uint8_t* white = a[1] < b[1] ? b : a;
    EXPECT_GT(magenta[0], 240);
    EXPECT_LT(magenta[1], 20);
    EXPECT_GT(magenta[2], 240);
    EXPECT_GT(white[0], 240);
    EXPECT_GT(white[1], 240);
    EXPECT_GT(white[2], 240);
}

TEST_F(SdlTest, ScreenshotIs1024By768WhateverTheFrame) {
    const std::string out = tmp_ + "/shot.png";
    {
        WarningCapture warnings;
        EXPECT_FALSE(platform().saveScreenshot(out)) << "no frame drawn yet";
        EXPECT_EQ(warnings.lines.size(), 1u);
    }
    engine::Scene* scene = runScene();
    Sprite* s = Sprite::create("arrow.png");
    s->setAnchorPoint({0, 0});
    s->setScale(4, 4);  // the left 256 x 192 design units, the bottom half
    scene->addChild(s);
    frames(1);
    ASSERT_TRUE(platform().saveScreenshot(out));
    SDL_Surface* loaded = IMG_Load(out.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(shot->w, 1024);
    EXPECT_EQ(shot->h, 768);
    auto pixel = [&](int x, int y) { return static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4; };
    EXPECT_GT(pixel(100, 700)[0], 180);  // red body, bottom left
    EXPECT_LT(pixel(100, 700)[2], 90);
    EXPECT_GT(pixel(900, 100)[2], 200);  // sky, top right
    SDL_FreeSurface(shot);
}

TEST_F(SdlTest, PlatformMayGoBeforeTheEngineWhileNodesHoldItsTextures) {
    engine::Scene* scene = runScene();
    scene->addChild(Sprite::create("arrow.png"));
    scene->addChild(Label::createWithTTF("7", kTestFont, 40));
    frames(1);
    closePlatformOnly();
    // The engine carries on with its null services and the old textures.
    eng().tick();
    scene->addChild(Sprite::create("arrow.png"));
    eng().tick();
    EXPECT_NE(dynamic_cast<engine::NullRenderer*>(&eng().renderer()), nullptr);
}

}  // namespace
}  // namespace nz::platformtest
