// The software compositor on plain pixel buffers: sampling and blending,
// and redrawing only what changed with a kept frame that always equals a
// full redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/platform/compositor/pixel_compositor.h"

namespace nz::platformtest {
namespace {

using engine::BlendMode;
using engine::CompositeQuad;
using engine::PixelCompositor;
using engine::PixelFrame;
using engine::PixelRect;
using engine::PixelTexture;

constexpr uint32_t kClear = 0x102030;

engine::RefPtr<PixelTexture> picture(int w, int h, std::vector<uint32_t> pixels) {
    return engine::RefPtr<PixelTexture>::adopt(new PixelTexture(w, h, std::move(pixels)));
}

engine::RefPtr<PixelTexture> plain(int w, int h, uint32_t pixel) {
    return picture(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), pixel));
}

// An upright quad with its top-left corner at (x, y), w x h pixels, the
// whole picture on it.
CompositeQuad upright(const PixelTexture* t, float x, float y, float w, float h, uint32_t color = 0xFFFFFFFF,
                      BlendMode blend = BlendMode::Alpha) {
    CompositeQuad q;
    q.texture = t;
    q.x[0] = x, q.y[0] = y, q.x[1] = x + w, q.y[1] = y, q.x[2] = x, q.y[2] = y + h;
    q.u[0] = 0, q.v[0] = 0, q.u[1] = 1, q.v[1] = 0, q.u[2] = 0, q.v[2] = 1;
    q.color = color;
    q.blend = blend;
    return q;
}

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

void expectPixelNear(uint32_t actual, uint32_t expected, int tolerance, const char* what) {
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(channel(actual, shift), channel(expected, shift), tolerance)
            << what << ": got " << std::hex << actual << ", wanted " << expected;
    }
}

PixelFrame frameOf(int w, int h, uint32_t pixel) { return PixelFrame::owned(w, h, pixel); }

// The build holds the path it was asked for (NZ_COMPOSITOR_SCALAR forces
// the plain one, what a machine without SSE2 runs), so that the tests below,
// and the software reference pictures, are known to have held it.
TEST(CompositorLanes, TheBuildDrawsOnThePathItAskedFor) {
#if defined(NZ_COMPOSITOR_SCALAR) || !defined(__SSE2__)
    EXPECT_STREQ(engine::compositorLanes(), "scalar");
#else
    EXPECT_STREQ(engine::compositorLanes(), "sse2");
#endif
}

// --- one quad ---------------------------------------------------------------------

