// The SVG document: its root, view box and size, the native data that reads back to the same QVF
// text, text elements and their characters, colours, options, glyph definitions and the file
// written in one piece. Glyphs are measured with the made-up fonts of support/formula_fonts.h, whose
// outlines are their ink boxes.
#include "export/svg/svg_writer.h"
#include "export/body/picture_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "convert/xml/ml_xml.h"
#include "core/base/myvm.h"
#include "export/body/fixed_number.h"
#include "export/native/native_block.h"
#include "export/svg/svg_glyph_defs.h"
#include "export/svg/svg_native.h"
#include "export/svg/svg_text.h"
#include "export/svg/svg_writer_state.h"
#include "support/formula_fonts.h"
#include "svg_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;

class SvgWriter : public svg_test {
protected:
    void SetUp() override {
        svg_test::SetUp();
        install_outlined_formula_fonts();
    }
    void TearDown() override {
        the_vm.set_display_dc(nullptr);
        svg_test::TearDown();
    }

    std::string write(const std::string& qvf, const svg_write_context& context = {}) {
        auto eqn = svg_read_qvf(qvf);
        std::string svg;
        EXPECT_TRUE(svg_write(eqn.get(), svg, context));
        return svg;
    }

    // The number of times `needle` stands in `text`.
    static int count(const std::string& text, const std::string& needle) {
        int n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

std::string qvf_text(ceqn& eqn) {
    mystring text;
    EXPECT_TRUE(ceqn_export_mgr::write_equation(&eqn, &text));
    return std::string(text.data(), text.length());
}

std::string read_example(const std::string& name) {
    std::ifstream in(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double attribute_number(const std::string& svg, const std::string& name) {
    const std::size_t at = svg.find(" " + name + "=\"");
    if (at == std::string::npos) return -1;
    return std::stod(svg.substr(at + name.size() + 3));
}

TEST_F(SvgWriter, TheDocumentParsesAndItsNativeDataReadsBackToTheSameQvfText) {
    for (const std::string& qvf : {svg_qvf_of_content("\\C(x)"), read_example("templates.qvf"),
                                   read_example("matrix.qvf"), svg_qvf_of_content("\\T(57){\\B{\\C(ab)}\\V(38,36)}")}) {
        SCOPED_TRACE(qvf.substr(0, 80));
        auto eqn = svg_read_qvf(qvf);
        const std::string expected = qvf_text(*eqn);
        std::string svg;
        ASSERT_TRUE(svg_write(eqn.get(), svg));
        CMlXMLDocument document;
        ASSERT_TRUE(document.CreateByXML(svg)) << svg;
        std::string characters;
        ASSERT_TRUE(svg_read_native_data(svg, characters));
        const auto text = native_text_from_characters(characters);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, expected);
        // The comment is the root's first child, before the definitions and the drawing.
        const std::size_t root = svg.find("<svg ");
        ASSERT_NE(root, std::string::npos);
        EXPECT_LT(svg.find("<!--QVFDATAQVF."), svg.find("<text"));
        EXPECT_EQ(svg.find('<', svg.find('>', root) + 1), svg.find("<!--QVFDATA"));
    }
}

// A caller that read the equation from its QVF text hands the text over: the picture carries that
// text as it stands (here a title and date the writer would not write) and draws what the equation
// written afresh draws.
TEST_F(SvgWriter, TheQvfTextTheCallerHoldsIsCarriedAsItStands) {
    const std::string given = read_example("matrix.qvf");
    auto eqn = svg_read_qvf(given);
    ASSERT_NE(qvf_text(*eqn), given) << "the example is not what the writer writes: the test needs that";
    std::string own, handed;
    ASSERT_TRUE(svg_write(eqn.get(), own));
    svg_write_context context;
    context.qvf = &given;
    ASSERT_TRUE(svg_write(eqn.get(), handed, context));
    std::string characters;
    ASSERT_TRUE(svg_read_native_data(handed, characters));
    const auto text = native_text_from_characters(characters);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, given);
    const auto drawing = [](const std::string& svg) { return svg.substr(svg.find("-->")); };
    EXPECT_EQ(drawing(handed), drawing(own));
}

// The picture is as large as the equation: a placed SVG comes out at the equation's size in points,
// whatever zoom raster pictures are drawn at.
TEST_F(SvgWriter, TheRootCarriesTheViewBoxAndTheEquationsOwnSize) {
    const std::string qvf = svg_qvf_of_content("\\C(x)");
    const std::string svg = write(qvf);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"",
                        0),
              0u)
        << svg;
    double x = 0, y = 0, w = 0, h = 0;
    const std::size_t at = svg.find("viewBox=\"");
    ASSERT_EQ(std::sscanf(svg.c_str() + at, "viewBox=\"%lf %lf %lf %lf", &x, &y, &w, &h), 4);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_NEAR(attribute_number(svg, "width"), w, 0.0015);
    EXPECT_NEAR(attribute_number(svg, "height"), h, 0.0015);
    EXPECT_NE(svg.find("pt\" height=\""), std::string::npos);
}

