/*
 * Turns text in a given style into one texture, or into a fill and an outline texture to be drawn
 * one over the other. draw gets its fonts through font(), which resolves the name, falls back when
 * a file does not open and keeps what it opened; then it either places lines in a box given by the
 * metrics (drawInBox) or lets SDL_ttf size the picture and cuts empty rows. Surfaces change owner
 * on the way: cutRows and textureOf take over the one they are given. Where no font or picture can
 * be had, NullTextRenderer supplies the texture.
 */
#include "engine/platform/sdl/sdl_text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_texture_loader.h"

namespace engine {

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Carriage returns count as blanks, so alias files with Windows line endings read the same.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A label's box is its picture's: the rows emptyRowsAroundText finds are
// cut. It reads the alpha as a pixel's fourth byte, which it is in the 32-bit
// surfaces with the alpha in the high byte that SDL_ttf gives, on the
// little-endian machines we build for.
int emptyRowsToCut(const SDL_Surface* surface) {
    const Uint32 highByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0xFF000000u : 0x000000FFu;
    if (surface->format->BytesPerPixel != 4 || surface->format->Amask != highByte || SDL_MUSTLOCK(surface)) return 0;
    return emptyRowsAroundText(static_cast<const uint8_t*>(surface->pixels), surface->w, surface->h,
                               size_t(surface->pitch));
}

// Takes over the surface: returns it unchanged, or frees it and returns a shorter one. The cut
// applies at top and bottom alike, so 40 rows with a cut of 3 leave 34, the first copied from row
// 3. The copy assumes 4 bytes a pixel, which a cut above 0 from emptyRowsToCut implies.
SDL_Surface* cutRows(SDL_Surface* surface, int cut) {
    if (cut <= 0) return surface;
    SDL_Surface* trimmed =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h - 2 * cut, 32, surface->format->format);
    if (!trimmed) return surface;
    for (int y = 0; y < trimmed->h; ++y) {
        std::memcpy(static_cast<Uint8*>(trimmed->pixels) + y * trimmed->pitch,
                    static_cast<const Uint8*>(surface->pixels) + (y + cut) * surface->pitch, size_t(surface->w) * 4);
    }
    SDL_FreeSurface(surface);
    return trimmed;
}

}  // namespace

std::string fallbackFontPath() {
    static const char* const kCandidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    };
    for (const char* path : kCandidates)
        if (isFile(path)) return path;
    return {};
}

// Keeps a reference to the locator, which must outlive this object. If SDL_ttf fails to start,
// font() gives null from then on and labels get NullTextRenderer's textures.
SdlTextRenderer::SdlTextRenderer(std::shared_ptr<SdlRenderContext> context, const FileLocator& files)
    : context_(std::move(context)), files_(files) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) log(LogLevel::Error, "text: SDL_ttf does not start (%s)", TTF_GetError());
}

// Font pointers handed out by font() are dead after this; the code here holds them only within one
// draw. Resolved names stay, so a later draw reopens the files without searching again.
void SdlTextRenderer::releaseFonts() {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (it->second) {
            TTF_CloseFont(it->second);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
}

SdlTextRenderer::~SdlTextRenderer() {
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit, which is owed
    // only if TTF_Init succeeded.
    for (auto& kv : fonts_)
        if (kv.second) TTF_CloseFont(kv.second);
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

// Folders are searched in order and the first matching line whose file exists wins; a match with a
// missing file does not end the search. A folder without an alias file yields no lines.
std::string SdlTextRenderer::aliasFor(const std::string& name) const {
    for (const std::string& dir : files_.getSearchPaths()) {
        std::ifstream in(dir + "/font-aliases.txt");
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty() || line[0] == '#') continue;
            const size_t gap = line.find_first_of(" \t");
            // The name ends at the first blank and must match in full: for "Title", the line
            // "Title /a.ttf" fits and "TitleBig /a.ttf" does not.
            if (gap == std::string::npos || line.compare(0, gap, name) != 0 || gap != name.size()) continue;
            const std::string path = trim(line.substr(gap));
            if (isFile(path)) return path;
        }
    }
    return {};
}

