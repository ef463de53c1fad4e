// WebGL 1 renderer of the browser page: one premultiplied-alpha shader, one
// vertex buffer refilled each frame, a batch per picture and blend mode.
// Limitations and dependencies: web_renderer.h.
#include "engine/platform/web/web_renderer.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <cstring>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"

namespace engine {

namespace {

constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_scale;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_scale.xy + u_scale.zw, 0.0, 1.0);
    v_uv = a_uv;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
}
)";

constexpr const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }
)";

// Compiled without asking how it went: each question waits for the
// browser's graphics process, and the program's link tells for both.
unsigned compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Says so when the shader did not compile (asked once the link has failed).
void logCompileFailure(GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    char text[512] = {};
    glGetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
    log(LogLevel::Error, "renderer: shader does not compile (%s)", text);
}

// Current only if already made: what lets go of GL objects never makes one.
bool makeCurrentIfMade(const WebGlContext& context) {
    return context.alive && emscripten_webgl_make_context_current(context.handle) == EMSCRIPTEN_RESULT_SUCCESS;
}

// Where a texture's premultiplied pixels are: in the program's memory, or
// held by the page.
struct Pixels {
    const uint8_t* bytes = nullptr;
    HeldPicture held;
};

// The pixels' GL texture; 0 when WebGL cannot hold them. Held pixels that
// did not go up are the caller's to let go of.
GLuint upload(const WebGlContext& context, Pixels pixels, int w, int h, bool nearest) {
    // Asked of WebGL up front: glGetError after the upload would wait for the
    // browser's graphics process on every picture.
    if (context.maxTextureSize > 0 && (w > context.maxTextureSize || h > context.maxTextureSize)) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) return 0;
    glBindTexture(GL_TEXTURE_2D, id);
    // WebGL 1 draws pictures of any size only unrepeated and without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!pixels.held.number) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bytes);
    } else if (!nz_web_held_picture_upload(pixels.held.number)) {
        glDeleteTextures(1, &id);
        return 0;
    }
    return id;
}

// The held picture's pixels in the program's memory; null when the page
// holds none under its number.
std::unique_ptr<uint8_t[]> copyHeld(HeldPicture held, int w, int h) {
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(w) * size_t(h) * 4]);
    if (!nz_web_held_picture_copy(held.number, pixels.get())) pixels.reset();
    return pixels;
}

// A WebGL 1 context on `canvas`; its handle, or <= 0 when the browser gives none.
// In the game's worker, host/web/game.js has asked for it already as the
// start came (openWebGl), with these same attributes: keep the two alike.
int createContext(const std::string& canvas) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // The page behind the canvas never shows through; the game draws no depth.
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = true;
    attrs.preserveDrawingBuffer = false;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    // The renderer uses WebGL 1 alone. Enabling every extension asks the
    // browser's graphics process about each in turn, a wait each: at a slow
    // tablet's pace, a fifth of a second of the first frame.
    attrs.enableExtensionsByDefault = false;
    return int(emscripten_webgl_create_context(canvas.c_str(), &attrs));
}

// The context made by openWebGlAhead, until a renderer on its canvas takes it.
struct AheadContext {
    std::string canvas;
    int handle = 0;
};
AheadContext& ahead() {
    static AheadContext context;
    return context;
}

}  // namespace

void openWebGlAhead(const std::string& canvas) {
    if (ahead().handle > 0) return;
    const int handle = createContext(canvas);
    if (handle > 0) ahead() = {canvas, handle};
}

bool makeContextCurrent(WebGlContext& context) {
    if (context.alive) return makeCurrentIfMade(context);
    if (context.gone || context.refused) return false;
    int handle = 0;
    if (ahead().handle > 0 && ahead().canvas == context.canvas) std::swap(handle, ahead().handle);
    if (handle <= 0) handle = createContext(context.canvas);
    if (handle <= 0) {
        context.refused = true;
        log(LogLevel::Info, "platform: the browser gives no WebGL (%d)", handle);
        return false;
    }
    context.handle = handle;
    context.alive = true;
    if (!makeCurrentIfMade(context)) return false;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &context.maxTextureSize);
    return true;
}

void premultiplyPixels(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<uint8_t>((rgba[c] * a + 127) / 255);
    }
}

// --- WebTexture -----------------------------------------------------------------

