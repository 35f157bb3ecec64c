/*
 * Tests the font layer: a font_face_cache over the test font folder turns Windows-style logical
 * font requests into face files, text and glyph metrics, family lists and availability answers.
 * The expected values come from FreeType's own reading of the same faces, from iconv for code page
 * 1252, and from a fresh cache, which shows that cached answers match new ones. A display_dc is
 * driven through a scripted font_service to show that it forwards the selected font and puts the
 * previous one back. Tests that change process-wide state (the current fontconfig configuration,
 * QV_FONT_DIR, the set font folder) put it back before they finish.
 */
#include "platform/fonts/fonts.h"
#include "platform/fonts/display_dc.h"
#include "platform/fonts/font_face_cache.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace qv::platform {
namespace {

// Folder of the program's own test faces; each cache built here takes it as its product folder,
// whose faces the tests expect to be found before fontconfig's.
const std::filesystem::path test_font_dir = std::filesystem::path(QV_TEST_DATA_DIR) / "fonts";
// Opened directly by design_numbers; the tests expect "Times New Roman" to resolve to this same
// file, so both sides read one face.
constexpr const char* liberation_serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// Builds a request with every other field at its default; as the tests use it, a negative height
// asks for that many pixels per em and a positive one asks for the cell height.
logical_font request(std::string face, int height, int weight = font_weight_normal, bool italic = false) {
    logical_font f;
    f.face_name = std::move(face);
    f.height = height;
    f.weight = weight;
    f.italic = italic;
    return f;
}

// Keeps only the file name so that expectations do not depend on where the system installed the
// faces; gives "" when no face was chosen.
std::string file_name(const std::optional<face_choice>& choice) {
    return choice ? std::filesystem::path(choice->file).filename().string() : "";
}

// Design numbers of a face read straight from FreeType, to check our metrics against.
struct design_numbers {
    // Units per em and the OS/2 table's usWinAscent, usWinDescent and xAvgCharWidth, all in design
    // units; the tests scale them by ppem / upem to get pixels.
    long upem, win_ascent, win_descent, avg_width;
    long advance(char32_t ch) const;
    // Owned by this object and released in the destructor, the face before the library.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Opens face 0 of the file; a failing FreeType call is recorded as a test failure instead of
    // being thrown.
    explicit design_numbers(const char* path) {
        EXPECT_EQ(FT_Init_FreeType(&lib), 0);
        EXPECT_EQ(FT_New_Face(lib, path, 0, &face), 0);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        upem = face->units_per_EM;
        win_ascent = os2->usWinAscent;
        win_descent = os2->usWinDescent;
        avg_width = os2->xAvgCharWidth;
    }
    ~design_numbers() {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
};

// FT_LOAD_NO_SCALE keeps the glyph metrics in design units, so horiAdvance is comparable with upem
// rather than being a 26.6 pixel value.
long design_numbers::advance(char32_t ch) const {
    EXPECT_EQ(FT_Load_Char(face, ch, FT_LOAD_NO_SCALE), 0);
    return face->glyph->metrics.horiAdvance;
}

// The font service asks the process's font configuration (in the editor, the one the window toolkit
// loaded at start) rather than loading the system's configuration and caches a second time: a face
// added to that configuration is a family the service lists.
TEST(FontConfiguration, TheServiceAsksTheProcessOwnConfiguration) {
    // An empty product folder, so the only place the test family can come from is the process's
    // configuration.
    const auto empty = std::filesystem::temp_directory_path() / ("qv_no_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    const std::string added = (test_font_dir / "QVTestSymbol.ttf").string();
    // The face is added to the configuration that is current for the process, before the service
    // is built.
    const bool added_ok =
        FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(added.c_str())) == FcTrue;
    std::vector<std::string> families;
    if (added_ok) {
        // Built only after the face was added, so its listing sees the addition; skipped when
        // adding failed, leaving families empty.
        qv::platform::font_face_cache fonts(empty);
        families = fonts.installed_families();
    }
    // The other tests of the process see the configuration as it was.
    FcConfigAppFontClear(FcConfigGetCurrent());
    std::filesystem::remove_all(empty);
    // Asserted only after the clean-up, so a failed add still leaves the configuration and the
    // temporary folder as they were.
    ASSERT_TRUE(added_ok);
    EXPECT_NE(std::find(families.begin(), families.end(), "QVTest Symbol"), families.end());
}

// cut_face_name keeps at most the first 31 bytes and stops at an embedded NUL: the 6-byte view
// "Ari\0al" gives "Ari", and the 40-letter name gives its first 31 letters.
TEST(FaceName, CutToItsFirst31Bytes) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    ASSERT_EQ(forty.size(), 40u);
    EXPECT_EQ(cut_face_name(forty), forty.substr(0, 31));
    EXPECT_EQ(cut_face_name("Arial"), "Arial");
    EXPECT_EQ(cut_face_name(""), "");
    EXPECT_EQ(cut_face_name(std::string_view("Ari\0al", 6)), "Ari");