std::string SdlTextRenderer::resolveFont(const std::string& name) {
    auto it = resolved_.find(name);
    if (it != resolved_.end()) return it->second;
    std::string path = files_.fullPathFor(name);
    if (path.empty()) path = aliasFor(name);
    if (path.empty()) {
        path = fallbackFontPath();
        log(LogLevel::Warning, "font \"%s\" not found: using %s", name.c_str(),
            path.empty() ? "no font at all (labels stay blank)" : path.c_str());
    }
    // Kept even when empty or a fallback, so that a name is searched for, and warned about, once.
    resolved_[name] = path;
    return path;
}

TTF_Font* SdlTextRenderer::font(const std::string& name, int size, int outline) {
    if (!ttfReady_) return nullptr;
    std::string path = resolveFont(name);
    if (unreadable_.count(path)) path = fallbackFontPath();
    if (path.empty()) return nullptr;
    // Keyed by path, not name, so two names for one file share a font; the outline is in the key
    // because it is a setting of the font object.
    const auto key = std::make_tuple(path, size, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f && path != fallbackFontPath()) {
        log(LogLevel::Warning, "font %s does not open (%s): using %s", path.c_str(), TTF_GetError(),
            fallbackFontPath().c_str());
        unreadable_.insert(path);
        // Ends after one step: the path is now in unreadable_, so the second call takes the
        // fallback, which does not enter this branch.
        return font(name, size, outline);
    }
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    // Null is stored too, so a fallback that does not open is not tried again.
    fonts_[key] = f;
    return f;
}

RefPtr<Texture> SdlTextRenderer::render(const std::string& text, const TextStyle& style) {
    return draw(text, style, false).fill;
}

TextPictures SdlTextRenderer::renderParts(const std::string& text, const TextStyle& style) {
    // Tinting leaves black black: such an outline can share the fill's texture.
    return draw(text, style, !(style.outlineColor == Color3B::BLACK));
}

TextPictures SdlTextRenderer::draw(const std::string& text, const TextStyle& style, bool outlineApart) {
    const int size = textPixelSize(style);
    const int outline = std::max(0, style.outlineWidth);
    TTF_Font* fill = font(style.fontFile, size, 0);
    if (!fill) {
        // No font anywhere: keep the layout sizes plausible.
        return {NullTextRenderer().render(text, style), RefPtr<Texture>()};
    }
    // Asked after font(), which is what records an unreadable file; asked earlier, a damaged font
    // could pass for its own and get a box that its substitute does not fit.
    if (drawsOwnFont(style.fontFile)) {
        if (std::optional<TextBox> box = metrics_.layout(text, style))
            return drawInBox(text, style, *box, fill, outlineApart);
    }
    // SDL_ttf makes no surface for empty text. The label still gets a line's height with the
    // outline on both sides, so 30 with an outline of 2 gives 34, and no width.
    if (text.empty())
        return {RefPtr<Texture>::adopt(new SizedTexture(0, TTF_FontHeight(fill) + 2 * outline)), RefPtr<Texture>()};

    const bool multiline = text.find('\n') != std::string::npos;
    auto rendered = [&](TTF_Font* f, const Color3B& c) {
        const SDL_Color color{c.r, c.g, c.b, 255};
        // A wrap width of 0 breaks only at the newlines.
        return multiline ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), color, 0)
                         : TTF_RenderUTF8_Blended(f, text.c_str(), color);
    };
    SDL_Surface* surface = rendered(fill, Color3B::WHITE);
    if (!surface) {
        log(LogLevel::Warning, "text \"%s\" not rendered (%s)", text.c_str(), TTF_GetError());
        return {NullTextRenderer().render(text, style), RefPtr<Texture>()};
    }
    SDL_Surface* back = nullptr;
    if (outline > 0) {
        TTF_Font* outer = font(style.fontFile, size, outline);
        back = outer ? rendered(outer, style.outlineColor) : nullptr;
    }
    SDL_Rect at{outline, outline, surface->w, surface->h};
    if (back && outlineApart) {
        // The fill alone on a clear canvas of the outline's size.
        SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, back->w, back->h, 32, surface->format->format);
        if (canvas) {
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(surface, nullptr, canvas, &at);
            SDL_FreeSurface(surface);
            // Both lose the rows the outline leaves empty, which the fill
            // leaves empty too.
            if (!multiline) {
                const int cut = emptyRowsToCut(back);
                back = cutRows(back, cut);
                canvas = cutRows(canvas, cut);
            }
            RefPtr<Texture> filled = textureOf(canvas);
            RefPtr<Texture> outlined = textureOf(back);
            if (!filled) return {NullTextRenderer().render(text, style), RefPtr<Texture>()};
            return {filled, outlined};
        }
    }
    // Also reached when the separate canvas could not be made: the outline then shares the fill's
    // texture, whatever its colour.
    if (back) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(surface, nullptr, back, &at);
        SDL_FreeSurface(surface);
        surface = back;
    }
    if (!multiline) surface = cutRows(surface, emptyRowsToCut(surface));
    RefPtr<Texture> texture = textureOf(surface);
    return {texture ? texture : NullTextRenderer().render(text, style), RefPtr<Texture>()};
}