WebTexture::WebTexture(std::shared_ptr<WebGlContext> context, unsigned id, int width, int height)
    : context_(std::move(context)), id_(id), w_(width), h_(height) {}

WebTexture::WebTexture(std::shared_ptr<WebGlContext> context, std::unique_ptr<uint8_t[]> premultiplied, int width,
                       int height, bool nearest)
    : context_(std::move(context)), w_(width), h_(height), waiting_(std::move(premultiplied)), nearest_(nearest) {}

WebTexture::WebTexture(std::shared_ptr<WebGlContext> context, HeldPicture held, int width, int height)
    : context_(std::move(context)), w_(width), h_(height), held_(held) {}

WebTexture::~WebTexture() {
    releaseHeld();
    if (id_ && makeCurrentIfMade(*context_)) glDeleteTextures(1, &id_);
}

void WebTexture::releaseHeld() {
    if (held_.number) nz_web_held_picture_release(held_.number);
    held_ = {};
}

unsigned WebTexture::id() {
    if ((waiting_ || held_.number) && !context_->canvas2d && makeContextCurrent(*context_)) {
        id_ = upload(*context_, Pixels{waiting_.get(), held_}, w_, h_, nearest_);
        releaseHeld();
        if (!id_) {
            // Too late for the texture cache's placeholder: its squares go up
            // in the picture's place, at the picture's size.
            log(LogLevel::Warning, "texture %dx%d is more than WebGL takes (%d): showing a placeholder", w_, h_,
                context_->maxTextureSize);
            const std::vector<uint8_t> squares = placeholderPixels();
            id_ = upload(*context_, Pixels{squares.data(), {}}, kPlaceholderSize, kPlaceholderSize, true);
        }
        waiting_.reset();
    }
    return context_->alive ? id_ : 0;
}

const PixelTexture* WebTexture::picture() {
    if (!picture_ && held_.number) {
        waiting_ = copyHeld(held_, w_, h_);
        held_ = {};
    }
    if (!picture_ && waiting_) {
        picture_ = canvasPicture(waiting_.get(), w_, h_);
        waiting_.reset();
    }
    return picture_.get();
}

RefPtr<Texture> makeWebTexture(const std::shared_ptr<WebGlContext>& context, const uint8_t* premultiplied, int w,
                               int h, bool nearest) {
    if (w <= 0 || h <= 0 || context->gone) return {};
    if (context->canvas2d) return canvasPicture(premultiplied, w, h);
    if (!context->alive) {
        // No context yet: the pixels wait for the first frame.
        const size_t size = size_t(w) * size_t(h) * 4;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
        std::memcpy(pixels.get(), premultiplied, size);
        return RefPtr<Texture>::adopt(new WebTexture(context, std::move(pixels), w, h, nearest));
    }
    if (!makeCurrentIfMade(*context)) return {};
    const GLuint id = upload(*context, Pixels{premultiplied, {}}, w, h, nearest);
    if (!id) {
        log(LogLevel::Debug, "texture %dx%d refused by WebGL (at most %d)", w, h, context->maxTextureSize);
        return {};
    }
    return RefPtr<Texture>::adopt(new WebTexture(context, id, w, h));
}

RefPtr<Texture> makeWebTexture(const std::shared_ptr<WebGlContext>& context, std::unique_ptr<uint8_t[]> premultiplied,
                               int w, int h, bool nearest) {
    if (w <= 0 || h <= 0 || !premultiplied) return {};
    if (!context->alive && !context->gone && !context->canvas2d)
        return RefPtr<Texture>::adopt(new WebTexture(context, std::move(premultiplied), w, h, nearest));
    return makeWebTexture(context, premultiplied.get(), w, h, nearest);
}

RefPtr<Texture> makeWebTexture(const std::shared_ptr<WebGlContext>& context, HeldPicture held, int w, int h) {
    if (w > 0 && h > 0 && !context->alive && !context->gone && !context->canvas2d)
        return RefPtr<Texture>::adopt(new WebTexture(context, held, w, h));
    RefPtr<Texture> texture;
    if (w <= 0 || h <= 0 || context->gone) {
        // nothing to make
    } else if (context->canvas2d) {
        if (std::unique_ptr<uint8_t[]> pixels = copyHeld(held, w, h)) texture = canvasPicture(pixels.get(), w, h);
    } else if (makeCurrentIfMade(*context)) {
        if (const GLuint id = upload(*context, Pixels{nullptr, held}, w, h, false))
            texture = RefPtr<Texture>::adopt(new WebTexture(context, id, w, h));
        else
            log(LogLevel::Debug, "texture %dx%d refused by WebGL (at most %d)", w, h, context->maxTextureSize);
    }
    nz_web_held_picture_release(held.number);
    return texture;
}

