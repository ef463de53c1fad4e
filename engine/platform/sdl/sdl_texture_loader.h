// Texture loader on SDL2_image: PNG (and whatever else SDL2_image reads)
// into textures of the platform's renderer: SDL textures for SDL_Renderer,
// premultiplied pixels in memory for the software compositor, which need no
// renderer and so may be decoded ahead on loading threads.
//
// Limitations: pictures are kept whole, no atlas, no mipmaps; filtering is
// linear. A file that cannot be read gives null: the
// texture cache logs it once and asks for the placeholder, a 64 x 64
// magenta and white checker that no artist would draw.
// Dependencies: SDL2, SDL2_image.
#pragma once

#include <memory>

#include "engine/core/render.h"
#include "engine/platform/sdl/sdl_renderer.h"

struct SDL_Surface;

namespace engine {

class SdlTextureLoader : public TextureLoader {
public:
    // Made on the main thread, before any picture is decoded ahead.
    explicit SdlTextureLoader(std::shared_ptr<SdlRenderContext> context);
    RefPtr<Texture> load(const std::string& path) override;
    RefPtr<Texture> placeholder() override;
    // Pictures for the software compositor need no renderer: they can be
    // decoded on other threads.
    bool canLoadAhead() const override { return context_->software; }
    std::unique_ptr<DecodedPicture> decodeAhead(const std::string& path) override;
    RefPtr<Texture> makeTexture(std::unique_ptr<DecodedPicture> picture) override;

private:
    std::shared_ptr<SdlRenderContext> context_;
};

// A texture of `surface`'s pixels (the surface stays the caller's); null
// when the renderer refuses it.
RefPtr<Texture> makeSdlTexture(const std::shared_ptr<SdlRenderContext>& context, SDL_Surface* surface);

}  // namespace engine