// The transparent text of a symbol is the character it means, not its code in the product's face
// (π is "r" in the Greek face, ∪ "5" and ± "I" in the binary-operator face).
TEST_F(SvgWriter, ASymbolsTextIsTheCharacterItMeans) {
    const std::string svg = write(svg_qvf_of_content("\\S(376)\\S(147)\\S(379)\\S(227)"));
    for (const char* meaning : {">&#960;</text>", ">&#8746;</text>", ">&#177;</text>", ">&#8734;</text>"})
        EXPECT_NE(svg.find(meaning), std::string::npos) << meaning << "\n" << svg;
    for (const char* code : {">r</text>", ">5</text>", ">I</text>"})
        EXPECT_EQ(svg.find(code), std::string::npos) << code;
    EXPECT_EQ(svg_symbol_meaning(379), 0xB1u);
    EXPECT_EQ(svg_symbol_meaning(-1), 0u);
    EXPECT_EQ(svg_symbol_meaning(100000), 0u);
}

TEST_F(SvgWriter, WithoutTheHeaderOptionTheTextBeginsWithTheRoot) {
    options().SVGExportXMLHeader = 0;
    EXPECT_EQ(write(svg_qvf_of_content("\\C(x)")).rfind("<svg xmlns=", 0), 0u);
}

TEST_F(SvgWriter, CharactersOutsideAsciiAreDecimalReferencesAndMarkupCharactersAreEscaped) {
    // e-acute (233), the euro sign (128 in the code page of the text font), '&' and '<'.
    const std::string svg = write(svg_qvf_of_content("\\C(\xE9\x80&<)"));
    CMlXMLDocument document;
    EXPECT_TRUE(document.CreateByXML(svg)) << svg;
    EXPECT_NE(svg.find(">&#233;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">&#8364;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">&amp;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">&lt;</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("&amp;#"), std::string::npos);
    for (const char c : svg) {
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "a byte outside ASCII";
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << "a control character";
    }
}

TEST(SvgCharacters, ProductFacesGiveWhatTheirCodesShowOtherFacesTheCodePagesCharacters) {
    struct row {
        const char* font;
        unsigned code;
        unsigned value;
    };
    for (const row& r :
         {row{"Times New Roman", 65, 65}, row{"Times New Roman", 128, 8364}, row{"Times New Roman", 151, 8212},
          row{"Times New Roman", 129, 129}, row{"Times New Roman", 233, 233}, row{"Times New Roman", 7, 0xF007},
          row{"QVa Extra", 128, 128}, row{"QVa Extra", 1, 0xF001}, row{"REVizeruvOdi", 150, 0x2013},
          row{"REVizeruvOdi", 'x', 'x'}, row{"QVBinary", '5', 0x222A}, row{"QVEtc", 'Z', 0x221E},
          row{"VAVizovarUvoZavez", 'p', 0x03C0}, row{"QVVariable2", '#', 0x222B}}) {
        EXPECT_EQ(picture_glyph_character(r.font, r.code), r.value) << r.font << " " << r.code;
    }
}

// The text layer holds what each glyph shows, also for the signs the templates draw from the product
// faces' pieces and sizes (a summation sign is "/" or "!" there, an integral sign "#").
TEST_F(SvgWriter, TheTextLayerHoldsTheCharactersTheGlyphsShow) {
    struct text_case {
        const char* content;
        std::vector<unsigned> characters;  // in the order written
    };
    const text_case cases[] = {
        {"\\S(376)\\S(147)\\S(379)\\S(228)\\S(227)", {0x03C0, 0x222A, 0x00B1, 0x222B, 0x221E}},
        {"\\T(39,0){\\B{\\C(k)}\\B{\\C(1)}\\B{\\C(n)}\\L(450,1)}", {'k', '1', 'n', 0x2211}},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string svg = write(svg_qvf_of_content(c.content));
        std::vector<unsigned> found;
        for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
            const std::size_t open = svg.find('>', at) + 1;
            const std::string text = svg.substr(open, svg.find("</text>", open) - open);
            found.push_back(text.rfind("&#", 0) == 0 ? static_cast<unsigned>(std::stoul(text.substr(2)))
                                                     : static_cast<unsigned char>(text[0]));
        }
        std::vector<unsigned> want = c.characters;
        std::sort(want.begin(), want.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, want) << svg;
    }
}

// The characters of the text layer in document order, which is the order a viewer copies them in.
std::vector<unsigned> text_layer_of(const std::string& svg) {
    std::vector<unsigned> found;
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const std::size_t open = svg.find('>', at) + 1;
        const std::string text = svg.substr(open, svg.find("</text>", open) - open);
        found.push_back(text.rfind("&#", 0) == 0 ? static_cast<unsigned>(std::stoul(text.substr(2)))
                                                 : static_cast<unsigned char>(text[0]));
    }
    return found;
}

