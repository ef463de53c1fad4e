#include "engine/platform/compositor/pixel_compositor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstddef>
#include <functional>
// NZ_COMPOSITOR_SCALAR builds the plain C++ path an SSE2 machine would
// otherwise never compile, so that its tests run here too.
#if defined(__SSE2__) && !defined(NZ_COMPOSITOR_SCALAR)
#define NZ_COMPOSITOR_SSE2 1
#include <emmintrin.h>
#endif
#include <type_traits>
#include <utility>

namespace engine {

namespace {

std::atomic<uint64_t> g_nextSerial{1};

constexpr uint32_t kRedBlue = 0x00FF00FFu;

// Multiplies a premultiplied pixel by a premultiplied colour.
struct Tint {
    uint32_t a, r, g, b;
    uint32_t operator()(uint32_t p) const {
        return (mul8(p >> 24, a) << 24) | (mul8((p >> 16) & 0xFF, r) << 16) | (mul8((p >> 8) & 0xFF, g) << 8) |
               mul8(p & 0xFF, b);
    }
};

inline uint32_t over(uint32_t d, uint32_t s) {
    // No shortcuts for opaque or clear texels: without branches the loops vectorise.
    const uint32_t keep = 255 - (s >> 24);
    const uint32_t k = keep + (keep >> 7);  // keep / 255 in 1/256 steps, never above
    const uint32_t rb = (((d & kRedBlue) * k) >> 8) & kRedBlue;
    const uint32_t ag = ((((d >> 8) & kRedBlue) * k) >> 8) & kRedBlue;
    return s + (rb | (ag << 8));
}

inline uint32_t add(uint32_t d, uint32_t s) {
    uint32_t rb = (d & kRedBlue) + (s & kRedBlue);
    uint32_t ag = ((d >> 8) & kRedBlue) + ((s >> 8) & kRedBlue);
    // A lane that carried past 255 is filled with ones (saturation).
    uint32_t carry = rb & 0x01000100u;
    rb = (rb | (carry - (carry >> 8))) & kRedBlue;
    carry = ag & 0x01000100u;
    ag = (ag | (carry - (carry >> 8))) & kRedBlue;
    return rb | (ag << 8);
}

struct Copy {
    uint32_t operator()(uint32_t, uint32_t s) const { return s; }
};
struct Over {
    uint32_t operator()(uint32_t d, uint32_t s) const { return over(d, s); }
};
struct Add {
    uint32_t operator()(uint32_t d, uint32_t s) const { return add(d, s); }
};
struct NoTint {
    uint32_t operator()(uint32_t p) const { return p; }
};

inline int clampInt(int64_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : int(v)); }

// Texel coordinates and steps in 16.16 fixed point, in 64 bits: a picture
// squeezed to nothing steps through thousands of texels a pixel.
using Fixed = int64_t;

inline Fixed fixed(double v) {
    // Any picture's texel coordinates fit easily; clamp the absurd.
    v = std::max(-1e6, std::min(1e6, v)) * 65536.0;
    // Rounded half away from zero, as lround, without the library call.
    return static_cast<Fixed>(v < 0.0 ? v - 0.5 : v + 0.5);
}

// Narrows the pixel centres [lo, hi) of a row to where a quad coordinate
// lies in [0, 1): `at` is its value at x = 0, `inverse` the pixels per unit
// (0: the same all along the row). False when no pixel of the row is inside.
inline bool keepWhereInside(double at, double inverse, double* lo, double* hi) {
    if (inverse == 0.0) return at >= 0.0 && at < 1.0;
    const double a = -at * inverse, b = (1.0 - at) * inverse;
    *lo = std::max(*lo, std::min(a, b));
    *hi = std::min(*hi, std::max(a, b));
    return true;
}

// A row whose texels fall on its pixels across (no turn, no stretch, whole
// texel offsets), wholly inside the picture: at most two rows to blend.
inline bool texelsOnPixels(Fixed u, Fixed du, Fixed dv, int count, int w) {
    return du == 65536 && dv == 0 && (u & 0xFFFF) == 0 && (u >> 16) >= 0 && (u >> 16) + count <= w;
}

// Every texel a row reads lies in the bordered picture. The coordinates
// change linearly, so the row's ends tell.
inline bool rowInside(Fixed u, Fixed v, Fixed du, Fixed dv, int count, int w, int h) {
    const Fixed uEnd = u + Fixed(count - 1) * du, vEnd = v + Fixed(count - 1) * dv;
    return (std::min(u, uEnd) >> 16) >= -1 && (std::max(u, uEnd) >> 16) <= w - 1 &&
           (std::min(v, vEnd) >> 16) >= -1 && (std::max(v, vEnd) >> 16) <= h - 1;
}

// Each branch below gives `span` (one row of a quad) and its operations:
// CopyOp, OverOp, AddOp, PlainOp (no tint) and tintOp().
#ifdef NZ_COMPOSITOR_SSE2
// Pixels widened to 16-bit lanes, B G R A of one pixel in lanes 0-3 (and
// of a second one in lanes 4-7). Every product below is at most 255 * 256,
// which unsigned 16-bit lanes hold.
using Lanes = __m128i;

inline Lanes widen1(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), _mm_setzero_si128()); }
inline Lanes widen2(const uint32_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline uint32_t narrow1(Lanes l) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(l, l))); }
inline void narrow2(uint32_t* to, Lanes l) { _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(l, l)); }

