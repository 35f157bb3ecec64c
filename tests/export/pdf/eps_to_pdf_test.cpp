// The EPS-to-PDF converter: how it reads the writer's PostScript (strings with blanks and escapes,
// glyph-name arrays, comments), what it refuses (hostile font names, EPS without native data), and
// that a failed conversion leaves an existing picture as it was. The drawing itself is compared
// with the screen by the consumer test (export/eps/eps_ghostscript_test.cpp).
#include "export/pdf/eps_to_pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/utf8.h"
#include "export/eps/eps_test_support.h"
#include "export/eps/eps_writer.h"
#include "export/eps/ghostscript.h"
#include "export/svg/svg_writer.h"
#include "support/golden_file.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;

// The characters of UTF-8 text.
std::u32string characters_of(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0xFFFD;
        const std::size_t n = utf8_decode(utf8, i, c);
        out.push_back(c);
        i += n == 0 ? 1 : n;
    }
    return out;
}

struct token_case {
    const char* line;
    std::vector<std::string> texts;  // string bytes, names, numbers and operators as read
};

std::vector<std::string> texts_of(const std::vector<eps_token>& tokens) {
    std::vector<std::string> out;
    for (const eps_token& t : tokens) {
        if (t.type == eps_token::kind::names) {
            std::string joined;
            for (const std::string& n : t.names) joined += "/" + n;
            out.push_back("[" + joined + "]");
        } else if (t.type == eps_token::kind::number) {
            out.push_back("#" + std::to_string(static_cast<int>(t.value)));
        } else {
            out.push_back(t.text);
        }
    }
    return out;
}

TEST(EpsToPdf, LinesAreReadAsPostScriptReadsThem) {
    const token_case cases[] = {
        // A typed space: blanks inside a string do not split it.
        {"( ) 1 2 BUZ0sh", {" ", "#1", "#2", "BUZ0sh"}},
        // Escaped parentheses and backslash, and a joined run.
        {"(\\(x\\)\\\\b) 3 4 BUZ0sh", {"(x)\\b", "#3", "#4", "BUZ0sh"}},
        // Octal escapes take at most three digits: "\050" is "(" and the next digit is a character.
        {"(\\0501) 0 0 BUZ0sh", {"(1", "#0", "#0", "BUZ0sh"}},
        {"(\\7) 0 0 BUZ0sh", {"\a", "#0", "#0", "BUZ0sh"}},
        // Balanced parentheses need no escape.
        {"(a(b)c) 0 0 BUZ0sh", {"a(b)c", "#0", "#0", "BUZ0sh"}},
        {"[/alpha/beta] 5 6 BUZ0gsh", {"[/alpha/beta]", "#5", "#6", "BUZ0gsh"}},
        {"12.000 /QVExtra BUZ0sf", {"#12", "QVExtra", "BUZ0sf"}},
        // A comment ends the line's tokens; two blanks in a row make no empty token.
        {"gsave  %%%% ", {"gsave"}},
        {"closepath  fill", {"closepath", "fill"}},
    };
    for (const token_case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<eps_token> tokens;
        ASSERT_TRUE(eps_tokenize(c.line, tokens));
        EXPECT_EQ(texts_of(tokens), c.texts);
    }
    std::vector<eps_token> tokens;
    EXPECT_FALSE(eps_tokenize("(open 1 2 BUZ0sh", tokens));
    EXPECT_FALSE(eps_tokenize("[/a/b 1 2 BUZ0gsh", tokens));
}

TEST(EpsToPdf, EveryCodeHasItsText) {
    EXPECT_EQ(eps2pdf_error_text(0), "Unknown Error from the PDF library.");
    EXPECT_EQ(eps2pdf_error_text(eps2pdf_library), "Error from Haru PDF library.");
    EXPECT_EQ(eps2pdf_error_text(eps2pdf_eps_format), "Unexpected Postscript command or EPS Format from the equation.");
    EXPECT_EQ(eps2pdf_error_text(eps2pdf_font_not_found), "Font file not found for the specified PS Font name.");
    EXPECT_EQ(eps2pdf_error_text(eps2pdf_no_embedding),
              "Font property or License does not allow font-embedding in PDF.");
    EXPECT_EQ(eps2pdf_error_text(99), "Unknown Error from the PDF library.");
}

