// The product faces as Type 42 fonts inside the EPS: the sfnts strings give back the font file's
// bytes, cut only where an interpreter allows (table starts, and glyph starts inside a glyph table
// too large for one string), each string within the 65535 bytes a string holds; the encoding and
// the glyph names reach the glyphs the font's cmap maps. A picture carries each face cut down to the
// glyphs it shows, so that it stays within twice the size of the PDF of the same equation. Whether
// an interpreter draws them as the screen does, with no other access to the faces, EpsGhostscript
// and VectorRender show.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "eps_test_support.h"
#include "export/eps/eps_font_names.h"
#include "export/eps/eps_sfnt.h"
#include "export/eps/eps_type42.h"
#include "export/pdf/eps_to_pdf.h"
#include "platform/fonts/fonts.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;

// The strings of the sfnts array, decoded, each with its padding byte.
std::vector<std::string> sfnts_strings(const std::string& font) {
    std::vector<std::string> strings;
    const std::size_t begin = font.find("/sfnts [");
    const std::size_t end = font.find("] def", begin);
    if (begin == std::string::npos || end == std::string::npos) return strings;
    std::string current;
    bool inside = false;
    int high = -1;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = font[i];
        if (c == '<') {
            inside = true;
            current.clear();
        } else if (c == '>') {
            inside = false;
            strings.push_back(current);
        } else if (inside && std::isxdigit(static_cast<unsigned char>(c))) {
            const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c & ~0x20) - 'A' + 10;
            if (high < 0) {
                high = v;
            } else {
                current.push_back(static_cast<char>(high << 4 | v));
                high = -1;
            }
        }
    }
    return strings;
}

// Checks one font: its definition is a framed resource whose strings give back the file.
void expect_carried(const fs::path& path, const std::string& name, std::size_t* strings_out = nullptr) {
    SCOPED_TRACE(path.string());
    sfnt_file file;
    ASSERT_TRUE(file.load(path.string(), 64u << 20));
    std::string out = "before\r";
    ASSERT_TRUE(eps_append_type42_font(out, file, 0, name));
    ASSERT_EQ(out.rfind("before\r%%BeginResource: font " + name + "\r", 0), 0u);
    EXPECT_TRUE(out.ends_with("FontName currentdict end definefont pop\r%%EndResource\r"));
    EXPECT_NE(out.find("/FontType 42 def"), std::string::npos);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    const std::vector<std::string> strings = sfnts_strings(out);
    ASSERT_FALSE(strings.empty());
    std::string joined;
    for (const std::string& s : strings) {
        EXPECT_LE(s.size(), 65535u);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.size() % 2, 1u) << "a string is its even piece and one byte of padding";
        EXPECT_EQ(s.back(), '\0');
        joined.append(s, 0, s.size() - 1);
    }
    const std::string_view bytes = file.bytes();
    ASSERT_LE(joined.size(), bytes.size());
    EXPECT_GE(joined.size() + 3, bytes.size());
    EXPECT_TRUE(joined == bytes.substr(0, joined.size())) << "the strings are the file's bytes in order";
    // Every byte code the cmap maps is encoded, under a name CharStrings defines.
    for (const auto& [c, glyph] : sfnt_unicode_cmap(file, 0)) {
        if (c > 255) continue;
        const std::string entry = "dup " + std::to_string(c) + " /gid" + std::to_string(glyph) + " put\r";
        EXPECT_NE(out.find(entry), std::string::npos) << c;
        EXPECT_NE(out.find("\r/gid" + std::to_string(glyph) + " " + std::to_string(glyph) + " def\r"),
                  std::string::npos)
            << glyph;
    }
    if (strings_out != nullptr) *strings_out = strings.size();
}

TEST(EpsType42, EveryProductFaceIsCarriedWhole) {
    std::vector<fs::path> fonts;
    for (const auto& e : fs::directory_iterator(qv::platform::font_dir()))
        if (e.path().extension() == ".ttf") fonts.push_back(e.path());
    std::sort(fonts.begin(), fonts.end());
    ASSERT_GE(fonts.size(), 100u);
    for (const fs::path& p : fonts) expect_carried(p, p.stem().string());
}

