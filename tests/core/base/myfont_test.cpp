#include "core/base/myfont.h"
#include "core/base/mychar.h"
#include "core/base/myvm.h"
#include "platform/fonts/display_dc.h"
#include "platform/fonts/font_face_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using qv::platform::glyph_metrics;
using qv::platform::logical_font;
using qv::platform::text_metrics;

const std::filesystem::path test_font_dir = std::filesystem::path(QV_TEST_DATA_DIR) / "fonts";

// Answers from a table and records what was asked, so the measuring rules can be checked exactly.
class scripted_fonts : public qv::platform::font_service {
public:
    std::vector<logical_font> text_requests;
    std::vector<std::pair<logical_font, std::uint16_t>> glyph_requests;
    std::map<std::uint16_t, glyph_metrics> glyphs;
    text_metrics metrics{110, 90, 20, 10, 7, 50, 120};

    text_metrics measure_text(const logical_font& f) override {
        text_requests.push_back(f);
        return metrics;
    }
    std::optional<glyph_metrics> measure_glyph(const logical_font& f, std::uint16_t code) override {
        glyph_requests.emplace_back(f, code);
        auto it = glyphs.find(code);
        if (it == glyphs.end()) return std::nullopt;
        return it->second;
    }
    bool is_font_available(std::string_view) override { return true; }
    std::vector<std::string> installed_families() override { return {}; }
};

// Installs a display context over the given service for one test, and the default one afterwards.
class with_display_fonts {
public:
    explicit with_display_fonts(std::shared_ptr<qv::platform::font_service> fonts) {
        the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::move(fonts)));
    }
    ~with_display_fonts() { the_vm.set_display_dc(nullptr); }
};

mychar make_char(const char* name, std::int32_t face, float size, std::uint16_t code) {
    mychar c;
    c.name = name;
    c.face = face;
    c.size = size;
    c.code = code;
    return c;
}

TEST(MyFont, SizeIsKeptOnlyWhenAboveZero) {
    myfont f("Times New Roman", 0, 2.0f);
    f.set_size(-3, true);
    EXPECT_EQ(f.size, 2.0f);
    f.set_size(0, false);
    EXPECT_EQ(f.size, 2.0f);
    f.set_size(1.5f, true);
    EXPECT_EQ(f.size, 3.5f);
    EXPECT_EQ(myfont("x", 0, -1.0f).size, 0.0f);

    myfont target("y", 1, 9.0f);
    myfont empty;
    empty.ascent = 4;
    EXPECT_TRUE(empty.copy_to(target));
    EXPECT_EQ(target.size, 9.0f) << "a size of 0 is not copied";
    EXPECT_EQ(target.ascent, 4);
    EXPECT_EQ(target.name.length(), 0u);
}

class MeasuringRules : public ::testing::Test {
protected:
    std::shared_ptr<scripted_fonts> fonts = std::make_shared<scripted_fonts>();
    with_display_fonts installed{fonts};

    void SetUp() override {
        fonts->glyphs[45] = {20, 6, 3, 12, 25, 0};  // hyphen
        fonts->glyphs['M'] = {80, 70, 4, 70, 90, 0};
        fonts->glyphs['n'] = {45, 46, 2, 46, 50, 0};
        fonts->glyphs['0'] = {47, 71, 5, 71, 55, 0};
        fonts->glyphs[150] = {50, 4, 0, 27, 50, 0};    // en dash
        fonts->glyphs[151] = {100, 4, 0, 27, 100, 0};  // em dash
        fonts->glyphs[' '] = {1, 1, 0, 0, 25, 0};
        fonts->glyphs['g'] = {40, 60, 3, 40, 45, 0};
    }
    void TearDown() override { set_font_quality(font_quality_proof); }
};

