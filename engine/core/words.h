// The words and whole numbers of the line-based text files the engine and
// the game read (font metrics, scripts, stored settings), read alike on every
// platform and without C++'s streams, whose locale machinery, linked in by
// a single use, was nearly a fifth of the page's program.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// A line's words: what lies between blanks (spaces, tabs, carriage returns,
// form feeds, vertical tabs and line breaks).
inline std::vector<std::string> splitWords(const std::string& line) {
    static const char* const kBlanks = " \t\r\n\f\v";
    std::vector<std::string> words;
    size_t at = line.find_first_not_of(kBlanks);
    while (at != std::string::npos) {
        const size_t end = line.find_first_of(kBlanks, at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(kBlanks, end);
    }
    return words;
}

// A word that is a whole decimal number, an optional sign and digits only,
// within the range of T; false for anything else (and *out untouched).
template <class T>
bool parseInteger(const std::string& word, T* out) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(long long));
    if (word.empty() || word.find_first_not_of("+-0123456789") != std::string::npos) return false;
    if (std::is_unsigned_v<T> && word[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || end != word.c_str() + word.size()) return false;
    if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<unsigned long long>(v) > std::numeric_limits<T>::max()) return false;
    } else {
        if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
            v > static_cast<long long>(std::numeric_limits<T>::max()))
            return false;
    }
    *out = static_cast<T>(v);
    return true;
}

}  // namespace engine