// The text layer reads as the equation is read (the drawing goes font by font): a fraction's numerator
// before its denominator, a root's sign before what it holds, an opening fence before the inside and
// the closing one after; and a symbol drawn with lines or from pieces (arrows and harpoons, angle and
// double brackets, double bars, tall fences, root signs) reads as its one character.
TEST_F(SvgWriter, TheTextLayerReadsAsTheEquationIsRead) {
    struct reading_case {
        const char* name;
        const char* content;
        std::vector<unsigned> characters;
    };
    constexpr unsigned minus = 0x2212, plus_minus = 0xB1, root = 0x221A;
    const reading_case cases[] = {
        {"quadratic formula",
         "\\C(x)\\S(187)\\T(6){\\B{\\C(2)\\C(a)}\\B{\\S(291)\\C(b)\\S(379)\\T(11,0){\\B{\\C(b)\\T(17){\\B{\\C(2)}}"
         "\\S(291)\\C(4)\\C(ac)}\\V(0)}}\\V(23)}",
         {'x', '=', minus, 'b', plus_minus, root, 'b', '2', minus, '4', 'a', 'c', '2', 'a'}},
        {"tall parentheses around a fraction",
         "\\T(0,2){\\B{\\T(6){\\B{\\C(y)}\\B{\\C(x)}\\V(23)}}\\V(3)\\V(4)}",
         {'(', 'x', 'y', ')'}},
        {"angle brackets", "\\T(0,2){\\B{\\C(a)}\\V(9)\\V(10)}", {0x27E8, 'a', 0x27E9}},
        {"double brackets", "\\T(0,2){\\B{\\C(a)}\\V(33)\\V(34)}", {0x27E6, 'a', 0x27E7}},
        {"double bars", "\\T(0,2){\\B{\\C(a)}\\V(24)\\V(24)}", {0x2016, 'a', 0x2016}},
        {"arrow over its letter", "\\C(p)\\T(44){\\B{\\C(f)}\\V(30)}\\C(q)", {'p', 'f', 0x2192, 'q'}},
        {"harpoons under their label", "\\T(42){\\B{\\C(k)}\\V(50)}", {'k', 0x21CC}},
    };
    for (const reading_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = write(svg_qvf_of_content(c.content));
        EXPECT_EQ(text_layer_of(svg), c.characters) << svg;
    }
}

