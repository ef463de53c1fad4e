// Software compositing of textured quads into a kept frame, redrawing only
// what changed since the last frame.
//
// Each frame the renderer hands over its quads in drawing order, grouped by
// draw call. The compositor pairs the calls with the last frame's, in order
// and by picture, and compares paired calls quad by quad: a quad that moved,
// changed picture, colour or blend mode damages the pixels it covered and
// the pixels it covers now; a quad or a call that came or went damages its
// own. Only the damaged rectangles are cleared and drawn again (every quad
// that touches them, in order), so pixels outside them are exactly what a
// full redraw would give. A quad that creeps is drawn again only once it has
// moved half a pixel (and where it comes to rest), and each quad
// is cut down to the part of its picture that is not clear.
//
// Pixels are 0xAARRGGBB words with premultiplied alpha. Sampling is bilinear
// with the edge texels repeated (as a clamped texture on a graphics card);
// blending is "over" (premultiplied) or additive; a fully opaque picture
// drawn fully opaque is copied. Pictures are kept as `PixelTexture`s.
// No SDL here: the window side is SdlSoftwareRenderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/render.h"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    long area() const { return long(w) * long(h); }
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// A picture in the layout a PixelTexture keeps, and what it found out about
// its pixels. Making one touches nothing shared, so it may be made on any
// thread; the texture then takes its memory over without a copy.
struct PixelPicture {
    int width = 0, height = 0;  // 0 x 0: no pixels
    // (width + 2) x (height + 2) texels: the rows inside a border of
    // repeated edge texels.
    std::vector<uint32_t> bordered;
    bool opaque = false;
    PixelRect content;
    // `writeRows` as for PixelTexture's constructor.
    static PixelPicture write(int width, int height, const std::function<bool(uint32_t* first, size_t stride)>& writeRows);
};

// A picture for the compositor: premultiplied 0xAARRGGBB, rows from the top.
class PixelTexture : public Texture {
public:
    explicit PixelTexture(PixelPicture picture);
    // `pixels` holds width * height words.
    PixelTexture(int width, int height, std::vector<uint32_t> pixels);
    // `writeRows` writes the premultiplied rows into the picture's own
    // memory: the first pixel and the words from one row to the next. When
    // it fails the picture has no pixels (0 x 0).
    PixelTexture(int width, int height, const std::function<bool(uint32_t* first, size_t stride)>& writeRows);
    int getPixelsWide() const override { return w_; }
    int getPixelsHigh() const override { return h_; }
    // The first pixel; rows are stride() apart, and a border of repeated
    // edge texels lies around them (texels -1 and w, rows -1 and h).
    const uint32_t* pixels() const { return bordered_.data() + stride() + 1; }
    int stride() const { return w_ + 2; }
    // Every pixel has alpha 255.
    bool isOpaque() const { return opaque_; }
    // The texels with any alpha and a clear texel round them; empty when
    // the whole picture is clear.
    const PixelRect& content() const { return content_; }
    // Unique for the life of the process: a new picture made where an old
    // one was freed still counts as a change.
    uint64_t serial() const { return serial_; }

private:
    int w_, h_;
    std::vector<uint32_t> bordered_;
    bool opaque_ = false;
    PixelRect content_;
    uint64_t serial_;
};

// The frame the compositor keeps between frames: in memory of its own, or
// in someone else's (a window's pixels), rows from the top.
struct PixelFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // the own memory; empty when the frame lies elsewhere
    uint32_t* data = nullptr;      // the first pixel
    int stride = 0;                // pixels from the start of one row to the next
    PixelFrame() = default;
    // A copy of a frame of its own has memory of its own.
    PixelFrame(const PixelFrame& other);
    PixelFrame& operator=(const PixelFrame& other);
    PixelFrame(PixelFrame&&) = default;
    PixelFrame& operator=(PixelFrame&&) = default;
    // A frame of its own filled with `fill`.
    static PixelFrame owned(int width, int height, uint32_t fill);
    uint32_t* row(int y) { return data + ptrdiff_t(y) * stride; }
    const uint32_t* row(int y) const { return data + ptrdiff_t(y) * stride; }
    uint32_t at(int x, int y) const { return row(y)[x]; }
};

// One quad in frame pixels (y down): its top-left, top-right and
// bottom-left corners with their texture coordinates (0..1); the fourth
// corner completes the parallelogram.
struct CompositeQuad {
    const PixelTexture* texture = nullptr;  // null: a plain colour
    uint64_t serial = 0;                    // the texture's serial
    float x[3] = {}, y[3] = {};
    float u[3] = {}, v[3] = {};
    uint32_t color = 0xFFFFFFFF;  // 0xAARRGGBB, not premultiplied
    BlendMode blend = BlendMode::Alpha;
    // Same picture, colour, blend mode and texture coordinates.
    bool looksLike(const CompositeQuad& o) const;
    bool operator==(const CompositeQuad& o) const;
};