TEST_F(MeasuringRules, LogicalFontFollowsTheCell) {
    struct row {
        const char* name;
        std::int32_t face;
        float size, scale;
        int height, weight;
        bool italic;
    };
    const row rows[] = {
        {"Times New Roman", 0, 12.0f, 3200.0f, -384, 400, false},
        {"Times New Roman", 1, 10.5f, 100.0f, -11, 700, false},  // half rounds up
        {"Times New Roman", 2, 10.49f, 100.0f, -10, 400, true},
        {"Times New Roman", 3 | 4, 1.0f, 150.0f, -2, 700, true},         // other face bits are ignored
        {"Times New Roman", 0, 1.0e30f, 3200.0f, -1000000, 400, false},  // bounded, not overflowed
    };
    for (const auto& r : rows) {
        auto c = make_char(r.name, r.face, r.size, 'g');
        c.measure(r.scale);
        ASSERT_FALSE(fonts->text_requests.empty());
        const auto& lf = fonts->text_requests.back();
        EXPECT_EQ(lf.face_name, r.name);
        EXPECT_EQ(lf.height, r.height) << r.size << " at " << r.scale;
        EXPECT_EQ(lf.width, 0);
        EXPECT_EQ(lf.weight, r.weight);
        EXPECT_EQ(lf.italic, r.italic);
        EXPECT_EQ(lf.char_set, 1);
        EXPECT_EQ(lf.quality, font_quality_proof);
        EXPECT_EQ(lf.pitch_and_family, 18);
    }
}

TEST_F(MeasuringRules, FaceNameIsCutTo31Bytes) {
    const char* forty = "QVabcdefghijklmnopqrstuvwxyz0123456789AB";
    ASSERT_EQ(std::string(forty).size(), 40u);
    auto c = make_char(forty, 0, 12, 'g');
    c.measure(100);
    EXPECT_EQ(fonts->text_requests.back().face_name, std::string(forty, 31));
    myfont f(forty, 0, 12);
    f.measure(100);
    EXPECT_EQ(fonts->text_requests.back().face_name, std::string(forty, 31));
}

TEST_F(MeasuringRules, QualityFollowsTheProgramSettingForCellsOnly) {
    set_font_quality(font_quality_nonantialiased);
    auto c = make_char("Arial", 0, 12, 'g');
    c.measure(100);
    EXPECT_EQ(fonts->text_requests.back().quality, font_quality_nonantialiased);
    myfont f("Arial", 0, 12);
    f.measure(100);
    EXPECT_EQ(fonts->text_requests.back().quality, 0);
    EXPECT_EQ(fonts->text_requests.back().pitch_and_family, 0);
    EXPECT_EQ(f.ascent, 90);
    EXPECT_EQ(f.descent, 20);
    EXPECT_EQ(f.leading, 7.0f);
}

// A cell or font measured again is answered from the recent measurements; another measuring
// context (a new display context) measures afresh.
TEST_F(MeasuringRules, RepeatedMeasurementsAreAnsweredUntilTheContextChanges) {
    auto first = make_char("Arial", 0, 12, 'g');
    first.measure(100);
    auto bold = make_char("Arial", 1, 12, 'g');
    bold.measure(100);
    myfont line("Arial", 0, 12);
    line.measure(100);
    const std::size_t glyphs_asked = fonts->glyph_requests.size();
    const std::size_t texts_asked = fonts->text_requests.size();
    auto again = make_char("Arial", 0, 12, 'g');
    again.measure(100);
    myfont line_again("Arial", 0, 12);
    line_again.measure(100);
    EXPECT_EQ(fonts->glyph_requests.size(), glyphs_asked);
    EXPECT_EQ(fonts->text_requests.size(), texts_asked);
    EXPECT_EQ(again.advance, first.advance);
    EXPECT_EQ(again.box.top, first.box.top);
    EXPECT_EQ(again.box.right, first.box.right);
    EXPECT_EQ(line_again.ascent, line.ascent);

    auto other = std::make_shared<scripted_fonts>();
    other->glyphs['g'] = {10, 20, 1, 20, 12, 0};
    other->metrics = text_metrics{60, 50, 10, 5, 3, 30, 70};
    with_display_fonts swapped{other};
    auto measured = make_char("Arial", 0, 12, 'g');
    measured.measure(100);
    myfont line_measured("Arial", 0, 12);
    line_measured.measure(100);
    EXPECT_EQ(other->glyph_requests.size(), 1u);
    EXPECT_EQ(measured.advance, 12);
    EXPECT_EQ(line_measured.ascent, 50);
}