// The library's own error says what it was and what the conversion was doing: the code's text alone
// ("Error from Haru PDF library.") names neither.
TEST(EpsToPdf, ALibraryErrorKeepsItsNumberAndTheStepItStoppedAt) {
    ceps2pdf converter("", "");
    EXPECT_EQ(converter.error_detail(), "");
    converter.set_step("loading the font file /fonts/a.ttf for A");
    converter.library_error(0x1052, 7);
    converter.set_step("saving the document");
    converter.library_error(0x1015, 0);  // the first error is the one reported
    EXPECT_EQ(converter.error(), eps2pdf_library);
    EXPECT_EQ(converter.error_detail(),
              "libharu error 0x1052 (detail 7) while loading the font file /fonts/a.ttf for A");
    // A conversion starts afresh: an EPS without native data is no library error.
    std::string pdf;
    EXPECT_FALSE(converter.convert(pdf));
    EXPECT_EQ(converter.error(), eps2pdf_eps_format);
    EXPECT_EQ(converter.error_detail(), "");
}

class EpsToPdfFile : public eps_test {
protected:
    void SetUp() override {
        eps_test::SetUp();
        dir_ = fs::temp_directory_path() / ("qv_eps_to_pdf_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        eps_test::TearDown();
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

// Text typed with blanks and parentheses comes out whole: pdftotext reads it back from the PDF.
TEST_F(EpsToPdfFile, TypedTextWithBlanksAndParenthesesIsDrawnWhole) {
    options().EPSByChar = 0;
    auto eqn = read_qvf(qvf_of_content("\\C(a \\(b\\) c)"));
    std::string eps, body;
    ASSERT_TRUE(eps_write(eqn.get(), eps, body));
    ASSERT_NE(body.find("BUZ0sh"), std::string::npos);
    const fs::path pdf = dir_ / "typed.pdf";
    ceps2pdf converter(eps, body);
    ASSERT_TRUE(converter.run(pdf.string())) << eps2pdf_error_text(converter.error());
    const std::string bytes = read(pdf);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_LT(bytes.find("%%QVFDataEnd"), bytes.rfind("startxref"));
    // Nothing beside the picture: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    const std::string pdftotext = find_program("pdftotext");
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    const program_result text = run_program({pdftotext, "-q", pdf.string(), "-"});
    ASSERT_EQ(text.status, 0) << text.out;
    std::string letters;
    for (char c : text.out)
        if (c != ' ' && c != '\n' && c != '\f') letters.push_back(c);
    EXPECT_EQ(letters, "a(b)c") << text.out;
}

// The text a reader copies out of the PDF is what the picture shows: the product faces keep their
// glyphs at codes of their own layouts (π is "p" in the Greek faces, ∪ "5" in the binary operators'),
// and each font's map to Unicode says what every code shown stands for; a symbol drawn with lines or
// pieces, or with the glyph of another character, is a span with its own character. poppler reads
// every map without a warning.
TEST_F(EpsToPdfFile, SymbolsAndSignsAreFoundAsTheCharactersTheyShow) {
    const std::string pdftotext = find_program("pdftotext");
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    struct text_case {
        const char* content;
        const char* letters;  // UTF-8, blanks and line ends left out
    };
    const text_case cases[] = {
        // π ∪ ± ∫ ∞ as symbols, with a typed letter between them.
        {"\\S(376)\\C(x)\\S(147)\\S(379)\\S(228)\\S(227)", "\u03C0x\u222A\u00B1\u222B\u221E"},
        // Arrows, relations, operators and Greek of the other faces.
        {"\\S(401)\\S(257)\\S(464)\\S(301)\\S(373)\\S(57)", "\u2192\u2264\u00D7\u2207\u2202\u03B1"},
        // A summation template's large sign, and the minus sign of the text face (its code is the hyphen's).
        {"\\T(39,0){\\B{\\C(k)}\\B{\\C(1)}\\B{\\C(n)}\\L(450,1)}\\S(291)", "\u2211k1n\u2212"},
        // The curly phi the equation holds, drawn with the straight phi's glyph, and the other way round.
        {"\\S(503)\\C(x)", "\u03C6x"},
        {"\\S(375)\\C(x)", "\u03D5x"},
        // Symbols drawn with lines or from pieces: an arrow over a letter, harpoons under a label, a root
        // sign, angle and double brackets, double bars, tall parentheses.
        {"\\C(p)\\T(44){\\B{\\C(f)}\\V(30)}", "pf\u2192"},
        {"\\T(42){\\B{\\C(k)}\\V(50)}", "k\u21CC"},
        {"\\T(11,0){\\B{\\C(b)}\\V(0)}", "\u221Ab"},
        {"\\T(0,2){\\B{\\C(a)}\\V(9)\\V(10)}\\T(0,2){\\B{\\C(b)}\\V(33)\\V(34)}", "\u27E8a\u27E9\u27E6b\u27E7"},
        {"\\T(0,2){\\B{\\C(a)}\\V(24)\\V(24)}", "\u2016a\u2016"},
        {"\\T(0,2){\\B{\\T(6){\\B{\\T(6){\\B{\\C(w)}\\B{\\C(z)}\\V(23)}}\\B{\\T(6){\\B{\\C(y)}\\B{\\C(x)}"
         "\\V(23)}}\\V(23)}}\\V(3)\\V(4)}",
         "(xyzw)"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.content);
        auto eqn = read_qvf(qvf_of_content(c.content));
        ASSERT_NE(eqn, nullptr);
        std::string eps, body;
        ASSERT_TRUE(eps_write(eqn.get(), eps, body));
        const fs::path pdf = dir_ / "symbols.pdf";
        ceps2pdf converter(eps, body);
        ASSERT_TRUE(converter.run(pdf.string())) << eps2pdf_error_text(converter.error());
        // Not quiet: poppler's warnings come out with the text.
        const program_result text = run_program({pdftotext, "-enc", "UTF-8", pdf.string(), "-"});
        ASSERT_EQ(text.status, 0) << text.out;
        EXPECT_EQ(text.out.find("Warning"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("Error"), std::string::npos) << text.out;
        std::string letters;
        for (char ch : text.out)
            if (ch != ' ' && ch != '\n' && ch != '\f') letters.push_back(ch);
        std::u32string want = characters_of(c.letters), got = characters_of(letters);
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        // pdftotext orders characters by where they stand, which a script or a limit changes.
        EXPECT_EQ(got, want) << text.out;
    }
}

// Over every EPS and SVG golden case: the PDF's text is the SVG's text layer, character for character in the
// same order (the picture's text in reading order, which the PDF marks over its drawing), none is a private-use or
// control code, and poppler reads every font's map without a warning.
TEST_F(EpsToPdfFile, EveryGoldenCaseGivesTheCharactersOfItsSvgTextLayer) {
    const std::string pdftotext = find_program("pdftotext");
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    int cases = 0;
    for (const char* folder : {"eps", "svg"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / folder)) {
            if (entry.path().extension() != ".test") continue;
            SCOPED_TRACE(entry.path().string());
            const golden_file file = golden_file::parse(read(entry.path()));
            auto eqn = read_qvf(file.input("qvf"));
            ASSERT_NE(eqn, nullptr);
            std::string eps, body, svg;
            ASSERT_TRUE(eps_write(eqn.get(), eps, body));
            ASSERT_TRUE(svg_write(eqn.get(), svg));
            const fs::path pdf = dir_ / "case.pdf";
            ceps2pdf converter(eps, body);
            ASSERT_TRUE(converter.run(pdf.string())) << eps2pdf_error_text(converter.error());
            const program_result text = run_program({pdftotext, "-enc", "UTF-8", pdf.string(), "-"});
            ASSERT_EQ(text.status, 0) << text.out;
            EXPECT_EQ(text.out.find("Warning"), std::string::npos) << text.out;
            std::u32string in_pdf, in_svg;
            for (const char32_t c : characters_of(text.out)) {
                if (c == ' ' || c == '\n' || c == '\f') continue;
                EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xE000 && c < 0xF900) || c == 0xFFFD)
                    << "U+" << std::hex << static_cast<unsigned>(c);
                in_pdf.push_back(c);
            }
            for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
                const std::size_t open = svg.find('>', at) + 1;
                const std::string t = svg.substr(open, svg.find("</text>", open) - open);
                if (t.rfind("&#", 0) == 0)
                    in_svg.push_back(static_cast<char32_t>(std::stoul(t.substr(2))));
                else if (t == "&amp;" || t == "&lt;" || t == "&gt;")
                    in_svg.push_back(t == "&amp;" ? U'&' : t == "&lt;" ? U'<' : U'>');
                else if (t != " ")
                    in_svg.push_back(static_cast<unsigned char>(t[0]));
            }
            EXPECT_EQ(in_pdf, in_svg) << text.out;
            ++cases;
        }
    }
    EXPECT_GT(cases, 20);
}

