// Renderer on SDL_Renderer: triangles through SDL_RenderGeometry.
//
// Platform: any SDL2 video driver (desktop window, or the offscreen driver
// whose OpenGL comes through EGL). Headless, every frame is drawn into a
// target texture of the output size, so the last frame can be read back. A
// window is drawn straight into its back buffer: on a software rasteriser the
// extra full-frame copy costs as much as a screen of sprites. The first
// read-back asked of a window switches it to the target texture for good.
// Pictures without an alpha channel (the backgrounds) are drawn without
// blending while the node is fully opaque: blending reads every pixel back.
// Limitations: no clipping, no shaders; two blend modes (alpha, additive).
// Dependencies: SDL2.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/render.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

// The design area a frame of frameW x frameH pixels shows: the setup's
// design size, or the frame's own size when it has none.
Size designAreaFor(const FrameSetup& frame, int frameW, int frameH);

// The SDL renderer shared by every texture made from it. When the platform
// goes it destroys the renderer (which frees every texture made from it) and
// clears `renderer`, so textures still held by nodes do not free twice.
struct SdlRenderContext {
    SDL_Renderer* renderer = nullptr;
    // No SDL renderer: pictures are made for the software compositor.
    bool software = false;
};

class SdlTexture : public Texture {
public:
    // Takes ownership of `texture`.
    SdlTexture(std::shared_ptr<SdlRenderContext> context, SDL_Texture* texture, int width, int height);
    ~SdlTexture() override;
    int getPixelsWide() const override { return w_; }
    int getPixelsHigh() const override { return h_; }
    SDL_Texture* raw() const { return context_->renderer ? texture_ : nullptr; }
    // Every pixel is opaque (the picture has no alpha channel).
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

private:
    std::shared_ptr<SdlRenderContext> context_;
    SDL_Texture* texture_;
    int w_, h_;
    bool opaque_ = false;
};

class SdlRenderer : public Renderer {
public:
    // `window` is presented to unless `headless`.
    SdlRenderer(std::shared_ptr<SdlRenderContext> context, SDL_Window* window, bool headless);
    ~SdlRenderer() override;

    void beginFrame(const FrameSetup& frame) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       BlendMode blend) override;
    // Draws what is batched and shows the frame (on a window).
    void endFrame() override;
    void present();

    // The last frame, scaled to the size asked for. A window drawn straight
    // into keeps no frame: its first picture switches it to the target
    // texture for good, and has the engine draw the frame again there.
    PictureFill beginPicture(int width, int height) override;
    bool endPicture(FramePicture* out) override;

    // Size of the frame target in pixels.
    int outputWidth() const { return targetW_; }
    int outputHeight() const { return targetH_; }
    // SDL_RenderGeometry calls of the last frame (batching makes this
    // smaller than the number of drawTriangles calls).
    long geometryCalls() const { return lastGeometryCalls_; }
    long drawCalls() const { return lastDrawCalls_; }
    // Seconds the last headless frame waited for the driver to catch up
    // with older frames (rasterising, not this frame's own work).
    double driverWait() const { return lastDriverWait_; }

private:
    void flush();
    void flushAsQuads();
    bool ensureTarget();
    bool windowOutputSize(int* w, int* h);
    bool ensureWindowOutput();
    void boundBacklog();

    std::shared_ptr<SdlRenderContext> context_;
    bool headless_;
    bool direct_;  // drawing into the window's back buffer, no target texture
    bool drawn_ = false;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    bool inFrame_ = false;
    int pictureW_ = 0, pictureH_ = 0;  // the picture begun; 0: the frame's size

    // Design units to target pixels.
    float designH_ = 0, scaleX_ = 1, scaleY_ = 1;

    // The batch: consecutive calls with one texture and one blend mode.
    std::vector<float> xy_;
    std::vector<unsigned char> rgba_;  // 4 bytes a vertex, laid out as SDL_Color
    std::vector<float> uv_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    // SDL's software renderer crashes in its textured triangles; there each
    // quad is copied as a rotated rectangle instead (no skew).
    bool quadsOnly_ = false;
    int batchBlend_ = 0;  // SDL_BlendMode
    long geometryCalls_ = 0, drawCalls_ = 0;
    long lastGeometryCalls_ = 0, lastDrawCalls_ = 0;

    static constexpr int kBacklog = 3;
    void* fences_[kBacklog] = {};
    unsigned fenceAt_ = 0;
    bool syncLookedUp_ = false;
    void* fenceSync_ = nullptr;
    void* clientWaitSync_ = nullptr;
    void* deleteSync_ = nullptr;
    double lastDriverWait_ = 0;
};

}  // namespace engine
