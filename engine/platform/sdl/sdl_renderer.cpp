/*
 * Turns the engine's triangle calls into batched SDL draws and shows or keeps the finished frame.
 * Between beginFrame and endFrame, drawTriangles gathers vertices already converted to target
 * pixels, and the batch is flushed when the texture or blend mode changes and once more at the
 * end. Frames go straight to the window's back buffer or into a target texture, which endPicture
 * reads back after beginPicture. The SDL renderer sits in a context shared with the textures, and
 * a null pointer there marks it as gone, so destructors and drawing code test it before calling
 * SDL.
 */
#include "engine/platform/sdl/sdl_renderer.h"

#include <cmath>
#include <string>

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

namespace {

SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

// A design size counts only when both sides are positive: 1024 x 0 gives the frame's own size, so
// one design unit is then one pixel.
Size designAreaFor(const FrameSetup& frame, int frameW, int frameH) {
    if (frame.designSize.width > 0 && frame.designSize.height > 0) return frame.designSize;
    return Size(static_cast<float>(frameW), static_cast<float>(frameH));
}

// --- SdlTexture ----------------------------------------------------------------

SdlTexture::SdlTexture(std::shared_ptr<SdlRenderContext> context, SDL_Texture* texture, int width, int height)
    : context_(std::move(context)), texture_(texture), w_(width), h_(height) {}

SdlTexture::~SdlTexture() {
    // After the renderer is gone SDL has already freed the texture.
    if (context_->renderer && texture_) SDL_DestroyTexture(texture_);
}

// --- SdlRenderer -----------------------------------------------------------------

SdlRenderer::SdlRenderer(std::shared_ptr<SdlRenderContext> context, SDL_Window* window, bool headless)
    : context_(std::move(context)), headless_(headless), direct_(!headless) {
    SDL_RendererInfo info{};
    if (context_->renderer && SDL_GetRendererInfo(context_->renderer, &info) == 0 && info.name &&
        std::string(info.name) == "software") {
        quadsOnly_ = true;
        log(LogLevel::Info, "renderer: software, pictures drawn as rotated rectangles");
    }
}

SdlRenderer::~SdlRenderer() {
    if (context_->renderer && target_) SDL_DestroyTexture(target_);
    // The fences died with the GL context when the renderer went first.
    if (context_->renderer && deleteSync_ && SDL_GL_GetCurrentContext()) {
        for (void* f : fences_) {
            if (f) reinterpret_cast<void (*)(void*)>(deleteSync_)(f);
        }
    }
}

// The target is unbound first because SDL reports the size of a bound target texture instead of
// the window's. The window stays bound on return, so callers bind what they draw into afterwards.
bool SdlRenderer::windowOutputSize(int* w, int* h) {
    SDL_Renderer* r = context_->renderer;
    if (!r) return false;
    SDL_SetRenderTarget(r, nullptr);
    return SDL_GetRendererOutputSize(r, w, h) == 0 && *w > 0 && *h > 0;
}

bool SdlRenderer::ensureWindowOutput() {
    int w = 0, h = 0;
    if (!windowOutputSize(&w, &h)) return false;
    targetW_ = w;
    targetH_ = h;
    return true;
}

// Asks for the window's size every frame and keeps the target while that size holds. After a
// resize the old target goes, and the kept frame with it.
bool SdlRenderer::ensureTarget() {
    int w = 0, h = 0;
    if (!windowOutputSize(&w, &h)) return false;
    SDL_Renderer* r = context_->renderer;
    if (target_ && w == targetW_ && h == targetH_) return true;
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target_) {
        log(LogLevel::Error, "renderer: no %dx%d frame target (%s)", w, h, SDL_GetError());
        // target_ is null by now, so the next beginFrame tries again, and until then endPicture
        // returns false.
        targetW_ = targetH_ = 0;
        return false;
    }
    // Linear filtering smooths the frame when endPicture stretches it to another size.
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    targetW_ = w;
    targetH_ = h;
    return true;
}

