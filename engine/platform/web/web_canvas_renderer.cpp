// The page's renderer without WebGL: the compositor onto a 2D canvas.
// Limitations and dependencies: web_canvas_renderer.h.
#include "engine/platform/web/web_canvas_renderer.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"
#include "engine/platform/web/web_renderer.h"

namespace engine {

static_assert(sizeof(PixelRect) == 4 * sizeof(int), "rectangles go to the page as they are");

namespace {

// What one putImageData costs beyond its pixels, in pixels: about 0.03 ms,
// the time the browser takes to copy some 8 000 pixels (measured on the
// menu, whose damage comes as 80 small rectangles a frame).
constexpr long kPutCost = 8192;

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Fewer, larger rectangles covering `rects`: one is put together with
// another wherever the pixels that adds cost less than a second put. They
// may overlap then, which puts some pixels twice, the same both times. The
// damage comes band by band from the top, so a rectangle is joined only to
// the last few boxes: a frame of hundreds of rectangles (a 2x screen) costs
// a few passes over them, not hundreds.
void mergeForPutting(const std::vector<PixelRect>& rects, std::vector<PixelRect>& boxes) {
    constexpr size_t kOpen = 8;
    boxes.clear();
    std::vector<long> covered;  // the pixels of `rects` in each box, at most its area
    for (const PixelRect& r : rects) {
        size_t best = boxes.size();
        long bestWaste = kPutCost;
        for (size_t i = boxes.size() > kOpen ? boxes.size() - kOpen : 0; i < boxes.size(); ++i) {
            const long waste = unite(boxes[i], r).area() - covered[i] - r.area();
            if (waste <= bestWaste) {
                best = i;
                bestWaste = waste;
            }
        }
        if (best == boxes.size()) {
            boxes.push_back(r);
            covered.push_back(r.area());
        } else {
            boxes[best] = unite(boxes[best], r);
            covered[best] = std::min(boxes[best].area(), covered[best] + r.area());
        }
    }
}

}  // namespace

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
    context_->framePut = 0;
    if (damage.empty()) return;
    const PixelFrame& frame = compositor_.frame();
    mergeForPutting(damage, puts_);
    if (!nz_web_canvas_show(frame.data, frame.width, frame.height, &puts_.front().x, int(puts_.size()))) {
        static bool logged = false;
        if (!logged) log(LogLevel::Error, "renderer: the canvas gives no 2D context either: the page stays blank");
        logged = true;
        return;
    }
    for (const PixelRect& r : puts_) shownPixels_ += r.area();
    context_->framePut = double(shownPixels_) / (double(frame.width) * frame.height);
}

void WebCanvasRenderer::copyOut(const PixelFrame& frame, FramePicture* out) {
    out->width = frame.width;
    out->height = frame.height;
    out->rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(out->rgba.data() + size_t(y) * size_t(frame.width) * 4, frame.row(y), size_t(frame.width) * 4);
}

Renderer::PictureFill WebCanvasRenderer::beginPicture(int width, int height) {
    if (inFrame_) return PictureFill::None;
    if (width > 0 && height > 0) {
        shotW_ = width;
        shotH_ = height;
    }
    return PictureFill::NextFrame;
}

bool WebCanvasRenderer::endPicture(FramePicture* out) {
    const int width = shotW_, height = shotH_;
    shotW_ = shotH_ = 0;
    if (width > 0) {
        const PixelFrame& shot = shot_.frame();
        if (shot.width != width || shot.height != height) return false;
        copyOut(shot, out);
        return true;
    }
    const PixelFrame& frame = compositor_.frame();
    if (!drawn_ || frame.width <= 0 || frame.height <= 0) return false;
    copyOut(frame, out);
    return true;
}

}  // namespace engine