struct BlendCase {
    const char* name;
    uint32_t texel;       // premultiplied
    uint32_t color;       // the quad's colour, straight alpha
    BlendMode blend;
    uint32_t background;  // opaque
    uint32_t expected;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class CompositeBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(CompositeBlend, CentreOfAPictureDrawnOneToOne) {
    const BlendCase& c = GetParam();
    auto tex = plain(4, 4, c.texel);
    PixelFrame f = frameOf(8, 8, c.background);
    engine::compositeQuad(f, upright(tex.get(), 2, 2, 4, 4, c.color, c.blend), {0, 0, 8, 8});
    expectPixelNear(f.at(3, 3), c.expected, 1, c.name);
    EXPECT_EQ(f.at(0, 0), c.background) << "outside the quad";
    EXPECT_EQ(f.at(6, 6), c.background) << "the far edge is not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeBlend,
    ::testing::Values(
        BlendCase{"opaque_copy", 0xFF336699, 0xFFFFFFFF, BlendMode::Alpha, 0xFF000000, 0xFF336699},
        // 50 % white over black: mid grey.
        BlendCase{"half_over_black", 0x80808080, 0xFFFFFFFF, BlendMode::Alpha, 0xFF000000, 0xFF808080},
        // 50 % black over white.
        BlendCase{"half_black_over_white", 0x80000000, 0xFFFFFFFF, BlendMode::Alpha, 0xFFFFFFFF, 0xFF7F7F7F},
        BlendCase{"transparent_leaves_it", 0x00000000, 0xFFFFFFFF, BlendMode::Alpha, 0xFF405060, 0xFF405060},
        // A white picture tinted red at half opacity over black.
        BlendCase{"tint_and_opacity", 0xFFFFFFFF, 0x80FF0000, BlendMode::Alpha, 0xFF000000, 0xFF800000},
        // Additive light saturates instead of wrapping round.
        BlendCase{"additive_saturates", 0xFFC0C0C0, 0xFFFFFFFF, BlendMode::Additive, 0xFFA0A0A0, 0xFFFFFFFF},
        BlendCase{"additive_adds", 0x80202020, 0xFFFFFFFF, BlendMode::Additive, 0xFF101010, 0xFF303030}),
    [](const ::testing::TestParamInfo<BlendCase>& p) { return std::string(p.param.name); });

TEST(CompositeQuad, ScaledPictureIsFilteredBetweenTexelsAndClampedAtItsEdges) {
    // Black and white texels stretched to 8 pixels: a ramp between, the
    // outer pixels the edge texels' own colours.
    auto tex = picture(2, 1, {0xFF000000, 0xFFFFFFFF});
    PixelFrame f = frameOf(8, 1, 0xFF0000FF);
    engine::compositeQuad(f, upright(tex.get(), 0, 0, 8, 1), {0, 0, 8, 1});
    EXPECT_EQ(channel(f.at(0, 0), 16), 0);
    EXPECT_EQ(channel(f.at(7, 0), 16), 255);
    for (int x = 1; x < 8; ++x) EXPECT_GE(channel(f.at(x, 0), 16), channel(f.at(x - 1, 0), 16)) << x;
    EXPECT_NEAR(channel(f.at(3, 0), 16), 96, 2);  // pixel 3 samples 3/8 of the way from texel 0 to 1
    EXPECT_EQ(channel(f.at(3, 0), 0), channel(f.at(3, 0), 16)) << "grey, not blue: nothing of the frame shows";
}

TEST(CompositeQuad, TurnedAndMirroredQuadsPutEachTexelWhereItsCornerWent) {
    // Red left half, blue right half of a 2 x 1 picture.
    auto tex = picture(2, 1, {0xFFFF0000, 0xFF0000FF});
    struct Case {
        const char* name;
        float x[3], y[3];  // top-left, top-right, bottom-left corners
        int redX, redY, blueX, blueY;
    } cases[] = {
        {"upright", {0, 8, 0}, {0, 0, 8}, 1, 4, 6, 4},
        {"turned_quarter_clockwise", {8, 8, 0}, {0, 8, 0}, 4, 1, 4, 6},
        {"mirrored", {8, 0, 8}, {0, 0, 8}, 6, 4, 1, 4},
    };
    for (const Case& c : cases) {
        PixelFrame f = frameOf(8, 8, 0xFF000000);
        CompositeQuad q = upright(tex.get(), 0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) q.x[i] = c.x[i], q.y[i] = c.y[i];
        engine::compositeQuad(f, q, {0, 0, 8, 8});
        expectPixelNear(f.at(c.redX, c.redY), 0xFFFF0000, 0, c.name);
        expectPixelNear(f.at(c.blueX, c.blueY), 0xFF0000FF, 0, c.name);
    }
}

TEST(CompositeQuad, DrawsOnlyInsideTheClipAndNothingForDegenerateQuads) {
    auto tex = plain(4, 4, 0xFFFFFFFF);
    PixelFrame f = frameOf(8, 8, 0xFF000000);
    engine::compositeQuad(f, upright(tex.get(), 0, 0, 8, 8), {2, 2, 3, 3});
    int lit = 0;
    for (uint32_t p : f.pixels) lit += p == 0xFFFFFFFF;
    EXPECT_EQ(lit, 9);
    EXPECT_EQ(f.at(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(f.at(5, 5), 0xFF000000u);

    PixelFrame g = frameOf(8, 8, 0xFF000000);
    engine::compositeQuad(g, upright(tex.get(), 1, 1, 0, 6), {0, 0, 8, 8});   // no width
    engine::compositeQuad(g, upright(tex.get(), 1, 1, 6, 6, 0x00FFFFFF), {0, 0, 8, 8});  // fully transparent
    for (uint32_t p : g.pixels) ASSERT_EQ(p, 0xFF000000u);
}

// --- the kept frame ---------------------------------------------------------------

// Draws `quads` (in groups of one) into `c` and returns the damage.
std::vector<PixelRect> composeFrame(PixelCompositor& c, const std::vector<CompositeQuad>& quads, int w = 64,
                                    int h = 48) {
    c.beginFrame(w, h, kClear);
    for (const CompositeQuad& q : quads) {
        c.beginGroup(q.texture, q.blend);
        c.addQuad(q);
    }
    return c.compose();
}

long areaOf(const std::vector<PixelRect>& rects) {
    long a = 0;
    for (const PixelRect& r : rects) a += r.area();
    return a;
}

TEST(PixelCompositor, RedrawsOnlyWhatMovedAndNothingWhenNothingChanged) {
    auto bg = plain(64, 48, 0xFF446688);
    auto dot = plain(4, 4, 0xFFFF0000);
    PixelCompositor c;
    std::vector<CompositeQuad> scene = {upright(bg.get(), 0, 0, 64, 48), upright(dot.get(), 10, 10, 4, 4),
                                        upright(dot.get(), 40, 30, 4, 4)};
    EXPECT_EQ(areaOf(composeFrame(c, scene)), 64 * 48) << "the first frame is drawn whole";
    EXPECT_TRUE(composeFrame(c, scene).empty());

    scene[1].x[0] += 2, scene[1].x[1] += 2, scene[1].x[2] += 2;
    const std::vector<PixelRect> damage = composeFrame(c, scene);
    ASSERT_FALSE(damage.empty());
    // The dot's old and new places with a pixel of margin, nothing near the other dot.
    EXPECT_LE(areaOf(damage), 8 * 6);
    for (const PixelRect& r : damage) EXPECT_LT(r.x + r.w, 20) << "far from the dot that stayed";
    EXPECT_EQ(c.frame().at(11, 11), 0xFF446688u) << "where the dot was";
    EXPECT_EQ(c.frame().at(13, 11), 0xFFFF0000u) << "where it is";
}

TEST(PixelCompositor, ACallThatGoesShiftsNoneOfTheCallsAfterIt) {
    // An eye that blinks shut between other sprites: only its own pixels change.
    auto a = plain(4, 4, 0xFFFF0000), b = plain(4, 4, 0xFF00FF00), eye = plain(4, 4, 0xFF0000FF);
    PixelCompositor c;
    std::vector<CompositeQuad> open = {upright(a.get(), 0, 0, 4, 4), upright(eye.get(), 20, 20, 4, 4),
                                       upright(b.get(), 50, 0, 4, 4), upright(b.get(), 50, 40, 4, 4)};
    std::vector<CompositeQuad> shut = {open[0], open[2], open[3]};
    composeFrame(c, open);
    std::vector<PixelRect> damage = composeFrame(c, shut);
    EXPECT_LE(areaOf(damage), 6 * 6);
    EXPECT_EQ(c.frame().at(21, 21), 0xFF000000u | kClear);
    damage = composeFrame(c, open);
    EXPECT_LE(areaOf(damage), 6 * 6);
    EXPECT_EQ(c.frame().at(21, 21), 0xFF0000FFu);
}

TEST(PixelCompositor, ACreepingQuadWaitsUntilItHasMovedAndSettlesWhereItStops) {
    auto dot = plain(4, 4, 0xFFFF0000);
    PixelCompositor c;
    auto at = [&](float x) { return composeFrame(c, {upright(dot.get(), x, 10, 4, 4)}); };
    at(10);
    EXPECT_TRUE(at(10.1f).empty());
    EXPECT_TRUE(at(10.3f).empty()) << "three tenths of a pixel from where it was drawn";
    EXPECT_FALSE(at(10.55f).empty());
    EXPECT_TRUE(at(10.55f).empty()) << "drawn where it is";
    EXPECT_TRUE(at(10.7f).empty());
    EXPECT_FALSE(at(10.7f).empty()) << "came to rest a little off where it was drawn";
    EXPECT_EQ(c.drawnQuads().at(0).x[0], 10.7f);
    PixelFrame exact = frameOf(64, 48, 0xFF000000 | kClear);
    engine::compositeQuad(exact, upright(dot.get(), 10.7f, 10, 4, 4), {0, 0, 64, 48});
    EXPECT_EQ(c.frame().pixels, exact.pixels);
}

TEST(PixelCompositor, PicturesAreCutToWhatShowsAndDrawnTheSame) {
    // A dot in the middle of a clear 16 x 16 picture, stretched and turned:
    // the damage is the dot's, and the pixels those of the whole quad.
    std::vector<uint32_t> px(256, 0);
    for (int y = 6; y < 9; ++y)
        for (int x = 5; x < 10; ++x) px[size_t(y) * 16 + size_t(x)] = 0xFF40C020;
    auto dot = picture(16, 16, px);
    EXPECT_EQ(dot->content(), (PixelRect{4, 5, 7, 5}));
    CompositeQuad q = upright(dot.get(), 7, 5, 48, 32);
    q.x[1] = 50, q.y[1] = 12;  // a little turned
    PixelCompositor c;
    composeFrame(c, {});
    const std::vector<PixelRect> damage = composeFrame(c, {q});
    EXPECT_LT(areaOf(damage), 48 * 32 / 3);
    PixelFrame whole = frameOf(64, 48, 0xFF000000 | kClear);
    engine::compositeQuad(whole, q, {0, 0, 64, 48});
    // The cut quad's corners are worked out anew: a texel coordinate may round the other way.
    int worst = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i)
        for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(channel(c.frame().pixels[i], shift) - channel(whole.pixels[i], shift)));
    EXPECT_LE(worst, 2);
}

TEST(PixelCompositor, QuadsTooFarOutToAddUpDrawNothingAndBreakNothing) {
    // A screen squeezed by an absurd factor: corners near the float limit,
    // whose differences overflow.
    auto dot = plain(4, 4, 0xFFFF0000);
    PixelCompositor c;
    composeFrame(c, {});
    CompositeQuad q = upright(dot.get(), -3e38f, -3e38f, 0, 0);
    q.x[1] = 3e38f, q.y[1] = 3e38f, q.x[2] = 3e38f, q.y[2] = 3e38f;  // the fourth corner overflows
    // And one far off the frame on the other side (its bounds beyond any int).
    const CompositeQuad away = upright(dot.get(), 1e30f, 1e30f, 4e29f, 4e29f);
    composeFrame(c, {q, away, upright(dot.get(), 10, 10, 4, 4)});
    composeFrame(c, {q, away});
    EXPECT_EQ(c.frame().at(12, 12), 0xFF000000u | kClear) << "the dot that went is gone";
}

TEST(PixelCompositor, ANewSizeOrANewPictureAtAnOldAddressIsRedrawn) {
    PixelCompositor c;
    auto first = plain(4, 4, 0xFFFF0000);
    const CompositeQuad q = upright(first.get(), 0, 0, 4, 4);
    composeFrame(c, {q});
    EXPECT_EQ(areaOf(composeFrame(c, {q}, 32, 32)), 32 * 32);
    // A label's new text: another picture, whatever its address.
    auto second = plain(4, 4, 0xFF00FF00);
    CompositeQuad again = q;
    again.texture = second.get();
    EXPECT_FALSE(composeFrame(c, {again}, 32, 32).empty());
    EXPECT_EQ(c.frame().at(1, 1), 0xFF00FF00u);
}

TEST(PixelCompositor, KeptFrameAlwaysEqualsAFullRedraw) {
    // A random scene changing at random for many frames: pictures moving,
    // turning, fading, coming and going, an opaque background or none.
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto bg = plain(96, 64, 0xFF204060);
    std::vector<engine::RefPtr<PixelTexture>> pictures;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint32_t> px(64);
        for (uint32_t& p : px) {
            const uint32_t alpha = random() % 256, grey = alpha * (random() % 256) / 255;
            p = (alpha << 24) | (grey << 16) | ((alpha - grey / 2) << 8) | grey;
        }
        pictures.push_back(picture(8, 8, px));
    }
    struct Sprite {
        int picture;
        float x, y, w, h, turn;
        uint32_t color;
        bool shown;
        BlendMode blend;
    };
    std::vector<Sprite> sprites;
    for (int i = 0; i < 14; ++i)
        sprites.push_back({i % 4, uniform(-10, 90), uniform(-10, 60), uniform(2, 30), uniform(2, 30), 0,
                           0xFFFFFFFF, true, i % 5 == 0 ? BlendMode::Additive : BlendMode::Alpha});
    PixelCompositor kept;
    for (int frame = 0; frame < 120; ++frame) {
        for (Sprite& s : sprites) {
            switch (random() % 8) {
                case 0: s.x += uniform(-3, 3); break;
                case 5: s.x += uniform(-0.2f, 0.2f); break;  // creeping
                case 1: s.turn += uniform(-0.3f, 0.3f); break;
                case 2: s.color = (uint32_t(random() % 256) << 24) | 0xFFFFFF; break;
                case 3: s.shown = !s.shown; break;
                case 4: s.h *= uniform(0.95f, 1.05f); break;
                default: break;
            }
        }
        std::vector<CompositeQuad> quads;
        if (frame % 40 < 30) quads.push_back(upright(bg.get(), 0, 0, 96, 64));
        for (const Sprite& s : sprites) {
            if (!s.shown) continue;
            CompositeQuad q = upright(pictures[size_t(s.picture)].get(), s.x, s.y, 0, 0, s.color, s.blend);
            const float c = std::cos(s.turn), n = std::sin(s.turn);
            q.x[1] = s.x + s.w * c, q.y[1] = s.y + s.w * n;
            q.x[2] = s.x - s.h * n, q.y[2] = s.y + s.h * c;
            quads.push_back(q);
        }
        composeFrame(kept, quads, 96, 64);
        // Drawn from nothing where the kept frame has its quads (a creeping
        // one where it was last drawn).
        PixelCompositor fresh;
        composeFrame(fresh, kept.drawnQuads(), 96, 64);
        ASSERT_EQ(kept.frame().pixels, fresh.frame().pixels) << "frame " << frame;
    }
}

}  // namespace
}  // namespace nz::platformtest
