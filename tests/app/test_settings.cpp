// The store page link: only a plain https address reaches the platform.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/support/app_fixture.h"

namespace numberzoo {
namespace {

struct Link {
    const char* name;
    std::string link;
    bool safe;
};

void PrintTo(const Link& c, std::ostream* os) { *os << c.name; }

class StoreLinkCheck : public ::testing::TestWithParam<Link> {};

TEST_P(StoreLinkCheck, AcceptsOnlyPlainHttps) { EXPECT_EQ(isSafeStoreLink(GetParam().link), GetParam().safe); }

INSTANTIATE_TEST_SUITE_P(
    Links, StoreLinkCheck,
    ::testing::Values(Link{"default", storePageLink(), true}, Link{"https_path", "https://example.org/a?b=c#d", true},
                      Link{"http", "http://example.org/", false}, Link{"no_host", "https://", false},
                      Link{"empty_host", "https:///path", false}, Link{"javascript", "javascript:alert(1)", false},
                      Link{"file", "file:///etc/passwd", false}, Link{"upper_case_scheme", "HTTPS://example.org", false},
                      Link{"newline", "https://example.org/\nrm", false},
                      Link{"nul_inside", std::string("https://example.org/\0x", 21), false},
                      Link{"space", "https://example.org/a b", false}, Link{"delete_char", "https://example.org/\x7f", false},
                      Link{"leading_space", " https://example.org/", false}, Link{"empty", "", false}),
    [](const ::testing::TestParamInfo<Link>& p) { return std::string(p.param.name); });

class StorePage : public testing::AppFixture {
protected:
    void TearDown() override {
        setStorePageLink(saved_);
        AppFixture::TearDown();
    }
    std::string saved_ = storePageLink();
};

TEST_F(StorePage, OpensTheLinkThroughTheApplication) {
    setStorePageLink("https://example.org/numberzoo");
    EXPECT_TRUE(openStorePage());
    EXPECT_EQ(platform->opened, std::vector<std::string>{"https://example.org/numberzoo"});
}

TEST_F(StorePage, RefusesAnUnsafeLink) {
    setStorePageLink("https://example.org/\r\nx");
    EXPECT_FALSE(openStorePage());
    EXPECT_TRUE(platform->opened.empty());
}

}  // namespace
}  // namespace numberzoo