void SdlRenderer::beginFrame(const FrameSetup& frame) {
    // Stays false until the output is bound and cleared. If no output can be had, drawTriangles
    // and endFrame return at once and the frame is skipped.
    inFrame_ = false;
    geometryCalls_ = drawCalls_ = 0;
    xy_.clear();
    rgba_.clear();
    uv_.clear();
    indices_.clear();
    if (!(direct_ ? ensureWindowOutput() : ensureTarget())) return;
    SDL_Renderer* r = context_->renderer;
    SDL_SetRenderTarget(r, direct_ ? nullptr : target_);
    SDL_SetRenderDrawColor(r, frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 255);
    SDL_RenderClear(r);

    // The design area is stretched onto the whole frame, each axis on its own.
    const Size design = designAreaFor(frame, targetW_, targetH_);
    designH_ = design.height;
    // A 1024 x 768 design on a 2048 x 768 frame gives scaleX_ 2 and scaleY_ 1, so pictures come
    // out twice as wide.
    scaleX_ = float(targetW_) / design.width;
    scaleY_ = float(targetH_) / design.height;
    inFrame_ = true;
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    if (!inFrame_ || vertexCount <= 0 || indexCount <= 0) return;
    SDL_Texture* raw = nullptr;
    SDL_BlendMode mode = sdlBlend(blend);
    if (texture) {
        auto* sdl = dynamic_cast<SdlTexture*>(texture);
        // A texture with no pixels (an empty label's size holder) draws nothing.
        if (!sdl || !(raw = sdl->raw())) return;
        if (mode == SDL_BLENDMODE_BLEND && sdl->isOpaque()) {
            bool opaque = true;
            // One vertex with alpha below 255 is enough to keep blending on for the whole call.
            for (int i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].color.a == 255;
            if (opaque) mode = SDL_BLENDMODE_NONE;
        }
    }
    // Must come before the new texture and mode are stored, since flush draws the waiting
    // triangles with the stored ones.
    if (!indices_.empty() && (raw != batchTexture_ || mode != batchBlend_)) flush();
    batchTexture_ = raw;
    batchBlend_ = mode;

    // Vertices already waiting in the batch. The call's own indices count from 0 and are moved up
    // by this: with 4 vertices waiting, index 2 becomes 6.
    const int base = static_cast<int>(xy_.size() / 2);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        xy_.push_back(v.position.x * scaleX_);
        // The engine's y grows upwards and SDL's downwards: in a design 768 high, y 768 lands on
        // pixel row 0.
        xy_.push_back((designH_ - v.position.y) * scaleY_);
        uv_.push_back(v.uv.x);
        uv_.push_back(v.uv.y);
        rgba_.push_back(v.color.r);
        rgba_.push_back(v.color.g);
        rgba_.push_back(v.color.b);
        rgba_.push_back(v.color.a);
    }
    for (int i = 0; i < indexCount; ++i) {
        const int index = indices[i];
        if (index < 0 || index >= vertexCount) {
            // A bad index would read outside the batch: drop the whole call.
            xy_.resize(size_t(base) * 2);
            uv_.resize(size_t(base) * 2);
            rgba_.resize(size_t(base) * 4);
            // Exactly i indices of this call were added before the bad one, so taking those off
            // leaves the earlier calls' triangles whole.
            indices_.resize(indices_.size() - size_t(i));
            return;
        }
        indices_.push_back(base + index);
    }
    ++drawCalls_;
}