TEST_F(MeasuringRules, GlyphFieldsByOutcome) {
    struct row {
        std::uint16_t code;
        std::int32_t advance, origin_x;
        myrect box;
    };
    auto rect = [](int l, int t, int r, int b) {
        myrect x;
        x.set(l, t, r, b);
        return x;
    };
    const row rows[] = {
        {'g', 45, 3, rect(0, -20, 40, 40)},  // ink from 20 below to 40 above the baseline
        {' ', 25, 0, rect(0, 0, 50, 90)},    // blank: average width by ascent
        {'q', 50, 0, rect(0, 0, 50, 100)},   // no glyph: average width by character height
    };
    for (const auto& r : rows) {
        auto c = make_char("Times New Roman", 0, 12, r.code);
        c.measure(100);
        EXPECT_EQ(c.advance, r.advance) << char(r.code);
        EXPECT_EQ(c.origin_x, r.origin_x) << char(r.code);
        EXPECT_TRUE(c.glyph_box().equals(r.box))
            << char(r.code) << ": " << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom;
        EXPECT_EQ(c.code, r.code);
    }
}

TEST_F(MeasuringRules, DashesAreMeasuredThroughTheHyphenAndWidened) {
    struct row {
        const char* name;
        std::uint16_t code;
        std::vector<std::uint16_t> asked;  // glyph codes asked for, in order
        std::int32_t advance, origin_x, right, top, bottom;
    };
    const row rows[] = {
        {"QVRelation", 465, {45, 'M'}, 90, 4, 80, 6, 12},      {"Times New Roman", 465, {45, 'M'}, 90, 4, 80, 6, 12},
        {"Times New Roman", 464, {45, 'n'}, 50, 2, 45, 6, 12}, {"Times New Roman", 301, {45, '0'}, 55, 5, 47, 6, 12},
        {"QVRelation", 208, {45, 'n'}, 50, 2, 45, 6, 12},      {"QVRelation", 209, {45, 'M'}, 90, 4, 80, 6, 12},
        {"Times New Roman", 208, {150}, 50, 0, 50, 23, 27},    {"Times New Roman", 209, {151}, 100, 0, 100, 23, 27},
        {"Qv lower case", 209, {151}, 100, 0, 100, 23, 27},    {"Q", 209, {151}, 100, 0, 100, 23, 27},
    };
    for (const auto& r : rows) {
        fonts->glyph_requests.clear();
        auto c = make_char(r.name, 0, 12, r.code);
        c.measure(100);
        std::vector<std::uint16_t> asked;
        for (const auto& [lf, code] : fonts->glyph_requests) asked.push_back(code);
        EXPECT_EQ(asked, r.asked) << r.name << " " << r.code;
        EXPECT_EQ(c.code, r.code) << "the code is unchanged by measuring";
        EXPECT_EQ(c.advance, r.advance) << r.name << " " << r.code;
        EXPECT_EQ(c.origin_x, r.origin_x) << r.name << " " << r.code;
        EXPECT_EQ(c.box.left, 0);
        EXPECT_EQ(c.box.right, r.right) << r.name << " " << r.code;
        EXPECT_EQ(c.box.top, r.top) << r.name << " " << r.code;
        EXPECT_EQ(c.box.bottom, r.bottom) << r.name << " " << r.code;
    }
}