// a + (b - a) * f / 256.
inline Lanes lerpLanes(Lanes a, Lanes b, uint32_t f) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(short(256 - f))),
                                        _mm_mullo_epi16(b, _mm_set1_epi16(short(f)))),
                          8);
}

// The texel at (ui + fu/256, row + fv/256), rows r0 and r1 = r0 + stride.
inline Lanes bilinearLanes(const uint32_t* r0, const uint32_t* r1, int ui, uint32_t fu, uint32_t fv) {
    const Lanes column = lerpLanes(widen2(r0 + ui), widen2(r1 + ui), fv);  // left texel, right texel
    return lerpLanes(column, _mm_srli_si128(column, 8), fu);
}

struct NoTintLanes {
    Lanes operator()(Lanes s) const { return s; }
};
// Times a premultiplied colour, rounded: x * f / 255.
struct TintLanes {
    Lanes factor;
    Lanes operator()(Lanes s) const {
        const Lanes t = _mm_add_epi16(_mm_mullo_epi16(s, factor), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    }
};
struct CopyLanes {
    Lanes operator()(Lanes, Lanes s) const { return s; }
};
struct OverLanes {
    Lanes operator()(Lanes d, Lanes s) const {
        const Lanes alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const Lanes keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
        // keep / 255 in 1/256 steps, never above, as the scalar `over`.
        const Lanes k = _mm_add_epi16(keep, _mm_srli_epi16(keep, 7));
        return _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(d, k), 8));
    }
};
struct AddLanes {
    Lanes operator()(Lanes d, Lanes s) const { return _mm_min_epi16(_mm_add_epi16(d, s), _mm_set1_epi16(255)); }
};

// A copy writes even clear texels; blending them changes nothing.
template <class BlendOp>
constexpr bool kCopies = std::is_same_v<BlendOp, CopyLanes>;

// One row of the quad: `count` pixels of `dst`, texel coordinates from
// (u, v) in steps of (du, dv), 16.16 fixed point. Pictures carry a border
// of repeated edge texels, so texel -1 and texel w (or h) can be read.
template <class TintOp, class BlendOp>
void span(uint32_t* dst, int count, const PixelTexture& t, Fixed u, Fixed v, Fixed du, Fixed dv, TintOp tint,
          BlendOp blend) {
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    const size_t stride = size_t(t.stride());
    const uint32_t* px = t.pixels();
    if (texelsOnPixels(u, du, dv, count, w)) {
        // Texels fall on pixels across the row: at most a blend of two rows, two pixels at a time.
        const int vi = clampInt(v >> 16, -1, h - 1);
        const uint32_t fv = (uint32_t(v) >> 8) & 0xFF;
        const uint32_t* r0 = px + ptrdiff_t(vi) * ptrdiff_t(stride) + (u >> 16);
        const uint32_t* r1 = r0 + stride;
        if constexpr (std::is_same_v<TintOp, NoTintLanes> && std::is_same_v<BlendOp, CopyLanes>) {
            if (fv == 0) {
                std::copy(r0, r0 + count, dst);
                return;
            }
        }
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            const Lanes s = fv ? lerpLanes(widen2(r0 + i), widen2(r1 + i), fv) : widen2(r0 + i);
            narrow2(dst + i, blend(widen2(dst + i), tint(s)));
        }
        if (i < count) {
            const Lanes s = fv ? lerpLanes(widen1(r0[i]), widen1(r1[i]), fv) : widen1(r0[i]);
            dst[i] = narrow1(blend(widen1(dst[i]), tint(s)));
        }
        return;
    }
    const bool inside = rowInside(u, v, du, dv, count, w, h);
    // Two pixels at a time, their texels side by side in one register.
    int i = 0;
    const Lanes zero = _mm_setzero_si128();
    for (; i + 2 <= count; i += 2, u += 2 * du, v += 2 * dv) {
        const Fixed u2 = u + du, v2 = v + dv;
        const int ua = inside ? u >> 16 : clampInt(u >> 16, -1, w - 1);
        const int ub = inside ? u2 >> 16 : clampInt(u2 >> 16, -1, w - 1);
        const uint32_t* ra = px + ptrdiff_t(inside ? v >> 16 : clampInt(v >> 16, -1, h - 1)) * ptrdiff_t(stride) + ua;
        const uint32_t* rb = px + ptrdiff_t(inside ? v2 >> 16 : clampInt(v2 >> 16, -1, h - 1)) * ptrdiff_t(stride) + ub;
        const Lanes top = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rb)));
        const Lanes bottom = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra + stride)),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rb + stride)));
        // Between the letters of a title most texels are clear: nothing to blend.
        if (!kCopies<BlendOp> && _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), zero)) == 0xFFFF)
            continue;
        const Lanes first = lerpLanes(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero),
                                      (uint32_t(v) >> 8) & 0xFF);  // the first pixel's two texels
        const Lanes second = lerpLanes(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero),
                                       (uint32_t(v2) >> 8) & 0xFF);  // the second's
        const short fa = short((uint32_t(u) >> 8) & 0xFF), fb = short((uint32_t(u2) >> 8) & 0xFF);
        const Lanes take = _mm_set_epi16(fb, fb, fb, fb, fa, fa, fa, fa);
        const Lanes keep = _mm_sub_epi16(_mm_set1_epi16(256), take);
        const Lanes s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(first, second), keep),
                                                     _mm_mullo_epi16(_mm_unpackhi_epi64(first, second), take)),
                                       8);
        narrow2(dst + i, blend(widen2(dst + i), tint(s)));
    }
    for (; i < count; ++i, u += du, v += dv) {
        const int ui = inside ? u >> 16 : clampInt(u >> 16, -1, w - 1);
        const int vi = inside ? v >> 16 : clampInt(v >> 16, -1, h - 1);
        const uint32_t* r0 = px + ptrdiff_t(vi) * ptrdiff_t(stride);
        const Lanes s = bilinearLanes(r0, r0 + stride, ui, (uint32_t(u) >> 8) & 0xFF, (uint32_t(v) >> 8) & 0xFF);
        dst[i] = narrow1(blend(widen1(dst[i]), tint(s)));
    }
}

