// The EPS writer beyond the golden files: what the header says of the layout, the native block and
// its lines, the blocks and their order, repeatability, names and strings taken from the equation,
// characters beyond one byte, the composed-name warning, and the scale the equation is left at.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/base/myvm.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "eps_test_support.h"
#include "export/body/picture_bounds.h"
#include "export/eps/eps_body.h"
#include "export/eps/eps_emitters.h"
#include "export/eps/eps_font_select.h"
#include "export/eps/eps_procset.h"
#include "export/eps/eps_text.h"
#include "export/native/native_block.h"
#include "support/formula_fonts.h"

namespace {

using namespace qv::test;

class EpsWriter : public eps_test {
protected:
    void SetUp() override {
        eps_test::SetUp();
        install_formula_fonts();
    }
    void TearDown() override {
        the_vm.set_display_dc(nullptr);
        eps_test::TearDown();
    }
};

double number_after(const std::string& line, std::size_t word) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < word; ++i) at = line.find(' ', at) + 1;
    return std::stod(line.substr(at));
}

TEST_F(EpsWriter, ANullEquationIsRefusedAndLeavesTheOutputAlone) {
    std::string out = "kept", body;
    EXPECT_FALSE(eps_write(nullptr, out, body));
    EXPECT_EQ(out, "kept");
}

// An equation whose box is (0, 0, W, H) with its ink inside and no margins: the bounding box is the
// box with 3 units of slack, the baseline its distance from the top with the same slack.
TEST_F(EpsWriter, TheHeaderMeasuresTheLayoutAtThirtyTwoUnitsAPoint) {
    auto eqn = read_qvf(qvf_of_content("\\C(xy)", "\\sp(57,2,0)\\sp(58,2,0)\\sp(59,2,0)\\sp(60,2,0)\\sp(130,1,0)"));
    options().EPSUseMinBoundingBox = 0;
    const std::string eps = write_eps(*eqn);
    eqn->scale = 3200;
    eqn->invalidate_node_forced(eqn->root);
    const myrect box = eqn->root->box;
    ASSERT_EQ(box.left, 0);
    ASSERT_EQ(box.top, 0);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%%%%HiResBoundingBox: -0.094 -0.094 %.3f %.3f", (box.right + 3) / 32.0,
                  (box.bottom + 3) / 32.0);
    EXPECT_EQ(line_starting(eps, "%%HiResBoundingBox:"), expected);
    // The whole points around it, which is what most readers take.
    std::snprintf(expected, sizeof expected, "%%%%BoundingBox: -1 -1 %d %d",
                  static_cast<int>(std::ceil((box.right + 3) / 32.0)),
                  static_cast<int>(std::ceil((box.bottom + 3) / 32.0)));
    EXPECT_EQ(line_starting(eps, "%%BoundingBox:"), expected);
    std::snprintf(expected, sizeof expected, "%%%%Baseline: %.3f", (eqn->root->baseline + 3) / 32.0);
    EXPECT_EQ(line_starting(eps, "%%Baseline:"), expected);
    std::snprintf(expected, sizeof expected, "%%%%Dimensions: H=%.4fin, W=%.4fin", box.height() / 2304.0,
                  box.width() / 2304.0);
    EXPECT_EQ(line_starting(eps, "%%Dimensions:"), expected);
    EXPECT_EQ(line_starting(eps, "%%DefaultFontSize:"), "%%DefaultFontSize: 12.0");
}