TEST(SvgNumbers, NumbersAreWhatPrintfWrites) {
    // Layout units become multiples of 1/32 point, which are written without a detour through the
    // general conversion; ties (12.03125 has six significant digits and a 5 after them) round to even.
    std::vector<double> values;
    for (long k = -40000; k <= 40000; ++k) values.push_back(k / 32.0);
    for (long k = 1; k < 40000000L; k = k * 3 + 7) {
        values.push_back(k / 32.0);
        values.push_back(-k / 32.0);
    }
    for (const double v : {0.012, 0.0072, 1e-7, 123456789.0, 3.3333333, -0.000123, 31999999.96875, 999999.5})
        values.push_back(v);
    // Every fraction of the whole parts where the decimals run out: one decimal kept, or none, so that a
    // fraction rounds up into the whole part (99999.96875 is 100000, 999999.53125 is 1e+06) or a half
    // to the even neighbour (123456.5).
    for (const long whole : {9999L, 10000L, 12345L, 99999L, 100000L, 123456L, 999998L, 999999L}) {
        for (long k = 0; k < 32; ++k) {
            values.push_back(static_cast<double>(whole) + k / 32.0);
            values.push_back(-(static_cast<double>(whole) + k / 32.0));
        }
    }
    // Any other value: random magnitudes, the halves between six-digit values as near as a double
    // gets and the doubles beside them, and the edges of fixed notation.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        const double v = (static_cast<double>(rng() % 2000001) - 1000000) / 1000000 *
                         std::pow(10.0, static_cast<double>(rng() % 14) - 7);
        values.push_back(v);
        if (v == 0) continue;
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5);
        const double half = (std::round(v / unit) + 0.5) * unit;
        for (const double h : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) values.push_back(h);
    }
    for (const double v : {9.999995e-5, 9.9999949e-5, 1e-4, 999999.4, 999999.5000001, 99999.95, 0.000999995})
        values.push_back(v);
    for (const double v : values) {
        std::string ours;
        svg_append_number(ours, v);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        ASSERT_EQ(ours, expected) << v;
        // Path data: three decimals (no "-0.000").
        std::string fixed;
        svg_append_fixed(fixed, v);
        std::snprintf(expected, sizeof expected, "%.3f", v);
        const std::string want = std::string(expected) == "-0.000" ? "0.000" : expected;
        ASSERT_EQ(fixed, want) << v;
        // Written in place, where the room holds it.
        char room[k_fixed3_room];
        if (const char* end = svg_format_fixed(room, v)) {
            ASSERT_EQ(std::string(room, static_cast<std::size_t>(end - room)), want) << v;
        }
    }
}

TEST_F(SvgWriter, BoldItalicTextNamesWeightThenStyleAndItsDefinitionTheStyledFont) {
    const std::string svg = write(svg_qvf_of_content("\\C[,,,,,,,6](x)"));
    const std::regex text_element(
        "<text font-size=\"[0-9.]+\" font-family=\"[^\"]+\" x=\"[-0-9.e]+\" y=\"[-0-9.e]+\" font-weight=\"bold\" "
        "font-style=\"italic\" fill=\"#000000\" fill-opacity=\"0\">x</text>");
    EXPECT_TRUE(std::regex_search(svg, text_element)) << svg;
    std::smatch definition;
    ASSERT_TRUE(std::regex_search(svg, definition, std::regex("<path id=\"([A-Za-z_]+-bold-italic\\.120)\" d=\"M")))
        << svg;
    EXPECT_NE(svg.find("<use xlink:href=\"#" + definition[1].str() + "\""), std::string::npos) << svg;
    // The definitions come after the native data and before the drawing; the outline is drawn under
    // the transparent text, which is what a reader selects.
    EXPECT_LT(svg.find("<!--QVFDATA"), svg.find("<defs>"));
    EXPECT_LT(svg.find("</defs>"), svg.find("<use"));
    EXPECT_LT(svg.find("<use"), svg.find("<text"));
}

// A "use" element's transformation: scale x, scale y, x and y.
struct placement {
    double sx = 0, sy = 0, x = 0, y = 0;
};
std::vector<std::pair<std::string, placement>> uses_of(const std::string& svg) {
    std::vector<std::pair<std::string, placement>> found;
    const std::regex use(
        "<use xlink:href=\"#([^\"]+)\" transform=\"matrix\\(([-0-9.e]+) 0 0 ([-0-9.e]+) ([-0-9.e]+) "
        "([-0-9.e]+)\\)\" fill=\"#[0-9a-f]{6}\"/>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), use), end; it != end; ++it) {
        const std::smatch& m = *it;
        found.push_back({m[1].str(), {std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])}});
    }
    return found;
}