    // Selecting a font on a display_dc applies the same cut, so the stored name is
    // max_face_name_bytes long.
    display_dc dc(std::make_shared<font_face_cache>(test_font_dir));
    dc.select_font(request(forty, -12));
    EXPECT_EQ(dc.selected_font().face_name.size(), max_face_name_bytes);
}

// Precedence: a folder set with set_font_dir wins over QV_FONT_DIR, which wins over the build's
// folder; setting an empty path clears the set folder.
TEST(FontDir, SetFolderThenEnvironmentThenBuildFolder) {
    // Both sources are cleared first, so fallback is the build's folder alone.
    set_font_dir({});
    unsetenv("QV_FONT_DIR");
    const auto fallback = font_dir();
    EXPECT_FALSE(fallback.empty()) << "the build's font folder";
    setenv("QV_FONT_DIR", "/tmp/from-env", 1);
    EXPECT_EQ(font_dir(), "/tmp/from-env");
    set_font_dir(test_font_dir);
    EXPECT_EQ(font_dir(), test_font_dir);
    set_font_dir({});
    EXPECT_EQ(font_dir(), "/tmp/from-env");
    // Leaves the environment as this test found it for the rest of the process.
    unsetenv("QV_FONT_DIR");
    EXPECT_EQ(font_dir(), fallback);
}

TEST(Cp1252, AgreesWithIconvOnEveryAssignedCode) {
    // Each byte is converted as CP1252 into one UTF-32LE code unit, which on a little-endian host
    // reads directly as a char32_t.
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (int code = 0; code < 256; ++code) {
        char in = static_cast<char>(code);
        char32_t out = 0;
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(&out);
        size_t inleft = 1, outleft = sizeof out;
        // Resets the conversion state, so that a byte that failed leaves nothing behind for the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv returns (size_t)-1 for a byte the code page does not assign; cp1252_to_unicode
        // must then give the byte's own value.
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) {
            // Unassigned in the code page: kept as is.
            EXPECT_EQ(cp1252_to_unicode(static_cast<std::uint8_t>(code)), char32_t(code)) << code;
            continue;
        }
        EXPECT_EQ(cp1252_to_unicode(static_cast<std::uint8_t>(code)), out) << code;
        ++checked;
    }
    iconv_close(cd);
    // Code page 1252 leaves five of its 256 codes unassigned, so at least 251 must have converted
    // and been compared.
    EXPECT_GE(checked, 251);
    EXPECT_EQ(cp1252_to_unicode(151), U'\u2014');  // em dash
    EXPECT_EQ(cp1252_to_unicode(150), U'\u2013');  // en dash
    EXPECT_EQ(cp1252_to_unicode(209), U'\u00D1');
}

class SystemFonts : public ::testing::Test {
protected:
    // Each test gets its own cache, so no cached answer passes from one test to another.
    font_face_cache fonts{test_font_dir};
};

