// A label's box from its font's metrics: the one rule every platform lays
// its labels out by, so that a box is the same to the unit everywhere.
#include <gtest/gtest.h>

#include "engine/core/text_metrics.h"

namespace {

using engine::TextBox;

// Units 100 a em: ascent 80, descent 20 (a line of 100 at size 100).
const char* const kFont =
    "# a small font\n"
    "font Small.ttf 100 80 20\n"
    "glyph 49 50 70 0     # '1': flat on the baseline\n"
    "glyph 48 60 72 -2    # '0': round, a little over and under\n"
    "glyph 45 40 30 25    # '-': ink above the baseline only\n"
    "glyph 32 30 0 0      # space: no ink\n"
    "glyph 233 55 90 -1   # e acute, reaching above the ascent\n"
    "kern 49 48 -10\n"
    "glyph x 1 2 3        # does not parse: skipped\n"
    "font Empty.ttf 100 80 20\n"
    "font Broken.ttf 0 80 20\n"
    "glyph 49 50 70 0\n"
    "end\n";

struct LayoutCase {
    const char* name;
    const char* text;
    int size, outline;
    TextBox want;  // width, height, baseline, line height
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class TextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayout, BoxFollowsAdvancesKerningAndInk) {
    const LayoutCase& c = GetParam();
    const auto fonts = engine::parseFontMetrics(kFont);
    const auto box = engine::layoutText(fonts.at("Small.ttf"), c.text, c.size, c.outline);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->width, c.want.width);
    EXPECT_EQ(box->height, c.want.height);
    EXPECT_EQ(box->baseline, c.want.baseline);
    EXPECT_EQ(box->lineHeight, c.want.lineHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        // 10 rows empty above the '1', 20 below: 10 go from each side.
        LayoutCase{"one", "1", 100, 0, {50, 80, 70, 100}},
        // The pair kerned; the round '0' leaves 8 above and 18 below.
        LayoutCase{"ten_kerned", "10", 100, 0, {100, 84, 72, 100}},
        LayoutCase{"outline_all_round", "10", 100, 4, {108, 92, 76, 100}},
        // Ink above the baseline only: the rows empty below it reach up
        // from the descent to the dash (45), those above it are 50.
        LayoutCase{"dash", "-", 100, 0, {40, 10, 35, 100}},
        // Partial pixels: advances round up once for the line, ascent 8,
        // descent 2, ink top 7.
        LayoutCase{"small_size_rounds_up", "11", 9, 0, {9, 8, 7, 10}},
        LayoutCase{"spaces_keep_the_line", "  ", 100, 0, {60, 100, 80, 100}},
        LayoutCase{"empty_keeps_the_line", "", 100, 2, {0, 104, 82, 100}},
        LayoutCase{"lines_are_not_cut", "1\n10", 100, 0, {100, 200, 80, 100}},
        // UTF-8 beyond ASCII; ink above the ascent leaves nothing to cut.
        LayoutCase{"accent_over_the_line", "1\xc3\xa9", 100, 0, {105, 100, 80, 100}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST(TextMetrics, TextOrFontsTheMetricsDoNotKnowAreLeftToThePlatform) {
    const auto fonts = engine::parseFontMetrics(kFont);
    EXPECT_EQ(fonts.count("Empty.ttf"), 0u) << "a font without glyphs";
    EXPECT_EQ(fonts.count("Broken.ttf"), 0u) << "a font without units";
    const engine::FontMetrics& small = fonts.at("Small.ttf");
    EXPECT_EQ(small.glyphs.size(), 5u);
    EXPECT_FALSE(engine::layoutText(small, "12", 100, 0)) << "no '2'";
    EXPECT_FALSE(engine::layoutText(small, "1\xc3", 100, 0)) << "cut short";
    EXPECT_FALSE(engine::layoutText(small, "\xff", 100, 0)) << "not UTF-8";
    EXPECT_FALSE(engine::layoutText(small, "1\xc3\x41", 100, 0)) << "a bad continuation";
    const std::string whole = kFont;
    EXPECT_TRUE(engine::parseFontMetrics(whole.substr(0, whole.size() - 4)).empty()) << "a file cut short";
}

}  // namespace