// The minimal bounding box changes the box and the baseline, never the body.
TEST_F(EpsWriter, TheMinimalBoundingBoxChangesOnlyTheBoxAndTheBaseline) {
    const std::string qvf = qvf_of_content("\\C(x)\\T(17){\\B{\\C(2)}}");
    options().EPSUseMinBoundingBox = 0;
    std::string full_body, min_body;
    auto a = read_qvf(qvf);
    const std::string full = write_eps(*a, &full_body);
    options().EPSUseMinBoundingBox = 1;
    auto b = read_qvf(qvf);
    const std::string minimal = write_eps(*b, &min_body);
    EXPECT_EQ(full_body, min_body);
    const auto full_lines = eps_lines(full), min_lines = eps_lines(minimal);
    ASSERT_EQ(full_lines.size(), min_lines.size());
    for (std::size_t i = 0; i < full_lines.size(); ++i) {
        if (full_lines[i].rfind("%%BoundingBox:", 0) == 0 || full_lines[i].rfind("%%HiResBoundingBox:", 0) == 0 ||
            full_lines[i].rfind("%%Baseline:", 0) == 0) {
            EXPECT_NE(full_lines[i], min_lines[i]);
        } else if (full_lines[i].rfind("%%CreationDate:", 0) != 0) {
            EXPECT_EQ(full_lines[i], min_lines[i]) << i;
        }
    }
    // The minimal box lies inside the full one, and the baseline keeps its place on the page.
    const std::string fb = line_starting(full, "%%HiResBoundingBox:"),
                      mb = line_starting(minimal, "%%HiResBoundingBox:");
    EXPECT_LE(number_after(fb, 1), number_after(mb, 1));
    EXPECT_GE(number_after(fb, 4), number_after(mb, 4));
    const double full_base = number_after(fb, 4) - number_after(line_starting(full, "%%Baseline:"), 1);
    const double min_base = number_after(mb, 4) - number_after(line_starting(minimal, "%%Baseline:"), 1);
    EXPECT_NEAR(full_base, min_base, 1e-3);
}

TEST_F(EpsWriter, TwoExportsDifferOnlyInTheirCreationDate) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)\\T(11,0){\\B{\\C(y)}\\V(0)}"));
    const auto first = eps_lines(write_eps(*eqn));
    const auto second = eps_lines(write_eps(*eqn));
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].rfind("%%CreationDate:", 0) != 0) {
            EXPECT_EQ(first[i], second[i]) << i;
        }
    }
}

// The native block: lines of "%% " and 100 characters, the last shorter, read back to the very QVF
// text of the equation.
TEST_F(EpsWriter, TheNativeBlockCarriesTheEquationInLinesOfAHundredCharacters) {
    auto eqn = read_qvf(qvf_of_content("\\C(abc)\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}"));
    const std::string eps = write_eps(*eqn);
    const auto lines = eps_lines(eps);
    const auto begin = std::find(lines.begin(), lines.end(), "%%QVFDataBegin");
    const auto end = std::find(lines.begin(), lines.end(), "%%QVFDataEnd");
    ASSERT_NE(begin, lines.end());
    ASSERT_NE(end, lines.end());
    ASSERT_GT(end - begin, 2);
    for (auto it = begin + 1; it != end; ++it) {
        ASSERT_EQ(it->rfind("%% ", 0), 0u);
        if (it + 1 != end)
            EXPECT_EQ(it->size(), 103u);
        else
            EXPECT_LE(it->size(), 103u);
    }
    std::string characters;
    ASSERT_TRUE(extract_native_block(eps, characters));
    mystring text;
    ceqn_export_mgr::write_equation(eqn.get(), &text);
    EXPECT_EQ(native_text_from_characters(characters), std::string(text.data(), text.length()));
    // The block lies inside the header comments, before "%%EndComments".
    EXPECT_LT(eps.find("%%QVFDataEnd"), eps.find("%%EndComments"));
}