// A quad made ready to draw: what its rows need, worked out once.
class QuadRaster {
public:
    explicit QuadRaster(const CompositeQuad& q);
    // Draws the quad into `frame`, only inside `clip` (which must lie in
    // the frame). A pixel comes out the same whatever the clip.
    void draw(PixelFrame& frame, const PixelRect& clip) const;

private:
    CompositeQuad quad_;
    bool drawable_ = false;
    double s0_ = 0, dsdx_ = 0, dsdy_ = 0, t0_ = 0, dtdx_ = 0, dtdy_ = 0, invS_ = 0, invT_ = 0;
    double U0_ = 0, dUdx_ = 0, dUdy_ = 0, V0_ = 0, dVdx_ = 0, dVdy_ = 0;
    int64_t stepU_ = 0, stepV_ = 0;  // 16.16 texels a pixel
    uint32_t tint_[4] = {};
    bool tinted_ = false, copy_ = false;
    uint32_t solid_ = 0;
};

// x * f / 255, rounded, for bytes.
inline uint32_t mul8(uint32_t x, uint32_t f) {
    const uint32_t t = x * f + 128;
    return (t + (t >> 8)) >> 8;
}

// 0xAARRGGBB with each colour multiplied by the alpha.
inline uint32_t premultipliedPixel(uint32_t c) {
    const uint32_t a = c >> 24;
    return (a << 24) | (mul8((c >> 16) & 0xFF, a) << 16) | (mul8((c >> 8) & 0xFF, a) << 8) | mul8(c & 0xFF, a);
}

// Draws `q` into `frame`, only inside `clip` (which must lie in the frame).
// Sampling and blending run on SSE2 lanes where the compiler has them, else
// (or with NZ_COMPOSITOR_SCALAR) in plain C++: compositorLanes() says which.
const char* compositorLanes();
void compositeQuad(PixelFrame& frame, const CompositeQuad& q, const PixelRect& clip);

class PixelCompositor {
public:
    // Starts a frame of `width` x `height` pixels cleared to `clear`
    // (0xRRGGBB), kept in `memory` (rows `stride` pixels apart) when given,
    // in memory of its own when not. Another size or memory than the last
    // frame's redraws everything.
    void beginFrame(int width, int height, uint32_t clear, uint32_t* memory = nullptr, int stride = 0);
    // Starts the quads of one draw call (one node), which are compared with
    // the last frame's call of the same picture and blend mode.
    void beginGroup(const PixelTexture* texture, BlendMode blend);
    // Without a group, one is begun. A quad with a corner not a number is dropped.
    void addQuad(CompositeQuad q);
    // Redraws the damaged part of the kept frame and returns the damaged
    // rectangles (empty when nothing changed).
    const std::vector<PixelRect>& compose();

    const PixelFrame& frame() const { return frame_; }
    // The last composed frame's quads where they were drawn: a quad that
    // creeps stays where it was until it has moved far enough to show.
    std::vector<CompositeQuad> drawnQuads() const;
    long damagedPixels() const;

private:
    struct Group {
        size_t first, count;
        uint64_t key;  // the picture's serial
        BlendMode blend;
    };
    // Shrinks the quad to the part of its picture that shows; false when
    // nothing shows.
    static bool cropToContent(CompositeQuad& q);
    struct Entry {
        CompositeQuad given;  // as the renderer handed it over
        CompositeQuad drawn;  // where it is drawn (the last frame's while it creeps)
        CompositeQuad shown;  // drawn, cut to what shows
        bool visible;         // anything of the picture shows
    };
    static void show(Entry& e);
    void damage(const Entry& e);
    void damageGroup(const std::vector<Entry>& entries, const Group& g);
    void showAndDamage(const Group& g);
    void compareGroups(const Group& before, const Group& now);
    void diffGroups();
    void mergeDamage();
    void finishFrame();

    PixelFrame frame_;
    uint32_t clear_ = 0;
    bool whole_ = true;
    std::vector<Entry> previous_, current_;
    std::vector<PixelRect> damage_;
    std::vector<Group> previousGroups_, groups_;
    std::vector<PixelRect> bounds_, covers_;
    std::vector<QuadRaster> rasters_;
    std::vector<size_t> inBand_;
    // mergeDamage()'s own, kept from frame to frame.
    std::vector<int> edges_;
    std::vector<PixelRect> merged_;
    std::vector<std::pair<int, int>> spans_, above_;
};

}  // namespace engine
