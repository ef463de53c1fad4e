// The design-coordinate rule for the reference size and other screens.
#include <gtest/gtest.h>

#include "app/design.h"
#include "app/globals.h"

namespace numberzoo {
namespace {

// Sets the global My_ScreenSize to each listed screen and compares the scales, points and centre
// computed from it with the expected values.
struct Screen {
    const char* name;
    float width, height;
    double fx, fy;
};

// GoogleTest finds this through argument-dependent lookup and prints the name, not raw bytes, for
// a failing case.
void PrintTo(const Screen& c, std::ostream* os) { *os << c.name; }

class DesignScale : public ::testing::TestWithParam<Screen> {
protected:
    // The size outlives the test, so TearDown must restore it or later tests would inherit this
    // screen.
    void SetUp() override { saved_ = My_ScreenSize; My_ScreenSize = engine::Size(GetParam().width, GetParam().height); }
    void TearDown() override { My_ScreenSize = saved_; }
    engine::Size saved_;
};

TEST_P(DesignScale, FollowsTheScreenSize) {
    const Screen& c = GetParam();
    EXPECT_DOUBLE_EQ(designFx(), c.fx);
    EXPECT_DOUBLE_EQ(designFy(), c.fy);
    EXPECT_DOUBLE_EQ(designS(), (c.fx + c.fy) / 2.0);
    // Formed in double, narrowed once.
    const engine::Vec2 p = designPoint(512, -200);
    // Compared exactly: on the wide screen 1.875 * 512 gives x = 960, and 1.40625 * -200 gives y =
    // -281.25, so negative input is not clamped.
    EXPECT_EQ(p.x, static_cast<float>(c.fx * 512));
    EXPECT_EQ(p.y, static_cast<float>(c.fy * -200));
    EXPECT_EQ(meanScale(0.3), static_cast<float>((c.fx + c.fy) / 2.0 * 0.3));
    EXPECT_EQ(screenCentre().x, c.width / 2.0f);
    EXPECT_EQ(screenCentre().y, c.height / 2.0f);
}

// The longer side is divided by 1024 and the shorter by 768; with equal sides, both are divided by
// 768.
INSTANTIATE_TEST_SUITE_P(Screens, DesignScale,
                         ::testing::Values(Screen{"reference", 1024, 768, 1.0, 1.0},
                                           Screen{"double", 2048, 1536, 2.0, 2.0},
                                           Screen{"portrait", 768, 1024, 1.0, 1.0},
                                           Screen{"square", 1000, 1000, 1000.0 / 768.0, 1000.0 / 768.0},
                                           Screen{"wide", 1920, 1080, 1920.0 / 1024.0, 1080.0 / 768.0}),
                         [](const ::testing::TestParamInfo<Screen>& p) { return std::string(p.param.name); });

TEST(DesignScaleReference, DesignPointsAreNodePoints) {
    const engine::Size saved = My_ScreenSize;
    My_ScreenSize = engine::Size(1024, 768);
    // EXPECT does not leave the test on failure, so the restore below still runs.
    EXPECT_EQ(designPoint(512, -200).x, 512.f);
    EXPECT_EQ(designPoint(512, -200).y, -200.f);
    My_ScreenSize = saved;
}

}  // namespace
}  // namespace numberzoo