// A caller that holds the QVF text the equation was read from hands it over: the native block carries
// that text as it stands (here a title and date the writer would not write), and the rest of the
// picture is what the equation written afresh gives.
TEST_F(EpsWriter, TheQvfTextTheCallerHoldsIsCarriedAsItStands) {
    std::ifstream in(std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "matrix.qvf",
                     std::ios::binary);
    const std::string given{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto eqn = read_qvf(given);
    ASSERT_NE(eqn, nullptr);
    mystring written;
    ASSERT_TRUE(ceqn_export_mgr::write_equation(eqn.get(), &written));
    ASSERT_NE(std::string(written.data(), written.length()), given)
        << "the example is not what the writer writes: the test needs that";
    std::string own, own_body, handed, handed_body;
    ASSERT_TRUE(eps_write(eqn.get(), own, own_body));
    eps_write_context context;
    context.qvf = &given;
    ASSERT_TRUE(eps_write(eqn.get(), handed, handed_body, context));
    std::string characters;
    ASSERT_TRUE(extract_native_block(handed, characters));
    EXPECT_EQ(native_text_from_characters(characters), given);
    const auto drawing = [](const std::string& eps) { return eps.substr(eps.find("%%EndComments")); };
    EXPECT_EQ(drawing(handed), drawing(own));
}

TEST_F(EpsWriter, BlocksFollowTheirFixedOrderWhateverTheOrderOfUse) {
    eps_block_set used;
    for (eps_block b : {eps_block::rradical, eps_block::line, eps_block::show, eps_block::custom_color,
                        eps_block::rounded_fill, eps_block::fonts})
        used.mark(b);
    std::string out;
    eps_append_procset(out, used);
    const std::size_t custom = out.find("/bdef"), fonts = out.find("/BUZ0fs"), show = out.find("/BUZ0sh ");
    const std::size_t line = out.find("/BUZ0line"), helper = out.find("/ellipsedict"), rsqr = out.find("/BUZ0rsqr");
    const std::size_t fill = out.find("/BUZ0rrectfill");
    EXPECT_LT(custom, fonts);
    EXPECT_LT(fonts, show);
    EXPECT_LT(show, line);
    // The elliptic-arc helper comes with the rounded fill that draws through it.
    EXPECT_LT(line, helper);
    EXPECT_LT(helper, rsqr);
    EXPECT_LT(rsqr, fill);
    EXPECT_EQ(out.find("/BUZ0sqr"), std::string::npos);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(out.back(), '\r');
}

// A plain equation carries the fonts and glyph-show blocks and nothing else; an equation without a
// glyph still the fonts block, and no "%%DocumentFonts:".
TEST_F(EpsWriter, OnlyTheBlocksTheBodyUsesAreWritten) {
    const std::string plain = write_eps(qvf_of_content("\\C(ab)"));
    EXPECT_NE(plain.find("/BUZ0SF"), std::string::npos);
    EXPECT_NE(plain.find("/BUZ0sh "), std::string::npos);
    for (const char* absent : {"/bdef", "/BUZ0line", "/BUZ0gsh", "/BUZ0sqr", "/ellipsedict", "/BUZ0angle"})
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
    EXPECT_NE(plain.find("%%DocumentFonts: REVizeruvOdi-Italic\r"), std::string::npos);

    const std::string empty = write_eps(qvf_of_content("\\T(46){\\B{}\\V(59)}"));
    EXPECT_NE(empty.find("/BUZ0SF"), std::string::npos);
    EXPECT_EQ(empty.find("%%DocumentFonts:"), std::string::npos);
    EXPECT_EQ(empty.find("/BUZ0line"), std::string::npos);
}

// Names and strings that come from the equation cannot end their string, name or comment line:
// a colour name and a font name holding parentheses, a backslash, a slash, '%' and line breaks.
TEST_F(EpsWriter, ColourAndFontNamesCannotInjectPostScript) {
    const char* hostile = ") 0 0 moveto (X) show (\r%%EOF\n/x";
    auto eqn = read_qvf(qvf_of_content("\\C[,,,,,,,,130](a)\\C(b)", "\\CLR(130,Spot,2,2,0,0,65535,0,1.0,1)"));
    color_unit_t spot{};
    ASSERT_TRUE(eqn->colors.find_id(130, &spot, nullptr));
    color_unit_set_name(spot, hostile);
    ASSERT_TRUE(eqn->colors.replace(spot));
    for (ceqn_style& s : eqn->styles) s.name = "Evil) /Font%\r\n(Name";
    const std::string eps = write_eps(*eqn);
    EXPECT_NE(eps.find("(\\) 0 0 moveto \\(X\\) show \\(\\015%%EOF\\012/x) findcmykcustomcolor"), std::string::npos);
    EXPECT_NE(eps.find("%%DocumentCustomColors: (\\) 0 0 moveto"), std::string::npos);
    EXPECT_NE(eps.find(" /EvilFontName-Italic BUZ0sf\r"), std::string::npos);
    EXPECT_NE(eps.find("%%DocumentFonts: EvilFontName-Italic\r"), std::string::npos);
    // Every line of the header is a comment, and no line holds a raw line feed.
    EXPECT_EQ(eps.find('\n'), std::string::npos);
    for (const std::string& line : eps_lines(eps)) {
        if (line == "%%EndComments") break;
        EXPECT_EQ(line.rfind("%", 0), 0u) << line;
    }
    // The warning names the font as the equation does.
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_NE(ui_.messages()[0].request.text.find("Evil) /Font"), std::string::npos);
}

// A colour counts in the header's colour comments wherever in the tree it is used, and not at all
// when nothing uses it.
TEST_F(EpsWriter, ColourCommentsNameTheColoursTheTreeUses) {
    eps_set_color_mode(2);
    struct colour_case {
        const char* content;
        bool named;
    };
    const colour_case cases[] = {
        {"\\C(a)", false},
        {"\\C[,,,,,,,,130](a)", true},
        {"\\C(b)\\B{\\C(c)\\B{\\C[,,,,,,,,130](a)}}", true},
        {"\\C(b)\\B[,,,,,,,,130]{\\C(a)}", true},
    };
    for (const colour_case& c : cases) {
        auto eqn = read_qvf(qvf_of_content(c.content, "\\CLR(130,Spot,2,2,0,0,65535,0,1.0,1)"));
        const std::string eps = write_eps(*eqn);
        EXPECT_EQ(eps.find("%%DocumentCustomColors: (Spot)\r") != std::string::npos, c.named) << c.content;
    }
}

TEST_F(EpsWriter, ComposedNamesFollowTheFaceAndAreWarnedOfOnce) {
    eps_set_color_mode(2);
    auto eqn = read_qvf(qvf_of_content("\\C(a)"));
    std::string body;
    eps_writer_state w(*eqn, body, impexp_options_t());
    EXPECT_EQ(eps_postscript_font_name(w, "Foo Bold", 1), "FooBold");
    EXPECT_EQ(eps_postscript_font_name(w, "Foo Sans", 3), "FooSans-BoldItalic");
    EXPECT_EQ(eps_postscript_font_name(w, "Foo Sans", 3), "FooSans-BoldItalic");
    EXPECT_EQ(eps_postscript_font_name(w, "Foo Sans", 2), "FooSans-Italic");
    EXPECT_EQ(w.composed_fonts.size(), 3u);
    EXPECT_EQ(w.document_fonts, (std::vector<std::string>{"FooBold", "FooSans-BoldItalic", "FooSans-Italic"}));
    // Installed fonts give their own names: a product face, and the stand-in of a Windows face.
    EXPECT_EQ(eps_postscript_font_name(w, "QVRelation", 0), "QVRelation");
    EXPECT_EQ(eps_postscript_font_name(w, "REVizeruvOdi", 3), "REVizeruvOdi-BoldItalic");
    EXPECT_EQ(eps_postscript_font_name(w, "Times New Roman", 3), "LiberationSerif-BoldItalic");
    EXPECT_EQ(w.composed_fonts.size(), 3u);
}

// Selecting a font finds its name again only when the family or the face change: every selection
// of a sequence that changes one, the other, both or neither answers what a writer that selected
// nothing before answers, and a selection stays in the document-font list once.
TEST_F(EpsWriter, ASelectedFontIsTheNameOfItsFamilyAndFace) {
    auto eqn = read_qvf(qvf_of_content("\\C(a)"));
    std::string body, fresh_body;
    eps_writer_state w(*eqn, body, impexp_options_t());
    const std::pair<const char*, int> selections[] = {
        {"Foo Sans", 2},   {"Foo Sans", 2}, {"Foo Sans", 0},        {"Foo Sans", 2},        {"QVRelation", 2},
        {"QVRelation", 0}, {"Foo Sans", 0}, {"Times New Roman", 3}, {"Times New Roman", 3}, {"Foo Sans", 2},
    };
    std::vector<std::string> first_uses;
    for (const auto& [family, face] : selections) {
        eps_writer_state fresh(*eqn, fresh_body, impexp_options_t());
        const std::string expected = eps_postscript_font_name(fresh, family, face);
        EXPECT_EQ(eps_select_font(w, family, face), expected) << family << " " << face;
        EXPECT_EQ(w.current_font, expected);
        if (std::find(first_uses.begin(), first_uses.end(), expected) == first_uses.end())
            first_uses.push_back(expected);
    }
    EXPECT_EQ(first_uses.size(), 5u);
    EXPECT_EQ(w.document_fonts, first_uses);
}

// A character code beyond one byte cannot go into a string as one escape: it is shown by its glyph
// name in the font selected last.
TEST_F(EpsWriter, CodesBeyondOneByteAreShownByGlyphName) {
    auto eqn = read_qvf(qvf_of_content("\\C(a)"));
    std::string body;
    eps_writer_state w(*eqn, body, impexp_options_t());
    w.current_font = "LiberationSerif";
    eps_write_show(w, 64, 96, 0x2211);
    eps_write_show(w, 32, 32, 0x41);
    EXPECT_EQ(body, "[/summation] 2.000 3.000 BUZ0gsh\r(\\101) 1.000 1.000 BUZ0sh\r");
    EXPECT_TRUE(w.used.has(eps_block::glyph_show));
    EXPECT_TRUE(w.used.has(eps_block::show));
}

TEST_F(EpsWriter, TypedCodesTakeTheirGlyphNamesFromTheCodePage) {
    EXPECT_EQ(eps_typed_glyph_name(128, true), "Euro");      // Windows-1252 euro, Mac OS Roman 219
    EXPECT_EQ(eps_typed_glyph_name(164, true), "currency");  // not in Mac OS Roman
    EXPECT_EQ(eps_typed_glyph_name(208, false), "endash");   // measured and shown as the code page's dash
    EXPECT_EQ(eps_typed_glyph_name(209, false), "emdash");
    EXPECT_EQ(eps_typed_glyph_name(208, true), "Eth");
    EXPECT_EQ(eps_typed_glyph_name(129, true), "");  // undefined in Windows-1252
    EXPECT_EQ(eps_typed_glyph_name(233, true), "eacute");
}

// A character without a glyph name is still shown, as .notdef, with a beep. No text reads as such a character
// (the reader refuses the codes Windows-1252 leaves undefined), so the equation is given one after reading.
TEST_F(EpsWriter, ACharacterWithoutAGlyphNameBeepsAndShowsNotdef) {
    auto eqn = read_qvf(qvf_of_content("\\u(128)"));
    ASSERT_NE(eqn->root, nullptr);
    ceq* character = eqn->root->first_child;
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->code, 128);
    character->code = 129;
    const std::string eps = write_eps(*eqn);
    EXPECT_NE(eps.find("[/.notdef] "), std::string::npos);
    EXPECT_EQ(ui_.beeps().size(), 1u);
}

