// Labels on SDL_ttf: sizes that follow the text, re-rendering only when the
// text or its style changes, outlines that keep their colour under any label
// colour, and the font lookup with its fallbacks.
#include <cmath>
#include <fstream>

#include "engine/core/text_metrics.h"
#include "engine/platform/sdl/sdl_text_renderer.h"
#include "log_capture.h"
#include "sdl_fixture.h"

namespace nz::platformtest {
namespace {

using engine::Color3B;
using engine::Label;

TEST_F(SdlTest, LabelSizeIsThatOfItsRenderedText) {
    Label* label = Label::createWithTTF("1", kTestFont, 60);
    const engine::Size one = label->getContentSize();
    label->setString("15");
    const engine::Size two = label->getContentSize();
    label->setString("15 15 15");
    const engine::Size many = label->getContentSize();
    EXPECT_GT(one.width, 10);
    EXPECT_GT(two.width, one.width * 1.5f);
    EXPECT_GT(many.width, two.width * 3.f);
    EXPECT_EQ(one.height, two.height);
    // The box is the glyphs', not the line's (1.16 em in DejaVu): the digits
    // reach 0.73 em, and the rows cut keep them centred where the line had
    // them, which takes 0.77 em.
    EXPECT_NEAR(one.height, 60 * 0.77f, 3);

    // The outline surrounds the glyphs on every side.
    Label* outlined = Label::createWithTTF("15", kTestFont, 60);
    outlined->enableOutline(Color3B::BLACK, 5);
    EXPECT_EQ(outlined->getContentSize().width, two.width + 10);
    EXPECT_EQ(outlined->getContentSize().height, two.height + 10);
    // An outline of its own colour, drawn apart, makes the same box.
    Label* coloured = Label::createWithTTF("15", kTestFont, 60);
    coloured->enableOutline(Color3B(255, 0, 0), 5);
    EXPECT_EQ(coloured->getContentSize(), outlined->getContentSize());

    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0);
}

TEST_F(SdlTest, ColourChangesAreFreeTextAndOutlineChangesRerender) {
    Label* label = Label::createWithTTF("7", kTestFont, 48);
    EXPECT_EQ(label->getRenderCount(), 1);
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(100);
    label->setString("7");
    EXPECT_EQ(label->getRenderCount(), 1);
    label->setString("8");
    EXPECT_EQ(label->getRenderCount(), 2);
    label->enableOutline(Color3B::BLACK, 3);
    EXPECT_EQ(label->getRenderCount(), 3);
    label->enableOutline(Color3B::BLACK, 3);
    EXPECT_EQ(label->getRenderCount(), 3);
}

// The label's colour tints the fill only: the outline keeps its own colour
// whatever the label's, on both renderers.
struct OutlineCase {
    const char* name;
    Color3B fill, outline;
    engine::RendererChoice renderer;
};
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineColour : public SdlTest, public ::testing::WithParamInterface<OutlineCase> {
protected:
    OutlineColour() { rendererChoice_ = GetParam().renderer; }
};

TEST_P(OutlineColour, OutlineKeepsItsColourAndTheFillTakesTheLabels) {
    const OutlineCase& c = GetParam();
    engine::Scene* scene = runScene();
    Label* label = Label::createWithTTF("8", kTestFont, 300);
    label->enableOutline(c.outline, 12);
    label->setColor(c.fill);
    label->setPosition(256, 192);
    scene->addChild(label);
    frames(1);
    // Along the middle row, from the left: the background, the outline
    // (6 pixels wide at half scale), then the fill.
    const Frame f = grab();
    auto near = [](const uint8_t* p, const Color3B& want) {
        return std::abs(p[0] - want.r) < 40 && std::abs(p[1] - want.g) < 40 && std::abs(p[2] - want.b) < 40;
    };
    const uint8_t* sky = f.at(0, 96);
    int x = 0;
    while (x < f.w && std::abs(f.at(x, 96)[0] - sky[0]) + std::abs(f.at(x, 96)[1] - sky[1]) +
                              std::abs(f.at(x, 96)[2] - sky[2]) < 60)
        ++x;
    ASSERT_LT(x + 3, f.w);
    const uint8_t* band = f.at(x + 3, 96);
    EXPECT_TRUE(near(band, c.outline)) << "outline pixel " << int(band[0]) << "," << int(band[1]) << ","
                                       << int(band[2]);
    bool filled = false;
    for (int k = x; k < x + 30 && k < f.w; ++k) filled = filled || near(f.at(k, 96), c.fill);
    EXPECT_TRUE(filled);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, OutlineColour,
    ::testing::Values(OutlineCase{"black_on_green", Color3B(0, 200, 0), Color3B::BLACK, engine::RendererChoice::Accelerated},
                      OutlineCase{"red_on_green", Color3B(0, 200, 0), Color3B(230, 20, 20), engine::RendererChoice::Accelerated},
                      OutlineCase{"white_on_blue", Color3B(20, 40, 220), Color3B::WHITE, engine::RendererChoice::Accelerated},
                      OutlineCase{"yellow_on_black", Color3B::BLACK, Color3B(250, 220, 0), engine::RendererChoice::Accelerated},
                      OutlineCase{"red_on_green_software", Color3B(0, 200, 0), Color3B(230, 20, 20),
                                  engine::RendererChoice::Software}),
    [](const ::testing::TestParamInfo<OutlineCase>& p) { return std::string(p.param.name); });

TEST_F(SdlTest, FontsAreFoundByNameThenAliasThenFallback) {
    auto* text = dynamic_cast<engine::SdlTextRenderer*>(&eng().textRenderer());
    ASSERT_NE(text, nullptr);
    {
        std::ofstream aliases(tmp_ + "/font-aliases.txt");
        aliases << "# test aliases\n"
                << "Gone.ttf /no/such/font.ttf\n"
                << "Round.ttf   /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf  \n"
                << "Round.ttfx /no/such/either.ttf\n";
    }
    std::ofstream(tmp_ + "/Local.ttf") << "";
    WarningCapture warnings;
    EXPECT_EQ(text->resolveFont("Local.ttf"), tmp_ + "/Local.ttf");
    EXPECT_EQ(text->resolveFont("Round.ttf"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_TRUE(warnings.lines.empty());

    const std::string fallback = engine::fallbackFontPath();
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(text->resolveFont("Gone.ttf"), fallback);
    EXPECT_EQ(text->resolveFont("Gone.ttf"), fallback);
    EXPECT_EQ(warnings.lines.size(), 1u);

    // A label in a font that is nowhere still shows its text.
    Label* label = Label::createWithTTF("12", "NoSuchFont.ttf", 40);
    label->setString("13");
    EXPECT_GT(label->getContentSize().width, 20);
    EXPECT_EQ(warnings.lines.size(), 2u);

    // A file by the right name that is no font: the fallback, one line.
    Label* broken = Label::createWithTTF("3", "Local.ttf", 40);
    EXPECT_GT(broken->getContentSize().width, 10);
    Label::createWithTTF("4", "Local.ttf", 40);
    EXPECT_EQ(warnings.lines.size(), 3u);
}

TEST_F(SdlTest, FontsAreLetGoWithTheScreenAndOpenAgainUnloggedForTheNext) {
    auto* text = dynamic_cast<engine::SdlTextRenderer*>(&eng().textRenderer());
    ASSERT_NE(text, nullptr);
    WarningCapture warnings;
    engine::Scene* first = runScene();
    first->addChild(Label::createWithTTF("7", kTestFont, 50));
    first->addChild(Label::createWithTTF("8", "NoSuchFont.ttf", 30));
    EXPECT_EQ(text->openFontCount(), 2u);
    EXPECT_EQ(warnings.lines.size(), 1u);
    eng().sceneManager().replaceScene(engine::Scene::create());
    frames(1);
    EXPECT_EQ(text->openFontCount(), 0u) << "the screen that showed them has gone";
    Label* again = Label::createWithTTF("9", "NoSuchFont.ttf", 30);
    EXPECT_GT(again->getContentSize().width, 5);
    EXPECT_EQ(text->openFontCount(), 1u);
    EXPECT_EQ(warnings.lines.size(), 1u) << "a missing font is logged once for the whole run";
}

TEST_F(SdlTest, GameFontNameResolvesThroughTheAssetAliases) {
    eng().files().setSearchPaths({NZ_ASSET_DIR});
    if (!eng().files().exists("font-aliases.txt")) GTEST_SKIP() << "the game's assets have no font aliases";
    auto* text = dynamic_cast<engine::SdlTextRenderer*>(&eng().textRenderer());
    WarningCapture warnings;
    const std::string path = text->resolveFont("BRLNSDB.ttf");
    EXPECT_NE(path, engine::fallbackFontPath());
    EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
}

}  // namespace
}  // namespace nz::platformtest

namespace nz::platformtest {
namespace {

// In the game's font the box is the engine's layout from the committed
// metrics, the page's too; SDL_ttf's glyphs sit on its baseline: all inside,
// and as close to the box's nearer edge as the layout's cut leaves them.
TEST_F(SdlTest, GameFontLabelsTakeTheEnginesBoxWithTheGlyphsOnItsBaseline) {
    open(512, 384, 512, 384);
    eng().files().setSearchPaths({NZ_ASSET_DIR});
    std::vector<uint8_t> bytes;
    const std::string file = eng().files().fullPathFor("font-metrics.txt");
    ASSERT_TRUE(eng().services().readFile(file, &bytes)) << "the game's font metrics";
    const auto fonts = engine::parseFontMetrics(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(fonts.count("BRLNSDB.ttf"));
    struct Case {
        const char* text;
        int size, outline;
        Color3B outlineColour;
    };
    for (const Case& c : {Case{"10", 200, 0, Color3B::BLACK}, Case{"7", 150, 6, Color3B::BLACK},
                          Case{"14", 120, 5, Color3B(230, 20, 20)}}) {
        SCOPED_TRACE(c.text);
        engine::Scene* scene = runScene();
        Label* label = Label::createWithTTF(c.text, "BRLNSDB.ttf", float(c.size));
        if (c.outline) label->enableOutline(c.outlineColour, c.outline);
        label->setPosition(256, 192);
        scene->addChild(label);
        const auto box = engine::layoutText(fonts.at("BRLNSDB.ttf"), c.text, c.size, c.outline);
        ASSERT_TRUE(box);
        EXPECT_EQ(label->getContentSize(), engine::Size(float(box->width), float(box->height)));
        frames(1);
        const Frame f = grab();
        const uint8_t* sky = f.at(0, 0);
        int first = -1, last = -1;
        for (int y = 0; y < f.h; ++y) {
            for (int x = 0; x < f.w; ++x) {
                const uint8_t* p = f.at(x, y);
                if (std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]) > 60) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        }
        // Rows from the top; the box's edges may fall half-way into a row.
        const double top = 192 - box->height / 2.0, bottom = top + box->height;
        ASSERT_GE(first, 0) << "nothing drawn";
        EXPECT_GE(first, std::floor(top));
        EXPECT_LT(last, std::ceil(bottom));
        EXPECT_LE(std::min(first - top, bottom - 1 - last), 2.0)
            << "rows " << first << ".." << last << " in " << top << ".." << bottom;
    }
}

}  // namespace
}  // namespace nz::platformtest