TEST_F(MeasuringRules, DashKeepsTheHyphenWhenTheWideGlyphIsMissing) {
    fonts->glyphs.erase('M');
    auto c = make_char("QVRelation", 0, 12, 465);
    c.measure(100);
    EXPECT_EQ(c.advance, 25);
    EXPECT_EQ(c.origin_x, 3);
    EXPECT_EQ(c.box.right, 20);
}

TEST(MyCharCopies, CopyAndAssignCarryEveryField) {
    auto a = make_char("QVRelation", 3, 14, 465);
    a.advance = 7;
    a.origin_x = -2;
    a.set_box_coords(1, 2, 3, 4);
    a.ascent = 11;
    mychar b;
    EXPECT_TRUE(a.copy_to(b));
    EXPECT_EQ(b.code, 465);
    EXPECT_EQ(b.advance, 7);
    EXPECT_EQ(b.origin_x, -2);
    EXPECT_TRUE(b.glyph_box().equals(a.box));
    EXPECT_TRUE(mystring_equal(b.name, a.name));
    EXPECT_EQ(b.face, 3);
    EXPECT_EQ(b.size, 14.0f);
    EXPECT_EQ(b.ascent, 11);
    mychar c;
    c.assign(a);
    EXPECT_EQ(c.code, 465);
    EXPECT_TRUE(c.glyph_box().equals(a.box));
}

// The same rules over the real fonts: the test folder's "QVTest Symbol" stands in for an editor face.
class RealFonts : public ::testing::Test {
protected:
    with_display_fonts installed{std::make_shared<qv::platform::font_face_cache>(test_font_dir)};
    static constexpr float layout_scale = 3200;
};

TEST_F(RealFonts, EditorFaceMinusTakesTheWidthOfM) {
    auto minus = make_char("QVTest Symbol", 0, 10, 465);
    auto hyphen = make_char("QVTest Symbol", 0, 10, '-');
    auto em = make_char("QVTest Symbol", 0, 10, 'M');
    for (auto* c : {&minus, &hyphen, &em}) c->measure(layout_scale);
    EXPECT_EQ(minus.code, 465);
    EXPECT_EQ(minus.advance, em.advance);
    EXPECT_EQ(minus.origin_x, em.origin_x);
    EXPECT_EQ(minus.box.right, em.box.right);
    EXPECT_EQ(minus.box.top, hyphen.box.top);
    EXPECT_EQ(minus.box.bottom, hyphen.box.bottom);
    // 10 pt at 32 units per point: the fixture's 900-unit M in a 1000-unit em.
    EXPECT_EQ(em.advance, 288);
    EXPECT_LT(hyphen.box.bottom - hyphen.box.top, em.box.bottom - em.box.top);
}

// With the generated fonts of the build: a minus is as wide as the face's "M" whatever the face; 209
// is that minus only in the editor's "QV" faces and the em dash elsewhere.
TEST(GeneratedFonts, DashesInTheEditorFaces) {
    auto fonts = std::make_shared<qv::platform::font_face_cache>(qv::platform::font_dir());
    if (!fonts->is_font_available("QVRelation")) GTEST_SKIP() << "generated fonts not built";
    with_display_fonts installed{fonts};
    struct row {
        const char* face;
        std::uint16_t code, width_of, drawn_as;
    };
    const row rows[] = {
        {"QVRelation", 465, 'M', '-'},  {"REVizeruvOdi", 465, 'M', '-'}, {"QVa Century", 209, 'M', '-'},
        {"QVa Century", 208, 'n', '-'}, {"REVizeruvOdi", 209, 151, 151}, {"REVizeruvOdi", 208, 150, 150},
    };
    for (const auto& r : rows) {
        auto c = make_char(r.face, 0, 12, r.code);
        auto wide = make_char(r.face, 0, 12, r.width_of);
        auto drawn = make_char(r.face, 0, 12, r.drawn_as);
        for (auto* x : {&c, &wide, &drawn}) x->measure(3200);
        EXPECT_EQ(c.code, r.code);
        EXPECT_GT(wide.advance, 0) << r.face;
        EXPECT_EQ(c.advance, wide.advance) << r.face << " " << r.code;
        EXPECT_EQ(c.box.right, wide.box.right) << r.face << " " << r.code;
        EXPECT_EQ(c.box.top, drawn.box.top) << r.face << " " << r.code;
        EXPECT_EQ(c.box.bottom, drawn.box.bottom) << r.face << " " << r.code;
    }
}

