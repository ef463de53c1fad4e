// Words from outside (a file name, a script's word, an argument) as the
// error lines of every host repeat them.
#pragma once

#include <cstddef>
#include <string>

namespace numberzoo {

// At most `maxChars` characters, then how long the word was; bytes that are
// not printable UTF-8 text as \xNN, a backslash doubled.
std::string printableExcerpt(const std::string& text, size_t maxChars = 64);

}  // namespace numberzoo