using CopyOp = CopyLanes;
using OverOp = OverLanes;
using AddOp = AddLanes;
using PlainOp = NoTintLanes;
inline TintLanes tintOp(const uint32_t tint[4]) {
    return TintLanes{_mm_set_epi16(short(tint[0]), short(tint[1]), short(tint[2]), short(tint[3]), short(tint[0]),
                                   short(tint[1]), short(tint[2]), short(tint[3]))};
}
#else
// a + (b - a) * f / 256 on all four channels at once, f in 0..255.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & kRedBlue) * g + (b & kRedBlue) * f) >> 8) & kRedBlue;
    const uint32_t ag = ((((a >> 8) & kRedBlue) * g + ((b >> 8) & kRedBlue) * f) >> 8) & kRedBlue;
    return rb | (ag << 8);
}

// The texel at (ui + fu/256, row0 + fv/256), rows r0 and r1 = r0 + stride.
inline uint32_t bilinear(const uint32_t* r0, const uint32_t* r1, int ui, uint32_t fu, uint32_t fv) {
    return lerp(lerp(r0[ui], r0[ui + 1], fu), lerp(r1[ui], r1[ui + 1], fu), fv);
}

// One row of the quad: `count` pixels of `dst`, texel coordinates from
// (u, v) in steps of (du, dv), 16.16 fixed point. Pictures carry a border
// of repeated edge texels, so texel -1 and texel w (or h) can be read.
template <class TintOp, class BlendOp>
void span(uint32_t* dst, int count, const PixelTexture& t, Fixed u, Fixed v, Fixed du, Fixed dv,
          TintOp tint, BlendOp blend) {
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    const size_t stride = size_t(t.stride());
    const uint32_t* px = t.pixels();
    if (texelsOnPixels(u, du, dv, count, w)) {
        // Texels fall on pixels across the row: at most a blend of two rows.
        const int vi = clampInt(v >> 16, -1, h - 1);
        const uint32_t fv = (uint32_t(v) >> 8) & 0xFF;
        const uint32_t* r0 = px + ptrdiff_t(vi) * ptrdiff_t(stride) + (u >> 16);
        const uint32_t* r1 = r0 + stride;
        if (fv == 0) {
            if constexpr (std::is_same_v<TintOp, NoTint> && std::is_same_v<BlendOp, Copy>) {
                std::copy(r0, r0 + count, dst);
            } else {
                for (int i = 0; i < count; ++i) dst[i] = blend(dst[i], tint(r0[i]));
            }
        } else {
            for (int i = 0; i < count; ++i) dst[i] = blend(dst[i], tint(lerp(r0[i], r1[i], fv)));
        }
        return;
    }
    if (rowInside(u, v, du, dv, count, w, h)) {
        for (int i = 0; i < count; ++i, u += du, v += dv) {
            const uint32_t* r0 = px + ptrdiff_t(v >> 16) * ptrdiff_t(stride);
            const uint32_t s = bilinear(r0, r0 + stride, u >> 16, (uint32_t(u) >> 8) & 0xFF, (uint32_t(v) >> 8) & 0xFF);
            dst[i] = blend(dst[i], tint(s));
        }
        return;
    }
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const uint32_t* r0 = px + ptrdiff_t(clampInt(v >> 16, -1, h - 1)) * ptrdiff_t(stride);
        const uint32_t s = bilinear(r0, r0 + stride, clampInt(u >> 16, -1, w - 1), (uint32_t(u) >> 8) & 0xFF,
                                    (uint32_t(v) >> 8) & 0xFF);
        dst[i] = blend(dst[i], tint(s));
    }
}


