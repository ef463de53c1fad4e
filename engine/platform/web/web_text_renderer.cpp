// Labels for the browser page: Canvas 2D text in the game's font.
//
// The page loads the font files it ships (a FontFace per name the game asks
// for, "BRLNSDB.ttf" among them) before the game starts; the text is drawn
// white so that the node's colour tints it, the outline behind it in its own
// colour, and the picture is 2 x outline larger than the fill, as on the
// desktop; a one-line label's empty rows are cut as the desktop cuts them.
// An outline in a colour other than black is baked into the one picture, so
// the node's colour tints it too (the game outlines in black only). A name the page did not load is drawn in the browser's bold
// sans-serif, with one log line.
// Limitations: the browser's text shaping and hinting, so a label's size may
// differ from the desktop's by a pixel or two.
// Dependencies: web_platform.js (Canvas 2D), emscripten's libGL.
#include "engine/platform/web/web_text_renderer.h"

#include <cmath>
#include <cstdlib>

#include "engine/platform/web/web_glue.h"

namespace engine {

RefPtr<Texture> WebTextRenderer::render(const std::string& text, const TextStyle& style) {
    const int size = std::max(1, static_cast<int>(std::lround(style.fontSize)));
    const int outline = std::max(0, style.outlineWidth);
    int w = 0, h = 0;
    uint8_t* pixels = nz_web_text_render(text.c_str(), style.fontFile.c_str(), size, outline, style.outlineColor.r,
                                         style.outlineColor.g, style.outlineColor.b, &w, &h);
    if (!pixels) return RefPtr<Texture>::adopt(new SizedTexture(std::max(0, w), std::max(0, h)));
    premultiplyPixels(pixels, size_t(w) * size_t(h));
    // The box hugs the glyphs, as on the desktop (emptyRowsAroundText).
    const int cut = text.find('\n') == std::string::npos ? emptyRowsAroundText(pixels, w, h, size_t(w) * 4) : 0;
    RefPtr<Texture> texture = makeWebTexture(context_, pixels + size_t(cut) * size_t(w) * 4, w, h - 2 * cut);
    std::free(pixels);
    if (!texture) return NullTextRenderer().render(text, style);
    return texture;
}

}  // namespace engine