TEST_F(RealFonts, TimesCode209IsTheEmDashAtItsOwnWidth) {
    auto c209 = make_char("Times New Roman", 0, 12, 209);
    auto c151 = make_char("Times New Roman", 0, 12, 151);
    auto em = make_char("Times New Roman", 0, 12, 'M');
    for (auto* c : {&c209, &c151, &em}) c->measure(layout_scale);
    EXPECT_EQ(c209.code, 209);
    EXPECT_EQ(c209.advance, c151.advance);
    EXPECT_TRUE(c209.box.equals(c151.box));
    EXPECT_EQ(c209.advance, 384) << "Liberation Serif's em dash is one em wide";
    // The character 209 (N with tilde) itself would have ink far above the dash.
    auto ntilde = qv::platform::font_face_cache(test_font_dir)
                      .measure_glyph(qv::platform::logical_font{"Times New Roman", -384}, 209);
    ASSERT_TRUE(ntilde);
    EXPECT_GT(ntilde->origin_y, c209.box.bottom + 100);
}

TEST_F(RealFonts, BlankGlyphBoxIsAverageWidthByAscent) {
    auto space = make_char("Times New Roman", 0, 12, ' ');
    space.measure(layout_scale);
    auto tm =
        qv::platform::font_face_cache(test_font_dir).measure_text(qv::platform::logical_font{"Times New Roman", -384});
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(space.origin_x, 0);
    myrect expected;
    expected.set(0, 0, tm.ave_char_width, tm.ascent);
    EXPECT_TRUE(space.box.equals(expected));
    EXPECT_EQ(space.ascent, tm.ascent);
}

TEST_F(RealFonts, AbsentFaceMeasuresLikeTheDefaultSerif) {
    auto missing = make_char("No Such Face At All", 1, 12, 'x');
    auto serif = make_char("Times New Roman", 1, 12, 'x');
    missing.measure(layout_scale);
    serif.measure(layout_scale);
    EXPECT_GT(missing.ascent, 0);
    EXPECT_GT(missing.advance, 0);
    EXPECT_GT(missing.box.right, 0);
    EXPECT_EQ(missing.advance, serif.advance);
    EXPECT_TRUE(missing.box.equals(serif.box));
}

TEST_F(RealFonts, RepeatedMeasurementsAgree) {
    auto c = make_char("Arial", 2, 9.5f, 'g');
    c.measure(layout_scale);
    mychar first;
    c.copy_to(first);
    c.measure(100);
    c.measure(layout_scale);
    EXPECT_EQ(c.advance, first.advance);
    EXPECT_TRUE(c.box.equals(first.box));
    EXPECT_EQ(c.ascent, first.ascent);
}

TEST(MyChar, WidenedDashesAreTheDigitNAndMDashesAndTheOwnFacesSlots) {
    const mystring own("QVRelation");
    const mystring other("Times New Roman");
    const struct {
        std::int32_t code;
        const mystring* face;
        bool widened;
    } cases[] = {
        {301, &other, true},  {464, &other, true},
        {465, &other, true},  {208, &own, true},
        {209, &own, true},    {208, &other, false},
        {209, &other, false}, {'-', &own, false},
        {150, &other, false}, {0x10000 + 301, &other, false},
        {-1, &own, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(mychar_is_widened_dash(c.code, *c.face), c.widened);
    }
}

}  // namespace
