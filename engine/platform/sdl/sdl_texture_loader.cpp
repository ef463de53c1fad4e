#include "engine/platform/sdl/sdl_texture_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/compositor/pixel_compositor.h"

namespace engine {

namespace {

// Multiplies each colour by its alpha, in place.
void premultiplyRows(uint32_t* first, size_t stride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        uint32_t* row = first + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) != 255) row[x] = premultipliedPixel(row[x]);
        }
    }
}

// Writes `surface` as premultiplied 0xAARRGGBB rows, `stride` words apart,
// the compositor's pixels. Logs nothing: it also runs on worker threads.
bool writePixelRows(SDL_Surface* surface, uint32_t* first, size_t stride) {
    // Palettes and colour keys go through a plain copy first.
    SDL_Surface* plain = surface->format->palette || SDL_HasColorKey(surface)
                             ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)
                             : nullptr;
    SDL_Surface* from = plain ? plain : surface;
    const bool ok = SDL_ConvertPixels(from->w, from->h, from->format->format, from->pixels, from->pitch,
                                      SDL_PIXELFORMAT_ARGB8888, first, int(stride * 4)) == 0;
    if (ok && SDL_ISPIXELFORMAT_ALPHA(from->format->format)) premultiplyRows(first, stride, from->w, from->h);
    if (plain) SDL_FreeSurface(plain);
    return ok;
}

// A picture for the software compositor; null when its pixels cannot be had.
RefPtr<Texture> makePixelTexture(SDL_Surface* surface) {
    auto* texture = new PixelTexture(surface->w, surface->h, [surface](uint32_t* first, size_t stride) {
        return writePixelRows(surface, first, stride);
    });
    RefPtr<Texture> made = RefPtr<Texture>::adopt(texture);
    if (texture->getPixelsWide() == 0 && surface->w > 0) return {};
    return made;
}

// SDL shares one description per RGB pixel format among all surfaces, made by
// whichever thread first asks for it and handed out under a spinlock of SDL's
// own, which orders nothing for code outside SDL. A worker reading a format
// that another worker has just made could read it half written. So every RGB
// format a decoder can produce is made here once, on the main thread, before
// any worker starts, and kept for the life of the process: workers then only
// find existing ones, made before they were handed their jobs.
void makeSharedPixelFormats() {
    static std::once_flag once;
    static std::vector<SDL_PixelFormat*> kept;
    std::call_once(once, [] {
        for (Uint32 format :
             {SDL_PIXELFORMAT_RGB332,   SDL_PIXELFORMAT_RGB444,   SDL_PIXELFORMAT_BGR444,   SDL_PIXELFORMAT_RGB555,
              SDL_PIXELFORMAT_BGR555,   SDL_PIXELFORMAT_ARGB4444, SDL_PIXELFORMAT_RGBA4444, SDL_PIXELFORMAT_ABGR4444,
              SDL_PIXELFORMAT_BGRA4444, SDL_PIXELFORMAT_ARGB1555, SDL_PIXELFORMAT_RGBA5551, SDL_PIXELFORMAT_ABGR1555,
              SDL_PIXELFORMAT_BGRA5551, SDL_PIXELFORMAT_RGB565,   SDL_PIXELFORMAT_BGR565,   SDL_PIXELFORMAT_RGB24,
              SDL_PIXELFORMAT_BGR24,    SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_BGR888,
              SDL_PIXELFORMAT_BGRX8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ABGR8888,
              SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_ARGB2101010}) {
            if (SDL_PixelFormat* made = SDL_AllocFormat(format)) kept.push_back(made);
        }
    });
}

}  // namespace

RefPtr<Texture> makeSdlTexture(const std::shared_ptr<SdlRenderContext>& context, SDL_Surface* surface) {
    if (!surface) return {};
    if (context->software) {
        RefPtr<Texture> pixels = makePixelTexture(surface);
        if (!pixels) log(LogLevel::Debug, "texture %dx%d refused: %s", surface->w, surface->h, SDL_GetError());
        return pixels;
    }
    if (!context->renderer) return {};
    SDL_Texture* texture = SDL_CreateTextureFromSurface(context->renderer, surface);
    if (!texture) {
        log(LogLevel::Debug, "texture %dx%d refused: %s", surface->w, surface->h, SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    auto* made = new SdlTexture(context, texture, surface->w, surface->h);
    // No alpha channel and no transparent colour key: the renderer may skip blending.
    made->setOpaque(!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette &&
                    SDL_HasColorKey(surface) == SDL_FALSE);
    return RefPtr<Texture>::adopt(made);
}

SdlTextureLoader::SdlTextureLoader(std::shared_ptr<SdlRenderContext> context) : context_(std::move(context)) {
    makeSharedPixelFormats();
}

RefPtr<Texture> SdlTextureLoader::load(const std::string& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        // The texture cache writes the one warning line for this file.
        log(LogLevel::Debug, "image %s: %s", path.c_str(), IMG_GetError());
        return {};
    }
    RefPtr<Texture> texture = makeSdlTexture(context_, surface);
    SDL_FreeSurface(surface);
    return texture;
}

namespace {

// The compositor's picture, finished where it was decoded. Its memory comes
// from the decoding thread and stays the picture's: the texture takes it
// over, and nothing the worker allocated for it is let go on the main thread
// while the screen lasts.
struct DecodedPixels : DecodedPicture {
    PixelPicture picture;
};

}  // namespace

std::unique_ptr<DecodedPicture> SdlTextureLoader::decodeAhead(const std::string& path) {
    if (!context_->software) return nullptr;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return nullptr;
    auto decoded = std::make_unique<DecodedPixels>();
    decoded->picture = PixelPicture::write(
        surface->w, surface->h, [surface](uint32_t* first, size_t stride) { return writePixelRows(surface, first, stride); });
    SDL_FreeSurface(surface);
    if (decoded->picture.width == 0) return nullptr;
    return decoded;
}

RefPtr<Texture> SdlTextureLoader::makeTexture(std::unique_ptr<DecodedPicture> picture) {
    auto* decoded = dynamic_cast<DecodedPixels*>(picture.get());
    if (!context_->software || !decoded) return {};
    return RefPtr<Texture>::adopt(new PixelTexture(std::move(decoded->picture)));
}

RefPtr<Texture> SdlTextureLoader::placeholder() {
    std::vector<uint8_t> pixels = placeholderPixels();
    // The surface borrows the pixels; the texture made from it copies them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kPlaceholderSize, kPlaceholderSize, 32,
                                                              kPlaceholderSize * 4, SDL_PIXELFORMAT_RGBA32);
    RefPtr<Texture> texture = makeSdlTexture(context_, surface);
    if (surface) SDL_FreeSurface(surface);
    if (auto* sdl = dynamic_cast<SdlTexture*>(texture.get())) SDL_SetTextureScaleMode(sdl->raw(), SDL_ScaleModeNearest);
    // Without a renderer the cache still needs a size to lay out with.
    if (!texture) texture = RefPtr<Texture>::adopt(new SizedTexture(kPlaceholderSize, kPlaceholderSize));
    return texture;
}

}  // namespace engine