TEST_F(SvgWriter, AGlyphIsDefinedOnceAndPlacedAtItsTextsOriginScaledToItsSize) {
    const std::string svg = write(svg_qvf_of_content("\\C(aba)"));
    EXPECT_EQ(count(svg, "<path id="), 2) << svg;
    const auto uses = uses_of(svg);
    ASSERT_EQ(uses.size(), 3u) << svg;
    EXPECT_EQ(uses[0].first, uses[2].first);
    EXPECT_NE(uses[0].first, uses[1].first);
    const std::regex text("<text font-size=\"([0-9.]+)\" font-family=\"[^\"]+\" x=\"([-0-9.e]+)\" y=\"([-0-9.e]+)\"");
    std::vector<placement> texts;
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
        const double size = std::stod((*it)[1]);
        texts.push_back({size / 1000, size / 1000, std::stod((*it)[2]), std::stod((*it)[3])});
    }
    ASSERT_EQ(texts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(uses[i].second.sx, texts[i].sx);
        EXPECT_DOUBLE_EQ(uses[i].second.sy, texts[i].sy);
        EXPECT_DOUBLE_EQ(uses[i].second.x, texts[i].x);
        EXPECT_DOUBLE_EQ(uses[i].second.y, texts[i].y);
    }
    // Every reference has its definition.
    for (const auto& [id, at] : uses) EXPECT_NE(svg.find("<path id=\"" + id + "\""), std::string::npos) << id;
}

// A writer gathers outlines while it draws and defines them at the end; another display context installed
// meanwhile (and another writer asking) empties the shared cache, but not the outlines already handed out.
TEST_F(SvgWriter, OutlinesHandedOutOutliveTheCacheEmptiedForAnotherDisplayContext) {
    svg_glyph_source first;
    const svg_glyph_outline* x = first.find("QVa Variable", 0, 'x');
    ASSERT_NE(x, nullptr);
    const svg_glyph_outline copy = *x;
    ASSERT_FALSE(copy.d.empty());

    install_outlined_formula_fonts();
    svg_glyph_source second;
    const svg_glyph_outline* again = second.find("QVa Variable", 0, 'x');
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, x) << "the cache was not emptied, so this shows nothing";
    EXPECT_EQ(x->id, copy.id);
    EXPECT_EQ(x->d, copy.d);
    EXPECT_EQ(again->d, copy.d);
}

// Outlines that tell faces apart: the made-up ink box moved right by an amount of the face name, the
// style and the fonts' own shift, so that an outline taken for another face, code or display context
// shows.
class face_marked_fonts : public outlined_formula_fonts {
public:
    explicit face_marked_fonts(double shift) : shift_(shift) {}
    std::optional<qv::platform::glyph_outline> outline_glyph(const qv::platform::logical_font& f,
                                                             std::uint16_t code) override {
        auto o = outlined_formula_fonts::outline_glyph(f, code);
        const double dx = shift_ + 10.0 * static_cast<double>(f.face_name.size()) +
                          (f.weight >= qv::platform::font_weight_bold ? 3 : 0) + (f.italic ? 5 : 0);
        if (o)
            for (auto& s : o->segments)
                for (auto& p : s.p) p[0] += dx;
        return o;
    }

private:
    double shift_;
};