// --- WebRenderer -----------------------------------------------------------------

WebRenderer::WebRenderer(std::shared_ptr<WebGlContext> context) : context_(std::move(context)) {}

WebRenderer::~WebRenderer() {
    if (!program_ || !makeCurrentIfMade(*context_)) return;
    if (shotFramebuffer_) glDeleteFramebuffers(1, &shotFramebuffer_);
    if (shotTexture_) glDeleteTextures(1, &shotTexture_);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteProgram(program_);
}

bool WebRenderer::ready() {
    if (program_) return makeCurrentIfMade(*context_);
    if (setUpTried_) return false;
    setUpTried_ = true;
    // A page whose WebGL was lost for good comes back without it (web_page.js).
    if (!nz_web_webgl_lost() && makeContextCurrent(*context_) && setUp()) return true;
    startCanvas();
    return false;
}

void WebRenderer::startCanvas() {
    // A canvas that holds a WebGL context gives no 2D one: the page puts a
    // fresh canvas in its place, and nothing may touch the old context.
    if (context_->alive) emscripten_webgl_destroy_context(context_->handle);
    context_->alive = false;
    context_->canvas2d = true;
    program_ = 0;
    canvas_ = std::make_unique<WebCanvasRenderer>(context_);
    log(LogLevel::Warning, "renderer: no WebGL: drawing with the software compositor onto a 2D canvas");
}

bool WebRenderer::onCanvas() {
    if (!canvas_ && !program_ && !setUpTried_) ready();
    return canvas_ != nullptr;
}

bool WebRenderer::setUp() {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    const GLuint program = vs && fs ? glCreateProgram() : 0;
    GLint ok = 0;
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_uv");
        glBindAttribLocation(program, 2, "a_color");
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            logCompileFailure(vs);
            logCompileFailure(fs);
        }
    }
    // GL lets go of nothing for a 0.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    glUseProgram(program_);
    scaleLocation_ = glGetUniformLocation(program_, "u_scale");
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                          reinterpret_cast<void*>(offsetof(GlVertex, r)));

    // Untextured triangles sample one white texel.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    return true;
}

void WebRenderer::beginFrame(const FrameSetup& frame) {
    inFrame_ = false;
    drawCalls_ = batches_ = 0;
    vertices_.clear();
    batchList_.clear();
    if (onCanvas()) return canvas_->beginFrame(frame);
    if (!ready()) return;
    if (target_) {
        targetW_ = shotW_;
        targetH_ = shotH_;
    } else {
        if (bufferAtResize_ != context_->resizes) {
            emscripten_webgl_get_drawing_buffer_size(context_->handle, &bufferW_, &bufferH_);
            bufferAtResize_ = context_->resizes;
        }
        targetW_ = bufferW_;
        targetH_ = bufferH_;
    }
    if (targetW_ <= 0 || targetH_ <= 0) return;
    // The program, its buffer and the blending stay set from one frame to
    // the next; of the rest a frame sets only what changed (each call is a
    // call into the browser, and on the menu the same ones every frame).
    bindFramebuffer(target_);
    if (targetW_ != applied_.viewportW || targetH_ != applied_.viewportH) {
        glViewport(0, 0, targetW_, targetH_);
        applied_.viewportW = targetW_;
        applied_.viewportH = targetH_;
    }
    const Color3B c = frame.clearColor;
    if (applied_.clearColor != c) {
        glClearColor(float(c.r) / 255.f, float(c.g) / 255.f, float(c.b) / 255.f, 1.f);
        applied_.clearColor = c;
    }
    glClear(GL_COLOR_BUFFER_BIT);

    // Design units to clip space: the design area fills the frame.
    Size design{float(targetW_), float(targetH_)};
    if (frame.designSize.width > 0 && frame.designSize.height > 0) design = frame.designSize;
    if (design.width != applied_.designW || design.height != applied_.designH) {
        glUniform4f(scaleLocation_, 2.f / design.width, 2.f / design.height, -1.f, -1.f);
        applied_.designW = design.width;
        applied_.designH = design.height;
    }
    inFrame_ = true;
}

