// The page's renderer without WebGL: the compositor onto a 2D canvas.
// Limitations and dependencies: web_canvas_renderer.h.
#include "engine/platform/web/web_canvas_renderer.h"

#include <emscripten/html5.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"
#include "engine/platform/web/web_renderer.h"

namespace engine {

static_assert(sizeof(PixelRect) == 4 * sizeof(int), "rectangles go to the page as they are");

RefPtr<PixelTexture> canvasPicture(const uint8_t* premultiplied, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    // R G B A bytes are the frame's words as they are (PixelOrder::Rgba).
    return RefPtr<PixelTexture>::adopt(new PixelTexture(w, h, [=](uint32_t* first, size_t stride) {
        for (int y = 0; y < h; ++y)
            std::memcpy(first + size_t(y) * stride, premultiplied + size_t(y) * size_t(w) * 4, size_t(w) * 4);
        return true;
    }));
}

WebCanvasRenderer::WebCanvasRenderer(std::shared_ptr<WebGlContext> context)
    : CompositingRenderer(PixelOrder::Rgba), context_(std::move(context)) {}

const PixelTexture* WebCanvasRenderer::picture(Texture* texture) {
    if (auto* web = dynamic_cast<WebTexture*>(texture)) return web->picture();
    return CompositingRenderer::picture(texture);
}

void WebCanvasRenderer::beginFrame(const FrameSetup& frame) {
    inFrame_ = false;
    if (shotW_ > 0) {
        beginComposite(shot_, frame, shotW_, shotH_);
        return;
    }
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(context_->canvas.c_str(), &w, &h);
    if (w <= 0 || h <= 0) return;
    beginComposite(compositor_, frame, w, h);
}

void WebCanvasRenderer::endFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    if (shotW_ > 0) {
        shot_.compose();
        return;
    }
    const std::vector<PixelRect>& damage = compositor_.compose();
    drawn_ = true;
    shownPixels_ = 0;
    if (damage.empty()) return;
    const PixelFrame& frame = compositor_.frame();
    if (!nz_web_canvas_show(frame.data, frame.width, frame.height, &damage.front().x, int(damage.size()))) {
        static bool logged = false;
        if (!logged) log(LogLevel::Error, "renderer: the canvas gives no 2D context either: the page stays blank");
        logged = true;
        return;
    }
    for (const PixelRect& r : damage) shownPixels_ += r.area();
}

void WebCanvasRenderer::copyOut(const PixelFrame& frame, std::vector<uint8_t>* rgba) {
    rgba->resize(size_t(frame.width) * size_t(frame.height) * 4);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(rgba->data() + size_t(y) * size_t(frame.width) * 4, frame.row(y), size_t(frame.width) * 4);
}

bool WebCanvasRenderer::readFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
    if (inFrame_ || !redraw_) return false;
    redraw_();
    const PixelFrame& frame = compositor_.frame();
    if (!drawn_ || frame.width <= 0 || frame.height <= 0) return false;
    copyOut(frame, rgba);
    *width = frame.width;
    *height = frame.height;
    return true;
}

bool WebCanvasRenderer::readScreenshot(std::vector<uint8_t>* rgba, int width, int height) {
    if (inFrame_ || !redraw_ || width <= 0 || height <= 0) return false;
    shotW_ = width;
    shotH_ = height;
    redraw_();
    shotW_ = shotH_ = 0;
    const PixelFrame& frame = shot_.frame();
    if (frame.width != width || frame.height != height) return false;
    copyOut(frame, rgba);
    return true;
}

}  // namespace engine