// The equation is laid out at its own scale again afterwards; one never laid out is left as written.
TEST_F(EpsWriter, TheEquationGetsItsScaleBack) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)"));
    eqn->scale = 150;
    eqn->invalidate_node_forced(eqn->root);
    const myrect before = eqn->root->box;
    write_eps(*eqn);
    EXPECT_EQ(eqn->scale, 150u);
    EXPECT_TRUE(eqn->root->box.equals(before));
}

// Coordinates are written through an integer path: the same text as the general fixed conversion,
// ties, values a step beside a half, negative values that round to zero and the largest ones included.
TEST(EpsNumbers, TheIntegerPathWritesWhatTheGeneralConversionWrites) {
    const auto general = [](double v) {
        char text[64];
        const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
        return std::string(text, r.ptr);
    };
    std::vector<double> values = {0.0, -0.0, 1e12, -1e12, 0.1, -0.0004, 2.0 / 3.0, 1e9 / 32 + 0.5};
    for (long n = -70000; n <= 70000; ++n) values.push_back(static_cast<double>(n) / 32);
    for (const long n : {123456789L, -987654321L, 31999999999L}) values.push_back(static_cast<double>(n) / 32);
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 60) - 20);
        const double v = (static_cast<double>(rng() % 2000001) - 1000000) / 1000000 * scale;
        values.push_back(v);
        // The halves between thousandths, as near as a double gets, and the doubles beside them.
        const double half = (std::round(v * 1000) + 0.5) / 1000;
        for (const double h : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)})
            if (std::fabs(h) <= 1e12) values.push_back(h);
    }
    for (const double v : values) {
        std::string ours;
        eps_append_number(ours, v);
        ASSERT_EQ(ours, general(v)) << v;
    }
}

}  // namespace
