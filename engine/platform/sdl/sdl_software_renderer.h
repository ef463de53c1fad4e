// Renderer that composites in software into the window's own pixels and
// sends the window only the rectangles that changed.
//
// On a machine without a graphics device, OpenGL is a software rasteriser
// too, and it redraws and sends the whole frame every time. This renderer
// keeps the last frame (PixelCompositor) in the window's own pixels, redraws
// only what changed and hands SDL only those rectangles, so a screen where little moves costs
// little, and the window opens without loading an OpenGL driver. Headless
// (the offscreen video driver) it draws the same into the offscreen
// window's pixels, which tests read back.
// Limitations: those of CompositingRenderer; the window's pixels must be
// 32-bit XRGB or ARGB to be drawn into directly, any other layout is copied
// to at each frame; the inner loops use SSE2 on x86-64 and plain C++ elsewhere.
// Dependencies: SDL2 (window surface).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/render.h"
#include "engine/platform/compositor/compositing_renderer.h"

struct SDL_Window;

namespace engine {

class SdlSoftwareRenderer : public CompositingRenderer {
public:
    explicit SdlSoftwareRenderer(SDL_Window* window);

    void beginFrame(const FrameSetup& frame) override;
    // Redraws what changed and sends it to the window.
    void endFrame() override;

    // The window lost what it showed (uncovered after being hidden): the
    // next frame sends the whole kept frame again.
    void windowExposed() { showWhole_ = true; }

    // The kept frame, stretched to the size asked for.
    PictureFill beginPicture(int width, int height) override;
    bool endPicture(FramePicture* out) override;

    // Pixels sent to the window by the last frame (0: nothing changed).
    long shownPixels() const { return shownPixels_; }

private:
    void show(const std::vector<PixelRect>& rects);
    bool frameReadable() const;

    SDL_Window* window_;
    bool showWhole_ = true;
    bool drawn_ = false;
    bool direct_ = false;  // the compositor draws into the window's own pixels
    long shownPixels_ = 0;
    int pictureW_ = 0, pictureH_ = 0;  // the picture begun; 0: the frame's size
    std::vector<PixelRect> wholeFrame_;
};

}  // namespace engine
