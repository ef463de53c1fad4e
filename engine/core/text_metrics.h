// A label's box from its font's own metrics, the same on every platform.
//
// Rasterisers differ in hinting, shaping and how they round the line's
// height, so a box measured off the drawn picture is a pixel or two apart
// from one platform to the next, and a tap on a label's edge would play a
// different game. The box is therefore laid out here, from metrics in font
// units committed beside the game's files (font-metrics.txt, written by
// assets/tools/font_metrics from the font the game's name is aliased to), and
// a platform only draws the glyphs into a picture of that size with the
// first baseline where the box puts it.
// Limits: one advance per character and the font's kern pairs (no other
// shaping); characters the metrics lack, or a font without metrics, leave
// the platform to measure its own picture.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace engine {

struct TextStyle;

struct GlyphMetrics {
    int advance = 0;
    int top = 0;     // ink above the baseline (y up); 0 with bottom 0: no ink
    int bottom = 0;  // lowest ink, negative below the baseline
};

struct FontMetrics {
    int units = 0;    // per em
    int ascent = 0;   // above the baseline
    int descent = 0;  // below it, positive
    std::map<uint32_t, GlyphMetrics> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> kerning;
};

// font-metrics.txt: "font NAME UNITS ASCENT DESCENT", then that font's
// "glyph CODEPOINT ADVANCE TOP BOTTOM" and "kern LEFT RIGHT VALUE" lines; '#'
// starts a comment; a last line "end" says the file is whole. Lines that do
// not parse are skipped, a font without units or glyphs is left out, and a
// file without its "end" (cut short) gives no font at all.
std::map<std::string, FontMetrics> parseFontMetrics(const std::string& text);

// A label's picture in pixels (= design units at scale 1).
struct TextBox {
    int width = 0;
    int height = 0;
    int baseline = 0;    // the first line's baseline, rows from the top
    int lineHeight = 0;  // from one line's baseline to the next
};

// The size in pixels a style's font is drawn at.
int textPixelSize(const TextStyle& style);

// The box of `text` (UTF-8, lines split at '\n') at `size` pixels with an
// outline of `outline` pixels all round: as wide as the widest line's
// advances and kerning, as high as its lines. A single line loses as many
// rows above and below as its ink leaves empty on both sides, so that the
// box of a big number hugs the digits and keeps them where they were drawn;
// an empty text keeps the line's height and has no width. Nothing when a
// character has no metrics or the text is not UTF-8.
std::optional<TextBox> layoutText(const FontMetrics& font, const std::string& text, int size, int outline);

// The metrics of the game's fonts, read once from font-metrics.txt through
// the running engine's files (none without an engine or without the file).
// A font asked for that the file does not hold is logged once, as a warning:
// its labels are then measured by each platform and may differ between them.
class FontMetricsTable {
public:
    const FontMetrics* find(const std::string& fontFile);
    // The box of a style's text, or nothing where the platform must measure.
    std::optional<TextBox> layout(const std::string& text, const TextStyle& style);

private:
    std::optional<std::map<std::string, FontMetrics>> fonts_;
    std::string problem_;  // why the file gave no fonts ("" when it did)
    std::set<std::string> missing_;  // fonts logged as not held
};

}  // namespace engine
