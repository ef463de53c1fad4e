/*
 * Composites each frame in memory and sends the window only the rectangles that changed.
 * beginFrame picks where the compositor draws, the window surface itself or a frame apart from it,
 * and endFrame composes and passes the damage to show, which copies if needed and updates the
 * window. showWhole_ carries a failed or outdated update over to the next frame, which then sends
 * everything. beginPicture and endPicture read the kept frame back as RGBA, between frames and
 * once one has been drawn.
 */
#include "engine/platform/sdl/sdl_software_renderer.h"

#include <cstddef>
#include <cstring>

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

namespace {


// The kept frame as an SDL surface (no copy). Alpha is ignored: the frame is opaque.
SDL_Surface* wrapFrame(const PixelFrame& frame) {
    // SDL takes the pitch in bytes while the stride counts pixels: 800 becomes 3200. The caller
    // frees the surface; the pixels stay where they are.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.data), frame.width, frame.height, 32,
                                              frame.stride * 4, SDL_PIXELFORMAT_RGB888);
}

// show() passes an array of PixelRect to SDL by a cast, which needs both types to have the same
// size and layout.
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect) && offsetof(PixelRect, h) == offsetof(SDL_Rect, h),
              "rectangles go to SDL as they are");

}  // namespace

SdlSoftwareRenderer::SdlSoftwareRenderer(SDL_Window* window) : CompositingRenderer(PixelOrder::Argb), window_(window) {}

void SdlSoftwareRenderer::beginFrame(const FrameSetup& frame) {
    // Cleared before anything can fail, so that endFrame does nothing when there is no surface.
    inFrame_ = false;
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface) {
        static bool logged = false;
        if (!logged) log(LogLevel::Error, "renderer: the window has no pixels to draw into (%s)", SDL_GetError());
        logged = true;
        return;
    }
    // Drawn straight into the window's pixels where they are laid out as ours.
    const Uint32 format = surface->format->format;
    // The stride is handed over in 32-bit pixels, so a pitch that is no multiple of 4 rules out
    // drawing directly.
    direct_ = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(surface) &&
              surface->pitch % 4 == 0;
    if (direct_) {
        beginComposite(compositor_, frame, surface->w, surface->h, static_cast<uint32_t*>(surface->pixels),
                       surface->pitch / 4);
    } else {
        beginComposite(compositor_, frame, surface->w, surface->h);
    }
}

void SdlSoftwareRenderer::endFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    const std::vector<PixelRect>& damage = compositor_.compose();
    drawn_ = true;
    const PixelFrame& frame = compositor_.frame();
    // show() clears showWhole_ only once SDL has accepted the update, so a failed one is followed
    // by a full one.
    if (showWhole_) {
        wholeFrame_.assign(1, PixelRect{0, 0, frame.width, frame.height});
        show(wholeFrame_);
    } else {
        show(damage);
    }
}

void SdlSoftwareRenderer::show(const std::vector<PixelRect>& rects) {
    shownPixels_ = 0;
    if (rects.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const PixelFrame& frame = compositor_.frame();
    if (!surface || surface->w != frame.width || surface->h != frame.height) {
        // Resized since the frame began: the next frame is drawn at the new size.
        showWhole_ = true;
        return;
    }
    const bool drawnThere = direct_ && frame.data == surface->pixels;
    // A null source means the pixels are already in the window's surface and only the update
    // remains.
    SDL_Surface* source = drawnThere ? nullptr : wrapFrame(frame);
    for (const PixelRect& r : rects) {
        if (source) {
            SDL_Rect from{r.x, r.y, r.w, r.h}, to = from;
            SDL_BlitSurface(source, &from, surface, &to);
        }
        shownPixels_ += r.area();
    }
    if (source) SDL_FreeSurface(source);
    if (SDL_UpdateWindowSurfaceRects(window_, reinterpret_cast<const SDL_Rect*>(rects.data()), int(rects.size())) != 0) {
        static bool logged = false;
        if (!logged) log(LogLevel::Warning, "renderer: the window was not updated (%s)", SDL_GetError());
        logged = true;
        showWhole_ = true;
        return;
    }
    showWhole_ = false;
}

bool SdlSoftwareRenderer::frameReadable() const {
    const PixelFrame& frame = compositor_.frame();
    if (!drawn_ || inFrame_ || frame.width == 0 || frame.height == 0) return false;
    if (!direct_) return true;
    // The window's pixels go when it is resized; the frame went with them.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface && surface->pixels == frame.data;
}

Renderer::PictureFill SdlSoftwareRenderer::beginPicture(int width, int height) {
    // One size of zero or less clears both, so endPicture need test only the width: 320 by 0 is
    // stored as 0 by 0 and gives the frame's own size.
    pictureW_ = width > 0 && height > 0 ? width : 0;
    pictureH_ = width > 0 && height > 0 ? height : 0;
    return frameReadable() ? PictureFill::KeptFrame : PictureFill::None;
}

bool SdlSoftwareRenderer::endPicture(FramePicture* out) {
    // Checked again, as the window may have been resized since beginPicture.
    if (!frameReadable()) return false;
    const PixelFrame& frame = compositor_.frame();
    if (pictureW_ == 0) {
        out->width = frame.width;
        out->height = frame.height;
        out->rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
        return SDL_ConvertPixels(frame.width, frame.height, SDL_PIXELFORMAT_RGB888, frame.data, frame.stride * 4,
                                 SDL_PIXELFORMAT_RGBA32, out->rgba.data(), frame.width * 4) == 0;
    }
    const int width = pictureW_, height = pictureH_;
    SDL_Surface* source = wrapFrame(frame);
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* rgba = nullptr;
    bool ok = source && sized;
    if (ok) {
        // Equal sizes are copied exactly; others are stretched with linear filtering, which SDL
        // does only between 32-bit surfaces of one format, hence the format of the sized surface.
        ok = frame.width == width && frame.height == height
                 ? SDL_BlitSurface(source, nullptr, sized, nullptr) == 0
                 : SDL_SoftStretchLinear(source, nullptr, sized, nullptr) == 0;
    }
    if (ok) ok = (rgba = SDL_ConvertSurfaceFormat(sized, SDL_PIXELFORMAT_RGBA32, 0)) != nullptr;
    if (ok) {
        out->width = width;
        out->height = height;
        out->rgba.resize(size_t(width) * size_t(height) * 4);
        // Row by row, because SDL may pad the rows of a surface while the picture's rows are
        // packed at width * 4 bytes.
        for (int y = 0; y < height; ++y)
            std::memcpy(out->rgba.data() + size_t(y) * size_t(width) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(width) * 4);
    } else {
        log(LogLevel::Warning, "renderer: no %dx%d picture (%s)", width, height, SDL_GetError());
    }
    if (rgba) SDL_FreeSurface(rgba);
    if (sized) SDL_FreeSurface(sized);
    if (source) SDL_FreeSurface(source);
    return ok;
}

}  // namespace engine