// A writer's source takes outlines through its thread's memo: whatever the order of faces and codes
// (runs, returns to a face dropped from the memo, codes beyond the memo's), and after the display
// context changes, each answer is the outline read afresh, and the memo keeps to its bound.
TEST_F(SvgWriter, RememberedOutlinesAreThoseReadAfreshWhateverTheOrderAndTheFonts) {
    const std::vector<std::string> families = {
        "QVa Variable", "QVExtra",         "QVa Fermat",  "QVGreek",      "QVa Binary S", "QVRelation",
        "QVa Etc SS",   "QVa Arrow",       "QVNegate",    "REVizeruvOdi", "QVa Century",  "QVVariableA",
        "DOr Ududor",   "Times New Roman", "QVa Extra S", "RAr Uzoru",    "QVTextBook",   "QVa Relation",
    };
    const std::vector<std::uint16_t> codes = {'x', 'a', 'b', 0, 200, 255, 256, 300, 0x2200};
    std::mt19937 rng(20261214);
    svg_glyph_source source;
    std::size_t family = 0, code = 0;
    int face = 0;
    auto check = [&](int step) {
        const svg_glyph_outline* g = source.find(families[family], face, codes[code]);
        const auto fresh = svg_read_glyph_outline(families[family], face, codes[code]);
        const std::string where = families[family] + " " + std::to_string(face) + " " + std::to_string(codes[code]) +
                                  " at step " + std::to_string(step);
        if (!fresh) {
            EXPECT_EQ(g, nullptr) << where;
        } else {
            ASSERT_NE(g, nullptr) << where;
            EXPECT_EQ(g->id, fresh->id) << where;
            EXPECT_EQ(g->d, fresh->d) << where;
        }
        EXPECT_LE(svg_glyph_memo_face_count(), k_svg_glyph_memo_faces) << where;
    };
    auto walk = [&] {
        for (int step = 0; step < 1500; ++step) {
            // Mostly runs of one face, now and then another face.
            if (rng() % 4 == 0) {
                family = rng() % families.size();
                face = static_cast<int>(rng() % 4);
            }
            code = rng() % codes.size();
            check(step);
        }
    };
    the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<face_marked_fonts>(0.0)));
    walk();
    // More faces than the memo holds were asked for, so it has dropped some and filled again.
    EXPECT_GT(families.size() * 4, k_svg_glyph_memo_faces);
    install_formula_fonts();  // no outlines at all
    walk();
    the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<face_marked_fonts>(1000.0)));
    walk();
}

// Glyphs of a run share the parts of their "text" and "use" elements around the position: a glyph written after
// any other (of another font, size, style, colour, drawn or not from its outline) has the element it
// has when it stands alone, but for its position.
TEST_F(SvgWriter, AGlyphsTextIsTheSameAfterAnyOtherGlyph) {
    const std::string colours = "\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)";
    const std::vector<std::string> glyphs = {
        "\\C(a)",           "\\C[,,,,,,,6](a)", "\\C[,,,7](a)", "\\C[,,,,,,,,130](a)",
        "\\C[,,,,,,14](a)", "\\C[,,,,,,,1](b)", "\\C[,,2](a)"};
    // A glyph's "text" and "use" elements without their positions.
    const std::regex element("<text[^>]*>[^<]*</text>|<use[^>]*/>");
    const std::regex position(" x=\"[^\"]*\" y=\"[^\"]*\"| [-0-9.e]+ [-0-9.e]+\\)\"");
    auto texts_of = [&](const std::string& svg) {
        std::vector<std::string> texts;
        for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it)
            texts.push_back(std::regex_replace(it->str(), position, ""));
        return texts;
    };
    for (const int embed : {1, 0}) {
        options().SVGExportEmbedQVFonts = embed;
        std::vector<std::vector<std::string>> alone;
        for (const std::string& g : glyphs) {
            alone.push_back(texts_of(write(svg_qvf_of_content(g, colours))));
            ASSERT_FALSE(alone.back().empty()) << g;
        }
        // Every glyph after every other.
        std::string content;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            for (std::size_t j = 0; j < glyphs.size(); ++j) {
                content += glyphs[i] + glyphs[j];
                expected.insert(expected.end(), alone[i].begin(), alone[i].end());
                expected.insert(expected.end(), alone[j].begin(), alone[j].end());
            }
        }
        std::vector<std::string> together = texts_of(write(svg_qvf_of_content(content, colours)));
        // The drawing orders its records its own way.
        std::sort(together.begin(), together.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(together, expected) << "embedding " << embed;
    }
}

