/*
 * Turns a string of unknown bytes into a bounded, printable excerpt in one pass from left to
 * right. printableExcerpt passes each byte from 0x80 up to utf8Length, then either copies the
 * whole sequence or escapes that single byte. The walk therefore moves on by at least one byte
 * whatever the input.
 */
#include "host/start/printable.h"

#include <cstdio>

namespace numberzoo {

namespace {

// The length of the valid UTF-8 sequence at `i` (shortest form, no
// surrogates, at most U+10FFFF), or 0.
size_t utf8Length(const std::string& s, size_t i, unsigned* codePoint) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned lead = byte(i);
    size_t n = 0;
    unsigned cp = 0, least = 0;
    // `least` is the smallest code point that needs n bytes. Leads 0xc0 and 0xc1 are left out
    // because they could only begin overlong forms.
    if (lead >= 0xc2 && lead <= 0xdf) n = 2, cp = lead & 0x1f, least = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef) n = 3, cp = lead & 0x0f, least = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4) n = 4, cp = lead & 0x07, least = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // E0 80 AF, for example, decodes to 0x2f, below 0x800, and is refused as overlong.
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    *codePoint = cp;
    return n;
}

}  // namespace

std::string printableExcerpt(const std::string& text, size_t maxChars) {
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++shown) {
        // Tested before the next character is taken, so a text of exactly maxChars gets no suffix.
        // An escape counts as one character.
        if (shown == maxChars) {
            out += "... (" + std::to_string(text.size()) + " bytes)";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp = 0;
        const size_t n = c < 0x80 ? 0 : utf8Length(text, i, &cp);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (n > 0 && cp >= 0xa0) {  // past the C1 controls
            out.append(text, i, n);
            i += n;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            // Only one byte is passed, so the rest of a refused sequence is judged afresh: C2 85,
            // a C1 control, comes out as \xc2\x85.
            ++i;
        }
    }
    return out;
}

}  // namespace numberzoo