bool SdlTextRenderer::drawsOwnFont(const std::string& name) {
    const std::string path = resolveFont(name);
    return !path.empty() && path != fallbackFontPath() && !unreadable_.count(path);
}

TextPictures SdlTextRenderer::drawInBox(const std::string& text, const TextStyle& style, const TextBox& box,
                                        TTF_Font* fill, bool outlineApart) {
    if (box.width <= 0 || box.height <= 0)
        return {RefPtr<Texture>::adopt(new SizedTexture(std::max(0, box.width), std::max(0, box.height))),
                RefPtr<Texture>()};
    const int outline = std::max(0, style.outlineWidth);
    TTF_Font* outer = outline > 0 ? font(style.fontFile, textPixelSize(style), outline) : nullptr;
    const bool apart = outer && outlineApart;
    auto canvasOf = [&] { return SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, SDL_PIXELFORMAT_ARGB8888); };
    SDL_Surface* canvas = canvasOf();
    SDL_Surface* outlined = apart ? canvasOf() : nullptr;
    if (!canvas || (apart && !outlined)) {
        if (canvas) SDL_FreeSurface(canvas);
        if (outlined) SDL_FreeSurface(outlined);
        return {NullTextRenderer().render(text, style), RefPtr<Texture>()};
    }
    // SDL_ttf puts a line's baseline its font's ascent below the top, the
    // outline's that plus the outline width; the first layer on a clear
    // canvas is copied (blending would darken its edges), the fill over a
    // shared outline blended.
    auto place = [&](TTF_Font* f, const std::string& line, const Color3B& c, SDL_Surface* onto, int x, int above,
                     bool blend) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{c.r, c.g, c.b, 255});
        if (!s) return;
        SDL_SetSurfaceBlendMode(s, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_Rect at{x, above, s->w, s->h};
        SDL_BlitSurface(s, nullptr, onto, &at);
        SDL_FreeSurface(s);
    };
    std::istringstream lines(text);
    std::string line;
    for (int k = 0; std::getline(lines, line); ++k) {
        // A blank line draws nothing but still counts in k, so the lines below keep their places.
        if (line.empty()) continue;
        const int baseline = box.baseline + k * box.lineHeight;
        // With a baseline of 44, a fill ascent of 18 and an outline of 2, the outline goes to (0,
        // 24) and the fill to (2, 26), which centres the fill in its outline.
        if (outer) place(outer, line, style.outlineColor, apart ? outlined : canvas, 0,
                         baseline - TTF_FontAscent(fill) - outline, false);
        place(fill, line, Color3B::WHITE, canvas, outline, baseline - TTF_FontAscent(fill), outer && !apart);
    }
    RefPtr<Texture> filled = textureOf(canvas);
    RefPtr<Texture> outlinedTexture = outlined ? textureOf(outlined) : RefPtr<Texture>();
    if (!filled) return {NullTextRenderer().render(text, style), RefPtr<Texture>()};
    return {filled, outlinedTexture};
}

// Frees the surface even when no texture comes of it; a null surface gives a null texture.
RefPtr<Texture> SdlTextRenderer::textureOf(SDL_Surface* surface) {
    RefPtr<Texture> texture = makeSdlTexture(context_, surface);
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace engine