// Name matching ignores case, weight 700 picks the Bold file, italic the Italic one, and each
// Windows core face maps to its Liberation counterpart.
TEST_F(SystemFonts, WindowsFacesResolveToLiberation) {
    struct row {
        const char* face;
        int weight;
        bool italic;
        const char* file;
    };
    const row rows[] = {
        {"Times New Roman", 400, false, "LiberationSerif-Regular.ttf"},
        {"times new roman", 700, false, "LiberationSerif-Bold.ttf"},
        {"Times New Roman", 400, true, "LiberationSerif-Italic.ttf"},
        {"Arial", 700, true, "LiberationSans-BoldItalic.ttf"},
        {"Courier New", 400, false, "LiberationMono-Regular.ttf"},
        {"Liberation Sans", 400, false, "LiberationSans-Regular.ttf"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(file_name(fonts.resolve_face(request(r.face, -20, r.weight, r.italic))), r.file) << r.face;
}

// An unknown name and an empty one both resolve to the default serif and measure exactly as the
// Times New Roman request of the same height.
TEST_F(SystemFonts, AbsentFaceFallsBackToDefaultSerifWithNonZeroMetrics) {
    for (const char* face : {"No Such Face Anywhere", ""}) {
        auto lf = request(face, -32);
        EXPECT_EQ(file_name(fonts.resolve_face(lf)), "LiberationSerif-Regular.ttf") << face;
        auto tm = fonts.measure_text(lf);
        EXPECT_EQ(tm, fonts.measure_text(request("Times New Roman", -32)));
        EXPECT_GT(tm.ascent, 0);
        EXPECT_GT(tm.ave_char_width, 0);
        auto gm = fonts.measure_glyph(lf, 'x');
        ASSERT_TRUE(gm);
        EXPECT_GT(gm->cell_inc_x, 0);
    }
}

// Each metric is the design number scaled and rounded to the nearest pixel: at 12 ppem the ascent
// is lround(usWinAscent * 12 / upem).
TEST_F(SystemFonts, TextMetricsFollowTheDesignNumbers) {
    design_numbers d(liberation_serif);
    for (int ppem : {12, 32, 100, 384}) {
        auto tm = fonts.measure_text(request("Times New Roman", -ppem));
        EXPECT_EQ(tm.ascent, std::lround(double(d.win_ascent) * ppem / d.upem)) << ppem;
        EXPECT_EQ(tm.descent, std::lround(double(d.win_descent) * ppem / d.upem)) << ppem;
        EXPECT_EQ(tm.height, tm.ascent + tm.descent);
        // Height minus internal leading is the em, so a negative height asks for exactly that many
        // pixels per em.
        EXPECT_EQ(tm.height - tm.internal_leading, ppem);
        EXPECT_EQ(tm.ave_char_width, std::lround(double(d.avg_width) * ppem / d.upem)) << ppem;
        EXPECT_GE(tm.external_leading, 0);
        EXPECT_GT(tm.max_char_width, tm.ave_char_width);
        // FreeType's own scaled line metrics of the face agree to within rounding.
        ASSERT_EQ(FT_Set_Pixel_Sizes(d.face, 0, ppem), 0);
        EXPECT_NEAR(tm.ascent, d.face->size->metrics.ascender / 64.0, 1.0) << ppem;
        EXPECT_NEAR(tm.descent, -d.face->size->metrics.descender / 64.0, 1.0) << ppem;
        EXPECT_NEAR(tm.max_char_width, d.face->size->metrics.max_advance / 64.0, 1.0) << ppem;
    }
    // A positive height asks for the cell height.
    for (int cell : {16, 40, 400}) {
        // With a positive height the whole cell, ascent plus descent, comes within one pixel of
        // the request.
        auto tm = fonts.measure_text(request("Times New Roman", cell));
        EXPECT_NEAR(tm.height, cell, 1) << cell;
    }
}

TEST_F(SystemFonts, GlyphMetricsFollowTheOutline) {
    design_numbers d(liberation_serif);
    // A large size keeps the rounding small against the values compared.
    const int ppem = 384;
    auto lf = request("Times New Roman", -ppem);
    auto tm = fonts.measure_text(lf);
    for (char32_t ch : {U'M', U'n', U'g', U'0'}) {
        auto gm = fonts.measure_glyph(lf, static_cast<std::uint16_t>(ch));
        ASSERT_TRUE(gm);
        EXPECT_EQ(gm->cell_inc_x, std::lround(double(d.advance(ch)) * ppem / d.upem)) << char(ch);
        EXPECT_FALSE(gm->is_blank());
        // The ink box lies within the line cell: its top no higher than the ascent, its bottom
        // (origin_y minus the box height) at most one pixel below the descent, and its width at
        // most two pixels past the advance.
        EXPECT_LE(gm->origin_y, tm.ascent);
        EXPECT_GE(gm->origin_y - int(gm->black_box_y), -tm.descent - 1);
        EXPECT_LE(int(gm->black_box_x), gm->cell_inc_x + 2);
    }
    auto g = *fonts.measure_glyph(lf, 'g');
    EXPECT_LT(g.origin_y - int(g.black_box_y), 0) << "g descends below the baseline";
    auto n = *fonts.measure_glyph(lf, 'n');
    auto M = *fonts.measure_glyph(lf, 'M');
    EXPECT_LT(n.origin_y, M.origin_y) << "x-height below cap height";
}

TEST_F(SystemFonts, BlankGlyphHasTheBlankSignatureAndAnAdvance) {
    // A space has no ink, so it must carry the blank signature, start at origin x 0 and still
    // advance.
    auto gm = fonts.measure_glyph(request("Times New Roman", -32), ' ');
    ASSERT_TRUE(gm);
    EXPECT_TRUE(gm->is_blank());
    EXPECT_EQ(gm->origin_x, 0);
    EXPECT_GT(gm->cell_inc_x, 0);
}

TEST_F(SystemFonts, EightBitCodesAreWindows1252) {
    // Codes below 256 are read as code page 1252, so byte 151 measures as U+2014 and 0x80 as the
    // euro sign U+20AC.
    auto lf = request("Times New Roman", -64);
    // A double-byte code is the Unicode character itself.
    EXPECT_EQ(fonts.measure_glyph(lf, 151), fonts.measure_glyph(lf, 0x2014));   // em dash
    EXPECT_EQ(fonts.measure_glyph(lf, 150), fonts.measure_glyph(lf, 0x2013));   // en dash
    EXPECT_EQ(fonts.measure_glyph(lf, 0x80), fonts.measure_glyph(lf, 0x20AC));  // euro
    // The inequalities show that the glyphs really differ, so the equalities above do not hold
    // merely because every code measures alike.
    EXPECT_NE(fonts.measure_glyph(lf, 151), fonts.measure_glyph(lf, 150));
    EXPECT_NE(fonts.measure_glyph(lf, 209), fonts.measure_glyph(lf, 151));  // 209 is N with tilde
}

TEST_F(SystemFonts, RequestedWidthStretchesTheFace) {
    auto natural = fonts.measure_text(request("Times New Roman", -100));
    auto lf = request("Times New Roman", -100);
    // Asks for twice the natural average width at the same height.
    lf.width = natural.ave_char_width * 2;
    auto wide = fonts.measure_text(lf);
    // Only the horizontal scale changes: the average width follows the request, the ascent stays,
    // and M's advance doubles within two pixels.
    EXPECT_NEAR(wide.ave_char_width, lf.width, 1);
    EXPECT_EQ(wide.ascent, natural.ascent);
    auto m1 = *fonts.measure_glyph(request("Times New Roman", -100), 'M');
    auto m2 = *fonts.measure_glyph(lf, 'M');
    EXPECT_NEAR(m2.cell_inc_x, 2 * m1.cell_inc_x, 2);
}

TEST_F(SystemFonts, CachedResultsEqualFreshMeasurements) {
    struct row {
        const char* face;
        int height, weight;
        bool italic;
        std::uint16_t code;
    };
    // Rows mix faces, signed heights, weights, styles, a 1252 code (151), a blank, a simulated
    // style and a missing face, so each path is cached at least once.
    const row rows[] = {
        {"Times New Roman", -384, 400, false, 'M'},
        {"Times New Roman", -12, 700, true, 'g'},
        {"Arial", 37, 400, false, 151},
        {"Courier New", -100, 700, false, ' '},
        {"QVTest Symbol", -320, 700, true, 'n'},
        {"QVTest Symbol", -320, 400, false, 'x'},
        {"Missing Face", -50, 400, false, 0x20AC},
    };
    // Warm one service over all requests, with the rows interleaved so that instances switch.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& r : rows) fonts.measure_glyph(request(r.face, r.height, r.weight, r.italic), r.code);
    // Count after two passes; the second pass should have been answered from the cache.
    const auto cached = fonts.cached_glyph_count();
    for (const auto& r : rows) {
        // A new cache per row has nothing cached, so its answer is measured from scratch.
        font_face_cache fresh(test_font_dir);
        auto lf = request(r.face, r.height, r.weight, r.italic);
        EXPECT_EQ(fonts.measure_glyph(lf, r.code), fresh.measure_glyph(lf, r.code)) << r.face << " " << r.code;
        EXPECT_EQ(fonts.measure_text(lf), fresh.measure_text(lf)) << r.face;
    }
    // The comparison calls repeat requests already warmed, so the count must not grow.
    EXPECT_EQ(fonts.cached_glyph_count(), cached) << "every second answer came from the cache";
}

TEST_F(SystemFonts, RequestsThatShareAnInstanceStayBounded) {
    // Every quality and pitch of one face and size: one instance, many requests.
    auto lf = request("QVTest Symbol", -40);
    // 256 qualities times 64 pitches make 16384 requests that differ only in fields that do not
    // change the instance.
    const auto expected = fonts.measure_text(lf);
    std::size_t most = 0;
    for (int quality = 0; quality < 256; ++quality)
        for (int pitch = 0; pitch < 64; ++pitch) {
            lf.quality = static_cast<std::uint8_t>(quality);
            lf.pitch_and_family = static_cast<std::uint8_t>(pitch);
            ASSERT_EQ(fonts.measure_text(lf), expected);
            most = std::max(most, fonts.cached_request_count());
        }
    EXPECT_GT(most, 0u);
    // The count of requests kept stays positive and never passes max_cached_requests while they
    // are all answered alike.
    EXPECT_LE(most, max_cached_requests);
}

TEST_F(SystemFonts, ProductFolderComesFirstAndSymbolCodesMapToF000) {
    // At 1000 pixels per em the expected values below are the test face's metrics at that size;
    // the face comes from the product folder.
    auto lf = request("QVTest Symbol", -1000);
    EXPECT_EQ(file_name(fonts.resolve_face(lf)), "QVTestSymbol.ttf");
    auto tm = fonts.measure_text(lf);
    EXPECT_EQ(tm.ascent, 800);
    EXPECT_EQ(tm.descent, 200);
    EXPECT_EQ(tm.ave_char_width, 500);
    EXPECT_EQ(tm.external_leading, 90);
    struct row {
        std::uint16_t code;
        int advance, origin_x, origin_y;
        unsigned box_x, box_y;
    };
    // Each row gives the advance, the origin x and y, and the ink box width and height of one
    // glyph.
    const row rows[] = {{'-', 333, 40, 280, 253, 60}, {'M', 900, 30, 700, 840, 700}, {'0', 550, 40, 710, 470, 720}};
    for (const auto& r : rows) {
        auto gm = fonts.measure_glyph(lf, r.code);
        ASSERT_TRUE(gm);
        // glyph_metrics here is built as box x, box y, origin x, origin y, advance, then a last
        // field of 0.
        EXPECT_EQ(*gm, (glyph_metrics{r.box_x, r.box_y, r.origin_x, r.origin_y, r.advance, 0})) << char(r.code);
    }
    // A code the face lacks is measured as its default glyph.
    EXPECT_EQ(fonts.measure_glyph(lf, 'x')->cell_inc_x, 600);
    auto blank = *fonts.measure_glyph(lf, ' ');
    EXPECT_TRUE(blank.is_blank());
    EXPECT_EQ(blank.cell_inc_x, 250);
}

TEST_F(SystemFonts, MissingStylesAreSimulated) {
    // The test face offers only one style, so bold and italic requests are simulated, while the
    // ppem stays as asked.
    auto choice = fonts.resolve_face(request("QVTest Symbol", -1000, 700, true));
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->simulated_bold);
    EXPECT_TRUE(choice->simulated_italic);
    EXPECT_EQ(choice->ppem, 1000);
    auto real = fonts.resolve_face(request("Times New Roman", -10, 700, true));
    ASSERT_TRUE(real);
    EXPECT_FALSE(real->simulated_bold || real->simulated_italic) << "Liberation has every style";
    auto regular = *fonts.measure_glyph(request("QVTest Symbol", -1000), 'M');
    auto bold = *fonts.measure_glyph(request("QVTest Symbol", -1000, 700), 'M');
    auto italic = *fonts.measure_glyph(request("QVTest Symbol", -1000, 400, true), 'M');
    // A simulated bold widens both the advance and the ink; a simulated italic keeps the advance
    // and only widens the ink.
    EXPECT_GT(bold.cell_inc_x, regular.cell_inc_x);
    EXPECT_GT(bold.black_box_x, regular.black_box_x);
    EXPECT_EQ(italic.cell_inc_x, regular.cell_inc_x);
    EXPECT_GT(italic.black_box_x, regular.black_box_x) << "the slant widens the ink";
}

TEST_F(SystemFonts, AvailabilityAndFamilies) {
    // Availability holds for Windows names served by Liberation, for fontconfig names and for the
    // product folder's own faces; an empty name is never available.
    EXPECT_TRUE(fonts.is_font_available("Times New Roman"));
    EXPECT_TRUE(fonts.is_font_available("Liberation Serif"));
    EXPECT_TRUE(fonts.is_font_available("QVTest Symbol"));
    EXPECT_FALSE(fonts.is_font_available("No Such Face Anywhere"));
    EXPECT_FALSE(fonts.is_font_available(""));
    auto families = fonts.installed_families();
    // The listing is sorted and has no duplicates, and includes the Windows names mapped to
    // Liberation.
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    for (const char* f : {"Times New Roman", "Arial", "Courier New", "Liberation Serif", "QVTest Symbol"})
        EXPECT_NE(std::find(families.begin(), families.end(), f), families.end()) << f;
}

// The same families with their kind: the program's own faces and the TrueType and OpenType ones are
// TrueType; a family fontconfig has only as PostScript Type 1 stands for a device's font.
TEST_F(SystemFonts, FamiliesWithTheirKinds) {
    // The kinds list runs parallel to the families list, same length and same names in the same
    // order.
    const auto families = fonts.installed_families();
    const auto kinds = fonts.installed_family_kinds();
    ASSERT_EQ(kinds.size(), families.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i].name, families[i]);
    // A missing name is recorded as a failure and reported as device, so it cannot pass as
    // truetype.
    auto kind_of = [&](std::string_view name) {
        const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.name == name; });
        EXPECT_NE(it, kinds.end()) << name;
        return it == kinds.end() ? font_service::family_kind::device : it->kind;
    };
    for (const char* f : {"QVTest Symbol", "Liberation Serif", "Times New Roman"})
        EXPECT_EQ(kind_of(f), font_service::family_kind::truetype) << f;
    // A service that cannot tell counts every family as TrueType.
    struct listing_only final : font_service {
        // Supplies only the listing; installed_family_kinds comes from font_service itself.
        text_metrics measure_text(const logical_font&) override { return {}; }
        std::optional<glyph_metrics> measure_glyph(const logical_font&, std::uint16_t) override { return {}; }
        bool is_font_available(std::string_view) override { return false; }
        std::vector<std::string> installed_families() override { return {"A", "B"}; }
    } listing;
    const std::vector<font_service::installed_family> expected = {{"A", font_service::family_kind::truetype},
                                                                  {"B", font_service::family_kind::truetype}};
    EXPECT_EQ(listing.installed_family_kinds(), expected);
}

