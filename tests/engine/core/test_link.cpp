/*
 * Runs the link check over a shared table of cases and compares each verdict with the expected
 * one.
 */
#include <gtest/gtest.h>

#include "engine/core/link.h"
#include "tests/support/https_link_cases.h"

namespace {

TEST(PlainHttpsLink, OnlyAnHttpsAddressWithAHostAndNothingHiddenPasses) {
    for (const auto& c : numberzoo::testing::httpsLinkCases()) EXPECT_EQ(engine::isPlainHttpsLink(c.link), c.plain) << c.name;
}

}  // namespace