void WebRenderer::bindFramebuffer(unsigned framebuffer) {
    if (framebuffer == applied_.framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    applied_.framebuffer = framebuffer;
}

void WebRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    if (canvas_) return canvas_->drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    if (!inFrame_ || vertexCount <= 0 || indexCount <= 0) return;
    unsigned id = white_;
    if (texture) {
        auto* web = dynamic_cast<WebTexture*>(texture);
        // A texture with no pixels (an empty label's size holder) draws nothing.
        if (!web || !(id = web->id())) return;
    }
    for (int i = 0; i < indexCount; ++i) {
        // A bad index would read outside the call's vertices: drop the call.
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    // Each triangle's corners are written out (one upload a frame, no index
    // buffer): the frame draws what it has once it holds that many.
    if (size_t(indexCount) > kMaxFrameVertices) return;
    if (vertices_.size() + size_t(indexCount) > kMaxFrameVertices) flush();
    if (batchList_.empty() || batchList_.back().texture != id || batchList_.back().blend != blend)
        batchList_.push_back({id, blend, vertices_.size(), 0});
    batchList_.back().count += size_t(indexCount);
    for (int i = 0; i < indexCount; ++i) {
        const Vertex& v = vertices[indices[i]];
        vertices_.push_back({v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    ++drawCalls_;
}

void WebRenderer::flush() {
    if (vertices_.empty()) return;
    // One upload a frame rather than one a batch, into a store made anew
    // (the last frame's may still be drawing from its own).
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(GlVertex)), vertices_.data(), GL_STREAM_DRAW);
    for (const Batch& batch : batchList_) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        if (int(batch.blend) != applied_.blend) {
            if (batch.blend == BlendMode::Additive)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            applied_.blend = int(batch.blend);
        }
        glDrawArrays(GL_TRIANGLES, GLint(batch.first), GLsizei(batch.count));
        ++batches_;
    }
    vertices_.clear();
    batchList_.clear();
}

void WebRenderer::endFrame() {
    if (canvas_) return canvas_->endFrame();
    if (!inFrame_) return;
    flush();
    inFrame_ = false;
    lastDrawCalls_ = drawCalls_;
    lastBatches_ = batches_;
    context_->frameDraws = drawCalls_;
}

void WebRenderer::readPixels(int w, int h, std::vector<uint8_t>* rgba) {
    rgba->resize(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    // GL's rows start at the bottom.
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = rgba->data() + size_t(y) * stride;
        uint8_t* b = rgba->data() + size_t(h - 1 - y) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

Renderer::PictureFill WebRenderer::beginPicture(int width, int height) {
    if (onCanvas()) return canvas_->beginPicture(width, height);
    if (inFrame_ || !ready()) return PictureFill::None;
    if (width <= 0 || height <= 0) return PictureFill::NextFrame;
    if (shotFramebuffer_ && (width != shotW_ || height != shotH_)) {
        glDeleteFramebuffers(1, &shotFramebuffer_);
        glDeleteTextures(1, &shotTexture_);
        shotFramebuffer_ = shotTexture_ = 0;
    }
    if (!shotFramebuffer_) {
        glGenTextures(1, &shotTexture_);
        glBindTexture(GL_TEXTURE_2D, shotTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &shotFramebuffer_);
        bindFramebuffer(shotFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shotTexture_, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        bindFramebuffer(0);
        if (!complete) {
            log(LogLevel::Warning, "screenshot: WebGL gives no %dx%d frame", width, height);
            glDeleteFramebuffers(1, &shotFramebuffer_);
            glDeleteTextures(1, &shotTexture_);
            shotFramebuffer_ = shotTexture_ = 0;
            return PictureFill::None;
        }
        shotW_ = width;
        shotH_ = height;
    }
    target_ = shotFramebuffer_;
    return PictureFill::NextFrame;
}

bool WebRenderer::endPicture(FramePicture* out) {
    if (canvas_) return canvas_->endPicture(out);
    const unsigned drawnInto = target_;
    // The next frame goes to the canvas again.
    target_ = 0;
    if (targetW_ <= 0 || targetH_ <= 0) return false;
    bindFramebuffer(drawnInto);
    readPixels(targetW_, targetH_, &out->rgba);
    bindFramebuffer(0);
    out->width = targetW_;
    out->height = targetH_;
    return true;
}

}  // namespace engine