using CopyOp = Copy;
using OverOp = Over;
using AddOp = Add;
using PlainOp = NoTint;
inline Tint tintOp(const uint32_t tint[4]) { return Tint{tint[0], tint[1], tint[2], tint[3]}; }
#endif

// The row with the tint and the blend given.
template <class BlendOp>
void spanOf(uint32_t* dst, int count, const PixelTexture& t, Fixed u, Fixed v, Fixed du, Fixed dv,
            const uint32_t tint[4], bool tinted, BlendOp blend) {
    if (tinted)
        span(dst, count, t, u, v, du, dv, tintOp(tint), blend);
    else
        span(dst, count, t, u, v, du, dv, PlainOp{}, blend);
}

void spanRow(uint32_t* dst, int count, const PixelTexture& t, Fixed u, Fixed v, Fixed du, Fixed dv,
             const uint32_t tint[4], bool tinted, BlendMode blend, bool copy) {
    if (blend == BlendMode::Additive)
        spanOf(dst, count, t, u, v, du, dv, tint, tinted, AddOp{});
    else if (copy)
        spanOf(dst, count, t, u, v, du, dv, tint, tinted, CopyOp{});
    else
        spanOf(dst, count, t, u, v, du, dv, tint, tinted, OverOp{});
}

template <class BlendOp>
void fillSpan(uint32_t* dst, int count, uint32_t colour, BlendOp blend) {
    for (int i = 0; i < count; ++i) dst[i] = blend(dst[i], colour);
}

