/*
 * Turns indexed triangles into three-corner quads for a PixelCompositor, scaling design units to
 * frame pixels and flipping y. beginComposite must run first: it stores the target and the scales
 * that drawTriangles applies to each vertex. Nothing is rasterised here; the quads wait in the
 * compositor until compose().
 */
#include "engine/platform/compositor/compositing_renderer.h"

#include "engine/core/log.h"

namespace engine {

void CompositingRenderer::beginComposite(PixelCompositor& into, const FrameSetup& frame, int width, int height,
                                         uint32_t* memory, int stride) {
    const uint32_t clear = (uint32_t(frame.clearColor.r) << 16) | (uint32_t(frame.clearColor.g) << 8) | frame.clearColor.b;
    into.beginFrame(width, height, inPixelOrder(clear, order_) & 0xFFFFFFu, memory, stride);
    // The design area fills the frame, each axis on its own.
    Size design{float(width), float(height)};
    if (frame.designSize.width > 0 && frame.designSize.height > 0) design = frame.designSize;
    designH_ = design.height;
    scaleX_ = float(width) / design.width;
    scaleY_ = float(height) / design.height;
    drawing_ = &into;
    inFrame_ = true;
}

const PixelTexture* CompositingRenderer::picture(Texture* texture) { return dynamic_cast<const PixelTexture*>(texture); }

void CompositingRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                        int indexCount, BlendMode blend) {
    if (!inFrame_ || !drawing_ || vertexCount <= 0 || indexCount <= 0) return;
    const PixelTexture* pixels = nullptr;
    if (texture) {
        pixels = picture(texture);
        // Leaves before a group is opened; a quad passed on with a null texture would be filled
        // with solid colour.
        if (!pixels || pixels->getPixelsWide() <= 0 || pixels->getPixelsHigh() <= 0) return;
    }
    // One group per call, since the compositor pairs groups with the last frame's by texture and
    // blend mode.
    drawing_->beginGroup(pixels, blend);
    // Every quad the engine draws is 0 1 2 0 2 3 over corners bottom-left,
    // bottom-right, top-right, top-left of its picture.
    for (int q = 0; q + 6 <= indexCount; q += 6) {
        const int* k = indices + q;
        bool valid = k[3] == k[0] && k[4] == k[2];
        for (int i = 0; i < 6 && valid; ++i) valid = k[i] >= 0 && k[i] < vertexCount;
        if (!valid) {
            static bool logged = false;
            if (!logged) log(LogLevel::Warning, "renderer: triangles that do not make a quad are not drawn");
            logged = true;
            continue;
        }
        // Three corners fix a parallelogram, so the position of k[1] is never used.
        const Vertex* corner[3] = {&vertices[k[5]], &vertices[k[2]], &vertices[k[0]]};  // TL, TR, BL
        CompositeQuad quad;
        quad.texture = pixels;
        quad.blend = blend;
        for (int i = 0; i < 3; ++i) {
            quad.x[i] = corner[i]->position.x * scaleX_;
            // With a design height of 320 and a scale of 2, y = 300 lands on row 40.
            quad.y[i] = (designH_ - corner[i]->position.y) * scaleY_;
            quad.u[i] = corner[i]->uv.x;
            quad.v[i] = corner[i]->uv.y;
        }
        // The top-left vertex colours the whole quad; the other vertices' colours are ignored.
        const Color4B& c = corner[0]->color;
        quad.color = inPixelOrder((uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b),
                                  order_);
        drawing_->addQuad(quad);
    }
}

}  // namespace engine