// Answers are kept per name (files name the same face on thousands of lines): asked again, in
// another case or past the 31 bytes a face name holds, the answer is the same.
TEST_F(SystemFonts, AvailabilityAskedAgainAnswersAlike) {
    const struct {
        const char* name;
        bool available;
    } cases[] = {
        {"Times New Roman", true},        {"TIMES NEW ROMAN", true},
        {"liberation serif", true},       {"QVTest Symbol", true},
        {"No Such Face Anywhere", false}, {"Liberation Serif and a name running past the face-name limit", false},
    };
    // Three rounds, so the second and third answers come from the answers already kept per name.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(fonts.is_font_available(c.name), c.available) << c.name << ", round " << round;
        }
    }
}

// The names a face gives itself, and the way back from a PostScript name to the face: the product
// folder's faces first, then fontconfig's, the name compared exactly.
TEST_F(SystemFonts, FacesGoByTheirOwnPostScriptNames) {
    const auto symbol = fonts.resolve_face(request("QVTest Symbol", -20));
    ASSERT_TRUE(symbol);
    // Looks the face's own names up from the file and face index that resolve_face chose.
    const auto names = fonts.names_of_face(symbol->file, symbol->index);
    ASSERT_TRUE(names);
    // The test face has no PostScript name of its own (fontconfig would make one up from the family).
    EXPECT_EQ(names->postscript, "");
    EXPECT_EQ(names->style, "Regular");
    const auto serif = fonts.resolve_face(request("Times New Roman", -20, font_weight_bold, true));
    ASSERT_TRUE(serif);
    const auto serif_names = fonts.names_of_face(serif->file, serif->index);
    ASSERT_TRUE(serif_names);
    EXPECT_EQ(serif_names->postscript, "LiberationSerif-BoldItalic");
    EXPECT_EQ(serif_names->style, "Bold Italic");
    // A file that is not a font gives no names, and neither does face index 5 of a single-face
    // file.
    EXPECT_FALSE(fonts.names_of_face((test_font_dir / "make_test_fonts.py").string(), 0));
    EXPECT_FALSE(fonts.names_of_face(symbol->file, 5));

    // Two rounds, so a repeated lookup, including a miss, answers as the first did.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(fonts.face_of_postscript_name("QVTest-Symbol"));
        EXPECT_EQ(file_name(fonts.face_of_postscript_name("LiberationSerif-BoldItalic")),
                  "LiberationSerif-BoldItalic.ttf");
        // Names compare exactly: the same name in lower case finds nothing.
        EXPECT_FALSE(fonts.face_of_postscript_name("liberationserif-bolditalic"));
        EXPECT_FALSE(fonts.face_of_postscript_name("No-Such-Font"));
        EXPECT_FALSE(fonts.face_of_postscript_name(""));
    }
}