PixelRect boundsOf(const CompositeQuad& q, int width, int height) {
    const float xs[4] = {q.x[0], q.x[1], q.x[2], q.x[1] + q.x[2] - q.x[0]};
    const float ys[4] = {q.y[0], q.y[1], q.y[2], q.y[1] + q.y[2] - q.y[0]};
    const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // Corners so far out that their sums overflow draw nothing.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return {};
    // A pixel of margin: a pixel is drawn when its centre is inside.
    auto within = [](float v) { return std::clamp(v, -1e6f, 1e6f); };  // far off the frame either way
    const int x0 = std::max(0, int(std::floor(within(minX))) - 1);
    const int y0 = std::max(0, int(std::floor(within(minY))) - 1);
    const int x1 = std::min(width, int(std::ceil(within(maxX))) + 1);
    const int y1 = std::min(height, int(std::ceil(within(maxY))) + 1);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixels an upright, fully opaque copy of a picture fills completely;
// empty for any other quad.
PixelRect opaqueCover(const CompositeQuad& q) {
    const bool upright = q.y[1] == q.y[0] && q.x[2] == q.x[0] && q.x[1] > q.x[0] && q.y[2] > q.y[0];
    const bool opaque = q.blend == BlendMode::Alpha && (q.color >> 24) == 255 && (!q.texture || q.texture->isOpaque());
    if (!upright || !opaque) return {};
    // Pixels whose centres lie inside, less one on each side for rounding.
    auto pixel = [](float v) { return int(std::ceil(std::clamp(v, -1e6f, 1e6f) - 0.5f)); };
    const int x0 = pixel(q.x[0]) + 1, x1 = pixel(q.x[1]) - 1;
    const int y0 = pixel(q.y[0]) + 1, y1 = pixel(q.y[2]) - 1;
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// --- PixelTexture -------------------------------------------------------------------

PixelTexture::PixelTexture(int width, int height, std::vector<uint32_t> pixels)
    : PixelTexture(width, height, [&pixels, width, height](uint32_t* first, size_t stride) {
          pixels.resize(size_t(std::max(0, width)) * size_t(std::max(0, height)));
          for (int y = 0; y < height; ++y)
              std::copy_n(&pixels[size_t(y) * size_t(width)], width, first + size_t(y) * stride);
          return true;
      }) {}

PixelTexture::PixelTexture(int width, int height, const std::function<bool(uint32_t*, size_t)>& writeRows)
    : PixelTexture(PixelPicture::write(width, height, writeRows)) {}

PixelTexture::PixelTexture(PixelPicture picture)
    : w_(picture.width),
      h_(picture.height),
      bordered_(std::move(picture.bordered)),
      opaque_(picture.opaque),
      content_(picture.content),
      serial_(g_nextSerial.fetch_add(1)) {}

PixelPicture PixelPicture::write(int width, int height, const std::function<bool(uint32_t*, size_t)>& writeRows) {
    PixelPicture picture;
    const int w = std::max(0, width), h = std::max(0, height);
    const size_t stride = size_t(w) + 2;
    std::vector<uint32_t>& bordered = picture.bordered;
    bordered.resize(stride * (size_t(h) + 2));
    if (w == 0 || h == 0 || !writeRows(bordered.data() + stride + 1, stride)) {
        // The border alone, so that pixels() still points into the picture.
        bordered.assign(4, 0);
        bordered.shrink_to_fit();
        return picture;
    }
    picture.width = w, picture.height = h;
    // One pass: is every texel opaque, and which show (any alpha)?
    bool opaque = true;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = bordered.data() + size_t(y + 1) * stride + 1;
        int first = 0;
        while (first < w && (row[first] >> 24) == 0) ++first;
        if (first == w) {
            opaque = false;
            continue;
        }
        int last = w - 1;
        while ((row[last] >> 24) == 0) --last;
        if (opaque && (first > 0 || last < w - 1 || !std::all_of(row, row + w, [](uint32_t p) { return p >> 24 == 255; })))
            opaque = false;
        x0 = std::min(x0, first), x1 = std::max(x1, last), y0 = std::min(y0, y), y1 = y;
    }
    picture.opaque = opaque;
    if (x1 >= 0) {
        // With one clear texel round them: what bilinear sampling at their edge reads.
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1), x1 = std::min(w - 1, x1 + 1), y1 = std::min(h - 1, y1 + 1);
        picture.content = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // A border of one texel all round repeats the edge, as a clamped texture would.
    for (int y = 0; y < h; ++y) {
        uint32_t* row = bordered.data() + size_t(y + 1) * stride;
        row[0] = row[1];
        row[size_t(w) + 1] = row[size_t(w)];
    }
    std::copy_n(bordered.data() + stride, stride, bordered.data());
    std::copy_n(bordered.data() + size_t(h) * stride, stride, bordered.data() + (size_t(h) + 1) * stride);
    return picture;
}

// --- drawing one quad -----------------------------------------------------------------

bool CompositeQuad::looksLike(const CompositeQuad& o) const {
    return serial == o.serial && color == o.color && blend == o.blend && std::equal(u, u + 3, o.u) &&
           std::equal(v, v + 3, o.v);
}

bool CompositeQuad::operator==(const CompositeQuad& o) const {
    return looksLike(o) && std::equal(x, x + 3, o.x) && std::equal(y, y + 3, o.y);
}

QuadRaster::QuadRaster(const CompositeQuad& q) : quad_(q) {
    const double ax = q.x[1] - q.x[0], ay = q.y[1] - q.y[0];  // across: u from the first corner
    const double bx = q.x[2] - q.x[0], by = q.y[2] - q.y[0];  // down
    const double det = ax * by - ay * bx;
    if (!(std::fabs(det) > 1e-9) || (q.color >> 24) == 0) return;
    drawable_ = true;
    // Position in the quad (s across, t down) of a pixel centre, as
    // s = s0 + dsdx * x + dsdy * y in frame coordinates.
    dsdx_ = by / det, dsdy_ = -bx / det, dtdx_ = -ay / det, dtdy_ = ax / det;
    s0_ = -(dsdx_ * q.x[0] + dsdy_ * q.y[0]);
    t0_ = -(dtdx_ * q.x[0] + dtdy_ * q.y[0]);
    invS_ = std::fabs(dsdx_) < 1e-12 ? 0.0 : 1.0 / dsdx_;
    invT_ = std::fabs(dtdx_) < 1e-12 ? 0.0 : 1.0 / dtdx_;

    const PixelTexture* t = q.texture;
    const double tw = t ? t->getPixelsWide() : 1, th = t ? t->getPixelsHigh() : 1;
    const double du1 = q.u[1] - q.u[0], du2 = q.u[2] - q.u[0];
    const double dv1 = q.v[1] - q.v[0], dv2 = q.v[2] - q.v[0];
    dUdx_ = (dsdx_ * du1 + dtdx_ * du2) * tw, dUdy_ = (dsdy_ * du1 + dtdy_ * du2) * tw;
    dVdx_ = (dsdx_ * dv1 + dtdx_ * dv2) * th, dVdy_ = (dsdy_ * dv1 + dtdy_ * dv2) * th;
    // Texel coordinates (texel centres at whole numbers) at the frame origin.
    U0_ = q.u[0] * tw - 0.5 - dUdx_ * q.x[0] - dUdy_ * q.y[0];
    V0_ = q.v[0] * th - 0.5 - dVdx_ * q.x[0] - dVdy_ * q.y[0];
    stepU_ = fixed(dUdx_), stepV_ = fixed(dVdx_);

    const uint32_t a = q.color >> 24;
    tint_[0] = a;
    tint_[1] = mul8((q.color >> 16) & 0xFF, a);
    tint_[2] = mul8((q.color >> 8) & 0xFF, a);
    tint_[3] = mul8(q.color & 0xFF, a);
    tinted_ = q.color != 0xFFFFFFFFu;
    copy_ = q.blend == BlendMode::Alpha && a == 255 && (t ? t->isOpaque() : true);
    solid_ = premultipliedPixel(q.color);
}

void QuadRaster::draw(PixelFrame& frame, const PixelRect& clip) const {
    if (!drawable_ || clip.w <= 0 || clip.h <= 0) return;
    const CompositeQuad& q = quad_;
    const PixelTexture* t = q.texture;
    const double wide = double(frame.width) * 4.0;
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        const double yc = y + 0.5;
        // The pixel centres where s and t lie in [0, 1).
        double lo = -wide, hi = wide;
        if (!keepWhereInside(s0_ + dsdy_ * yc, invS_, &lo, &hi) || !keepWhereInside(t0_ + dtdy_ * yc, invT_, &lo, &hi))
            continue;
        if (!(hi > lo)) continue;
        // The row's own first pixel, whatever the clip: a pixel's texel
        // coordinates are stepped from there, so that it comes out the same
        // in every rectangle that redraws it.
        const int rowStart = int(std::ceil(lo - 0.5));
        const int x0 = std::max(clip.x, rowStart);
        const int x1 = std::min(clip.x + clip.w, int(std::ceil(hi - 0.5)));
        if (x1 <= x0) continue;
        uint32_t* dst = frame.row(y) + x0;
        const int n = x1 - x0;
        if (!t) {
            if (q.blend == BlendMode::Additive)
                fillSpan(dst, n, solid_, Add{});
            else if (copy_)
                std::fill(dst, dst + n, solid_);
            else
                fillSpan(dst, n, solid_, Over{});
            continue;
        }
        const double xc = rowStart + 0.5;
        const Fixed u = fixed(U0_ + dUdx_ * xc + dUdy_ * yc) + Fixed(x0 - rowStart) * stepU_;
        const Fixed v = fixed(V0_ + dVdx_ * xc + dVdy_ * yc) + Fixed(x0 - rowStart) * stepV_;
        spanRow(dst, n, *t, u, v, stepU_, stepV_, tint_, tinted_, q.blend, copy_);
    }
}

