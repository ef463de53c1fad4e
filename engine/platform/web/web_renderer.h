// Renderer on WebGL 1 (emscripten's GLES2 API): the page's canvas. Where the
// browser gives no WebGL it hands every frame to WebCanvasRenderer (the
// software compositor onto the canvas's 2D context), chosen with the first
// frame: the moment the context is asked for.
//
// Every triangle the engine draws goes, corner by corner, into one vertex
// buffer refilled each frame with its colour and opacity baked into the
// vertex colours; a batch is drawn whenever the picture or the blend mode
// changes, and the context's state is set only where a frame changes it.
// Pictures are premultiplied on upload, so alpha blending is (one, one minus
// source alpha) and additive particles are (one, one). The design area is
// stretched onto the whole canvas, each axis on its own, as on the desktop.
// Limitations: a frame holds 262 144 corners before it draws what it has; no
// clipping; a lost WebGL context is not rebuilt: the page reloads once the
// browser gives it back, or without WebGL when it does not (web_page.js).
// Dependencies: emscripten's libGL (WebGL through GLES2) and html5.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/render.h"
#include "engine/platform/web/web_canvas_renderer.h"

namespace engine {

// The page's WebGL context, made on first use: the first frame, a read-back,
// or a picture made once it exists. A browser that has only just started
// makes its first context slowly (its graphics process is still starting),
// so the game builds its first screen before asking for one; the pictures
// made until then wait in memory and go up to WebGL with the first frame.
// When the platform goes it sets `gone`, so textures still held by nodes do
// not touch a dead context and none is made again.
struct WebGlContext {
    std::string canvas;  // the canvas's selector
    int handle = 0;      // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE, once made
    bool alive = false;  // made, and not yet let go
    bool refused = false;  // asked for once and not given (logged then)
    bool gone = false;
    int maxTextureSize = 0;  // GL_MAX_TEXTURE_SIZE, read when made
    // No WebGL: the page draws through the software compositor, and
    // pictures are made for it.
    bool canvas2d = false;
    // Counts the canvas's resizes: its drawing buffer changes only with them.
    int resizes = 0;
    // What the last frame drew, for the page's benchmark: its WebGL draws,
    // or without WebGL the share of the canvas it put (0..1).
    int frameDraws = 0;
    double framePut = 0;
};

// Makes the context current, making it first if it is not made yet (or
// taking the one openWebGlAhead made on its canvas); false when there is none.
bool makeContextCurrent(WebGlContext& context);

// Makes the WebGL context of `canvas` now, for the first renderer on it to
// take (WebPlatform::openGraphicsAhead). Nothing where it is not given.
void openWebGlAhead(const std::string& canvas);

// A picture the page holds for the program (web_pictures.js): its number.
struct HeldPicture {
    int number = 0;
};

class WebTexture : public Texture {
public:
    // A texture already in WebGL (takes ownership of the GL texture `id`).
    WebTexture(std::shared_ptr<WebGlContext> context, unsigned id, int width, int height);
    // One whose premultiplied pixels (width x height x 4 bytes) go up to
    // WebGL when first drawn.
    WebTexture(std::shared_ptr<WebGlContext> context, std::unique_ptr<uint8_t[]> premultiplied, int width, int height,
               bool nearest);
    // The same with pixels the page holds (it lets go of them when the
    // texture does, if they never went up).
    WebTexture(std::shared_ptr<WebGlContext> context, HeldPicture held, int width, int height);
    ~WebTexture() override;
    int getPixelsWide() const override { return w_; }
    int getPixelsHigh() const override { return h_; }
    // The GL texture, uploaded now if it was waiting; 0: none.
    unsigned id();
    // The compositor's picture of the pixels that were waiting for WebGL
    // when the page turned out to have none; null: none.
    const PixelTexture* picture();

private:
    // Lets the page let go of the pixels it holds for this texture, if any.
    void releaseHeld();

