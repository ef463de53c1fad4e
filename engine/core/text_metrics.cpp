/*
 * Measures text from a table of font metrics, adding up widths in font units and rounding to whole
 * pixels with integer arithmetic. FontMetricsTable loads and parses the table on first use, then
 * layout looks up the font and passes it to layoutText. A missing file, font or glyph, or
 * malformed UTF-8, ends in an empty optional, which leaves the measuring to the caller.
 */
#include "engine/core/text_metrics.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/words.h"

namespace engine {

namespace {

// Whole pixels by integer arithmetic, so that every platform rounds alike.
long ceilDiv(long a, long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
// C++ division truncates towards zero, so negative values are rounded by their magnitude:
// floorDiv(-7, 2) is -((7 + 1) / 2) = -4, while floorDiv(7, 2) is 3. b must be positive.
long floorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool decodeUtf8(const std::string& s, std::vector<uint32_t>* out) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) return false;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d >> 6) != 2) return false;
            // Each continuation byte adds six bits: E2 82 AC starts from 2, goes to 0x82 and ends
            // as 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        out->push_back(cp);
        i += size_t(extra) + 1;
    }
    return true;
}

}  // namespace

std::map<std::string, FontMetrics> parseFontMetrics(const std::string& text) {
    std::map<std::string, FontMetrics> fonts;
    FontMetrics* current = nullptr;
    bool whole = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;
        const std::string& kind = w[0];
        // Set anew by each non-empty line, so only an "end" in last place proves the table
        // complete; without it the result is empty.
        whole = kind == "end";
        if (kind == "font") {
            FontMetrics f;
            // A bad font line clears current, so the glyph and kern lines after it are skipped
            // instead of joining the previous font. A repeated name replaces the earlier entry.
            // The pointer stays valid because std::map does not move its elements.
            if (w.size() >= 5 && parseInteger(w[2], &f.units) && parseInteger(w[3], &f.ascent) &&
                parseInteger(w[4], &f.descent) && f.units > 0)
                current = &(fonts[w[1]] = f);
            else
                current = nullptr;
        } else if (kind == "glyph" && current) {
            uint32_t cp = 0;
            GlyphMetrics g;
            if (w.size() >= 5 && parseInteger(w[1], &cp) && parseInteger(w[2], &g.advance) &&
                parseInteger(w[3], &g.top) && parseInteger(w[4], &g.bottom))
                current->glyphs[cp] = g;
        } else if (kind == "kern" && current) {
            uint32_t a = 0, b = 0;
            int value = 0;
            if (w.size() >= 4 && parseInteger(w[1], &a) && parseInteger(w[2], &b) && parseInteger(w[3], &value))
                current->kerning[{a, b}] = value;
        }
    }
    if (!whole) return {};
    for (auto it = fonts.begin(); it != fonts.end();) it = it->second.glyphs.empty() ? fonts.erase(it) : std::next(it);
    return fonts;
}

int textPixelSize(const TextStyle& style) { return std::max(1, static_cast<int>(std::lround(style.fontSize))); }

// Advances add up in font units and are rounded up once per text, so per-glyph rounding cannot
// build up. With 1000 units, size 20 and advances of 1250 in total, the width is 25, or 29 with an
// outline of 2. Empty text has width 0 but still the height of one line.
std::optional<TextBox> layoutText(const FontMetrics& font, const std::string& text, int size, int outline) {
    std::vector<uint32_t> cps;
    if (font.units <= 0 || !decodeUtf8(text, &cps)) return std::nullopt;
    outline = std::max(0, outline);
    const long units = font.units;
    const int ascent = int(ceilDiv(long(font.ascent) * size, units));
    const int descent = int(ceilDiv(long(font.descent) * size, units));
    long widest = 0, line = 0;
    int lines = 1, top = INT_MIN, bottom = INT_MAX;
    uint32_t previous = 0;
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            // Stops the last glyph of one line from kerning with the first of the next.
            previous = 0;
            ++lines;
            continue;
        }
        auto g = font.glyphs.find(cp);
        if (g == font.glyphs.end()) return std::nullopt;
        auto k = font.kerning.find({previous, cp});
        line += g->second.advance + (k == font.kerning.end() ? 0 : k->second);
        // A glyph with top and bottom both 0 adds its advance but leaves the vertical extent
        // alone.
        if (g->second.top != 0 || g->second.bottom != 0) {
            top = std::max(top, g->second.top);
            bottom = std::min(bottom, g->second.bottom);
        }
        previous = cp;
    }
    widest = std::max(widest, line);
    TextBox box;
    const int width = int(ceilDiv(widest * size, units));
    box.width = width > 0 ? width + 2 * outline : 0;
    box.lineHeight = ascent + descent;
    int cut = 0;
    // A single line loses empty rows, equally many above and below, so its middle stays put.
    // Ascent 16, descent 4, top 14 and bottom 0 leave 2 and 4 empty rows: cut is 2 and the height
    // 20 - 4 = 16 before the outline.
    if (lines == 1 && top != INT_MIN) {
        const int emptyAbove = ascent - int(ceilDiv(long(top) * size, units));
        const int emptyBelow = descent + int(floorDiv(long(bottom) * size, units));
        cut = std::max(0, std::min(emptyAbove, emptyBelow));
    }
    box.height = lines * box.lineHeight - 2 * cut + 2 * outline;
    box.baseline = outline + ascent - cut;
    return box;
}

const FontMetrics* FontMetricsTable::find(const std::string& fontFile) {
    if (!fonts_) {
        // Filled before the read, so that a failed load is remembered and not tried again for each
        // label.
        fonts_.emplace();
        Engine* e = Engine::current();
        const std::string path = e ? e->files().fullPathFor("font-metrics.txt") : std::string();
        std::vector<uint8_t> bytes;
        if (path.empty() || !e->services().readFile(path, &bytes)) {
            problem_ = "not found";
        } else {
            *fonts_ = parseFontMetrics(std::string(bytes.begin(), bytes.end()));
            if (fonts_->empty()) problem_ = "damaged or cut short";
        }
    }
    auto it = fonts_->find(fontFile);
    if (it != fonts_->end()) return &it->second;
    // insert reports true only for a new name, so each font is warned about once.
    if (missing_.insert(fontFile).second)
        log(LogLevel::Warning, "font-metrics.txt %s for %s: its labels are measured by the platform",
            problem_.empty() ? "has no metrics" : (problem_ + ", no metrics").c_str(), fontFile.c_str());
    return nullptr;
}

std::optional<TextBox> FontMetricsTable::layout(const std::string& text, const TextStyle& style) {
    const FontMetrics* font = find(style.fontFile);
    if (!font) return std::nullopt;
    return layoutText(*font, text, textPixelSize(style), style.outlineWidth);
}

}  // namespace engine