const char* compositorLanes() {
#ifdef NZ_COMPOSITOR_SSE2
    return "sse2";
#else
    return "scalar";
#endif
}

void compositeQuad(PixelFrame& frame, const CompositeQuad& q, const PixelRect& clip) { QuadRaster(q).draw(frame, clip); }

// --- PixelCompositor ------------------------------------------------------------------

PixelFrame PixelFrame::owned(int width, int height, uint32_t fill) {
    PixelFrame f;
    f.width = std::max(0, width);
    f.height = std::max(0, height);
    f.pixels.assign(size_t(f.width) * size_t(f.height), fill);
    f.data = f.pixels.data();
    f.stride = f.width;
    return f;
}

PixelFrame::PixelFrame(const PixelFrame& other) { *this = other; }

PixelFrame& PixelFrame::operator=(const PixelFrame& other) {
    width = other.width, height = other.height, pixels = other.pixels, data = other.data, stride = other.stride;
    if (other.data == other.pixels.data()) data = pixels.data();  // a copy of its own
    return *this;
}

void PixelCompositor::beginFrame(int width, int height, uint32_t clear, uint32_t* memory, int stride) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (memory) {
        if (memory != frame_.data || stride != frame_.stride || width != frame_.width || height != frame_.height) {
            frame_.pixels.clear();
            frame_.pixels.shrink_to_fit();
            frame_.width = width;
            frame_.height = height;
            frame_.data = memory;
            frame_.stride = stride;
            whole_ = true;
        }
    } else if (width != frame_.width || height != frame_.height || frame_.data != frame_.pixels.data()) {
        frame_ = PixelFrame::owned(width, height, 0);
        whole_ = true;
    }
    clear = 0xFF000000u | (clear & 0xFFFFFFu);
    if (clear != clear_) whole_ = true;
    clear_ = clear;
    current_.clear();
    groups_.clear();
}

bool PixelCompositor::cropToContent(CompositeQuad& q) {
    const PixelTexture& t = *q.texture;
    const PixelRect& c = t.content();
    if (c.area() == 0) return false;  // nothing in the picture shows
    // Only where u runs along the top edge and v down the side, as the
    // engine's quads have them.
    if (q.u[2] != q.u[0] || q.v[1] != q.v[0] || q.u[1] == q.u[0] || q.v[2] == q.v[0]) return true;
    if (c.x == 0 && c.y == 0 && c.w == t.getPixelsWide() && c.h == t.getPixelsHigh()) return true;
    // The content's edges as positions along the quad (0..1 across and down).
    const float w = float(t.getPixelsWide()), h = float(t.getPixelsHigh());
    float s0 = (float(c.x) / w - q.u[0]) / (q.u[1] - q.u[0]);
    float s1 = (float(c.x + c.w) / w - q.u[0]) / (q.u[1] - q.u[0]);
    float t0 = (float(c.y) / h - q.v[0]) / (q.v[2] - q.v[0]);
    float t1 = (float(c.y + c.h) / h - q.v[0]) / (q.v[2] - q.v[0]);
    if (s0 > s1) std::swap(s0, s1);
    if (t0 > t1) std::swap(t0, t1);
    s0 = std::max(s0, 0.f), s1 = std::min(s1, 1.f), t0 = std::max(t0, 0.f), t1 = std::min(t1, 1.f);
    if (!(s1 > s0) || !(t1 > t0)) return false;
    const float ax = q.x[1] - q.x[0], ay = q.y[1] - q.y[0], bx = q.x[2] - q.x[0], by = q.y[2] - q.y[0];
    const float ox = q.x[0], oy = q.y[0], u0 = q.u[0], du = q.u[1] - q.u[0], v0 = q.v[0], dv = q.v[2] - q.v[0];
    q.x[0] = ox + ax * s0 + bx * t0, q.y[0] = oy + ay * s0 + by * t0;
    q.x[1] = ox + ax * s1 + bx * t0, q.y[1] = oy + ay * s1 + by * t0;
    q.x[2] = ox + ax * s0 + bx * t1, q.y[2] = oy + ay * s0 + by * t1;
    q.u[0] = q.u[2] = u0 + du * s0, q.u[1] = u0 + du * s1;
    q.v[0] = q.v[1] = v0 + dv * t0, q.v[2] = v0 + dv * t1;
    return true;
}