// A glyph table larger than one string is cut between glyphs.
TEST(EpsType42, ALargeGlyphTableIsCutBetweenGlyphs) {
    const fs::path large = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(large)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::size_t strings = 0;
    expect_carried(large, "DejaVuSans", &strings);
    EXPECT_GT(strings, 5u);
}

// A font whose directory points outside the file, or a truncated file, is not carried: the
// interpreter would read beyond the strings.
TEST(EpsType42, ABrokenFontIsNotCarried) {
    const fs::path path = qv::platform::font_dir() / "QVBinary-Regular.ttf";
    sfnt_file whole;
    ASSERT_TRUE(whole.load(path.string(), 1u << 24));
    const fs::path dir = fs::temp_directory_path() / ("qv_type42_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string bytes(whole.bytes());
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    std::string pointing_out = bytes;
    // The first table record's offset (bytes 20-23) far beyond the end.
    pointing_out[20] = '\x7F';
    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"cut.ttf", cut}, {"out.ttf", pointing_out}, {"empty.ttf", std::string(12, '\0')}}) {
        std::ofstream(dir / name, std::ios::binary) << content;
        sfnt_file file;
        ASSERT_TRUE(file.load((dir / name).string(), 1u << 24));
        std::string out = "kept";
        EXPECT_FALSE(eps_append_type42_font(out, file, 0, "QVBinary")) << name;
        EXPECT_EQ(out, "kept") << name;
    }
    // A name that is no PostScript name token is refused as well.
    std::string out = "kept";
    EXPECT_FALSE(eps_append_type42_font(out, whole, 0, "QV Binary"));
    EXPECT_EQ(out, "kept");
    fs::remove_all(dir);
}

// The EPS carries each product face it names, and only those.
class EpsType42Writer : public eps_test {};

TEST_F(EpsType42Writer, TheEpsCarriesTheProductFacesItNames) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)\\C(=)\\C(2)"));
    std::string body;
    const std::string eps = write_eps(*eqn, &body);
    std::vector<std::string> named, carried;
    for (const std::string& line : eps_lines(eps)) {
        if (line.rfind("%%DocumentFonts: ", 0) == 0) named.push_back(line.substr(17));
        if (line.rfind("%%+ ", 0) == 0 && !named.empty()) named.push_back(line.substr(4));
        if (line.rfind("%%BeginResource: font ", 0) == 0) carried.push_back(line.substr(22));
    }
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(carried, named);
    // The fonts stand after the header and before the body, inside the picture's save.
    EXPECT_LT(eps.find("/QVDEF save def"), eps.find("%%BeginResource: font "));
    EXPECT_LT(eps.rfind("%%EndResource"), eps.find(body));
}

// The fonts a picture carries, each as its name and the font file its sfnts strings give back.
std::vector<std::pair<std::string, sfnt_file>> carried_fonts(const std::string& eps) {
    std::vector<std::pair<std::string, sfnt_file>> fonts;
    const std::string begin = "%%BeginResource: font ";
    for (std::size_t at = eps.find(begin); at != std::string::npos; at = eps.find(begin, at + 1)) {
        const std::size_t end = eps.find("%%EndResource", at);
        const std::string resource = eps.substr(at, end - at);
        std::string bytes;
        for (const std::string& s : sfnts_strings(resource)) bytes.append(s, 0, s.size() - 1);
        sfnt_file file;
        file.assign(bytes);
        fonts.emplace_back(resource.substr(begin.size(), resource.find('\r') - begin.size()), std::move(file));
    }
    return fonts;
}

std::uint16_t glyph_count(const sfnt_file& file) {
    const auto maxp = file.table(0, "maxp", nullptr);
    return maxp ? file.u16(*maxp + 4) : 0;
}

