/* Writes the metrics a label's box is made of, in font units, for the
 * printable ASCII characters of one font: the line's ascent and descent, and
 * each character's advance and the top and bottom of its ink (y up from the
 * baseline), with the kerning pairs of the font's kern table. The engine lays
 * a label out from these alone, so every platform gives it the same box
 * whichever rasteriser then draws the glyphs.
 *
 *   cc font_metrics.c $(pkg-config --cflags --libs freetype2) -o font_metrics
 *   font_metrics NAME FONTFILE        (NAME: the name the game asks for)
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s NAME FONTFILE\n", argv[0]);
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[2], 0, &face)) {
        fprintf(stderr, "%s: not a font FreeType opens\n", argv[2]);
        return 1;
    }
    printf("font %s %d %d %d\n", argv[1], face->units_per_EM, (int)face->ascender, (int)-face->descender);
    for (FT_ULong c = 32; c < 127; ++c) {
        FT_UInt g = FT_Get_Char_Index(face, c);
        if (!g || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE)) continue;
        FT_Glyph_Metrics* m = &face->glyph->metrics;
        const int inked = m->width > 0 && m->height > 0;
        printf("glyph %lu %ld %ld %ld\n", c, (long)m->horiAdvance, inked ? (long)m->horiBearingY : 0L,
               inked ? (long)(m->horiBearingY - m->height) : 0L);
    }
    if (FT_HAS_KERNING(face)) {
        for (FT_ULong a = 32; a < 127; ++a) {
            for (FT_ULong b = 32; b < 127; ++b) {
                FT_UInt ga = FT_Get_Char_Index(face, a), gb = FT_Get_Char_Index(face, b);
                FT_Vector k;
                if (!ga || !gb || FT_Get_Kerning(face, ga, gb, FT_KERNING_UNSCALED, &k) || k.x == 0) continue;
                printf("kern %lu %lu %ld\n", a, b, (long)k.x);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
