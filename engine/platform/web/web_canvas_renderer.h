// Renderer of the browser page where there is no WebGL (a browser or a
// machine without it, or a context lost for good): the software compositor
// draws into a frame in the program's own memory, and the rectangles that
// changed go onto the canvas through its 2D context (putImageData), joined
// into fewer, larger ones where a put costs more than the pixels it saves.
//
// The frame's words are R G B A bytes, as the browser's ImageData holds
// them, so pictures and the frame go to the page without a conversion.
// Pictures made before the renderer was chosen (WebGlContext) hand their
// waiting pixels over on first use. A screenshot is drawn by a compositor
// of its own, at the size asked for, so the canvas's frame is left as shown.
// Limitations: those of CompositingRenderer; bilinear sampling everywhere
// (the placeholder's squares are smoothed where WebGL keeps them sharp);
// the plain C++ loops of the compositor (no SIMD in the page).
// Dependencies: the compositor, web_canvas2d.js (Canvas 2D), html5.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/compositor/compositing_renderer.h"

namespace engine {

struct WebGlContext;

// The compositor's picture of `w` x `h` premultiplied R G B A pixels, rows
// from the top; null when it has no pixels.
RefPtr<PixelTexture> canvasPicture(const uint8_t* premultiplied, int w, int h);

class WebCanvasRenderer : public CompositingRenderer {
public:
    explicit WebCanvasRenderer(std::shared_ptr<WebGlContext> context);

    void beginFrame(const FrameSetup& frame) override;
    // Redraws what changed and puts it onto the canvas.
    void endFrame() override;

    // Every picture is a frame drawn again for it: an unattended page draws
    // only the last frame of each slice, so the kept frame may be behind the
    // scene. At the frame's size into the kept frame (and onto the canvas),
    // at another by a compositor of its own.
    PictureFill beginPicture(int width, int height) override;
    bool endPicture(FramePicture* out) override;
    // Pixels put onto the canvas by the last frame (0: nothing changed).
    long shownPixels() const { return shownPixels_; }

protected:
    const PixelTexture* picture(Texture* texture) override;

private:
    static void copyOut(const PixelFrame& frame, FramePicture* out);

    std::shared_ptr<WebGlContext> context_;
    PixelCompositor shot_;
    int shotW_ = 0, shotH_ = 0;  // while a screenshot is drawn
    bool drawn_ = false;
    long shownPixels_ = 0;
    std::vector<PixelRect> puts_;  // the damage, as put onto the canvas
};

}  // namespace engine
