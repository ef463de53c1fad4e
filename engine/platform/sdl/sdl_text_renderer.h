// Text into textures with SDL2_ttf.
//
// The fill is rendered white so that a label's colour tints it through the
// vertex colours; the outline is a second rendering with the font's outline
// set, behind the fill, which sits offset by the outline width (SDL_ttf's
// outline glyphs are that much larger on every side). A black outline shares
// the fill's texture (tinting leaves it black); an outline of another colour
// is a texture apart, drawn untinted beneath the fill, so that it keeps its
// colour under any label colour. Below full opacity such an outline shows a
// little through the fill, the two being blended one after the other.
// Fonts are opened once per (file, size, outline).
// A label's box is the engine's (text_metrics.h) wherever the game's font
// metrics know the font and SDL_ttf draws that font: the glyphs are placed on
// its baseline in a picture of exactly that size. A substitute font, or text
// the metrics lack, is measured off its own picture, its empty rows cut.
// Font lookup: the asset folders, then the "font-aliases.txt" files in them
// (lines "NAME /absolute/path.ttf", '#' comments), then a DejaVu font of the
// system, with one log line per font name that is not found.
// Dependencies: SDL2, SDL2_ttf.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/platform.h"
#include "engine/core/render.h"
#include "engine/core/text_metrics.h"
#include "engine/platform/sdl/sdl_renderer.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

class SdlTextRenderer : public TextRenderer {
public:
    SdlTextRenderer(std::shared_ptr<SdlRenderContext> context, const FileLocator& files);
    ~SdlTextRenderer() override;
    RefPtr<Texture> render(const std::string& text, const TextStyle& style) override;
    TextPictures renderParts(const std::string& text, const TextStyle& style) override;
    // Fonts that failed to open stay remembered: they are not tried (and
    // logged) again.
    void releaseFonts() override;

    // The font file a name resolves to (empty when not even a fallback exists).
    std::string resolveFont(const std::string& name);
    size_t openFontCount() const { return fonts_.size(); }

private:
    TextPictures draw(const std::string& text, const TextStyle& style, bool outlineApart);
    TextPictures drawInBox(const std::string& text, const TextStyle& style, const TextBox& box, TTF_Font* fill,
                           bool outlineApart);
    // The font file that draws `name` is the one the name stands for.
    bool drawsOwnFont(const std::string& name);
    RefPtr<Texture> textureOf(SDL_Surface* surface);  // frees the surface
    TTF_Font* font(const std::string& name, int size, int outline);
    std::string aliasFor(const std::string& name) const;

    std::shared_ptr<SdlRenderContext> context_;
    const FileLocator& files_;
    bool ttfReady_ = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;  // (path, size, outline)
    std::map<std::string, std::string> resolved_;                   // name -> path
    std::set<std::string> unreadable_;                              // paths that did not open
    FontMetricsTable metrics_;
};

// The font used when a font asked for cannot be found ("" when none is
// installed).
std::string fallbackFontPath();

}  // namespace engine