void PixelCompositor::beginGroup(const PixelTexture* texture, BlendMode blend) {
    groups_.push_back(Group{current_.size(), 0, texture ? texture->serial() : 0, blend});
}

void PixelCompositor::addQuad(CompositeQuad q) {
    if (groups_.empty()) beginGroup(q.texture, q.blend);
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(q.x[i]) || !std::isfinite(q.y[i]) || !std::isfinite(q.u[i]) || !std::isfinite(q.v[i]))
            return;
    }
    q.serial = q.texture ? q.texture->serial() : 0;
    Entry e{q, q, q, true};
    current_.push_back(e);
    ++groups_.back().count;
}

void PixelCompositor::show(Entry& e) {
    e.shown = e.drawn;
    e.visible = !e.shown.texture || cropToContent(e.shown);
    for (int i = 0; i < 3 && e.visible; ++i) e.visible = std::isfinite(e.shown.x[i]) && std::isfinite(e.shown.y[i]);
}

void PixelCompositor::damage(const Entry& e) {
    if (!e.visible) return;
    const PixelRect r = boundsOf(e.shown, frame_.width, frame_.height);
    if (r.area() > 0) damage_.push_back(r);
}

void PixelCompositor::mergeDamage() {
    // The union of the damaged rectangles as rectangles that do not overlap,
    // band by band from the top, so that no pixel is drawn twice: within a
    // band the covered spans are merged, and a band that spans the same as
    // the one above extends its rectangles downwards.
    std::vector<int>& edges = edges_;
    std::vector<PixelRect>& out = merged_;
    std::vector<std::pair<int, int>>& spans = spans_;
    std::vector<std::pair<int, int>>& above = above_;
    edges.clear();
    out.clear();
    above.clear();
    for (const PixelRect& r : damage_) {
        edges.push_back(r.y);
        edges.push_back(r.y + r.h);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    size_t aboveFirst = 0;  // where the band above starts in `out`
    int aboveEnd = -1;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int y0 = edges[e], y1 = edges[e + 1];
        spans.clear();
        for (const PixelRect& r : damage_) {
            if (r.y <= y0 && r.y + r.h >= y1) spans.emplace_back(r.x, r.x + r.w);
        }
        std::sort(spans.begin(), spans.end());
        size_t kept = 0;
        for (size_t i = 0; i < spans.size(); ++i) {
            if (kept > 0 && spans[i].first <= spans[kept - 1].second) {
                spans[kept - 1].second = std::max(spans[kept - 1].second, spans[i].second);
            } else {
                spans[kept++] = spans[i];
            }
        }
        spans.resize(kept);
        if (spans.empty()) continue;
        if (aboveEnd == y0 && spans == above) {
            for (size_t i = aboveFirst; i < out.size(); ++i) out[i].h += y1 - y0;
        } else {
            aboveFirst = out.size();
            for (const auto& span : spans) out.push_back({span.first, y0, span.second - span.first, y1 - y0});
            above = spans;
        }
        aboveEnd = y1;
    }
    damage_.swap(out);
    long total = 0;
    for (const PixelRect& r : damage_) total += r.area();
    const long whole = long(frame_.width) * long(frame_.height);
    if (total * 5 > whole * 4) damage_.assign(1, PixelRect{0, 0, frame_.width, frame_.height});
}

void PixelCompositor::damageGroup(const std::vector<Entry>& entries, const Group& g) {
    for (size_t k = 0; k < g.count; ++k) damage(entries[g.first + k]);
}

namespace {

// The same look, corners less than `slack` pixels apart.
bool closeTo(const CompositeQuad& a, const CompositeQuad& b, float slack) {
    if (!a.looksLike(b)) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a.x[i] - b.x[i]) >= slack || std::fabs(a.y[i] - b.y[i]) >= slack) return false;
    }
    return true;
}

}  // namespace

void PixelCompositor::compareGroups(const Group& before, const Group& now) {
    // A quad that creeps (an animal squashing by two per cent over a
    // second) is drawn again only once it has moved half a pixel
    // from where it was drawn, and where it comes to rest exactly.
    constexpr float kCreep = 0.5f;
    const size_t common = std::min(before.count, now.count);
    for (size_t k = 0; k < common; ++k) {
        const Entry& a = previous_[before.first + k];
        Entry& b = current_[now.first + k];
        const bool creeping = !(b.given == a.given) && closeTo(b.given, a.drawn, kCreep);
        if (b.given == a.drawn || creeping) {
            b.drawn = a.drawn;
            b.shown = a.shown;
            b.visible = a.visible;
            continue;
        }
        show(b);
        damage(a);
        damage(b);
    }
    for (size_t k = common; k < before.count; ++k) damage(previous_[before.first + k]);
    for (size_t k = common; k < now.count; ++k) {
        show(current_[now.first + k]);
        damage(current_[now.first + k]);
    }
}

