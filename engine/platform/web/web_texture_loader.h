// Pictures for the browser page: PNG (and JPEG) files from the page's asset
// folder decoded by stb_image, premultiplied, and uploaded to WebGL (those
// made before the first frame with it: see WebGlContext). A picture the page
// has already had the browser decode (web_pictures.js) is taken as it is,
// and stays in the page until it goes up to WebGL.
//
// A missing or damaged file gives no texture (the texture cache then shows
// the placeholder, a magenta and white checkerboard, with one log line).
// Limitations: stb_image decodes on the page's one thread (no loading ahead).
// Dependencies: stb_image (from Debian's emscripten package), emscripten's libGL.
#pragma once

#include <memory>

#include "engine/platform/web/web_renderer.h"

namespace engine {

class WebTextureLoader : public TextureLoader {
public:
    explicit WebTextureLoader(std::shared_ptr<WebGlContext> context) : context_(std::move(context)) {}
    RefPtr<Texture> load(const std::string& path) override;
    RefPtr<Texture> placeholder() override;

private:
    std::shared_ptr<WebGlContext> context_;
};

}  // namespace engine
