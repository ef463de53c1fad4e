// Labels for the browser page: Canvas 2D text in the fonts the page loaded.
//
// The page loads the font files it ships (a FontFace for each name the game
// asks for) before the game starts; the text is drawn white so that the
// node's colour tints it, the outline behind it in its own colour, and the
// picture is 2 x outline larger than the fill, as on the desktop; a one-line
// label's empty rows are cut as the desktop cuts them. A black outline shares
// the fill's picture (tinting leaves black black); any other comes as a
// picture of its own, which the label draws untinted beneath the fill. A name
// the page did not load is drawn in the browser's bold sans-serif, with one
// log line.
// A label's box is the engine's (text_metrics.h) wherever the game's font
// metrics know the font and the page loaded it: the browser draws the glyphs
// on that box's baselines, so the box is the desktop's to the unit. Text in
// a substitute font, or the metrics lack, is measured by the browser.
// Limitations: the browser's own shaping and hinting inside that box, so the
// glyphs may sit a pixel from where the desktop draws them.
// Dependencies: web_text.js (Canvas 2D), emscripten's libGL.
#include "engine/platform/web/web_text_renderer.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/platform/web/web_glue.h"

namespace engine {

RefPtr<Texture> WebTextRenderer::render(const std::string& text, const TextStyle& style) {
    return draw(text, style, false).fill;
}

TextPictures WebTextRenderer::renderParts(const std::string& text, const TextStyle& style) {
    return draw(text, style, !(style.outlineColor == Color3B::BLACK));
}

TextPictures WebTextRenderer::draw(const std::string& text, const TextStyle& style, bool outlineApart) {
    const int size = textPixelSize(style);
    const int outline = std::max(0, style.outlineWidth);
    const bool apart = outlineApart && outline > 0;
    const std::optional<TextBox> laid = metrics_.layout(text, style);
    const int box[4] = {laid ? laid->width : 0, laid ? laid->height : 0, laid ? laid->baseline : 0,
                        laid ? laid->lineHeight : 0};
    int w = 0, h = 0, inBox = 0;
    uint8_t* pixels = nz_web_text_render(text.c_str(), style.fontFile.c_str(), size, outline, style.outlineColor.r,
                                         style.outlineColor.g, style.outlineColor.b, apart ? 1 : 0, box, &w, &h, &inBox);
    if (!pixels) return {RefPtr<Texture>::adopt(new SizedTexture(std::max(0, w), std::max(0, h))), RefPtr<Texture>()};
    const size_t count = size_t(w) * size_t(h);
    uint8_t* outlined = apart ? pixels + count * 4 : nullptr;
    premultiplyPixels(pixels, apart ? 2 * count : count);
    // Measured by the page: the box hugs the glyphs as the engine's own
    // layout does. The outline covers all the fill does, so its empty rows
    // are the fill's too: both lose the same.
    const uint8_t* outer = outlined ? outlined : pixels;
    const bool cutRows = !inBox && text.find('\n') == std::string::npos;
    const int cut = cutRows ? emptyRowsAroundText(outer, w, h, size_t(w) * 4) : 0;
    const size_t skip = size_t(cut) * size_t(w) * 4;
    TextPictures pictures;
    pictures.fill = makeWebTexture(context_, pixels + skip, w, h - 2 * cut);
    if (outlined) pictures.outline = makeWebTexture(context_, outlined + skip, w, h - 2 * cut);
    std::free(pixels);
    if (!pictures.fill) return {NullTextRenderer().render(text, style), RefPtr<Texture>()};
    return pictures;
}

}  // namespace engine