// The definitions of a document with many glyphs (more than the writer first makes room for, so that its
// record of the glyphs used grows): each glyph placed is defined once, in the order the drawing first uses it.
TEST_F(SvgWriter, ManyGlyphsAreEachDefinedOnceInTheOrderOfTheirFirstUse) {
    std::string letters;
    for (char c = 'a'; c <= 'z'; ++c) letters.push_back(c);
    for (char c = 'A'; c <= 'Z'; ++c) letters.push_back(c);
    std::string reversed(letters.rbegin(), letters.rend());
    std::string content;
    for (const std::string& text : {letters, reversed})
        for (const char* face : {"", "[,,,,,,,1]", "[,,,,,,,2]", "[,,,,,,,6]"})
            content += std::string("\\C") + face + "(" + text + ")";
    const std::string svg = write(svg_qvf_of_content(content));
    std::vector<std::string> first_uses;
    for (const auto& [id, at] : uses_of(svg))
        if (std::find(first_uses.begin(), first_uses.end(), id) == first_uses.end()) first_uses.push_back(id);
    ASSERT_GT(first_uses.size(), 100u) << svg;
    std::vector<std::string> defined;
    const std::regex definition("<path id=\"([^\"]+)\" d=\"");
    for (std::sregex_iterator it(svg.begin(), svg.end(), definition), end; it != end; ++it) defined.push_back((*it)[1]);
    EXPECT_EQ(defined, first_uses);
}

// A thread keeps the start of the "text" elements of the fonts and sizes it wrote last, for the glyphs
// and documents after. A document is the same whether its thread has kept none of its fonts, all of
// them, or others that replaced them, indented or not.
TEST_F(SvgWriter, GlyphsAreWrittenAlikeWhateverFontsTheThreadKeeps) {
    std::vector<std::string> qvfs;
    for (int size = 6; size <= 40; size += 2)
        qvfs.push_back(svg_qvf_of_content("\\C[,,,,,,," + std::to_string(size % 3) + "](ax)\\C[,,,7](b=)\\C[,,,,,," +
                                          std::to_string(size) + "](y)"));
    const std::string block = "native data";
    svg_write_context context;
    context.native_block = &block;
    std::vector<std::string> alone;
    for (const int indent : {1, 0}) {
        options().MathMLImpIndentOutput = indent;
        for (const std::string& qvf : qvfs) {
            std::string svg;
            std::thread([&] { svg = write(qvf, context); }).join();
            alone.push_back(svg);
        }
    }
    std::set<std::string> heads;
    const std::regex head("<text font-size=\"[^\"]*\" font-family=\"[^\"]*\"");
    for (const std::string& svg : alone)
        for (std::sregex_iterator it(svg.begin(), svg.end(), head), end; it != end; ++it) heads.insert(it->str());
    ASSERT_GT(heads.size(), k_svg_glyph_fonts_kept) << "no font is replaced, so this shows nothing";
    for (const bool backwards : {false, true, false}) {
        for (const int indent : {1, 0}) {
            options().MathMLImpIndentOutput = indent;
            for (std::size_t k = 0; k < qvfs.size(); ++k) {
                const std::size_t at = backwards ? qvfs.size() - 1 - k : k;
                EXPECT_EQ(write(qvfs[at], context), alone[(indent != 0 ? 0 : qvfs.size()) + at])
                    << "indent " << indent << ", equation " << at;
                EXPECT_LE(svg_glyph_fonts_kept_count(), k_svg_glyph_fonts_kept);
            }
        }
    }
    EXPECT_GT(svg_glyph_fonts_kept_count(), 0u);
}