TEST(ProductFolder, FaceWhoseFileVanishedFallsBackToTheDefaultSerif) {
    auto dir = std::filesystem::temp_directory_path() / ("qv_fonts_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(test_font_dir / "QVTestSymbol.ttf", dir / "QVTestSymbol.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    // The product folder is scanned when the cache is built, so the face stays listed after its
    // file is gone.
    font_face_cache fonts(dir);
    EXPECT_TRUE(fonts.is_font_available("QVTest Symbol"));  // the folder is scanned now
    std::filesystem::remove_all(dir);
    auto lf = request("QVTest Symbol", -40);
    // Once the file is missing, resolving falls back to the default serif and measures as Times
    // New Roman.
    EXPECT_EQ(file_name(fonts.resolve_face(lf)), "LiberationSerif-Regular.ttf");
    EXPECT_EQ(fonts.measure_text(lf), fonts.measure_text(request("Times New Roman", -40)));
}

TEST_F(SystemFonts, HugeAndZeroHeightsStayBounded) {
    // Zero, one-pixel, huge and extreme heights, used as widths too, must still give a positive
    // height and average width and a measurable glyph.
    for (int h : {0, -1, 1, -1000000, 1000000, INT_MIN, INT_MAX}) {
        auto lf = request("Times New Roman", h);
        lf.width = h;
        auto tm = fonts.measure_text(lf);
        EXPECT_GT(tm.height, 0) << h;
        EXPECT_GT(tm.ave_char_width, 0) << h;
        EXPECT_TRUE(fonts.measure_glyph(lf, 'M')) << h;
    }
}

// A service that answers from a script, standing in for the real one behind a display context.
class scripted_fonts : public font_service {
public:
    // The font last passed to each measure call, so a test can see which font the display context
    // forwarded.
    logical_font last_text, last_glyph;
    text_metrics measure_text(const logical_font& f) override {
        last_text = f;
        // Fixed answers; the test reads only the ascent, the second value, 8.
        return {10, 8, 2, 1, 0, 5, 9};
    }
    std::optional<glyph_metrics> measure_glyph(const logical_font& f, std::uint16_t code) override {
        last_glyph = f;
        // Code 0 gives no metrics, so a test can see that the display context passes an empty
        // answer through.
        if (code == 0) return std::nullopt;
        // The advance echoes the code, which shows which code arrived.
        return glyph_metrics{1, 1, 0, 0, code, 0};
    }
    bool is_font_available(std::string_view) override { return false; }
    std::vector<std::string> installed_families() override { return {}; }
};

TEST(DisplayDc, MeasuresTheSelectedFontAndRestoresThePreviousOne) {
    auto fonts = std::make_shared<scripted_fonts>();
    display_dc dc(fonts);
    auto first = request("First", -10);
    auto second = request("Second", -20, 700, true);
    dc.select_font(first);
    {
        // Selects second for this block only; leaving the block puts first back.
        scoped_font_selection sel(dc, second);
        EXPECT_EQ(dc.get_text_metrics().ascent, 8);
        EXPECT_EQ(fonts->last_text, second);
        EXPECT_EQ(dc.get_glyph_outline_metrics(7)->cell_inc_x, 7);
        EXPECT_EQ(fonts->last_glyph, second);
        EXPECT_FALSE(dc.get_glyph_outline_metrics(0));
    }
    EXPECT_EQ(dc.selected_font(), first);
    // Selecting the selected font again changes nothing.
    EXPECT_EQ(dc.select_font(dc.selected_font()), first);
    EXPECT_EQ(dc.selected_font(), first);
}

}  // namespace
}  // namespace qv::platform