void SdlRenderer::flushAsQuads() {
    SDL_Renderer* r = context_->renderer;
    // Every quad the engine draws is 0 1 2 0 2 3 over corners bottom-left,
    // bottom-right, top-right, top-left of its picture.
    for (size_t q = 0; q + 6 <= indices_.size() && batchTexture_; q += 6) {
        auto corner = [&](size_t k) { return Vec2(xy_[2 * size_t(indices_[q + k])], xy_[2 * size_t(indices_[q + k]) + 1]); };
        // Positions 0, 1, 2 and 5 of the pattern 0 1 2 0 2 3 name the four different corners; 3
        // and 4 repeat the first and third.
        const Vec2 bl = corner(0), br = corner(1), tr = corner(2), tl = corner(5);
        const Vec2 across = tr - tl, down = bl - tl;
        const float w = std::sqrt(across.x * across.x + across.y * across.y);
        const float h = std::sqrt(down.x * down.x + down.y * down.y);
        if (w <= 0.f || h <= 0.f) continue;
        // Mirrored when the picture's down is on the left of its across.
        const bool mirrored = across.x * down.y - across.y * down.x < 0.f;
        // The angle follows the top edge, clockwise on screen because y points down. A picture
        // mirrored left to right has across (-10, 0) and down (0, 5): the cross product is -50 and
        // the angle 180 degrees, and that half turn with a vertical flip makes the horizontal
        // mirror.
        const double angle = std::atan2(across.y, across.x) * 180.0 / 3.14159265358979323846;
        const Vec2 centre((tl.x + br.x) / 2.f, (tl.y + br.y) / 2.f);
        // SDL turns the rectangle about its own centre, so the unrotated one is laid around the
        // quad's centre.
        const SDL_FRect dst{centre.x - w / 2.f, centre.y - h / 2.f, w, h};
        // A copied rectangle has a single tint, so the first corner's colour stands for the whole
        // quad.
        const uint8_t* c = &rgba_[4 * size_t(indices_[q])];
        SDL_SetTextureColorMod(batchTexture_, c[0], c[1], c[2]);
        SDL_SetTextureAlphaMod(batchTexture_, c[3]);
        SDL_RenderCopyExF(r, batchTexture_, nullptr, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
    if (batchTexture_) {
        // The tint is kept by the texture itself, so it goes back to white and full alpha for
        // whatever draws with it next.
        SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
        SDL_SetTextureAlphaMod(batchTexture_, 255);
    }
}

void SdlRenderer::flush() {
    SDL_Renderer* r = context_->renderer;
    if (!r || indices_.empty()) return;
    if (quadsOnly_) {
        SDL_SetTextureBlendMode(batchTexture_, static_cast<SDL_BlendMode>(batchBlend_));
        flushAsQuads();
        ++geometryCalls_;
        xy_.clear();
        rgba_.clear();
        uv_.clear();
        indices_.clear();
        return;
    }
    const auto mode = static_cast<SDL_BlendMode>(batchBlend_);
    // SDL takes the blend mode from the texture for textured triangles, and from the renderer's
    // draw state for plain ones.
    if (batchTexture_)
        SDL_SetTextureBlendMode(batchTexture_, mode);
    else
        SDL_SetRenderDrawBlendMode(r, mode);
    const int n = static_cast<int>(xy_.size() / 2);
    if (SDL_RenderGeometryRaw(r, batchTexture_, xy_.data(), int(2 * sizeof(float)),
                              reinterpret_cast<const SDL_Color*>(rgba_.data()), int(sizeof(SDL_Color)),
                              uv_.data(), int(2 * sizeof(float)), n, indices_.data(), int(indices_.size()),
                              int(sizeof(int))) != 0) {
        static bool logged = false;
        if (!logged) log(LogLevel::Warning, "renderer: geometry not drawn (%s)", SDL_GetError());
        logged = true;
    }
    // The batch is counted and emptied even when SDL refused it, so a failed draw is not repeated
    // by the next flush.
    ++geometryCalls_;
    xy_.clear();
    rgba_.clear();
    uv_.clear();
    indices_.clear();
}

void SdlRenderer::endFrame() {
    if (!inFrame_) return;
    flush();
    inFrame_ = false;
    // Copied after the flush so that the last batch is counted. The getters then keep reporting
    // this frame while the next one is being built.
    lastGeometryCalls_ = geometryCalls_;
    lastDrawCalls_ = drawCalls_;
    drawn_ = true;
    present();
}

void SdlRenderer::present() {
    SDL_Renderer* r = context_->renderer;
    if (r && direct_) {
        SDL_RenderPresent(r);
        return;
    }
    if (!r || !target_) return;
    if (headless_) {
        // Nothing is shown, but the frame's commands go to the driver now,
        // so that a headless frame costs what a shown one does.
        SDL_RenderFlush(r);
        boundBacklog();
        return;
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderCopy(r, target_, nullptr, nullptr);
    SDL_RenderPresent(r);
}

void SdlRenderer::boundBacklog() {
    // Without a present nothing makes a threaded software driver (llvmpipe)
    // catch up: a headless run faster than its rasteriser queued about a
    // megabyte a frame, gigabytes in a long script. Wait for the frame
    // kBacklog frames back, so that at most that many are in flight.
    using FenceSync = void* (*)(unsigned, unsigned);
    using ClientWaitSync = unsigned (*)(void*, unsigned, uint64_t);
    using DeleteSync = void (*)(void*);
    constexpr unsigned kSyncGpuCommandsComplete = 0x9117, kSyncFlushCommandsBit = 0x1;
    constexpr uint64_t kForever = ~uint64_t(0);
    // Looked up per renderer: the GL library goes away with SDL's video.
    if (!syncLookedUp_) {
        syncLookedUp_ = true;
        if (SDL_GL_GetCurrentContext()) {
            fenceSync_ = SDL_GL_GetProcAddress("glFenceSync");
            clientWaitSync_ = SDL_GL_GetProcAddress("glClientWaitSync");
            deleteSync_ = SDL_GL_GetProcAddress("glDeleteSync");
        }
    }
    const auto fence = reinterpret_cast<FenceSync>(fenceSync_);
    const auto wait = reinterpret_cast<ClientWaitSync>(clientWaitSync_);
    const auto drop = reinterpret_cast<DeleteSync>(deleteSync_);
    // Cleared first, so a frame that did not have to wait reports zero.
    lastDriverWait_ = 0;
    if (!fence || !wait || !drop || !SDL_GL_GetCurrentContext()) return;
    // The slots form a ring: frames 0, 1 and 2 fill them without waiting, and frame 3 finds frame
    // 0's fence and waits for it.
    void*& slot = fences_[fenceAt_ % kBacklog];
    if (slot) {
        const Uint64 start = SDL_GetPerformanceCounter();
        // The flush bit sends any commands still queued, without which a wait with no time limit
        // might never end.
        wait(slot, kSyncFlushCommandsBit, kForever);
        lastDriverWait_ = double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
        drop(slot);
    }
    slot = fence(kSyncGpuCommandsComplete, 0);
    ++fenceAt_;
}

Renderer::PictureFill SdlRenderer::beginPicture(int width, int height) {
    if (!context_->renderer || inFrame_) return PictureFill::None;
    // If either side is zero or negative both become 0, and endPicture uses the frame's own size.
    pictureW_ = width > 0 && height > 0 ? width : 0;
    pictureH_ = width > 0 && height > 0 ? height : 0;
    if (direct_) {
        direct_ = false;
        // The back buffer cannot be read later, so a frame already shown has to be drawn again
        // into the target that the next beginFrame makes.
        return drawn_ ? PictureFill::NextFrame : PictureFill::None;
    }
    return target_ ? PictureFill::KeptFrame : PictureFill::None;
}

bool SdlRenderer::endPicture(FramePicture* out) {
    SDL_Renderer* r = context_->renderer;
    if (!r || !target_ || inFrame_) return false;
    const int width = pictureW_ > 0 ? pictureW_ : targetW_;
    const int height = pictureH_ > 0 ? pictureH_ : targetH_;
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_Texture* source = target_;
    SDL_Texture* scaled = nullptr;
    if (targetW_ != width || targetH_ != height) {
        scaled = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!scaled) {
            log(LogLevel::Warning, "renderer: no %dx%d picture (%s)", width, height, SDL_GetError());
            return false;
        }
        SDL_SetRenderTarget(r, scaled);
        // A new target's contents are undefined, so the frame replaces them, alpha included,
        // rather than blending over them.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, target_, nullptr, nullptr);
        source = scaled;
    }
    SDL_SetRenderTarget(r, source);
    out->rgba.resize(size_t(width) * size_t(height) * 4);
    // Reads from the bound target as tightly packed rows, with bytes in the order red, green,
    // blue, alpha on any machine.
    const bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out->rgba.data(), width * 4) == 0;
    if (!ok) log(LogLevel::Warning, "renderer: the %dx%d picture was not read (%s)", width, height, SDL_GetError());
    // The earlier target is bound again before the scaled texture is destroyed, so the renderer is
    // not left drawing into a freed one.
    SDL_SetRenderTarget(r, previous);
    if (scaled) SDL_DestroyTexture(scaled);
    out->width = width;
    out->height = height;
    return ok;
}

}  // namespace engine