// "x = 2" shows three glyphs: the faces carried hold those and .notdef, not the faces' hundreds.
TEST_F(EpsType42Writer, EachFaceCarriesTheGlyphsThePictureShows) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)\\C(=)\\C(2)"));
    const std::string eps = write_eps(*eqn);
    const auto fonts = carried_fonts(eps);
    ASSERT_FALSE(fonts.empty());
    std::size_t shown = 0;
    for (const auto& [name, file] : fonts) {
        SCOPED_TRACE(name);
        const std::uint16_t glyphs = glyph_count(file);
        ASSERT_GE(glyphs, 1u) << "a font without its glyph count";
        shown += glyphs - 1u;
        sfnt_file whole;
        std::lock_guard<std::mutex> lock(eps_font_names_lock());
        const auto font = eps_font_file_of(name);
        ASSERT_TRUE(font.has_value());
        ASSERT_TRUE(whole.load(font->path, 64u << 20));
        EXPECT_GT(glyph_count(whole), 30u);
    }
    EXPECT_EQ(shown, 3u);
}

// Pictures one after another in the same face, the glyphs shown differing only by a code or only
// by a glyph shown by name: each carries the definition of its own glyphs, and the first one's
// definition comes back as it was when its glyphs are shown again.
TEST_F(EpsType42Writer, EachPictureOfABatchCarriesItsOwnGlyphs) {
    auto eqn = read_qvf(qvf_of_content("\\C(x)\\C(=)\\C(2)"));
    const auto fonts = carried_fonts(write_eps(*eqn));
    ASSERT_FALSE(fonts.empty());
    const std::string face = fonts.front().first;
    auto shown = [&](std::string_view codes, std::vector<std::string> names) {
        eps_shown_glyphs s;
        s.font = face;
        for (const char c : codes) s.note_code(static_cast<unsigned char>(c));
        for (const std::string& n : names) s.note_name(n);
        return s;
    };
    auto definition = [&](const eps_shown_glyphs& s) {
        std::string out;
        eps_append_product_fonts(out, {face}, {s});
        return out;
    };
    const std::string a = definition(shown("a", {}));
    const std::string a_and_b_by_name = definition(shown("a", {"b"}));
    const std::string b = definition(shown("b", {}));
    const std::string a_again = definition(shown("a", {}));
    for (const auto& [text, glyphs, encoded, named] : std::vector<std::tuple<std::string, int, std::string, bool>>{
             {a, 1, "dup 97 ", false}, {a_and_b_by_name, 2, "dup 97 ", true}, {b, 1, "dup 98 ", false}}) {
        SCOPED_TRACE(encoded + (named ? "and /b" : ""));
        const auto carried = carried_fonts(text);
        ASSERT_EQ(carried.size(), 1u);
        EXPECT_EQ(glyph_count(carried.front().second), glyphs + 1);
        EXPECT_NE(text.find(encoded), std::string::npos);
        EXPECT_EQ(text.find("\r/b ") != std::string::npos, named);
    }
    EXPECT_EQ(b.find("dup 97 "), std::string::npos);
    EXPECT_EQ(a_again, a);
}

// The picture within twice the size of the PDF made from it (which carries subsets of the same
// faces), for every example.
TEST_F(EpsType42Writer, EveryExampleIsAtMostTwiceTheSizeOfItsPdf) {
    const fs::path examples = fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(examples))
        if (e.path().extension() == ".qvf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 12u);
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        std::ifstream in(p, std::ios::binary);
        const std::string qvf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto eqn = read_qvf(qvf);
        std::string body;
        const std::string eps = write_eps(*eqn, &body);
        std::string pdf;
        ceps2pdf converter(eps, body);
        ASSERT_TRUE(converter.convert(pdf)) << eps2pdf_error_text(converter.error());
        EXPECT_LE(eps.size(), 2 * pdf.size()) << "EPS " << eps.size() << " bytes, PDF " << pdf.size();
    }
}

}  // namespace
