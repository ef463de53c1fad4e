// The JSON of the dumps and run logs: numbers that compare across machines
// and the page, a layout the readers of runs rely on, text that always parses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/start/json.h"

namespace numberzoo {
namespace {

TEST(RunJson, NumbersKeepSixDigitsAndWholeOnesAreIntegers) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},  // a float's noise below six digits is not written
        {1.0 / 3.0, "0.333333"},
        {3.5333333333, "3.53333"},
        {2.0, "2"},
        {-0.0, "0"},
        {-12.5, "-12.5"},
        {0.0000123, "1.23e-05"},
        {1e-300, "1e-300"},
        {0.00012345678, "0.000123457"},
        {1234567.0, "1234570"},  // six digits, then whole
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonText(jsonNumber(c.value)), c.text) << c.value;
}

TEST(RunJson, ObjectsAreOnOneLineAndArraysOfObjectsOneItemALine) {
    const Json tree = {{"name", "top"},
                       {"box", {1, 2.5}},
                       {"children",
                        {{{"name", "a"}, {"children", Json::array()}},
                         {{"name", "b"}, {"children", {{{"name", "c"}, {"children", Json::array()}}}}}}},
                       {"store", Json::object()}};
    EXPECT_EQ(jsonText(tree),
              "{\"name\": \"top\", \"box\": [1, 2.5], \"children\": [\n"
              "  {\"name\": \"a\", \"children\": []},\n"
              "  {\"name\": \"b\", \"children\": [\n"
              "    {\"name\": \"c\", \"children\": []}\n"
              "  ]}\n"
              "], \"store\": {}}");
}

TEST(RunJson, AnyTextIsWrittenSoThatItParsesBack) {
    const std::string text = std::string("q\"uo\\te\ttab\x01\x1f nul\0 caf\xc3\xa9", 24);
    const std::string written = jsonText({{text, text}});
    EXPECT_EQ(written.find('\t'), std::string::npos);
    EXPECT_EQ(Json::parse(written).items().begin().value(), text);
    // A byte that is no UTF-8 (a store written by someone else) does not
    // spoil the dump: it reads back as U+FFFD.
    const std::string spoilt = jsonText({{"value", "a\xff" "b\xc3"}});
    EXPECT_EQ(Json::parse(spoilt)["value"], "a\xef\xbf\xbd" "b\xef\xbf\xbd");
}

}  // namespace
}  // namespace numberzoo
