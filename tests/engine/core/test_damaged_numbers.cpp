// Numbers from damaged data (a store another party wrote, a particle file):
// nan, infinities and values far beyond the range of the type that reads
// them come out held to that range, never as whatever an unchecked
// conversion happens to give.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/convert.h"
#include "engine/core/particle.h"
#include "engine/core/store.h"
#include "engine/core/value.h"
#include "harness.h"

namespace nz::coretest {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Reading {
    const char* name;
    double stored;
    long long asInteger;  // as a wide integer (store entries, values)
    int asInt;            // as the store's 32-bit integer
};

void PrintTo(const Reading& r, std::ostream* os) { *os << r.name; }

class DamagedNumber : public ::testing::TestWithParam<Reading> {};

TEST_P(DamagedNumber, ReadsHeldToTheRange) {
    const Reading& r = GetParam();
    engine::StoreEntry entry;
    entry.type = engine::StoreEntry::Type::Float;
    entry.real = r.stored;
    EXPECT_EQ(entry.asInteger(), r.asInteger);
    EXPECT_EQ(engine::Value(r.stored).asInteger(), r.asInteger);
    if (std::isfinite(r.stored)) {  // as text: "1e+300" reads as a real would
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", r.stored);
        EXPECT_EQ(engine::Value(std::string(text)).asInteger(), r.asInteger) << text;
    }

    // The store keeps floats: the nearest it can hold stands in for the rest.
    auto store = engine::createMemoryStore();
    store->setFloat("n", engine::saturatingCast<float>(r.stored));
    EXPECT_EQ(store->getInteger("n"), r.asInt);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DamagedNumber,
    ::testing::Values(Reading{"nan", kNan, 0, 0}, Reading{"plus_infinity", kInf, LLONG_MAX, INT_MAX},
                      Reading{"minus_infinity", -kInf, LLONG_MIN, INT_MIN},
                      Reading{"huge", 1e300, LLONG_MAX, INT_MAX}, Reading{"minus_huge", -1e300, LLONG_MIN, INT_MIN},
                      Reading{"beyond_int", 3e9, 3000000000LL, INT_MAX},
                      Reading{"below_int", -3e9, -3000000000LL, INT_MIN},
                      Reading{"ordinary", -2.9, -2, -2}),
    [](const ::testing::TestParamInfo<Reading>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace nz::coretest
