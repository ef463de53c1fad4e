// The words and whole numbers of the engine's text files (font metrics,
// scripts, stored settings): a number is the whole word or nothing, and one
// beyond its type's range is refused, never wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/words.h"

namespace {

// Checks splitWords on fixed lines and parseInteger on a table that runs each word through both
// its 32-bit overloads. Split results are compared as whole vectors, so an empty word between two
// blanks or at either end would fail. Each integer row is parsed into variables preset to 42,
// which shows in one pass what is accepted and whether a refusal leaves the output alone.
TEST(Words, SplitAtEveryKindOfBlank) {
    using W = std::vector<std::string>;
    EXPECT_EQ(engine::splitWords("glyph 49  50\t70 0\r"), (W{"glyph", "49", "50", "70", "0"}));
    EXPECT_EQ(engine::splitWords("  \t\r\n"), W{});
    EXPECT_EQ(engine::splitWords(""), W{});
    EXPECT_EQ(engine::splitWords("end"), W{"end"});
    EXPECT_EQ(engine::splitWords("\fa\vb\nc "), (W{"a", "b", "c"}));
}

// The expected values are long long so that one type holds both -2147483648 and 4294967295. A
// value is read only when its flag is true.
struct IntegerCase {
    const char* word;
    bool asInt32;
    long long int32Value;
    bool asUint32;
    long long uint32Value;
};

TEST(Words, IntegersAreWholeWordsWithinTheirRange) {
    // A minus sign alone rules out the unsigned overload, even for -0, while 2147483648 is one
    // past int32_t and still fits uint32_t.
    const IntegerCase cases[] = {
        {"0", true, 0, true, 0},
        {"-0", true, 0, false, 0},
        {"+7", true, 7, true, 7},
        {"-12", true, -12, false, 0},
        {"2147483647", true, 2147483647LL, true, 2147483647LL},
        {"-2147483648", true, -2147483648LL, false, 0},
        {"2147483648", false, 0, true, 2147483648LL},
        {"4294967295", false, 0, true, 4294967295LL},
        {"4294967296", false, 0, false, 0},
        {"99999999999999999999", false, 0, false, 0},  // beyond even a long long
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"+-1", false, 0, false, 0},
        {"1-", false, 0, false, 0},
        {" 5", false, 0, false, 0},
        {"5 ", false, 0, false, 0},
        {"12abc", false, 0, false, 0},
        {"0x10", false, 0, false, 0},
        {"1e3", false, 0, false, 0},
        {"1.5", false, 0, false, 0},
    };
    for (const IntegerCase& c : cases) {
        // No row expects 42, so a parser that stored 12 from "12abc" before refusing it would be
        // caught.
        int32_t i = 42;
        uint32_t u = 42;
        EXPECT_EQ(engine::parseInteger(c.word, &i), c.asInt32) << '"' << c.word << '"';
        EXPECT_EQ(i, c.asInt32 ? c.int32Value : 42) << '"' << c.word << "\" as int32, untouched when refused";
        EXPECT_EQ(engine::parseInteger(c.word, &u), c.asUint32) << '"' << c.word << '"';
        EXPECT_EQ(u, c.asUint32 ? c.uint32Value : 42) << '"' << c.word << "\" as uint32, untouched when refused";
    }
}

}  // namespace
