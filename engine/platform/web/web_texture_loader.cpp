// Pictures of the browser page: stb_image decodes, WebGL keeps them.
// Limitations and dependencies: web_texture_loader.h.
#include "engine/platform/web/web_texture_loader.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_WARNINGS
#include <stb_image.h>

namespace engine {

namespace {

// Kept out of load(): inlined there, stb_image's decoders made load() the
// biggest function of the program, and the browser compiles a function on
// its first call, on the page's thread, branches taken or not. Where the page
// decodes the pictures itself, this is compiled only once a picture needs it.
[[gnu::noinline]] RefPtr<Texture> decodeOnThisThread(const std::shared_ptr<WebGlContext>& context,
                                                     const std::string& path) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        // The texture cache writes the one warning line for this file.
        log(LogLevel::Debug, "image %s: %s", path.c_str(), stbi_failure_reason());
        return {};
    }
    premultiplyPixels(pixels, size_t(w) * size_t(h));
    RefPtr<Texture> texture = makeWebTexture(context, pixels, w, h);
    stbi_image_free(pixels);
    return texture;
}

}  // namespace

RefPtr<Texture> WebTextureLoader::load(const std::string& path) {
    int w = 0, h = 0;
    // The page may have had the browser decode it already, off this thread.
    if (nz_web_decoded_picture_size(path.c_str(), &w, &h)) {
        if (const int held = nz_web_decoded_picture_hold(path.c_str())) {
            if (RefPtr<Texture> texture = makeWebTexture(context_, HeldPicture{held}, w, h)) return texture;
        }
    }
    return decodeOnThisThread(context_, path);
}

RefPtr<Texture> WebTextureLoader::placeholder() {
    const std::vector<uint8_t> pixels = placeholderPixels();
    RefPtr<Texture> texture = makeWebTexture(context_, pixels.data(), kPlaceholderSize, kPlaceholderSize, true);
    // Without WebGL the cache still needs a size to lay out with.
    if (!texture) texture = RefPtr<Texture>::adopt(new SizedTexture(kPlaceholderSize, kPlaceholderSize));
    return texture;
}

}  // namespace engine