    std::shared_ptr<WebGlContext> context_;
    unsigned id_ = 0;
    int w_, h_;
    std::unique_ptr<uint8_t[]> waiting_;
    HeldPicture held_;  // waiting in the page instead
    bool nearest_ = false;
    RefPtr<PixelTexture> picture_;
};

// A texture of `w` x `h` premultiplied R G B A pixels (rows from the top);
// null when WebGL refuses it. `nearest`: no smoothing (the placeholder's
// squares). Without WebGL, the compositor's picture.
RefPtr<Texture> makeWebTexture(const std::shared_ptr<WebGlContext>& context, const uint8_t* premultiplied, int w,
                               int h, bool nearest = false);
// The same from pixels it may keep (w x h x 4 bytes): no copy while they
// wait for the context.
RefPtr<Texture> makeWebTexture(const std::shared_ptr<WebGlContext>& context, std::unique_ptr<uint8_t[]> premultiplied,
                               int w, int h, bool nearest = false);
// The same from a picture the page holds, which it lets go of: at once into
// WebGL, or waiting there for the first frame.
RefPtr<Texture> makeWebTexture(const std::shared_ptr<WebGlContext>& context, HeldPicture held, int w, int h);
// Multiplies each colour by its alpha, in place.
void premultiplyPixels(uint8_t* rgba, size_t pixelCount);

class WebRenderer : public Renderer {
public:
    explicit WebRenderer(std::shared_ptr<WebGlContext> context);
    ~WebRenderer() override;

    void beginFrame(const FrameSetup& frame) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       BlendMode blend) override;
    void endFrame() override;

    // Every picture is a frame drawn again for it, a browser keeps no back
    // buffer once it has shown a frame: at the frame's size onto the canvas,
    // at another into a framebuffer of that size.
    PictureFill beginPicture(int width, int height) override;
    bool endPicture(FramePicture* out) override;
    // Sets WebGL up on first use (making the context); false without it.
    bool ready();
    // Set when the page has no WebGL: every frame goes through it.
    WebCanvasRenderer* canvasRenderer() const { return canvas_.get(); }
    // Draw calls the engine made, and batches sent to GL, in the last frame.
    int lastDrawCalls() const { return lastDrawCalls_; }
    int lastBatches() const { return lastBatches_; }

private:
    struct GlVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    bool setUp();
    // Draws through the compositor from now on.
    void startCanvas();
    // Chooses the renderer if it is not chosen yet; true: the canvas's.
    bool onCanvas();
    // Draws what the frame has gathered: its vertices go to WebGL at once,
    // then each batch is one draw of its share.
    void flush();
    void bindFramebuffer(unsigned framebuffer);
    // Reads the bound framebuffer's w x h pixels, rows from the top.
    static void readPixels(int w, int h, std::vector<uint8_t>* rgba);

    std::shared_ptr<WebGlContext> context_;
    std::unique_ptr<WebCanvasRenderer> canvas_;
    unsigned program_ = 0, vertexBuffer_ = 0, white_ = 0;
    int scaleLocation_ = -1;
    // A run of the gathered vertices drawn with one texture and blend mode.
    struct Batch {
        unsigned texture;
        BlendMode blend;
        size_t first, count;  // in vertices_
    };
    static constexpr size_t kMaxFrameVertices = size_t(1) << 18;
    std::vector<GlVertex> vertices_;
    std::vector<Batch> batchList_;
    // The context's state as the last frame left it (-1, empty: not set yet).
    struct Applied {
        unsigned framebuffer = 0;
        int viewportW = -1, viewportH = -1;
        std::optional<Color3B> clearColor;
        float designW = -1, designH = -1;
        int blend = -1;
    } applied_;
    bool setUpTried_ = false;
    int targetW_ = 0, targetH_ = 0;
    // The canvas's drawing buffer, as read after the canvas's last resize.
    int bufferW_ = 0, bufferH_ = 0, bufferAtResize_ = -1;
    bool inFrame_ = false;
    // The frame goes into this framebuffer instead of the canvas (screenshots).
    unsigned target_ = 0;
    unsigned shotFramebuffer_ = 0, shotTexture_ = 0;
    int shotW_ = 0, shotH_ = 0;
    int drawCalls_ = 0, batches_ = 0, lastDrawCalls_ = 0, lastBatches_ = 0;
};

}  // namespace engine