void PixelCompositor::showAndDamage(const Group& g) {
    for (size_t k = 0; k < g.count; ++k) {
        show(current_[g.first + k]);
        damage(current_[g.first + k]);
    }
}

void PixelCompositor::diffGroups() {
    // Pairs the last frame's draw calls with this frame's in order, by
    // picture and blend mode; a call that came or went (a sprite shown or
    // hidden) shifts none of the calls after it. Any pairing in order is
    // right; a close one keeps the damage small.
    constexpr size_t kLookAhead = 16;
    size_t i = 0, j = 0;
    const size_t np = previousGroups_.size(), nc = groups_.size();
    auto sameCall = [](const Group& a, const Group& b) { return a.key == b.key && a.blend == b.blend; };
    auto find = [&sameCall](const std::vector<Group>& in, size_t from, size_t end, const Group& g) {
        for (size_t k = from; k < end && k < from + kLookAhead; ++k) {
            if (sameCall(in[k], g)) return k - from;
        }
        return kLookAhead;
    };
    while (i < np && j < nc) {
        const Group& a = previousGroups_[i];
        const Group& b = groups_[j];
        if (sameCall(a, b)) {
            compareGroups(a, b);
            ++i;
            ++j;
            continue;
        }
        const size_t gone = find(previousGroups_, i + 1, np, b);  // old calls before b's match
        const size_t came = find(groups_, j + 1, nc, a);          // new calls before a's match
        if (gone < kLookAhead && gone <= came) {
            for (size_t k = 0; k <= gone; ++k) damageGroup(previous_, previousGroups_[i + k]);
            i += gone + 1;
        } else if (came < kLookAhead) {
            for (size_t k = 0; k <= came; ++k) showAndDamage(groups_[j + k]);
            j += came + 1;
        } else {
            damageGroup(previous_, a);
            showAndDamage(b);
            ++i;
            ++j;
        }
    }
    for (; i < np; ++i) damageGroup(previous_, previousGroups_[i]);
    for (; j < nc; ++j) showAndDamage(groups_[j]);
}

const std::vector<PixelRect>& PixelCompositor::compose() {
    damage_.clear();
    if (frame_.width == 0 || frame_.height == 0) {
        finishFrame();
        return damage_;
    }
    if (whole_) {
        for (Entry& e : current_) show(e);
        damage_.push_back({0, 0, frame_.width, frame_.height});
    } else {
        diffGroups();
        mergeDamage();
    }
    if (damage_.empty()) {
        finishFrame();
        return damage_;
    }
    bounds_.resize(current_.size());
    covers_.resize(current_.size());
    rasters_.clear();
    rasters_.reserve(current_.size());
    for (size_t i = 0; i < current_.size(); ++i) {
        const Entry& e = current_[i];
        bounds_[i] = e.visible ? boundsOf(e.shown, frame_.width, frame_.height) : PixelRect{};
        covers_[i] = e.visible ? opaqueCover(e.shown) : PixelRect{};
        rasters_.emplace_back(e.shown);
    }
    int bandY = -1, bandH = -1;
    for (const PixelRect& r : damage_) {
        if (r.y != bandY || r.h != bandH) {
            // The rectangles of one band share their rows: the quads that
            // reach those rows are found once for all of them.
            bandY = r.y;
            bandH = r.h;
            inBand_.clear();
            for (size_t i = 0; i < current_.size(); ++i) {
                const PixelRect& b = bounds_[i];
                if (b.y < r.y + r.h && r.y < b.y + b.h) inBand_.push_back(i);
            }
        }
        // Whatever lies under the last picture that hides the whole
        // rectangle (the background, mostly) is not drawn.
        size_t first = inBand_.size();
        while (first > 0 && !(intersect(covers_[inBand_[first - 1]], r) == r)) --first;
        if (first > 0) {
            --first;
        } else {
            for (int y = r.y; y < r.y + r.h; ++y) {
                uint32_t* row = frame_.row(y) + r.x;
                std::fill(row, row + r.w, clear_);
            }
        }
        for (size_t k = first; k < inBand_.size(); ++k) {
            const size_t i = inBand_[k];
            const PixelRect clip = intersect(r, bounds_[i]);
            if (clip.area() > 0) rasters_[i].draw(frame_, clip);
        }
    }
    whole_ = false;
    finishFrame();
    return damage_;
}

void PixelCompositor::finishFrame() {
    previous_.swap(current_);
    current_.clear();
    previousGroups_.swap(groups_);
    groups_.clear();
}

std::vector<CompositeQuad> PixelCompositor::drawnQuads() const {
    std::vector<CompositeQuad> out;
    out.reserve(previous_.size());
    for (const Entry& e : previous_) out.push_back(e.drawn);
    return out;
}

long PixelCompositor::damagedPixels() const {
    long total = 0;
    for (const PixelRect& r : damage_) total += r.area();
    return total;
}

}  // namespace engine