TEST_F(SvgWriter, SystemFontsAndTheEmbedOptionOffLeaveGlyphsToTheViewersFonts) {
    // The text style's font is a system font.
    const std::string system = write(svg_qvf_of_content("\\C[,,,7](x)"));
    EXPECT_NE(system.find("font-family=\"Times New Roman\""), std::string::npos) << system;
    EXPECT_EQ(system.find("<use"), std::string::npos) << system;
    EXPECT_EQ(system.find("<defs"), std::string::npos) << system;
    EXPECT_EQ(system.find("fill-opacity"), std::string::npos) << system;

    options().SVGExportEmbedQVFonts = 0;
    const std::string svg = write(svg_qvf_of_content("\\C(x)"));
    EXPECT_EQ(svg.find("<defs"), std::string::npos);
    EXPECT_EQ(svg.find("<use"), std::string::npos);
    EXPECT_EQ(svg.find("fill-opacity"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#000000\">x</text>"), std::string::npos) << svg;
}

TEST_F(SvgWriter, GlyphsOfFontsWithoutOutlinesStayVisibleText) {
    install_formula_fonts();
    const std::string svg = write(svg_qvf_of_content("\\C(x)"));
    EXPECT_EQ(svg.find("<defs"), std::string::npos);
    EXPECT_EQ(svg.find("fill-opacity"), std::string::npos) << svg;
    EXPECT_NE(svg.find("fill=\"#000000\">x</text>"), std::string::npos) << svg;
}

TEST_F(SvgWriter, ColoursAreHexadecimalAndGreyWithTheGreySetting) {
    const std::string qvf = svg_qvf_of_content("\\C[,,,,,,,,130](b)", "\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)");
    EXPECT_NE(write(qvf).find("fill=\"#ff0000\""), std::string::npos);
    ceqn_program().color_in_gray = 1;
    const std::string gray = write(qvf);
    EXPECT_NE(gray.find("fill=\"#4c4c4c\""), std::string::npos) << gray;
    EXPECT_EQ(gray.find("#ff0000"), std::string::npos);
}

TEST_F(SvgWriter, IndentationFollowsTheIndentOption) {
    const std::string qvf = svg_qvf_of_content("\\C(xy)");
    EXPECT_GT(count(write(qvf), "\n  <text"), 1);
    options().MathMLImpIndentOutput = 0;
    const std::string flat = write(qvf);
    EXPECT_EQ(count(flat, "\n"), 1) << flat;  // only after the XML declaration
}

TEST_F(SvgWriter, TheEquationKeepsItsScaleAndANullEquationWritesNothing) {
    auto eqn = svg_read_qvf(svg_qvf_of_content("\\C(x)"));
    eqn->scale = 150;
    eqn->invalidate_node_forced(eqn->root);
    const myrect before = eqn->root->box;
    std::string svg;
    ASSERT_TRUE(svg_write(eqn.get(), svg));
    EXPECT_EQ(eqn->scale, 150u);
    EXPECT_EQ(eqn->root->box.width(), before.width());
    std::string untouched = "old";
    EXPECT_FALSE(svg_write(nullptr, untouched));
    EXPECT_EQ(untouched, "old");
}

TEST_F(SvgWriter, TheFileIsWrittenWholeOrNotAtAll) {
    const fs::path dir = fs::temp_directory_path() / ("qv_svg_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto eqn = svg_read_qvf(svg_qvf_of_content("\\C(x)"));
    const fs::path path = dir / "x.svg";
    std::ofstream(path) << "old picture";
    std::string error;
    ASSERT_TRUE(svg_write_file(eqn.get(), path.string(), {}, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    ASSERT_TRUE(svg_write(eqn.get(), expected));
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(svg_write_file(eqn.get(), (dir / "no such folder" / "x.svg").string(), {}, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(SvgWriter, AnArrowheadThatCannotDrawTakesTheBuiltInHead) {
    const std::string qvf = svg_qvf_of_content(
        "\\T(44){\\B{\\C(ab)}\\V(29)}\\T(44){\\B{\\C(ab)}\\V(31)}\\T(42){\\B{\\C(ab)}\\V(48)}\\T(42){\\B{\\C(ab)}\\V("
        "52)}");
    auto built_in = svg_read_qvf(qvf);
    std::string expected;
    ASSERT_TRUE(svg_write(built_in.get(), expected));
    ASSERT_NE(expected.find("<path d=\"M "), std::string::npos) << expected;

    for (const std::int32_t scale : {0, -3}) {
        SCOPED_TRACE(scale);
        auto eqn = svg_read_qvf(qvf);
        const mypoint one[1] = {mypoint{}};
        eqn->arrow_left.set_points(1, one, scale, 10, 5);
        eqn->arrow_right.set_points(1, one, scale, 10, 5);
        ASSERT_FALSE(eqn->arrow_left.usable_arrowhead());
        std::string svg;
        ASSERT_TRUE(svg_write(eqn.get(), svg));
        // The drawing is that of the built-in heads (the native data differs: it keeps the records).
        EXPECT_EQ(svg.substr(svg.find("-->")), expected.substr(expected.find("-->")));
    }
}

}  // namespace
