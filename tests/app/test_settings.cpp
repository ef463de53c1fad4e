// The store page link: only a plain https address or a software-centre page
// of a component reaches the platform. The banner's ratio from the store: only
// a height a banner can ask for reaches a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/settings.h"
#include "app/support/app_fixture.h"
#include "tests/support/https_link_cases.h"

namespace numberzoo {
namespace {

struct Link {
    const char* name;
    std::string link;
    bool safe;
};

void PrintTo(const Link& c, std::ostream* os) { *os << c.name; }

// Web addresses: the engine's one check, under either rule.
TEST(StoreLinkCheck, AdmitsTheWebAddressesTheEngineCallsPlain) {
    for (const auto& c : testing::httpsLinkCases()) {
        EXPECT_EQ(isSafeStoreLink(c.link), c.plain) << c.name;
        EXPECT_EQ(isSafeStoreLink(c.link, StoreLinks::HttpsOnly), c.plain) << c.name;
    }
}

class StoreLinkCheckAppStream : public ::testing::TestWithParam<Link> {};

// A desktop also opens its software centre's page of a component; a browser
// build asks for https only, which refuses every one.
TEST_P(StoreLinkCheckAppStream, AdmitsAComponentIdOnTheDesktopOnly) {
    const Link& c = GetParam();
    EXPECT_EQ(isSafeStoreLink(c.link), c.safe);
    EXPECT_FALSE(isSafeStoreLink(c.link, StoreLinks::HttpsOnly));
}

INSTANTIATE_TEST_SUITE_P(
    Links, StoreLinkCheckAppStream,
    ::testing::Values(Link{"default", storePageLink(), true},
                      Link{"appstream_game", "appstream://org.numberzoo.NumberZoo", true},
                      Link{"appstream_four_parts", "appstream://io.example.tools.Counter_2", true},
                      Link{"appstream_hyphen", "appstream://org.number-zoo.Game", true},
                      Link{"appstream_nothing", "appstream://", false},
                      Link{"appstream_two_parts", "appstream://org.numberzoo", false},
                      Link{"appstream_empty_part", "appstream://org..numberzoo.Game", false},
                      Link{"appstream_leading_dot", "appstream://.org.numberzoo.Game", false},
                      Link{"appstream_trailing_dot", "appstream://org.numberzoo.Game.", false},
                      Link{"appstream_digit_first", "appstream://org.1zoo.Game", false},
                      Link{"appstream_hyphen_first", "appstream://org.zoo.-Game", false},
                      Link{"appstream_upper_case_domain", "appstream://org.NumberZoo.Game", false},
                      Link{"appstream_path", "appstream://org.numberzoo.NumberZoo/x", false},
                      Link{"appstream_query", "appstream://org.numberzoo.NumberZoo?x", false},
                      Link{"appstream_space", "appstream://org.numberzoo.Number Zoo", false},
                      Link{"appstream_newline", "appstream://org.numberzoo.NumberZoo\nrm", false},
                      Link{"appstream_non_ascii", "appstream://org.numberzoo.Gr\xc3\xbcn", false},
                      Link{"appstream_too_long", "appstream://org.numberzoo." + std::string(242, 'a'), false},
                      Link{"appstream_longest", "appstream://org.numberzoo." + std::string(241, 'a'), true},
                      Link{"appstream_upper_case_scheme", "AppStream://org.numberzoo.NumberZoo", false},
                      Link{"other_scheme_with_id", "apt://org.numberzoo.NumberZoo", false}),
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
    EXPECT_EQ(services->opened, std::vector<std::string>{"https://example.org/numberzoo"});
}

TEST_F(StorePage, RefusesAnUnsafeLink) {
    setStorePageLink("https://example.org/\r\nx");
    EXPECT_FALSE(openStorePage());
    EXPECT_TRUE(services->opened.empty());
}

// Another party writes "AdScaleRatio"; the banner rule hands it to every new
// scene, whose touches are then converted through it.
struct StoredRatio {
    const char* name;
    float stored;
    float scaleY;
};

void PrintTo(const StoredRatio& c, std::ostream* os) { *os << c.name; }

class BannerRatio : public testing::AppFixture, public ::testing::WithParamInterface<StoredRatio> {};

TEST_P(BannerRatio, ANewSceneTakesOnlyAHeightABannerCanAskFor) {
    const StoredRatio& c = GetParam();
    launch();
    store->setBool("AdView", true);
    store->setBool("isAdLoaded", true);
    store->setFloat("AdScaleRatio", c.stored);
    store->flush();
    engine::RefPtr<engine::Scene> in = engine::Scene::create();
    scenes().replaceScene(in.get());
    EXPECT_EQ(in->getScaleY(), c.scaleY);
    // A touch in the middle of the screen lands on the scene, somewhere finite.
    const engine::Vec2 touched = in->convertToNodeSpace(engine::Vec2(512, 384));
    EXPECT_TRUE(std::isfinite(touched.x) && std::isfinite(touched.y)) << touched.x << ", " << touched.y;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Ratios, BannerRatio,
    ::testing::Values(StoredRatio{"nine_tenths", 0.9f, 0.9f}, StoredRatio{"full", 1.f, 1.f},
                      StoredRatio{"lowest", kMinBannerRatio, kMinBannerRatio},
                      StoredRatio{"highest", kMaxBannerRatio, kMaxBannerRatio},
                      // 1e39 written as a float
                      StoredRatio{"infinity", kInf, 1.f}, StoredRatio{"minus_infinity", -kInf, 1.f},
                      StoredRatio{"nan", std::numeric_limits<float>::quiet_NaN(), 1.f}, StoredRatio{"zero", 0.f, 1.f},
                      StoredRatio{"negative", -0.9f, 1.f}, StoredRatio{"tiny", 1e-30f, kMinBannerRatio},
                      StoredRatio{"largest_float", std::numeric_limits<float>::max(), kMaxBannerRatio},
                      StoredRatio{"ten", 10.f, kMaxBannerRatio}),
    [](const ::testing::TestParamInfo<StoredRatio>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace numberzoo