struct refusal {
    const char* name;
    const char* from;  // replaced in the EPS written for the equation
    const char* to;
    int code;
};

// What the converter refuses fails with its code, writes nothing and keeps the old picture.
TEST_F(EpsToPdfFile, RefusedEpsLeavesTheOldPicture) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)"));
    std::string eps, body;
    ASSERT_TRUE(eps_write(eqn.get(), eps, body));
    const std::string font = line_starting(eps, "%%DocumentFonts: ").substr(17);
    ASSERT_FALSE(font.empty());
    const refusal cases[] = {
        {"font name climbing out of the font folder", font.c_str(), "QV../../../etc/passwd", eps2pdf_font_not_found},
        {"font name with a separator", font.c_str(), "QVa/b", eps2pdf_font_not_found},
        {"font that is not installed", font.c_str(), "QVNoSuchFace", eps2pdf_font_not_found},
        {"no native data", "%%QVFDataBegin", "%%QVFDataBeg", eps2pdf_eps_format},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = eps;
        const std::size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, std::string(c.from).size(), c.to);
        const fs::path pdf = dir_ / "kept.pdf";
        std::ofstream(pdf, std::ios::binary) << "old picture";
        ceps2pdf converter(changed, body);
        EXPECT_FALSE(converter.run(pdf.string()));
        EXPECT_EQ(converter.error(), c.code) << eps2pdf_error_text(converter.error());
        EXPECT_EQ(read(pdf), "old picture");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

// A body line the converter cannot read (an unclosed string, too few operands) is an error, not a
// picture with something missing.
TEST_F(EpsToPdfFile, UnreadableBodyLinesFail) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)"));
    std::string eps, body;
    ASSERT_TRUE(eps_write(eqn.get(), eps, body));
    for (const char* line :
         {"(open 1 2 BUZ0sh\r", "1 2 3 BUZ0line\r", "(x) 1 BUZ0sh\r", "%QVActualText 1 2 21G2\r", "%QVActualText 1 2\r",
          "%QVActualText 1 2 219\r", "%QVActualText 2192 1 2\r", "%QVActualText+ 2192\r"}) {
        SCOPED_TRACE(line);
        ceps2pdf converter(eps, body + line);
        EXPECT_FALSE(converter.run((dir_ / "bad.pdf").string()));
        EXPECT_EQ(converter.error(), eps2pdf_eps_format);
        EXPECT_FALSE(fs::exists(dir_ / "bad.pdf"));
    }
}

}  // namespace
