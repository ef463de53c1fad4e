// What a renderer on the software compositor does whatever the frame's pixels
// are shown by: the engine's triangles turned into the compositor's quads,
// in frame pixels (y down), with the design area stretched onto the frame.
//
// A platform's software renderer derives from it, starts each frame with
// beginComposite (the frame's size, and its memory when the pixels live
// elsewhere) and shows the rectangles compose() returns its own way.
// Limitations: quads only (every node the engine draws is one; other
// triangles are dropped with one log line).
// Dependencies: none beyond the compositor.
#pragma once

#include <cstdint>

#include "engine/core/render.h"
#include "engine/platform/compositor/pixel_compositor.h"

namespace engine {

// How a frame's 32-bit words hold their channels.
enum class PixelOrder {
    Argb,  // 0xAARRGGBB (SDL's XRGB window surfaces)
    Rgba,  // R, G, B, A bytes in memory on a little-endian machine (a browser's ImageData)
};

// `c` (0xAARRGGBB) in `order`. The compositor treats the three colours
// alike, so pictures and frames in either order come out right as long as
// the tints and the clear colour are given in the same order.
inline uint32_t inPixelOrder(uint32_t c, PixelOrder order) {
    if (order == PixelOrder::Argb) return c;
    return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

class CompositingRenderer : public Renderer {
public:
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       BlendMode blend) override;

    const PixelCompositor& compositor() const { return compositor_; }

protected:
    explicit CompositingRenderer(PixelOrder order) : order_(order) {}
    // Starts `into`'s frame of width x height pixels for `frame` (kept in
    // `memory`, rows `stride` pixels apart, when given); drawTriangles then
    // draws into it until the next begin.
    void beginComposite(PixelCompositor& into, const FrameSetup& frame, int width, int height,
                        uint32_t* memory = nullptr, int stride = 0);
    // The pixels `texture` draws with; null draws nothing (a texture with
    // no pixels, an empty label's size holder, or one of another renderer).
    virtual const PixelTexture* picture(Texture* texture);

    PixelCompositor compositor_;
    bool inFrame_ = false;

private:
    PixelOrder order_;
    PixelCompositor* drawing_ = nullptr;
    float designH_ = 0, scaleX_ = 1, scaleY_ = 1;
};

}  // namespace engine
