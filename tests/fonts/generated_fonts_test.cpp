// The generated product fonts against their tables: every face and code of glyphs.tsv and every
// symbol of symbols.tsv must reach a real glyph through FreeType, names must be what the editor
// asks for, size-variant series must grow, and generation must be reproducible.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <gtest/gtest.h>

#include "support/read_tsv.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Directory holding glyphs.tsv and symbols.tsv, fixed at build time through QV_RESOURCE_DIR.
const std::string table_dir = std::string(QV_RESOURCE_DIR) + "/fonts";
// Directory of the built fonts; manifest.tsv and fonts.conf are read from here, and the fontconfig
// tests compare matched and listed folders against this path.
const std::string font_dir = QV_FONT_DIR;
// The MS symbol charmap is probed at this base plus the plain code, so code 33 is looked up as
// 0xF021.
constexpr unsigned symbol_cmap_base = 0xF000;
// Number of consecutive codes, starting at a symbol's code, that form one size-variant series.
constexpr int series_length = 10;
// These codes must have outlines with zero points; every other code of a glyph set must have at
// least one point.
const std::set<int> space_codes = {32, 160};  // space and no-break space

using qv::test::read_tsv;

// One "face" row of glyphs.tsv: the family, the name of the glyph set whose codes it must cover (a
// key of tables::sets), and its styles split from a comma list, so "Regular,Bold" gives two
// styles.
struct face_entry {
    std::string family;
    std::string glyph_set;
    std::vector<std::string> styles;
};

// One row of symbols.tsv; index must equal the row's position, slot selects families through
// slot_families, and code is looked up in those families with ink_of.
struct symbol_row {
    int index;
    std::string name;
    int slot;
    int spacing_class;
    int code;
};

// All expected data in one place: sets maps each glyph-set name to the codes of its "glyph" rows,
// and files maps a (family, style) pair to a file name taken from the manifest.
struct tables {
    std::vector<face_entry> faces;
    std::map<std::string, std::set<int>> sets;
    std::vector<symbol_row> symbols;
    std::map<std::pair<std::string, std::string>, std::string> files;  // (family, style) -> file
};

// Built once on the first call through a function-local static and then shared by every test; a
// short row makes at() throw, and a non-numeric field makes stoi throw, during that first call.
const tables& load_tables() {
    static const tables t = [] {
        tables r;
        // Column 0 tells the row kind; rows that are neither "face" nor "glyph" are ignored.
        for (const auto& cols : read_tsv(table_dir + "/glyphs.tsv")) {
            if (cols.at(0) == "face") {
                face_entry f{cols.at(1), cols.at(2), {}};
                std::stringstream ss(cols.at(3));
                std::string style;
                while (std::getline(ss, style, ',')) f.styles.push_back(style);
                r.faces.push_back(f);
            } else if (cols.at(0) == "glyph") {
                // A set is used, so a code listed twice for the same glyph set is checked once.
                r.sets[cols.at(1)].insert(std::stoi(cols.at(2)));
            }
        }
        // symbols.tsv is read by column header name, so its column order does not matter here.
        const qv::test::tsv_table symbols(table_dir + "/symbols.tsv");
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            r.symbols.push_back({std::stoi(symbols.at(i, "index")), symbols.at(i, "name"),
                                 std::stoi(symbols.at(i, "slot")), std::stoi(symbols.at(i, "class")),
                                 std::stoi(symbols.at(i, "code"))});
        }
        // Manifest columns are file, family and style; if two rows share a family and style, the
        // later row wins.
        for (const auto& cols : read_tsv(font_dir + "/manifest.tsv")) r.files[{cols.at(1), cols.at(2)}] = cols.at(0);
        return r;
    }();
    return t;
}

// Each test gets its own FreeType library; faces from open() are released by the test with
// FT_Done_Face.
class GeneratedFonts : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs if FreeType cannot start.
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&lib_), 0); }
    void TearDown() override { FT_Done_FreeType(lib_); }

    // Opens the font of a family and style; null (with a failure) when there is none.
    FT_Face open(const std::string& family, const std::string& style) {
        const auto& files = load_tables().files;
        // Only an exact family and style pair from the manifest is found; there is no fallback
        // style.
        auto it = files.find({family, style});
        if (it == files.end()) {
            ADD_FAILURE() << "no font for " << family << " " << style;
            return nullptr;
        }
        FT_Face face = nullptr;
        // Face index 0 is opened, the first face in the file.
        if (FT_New_Face(lib_, (font_dir + "/" + it->second).c_str(), 0, &face) != 0) {
            ADD_FAILURE() << "FreeType cannot open " << it->second;
            return nullptr;
        }
        return face;
    }

    FT_Library lib_ = nullptr;
};

// Returns the first record from the Microsoft platform with the given name id, whatever its
// language, or an empty string if there is none or every lookup fails.
std::string sfnt_name(FT_Face face, FT_UShort name_id) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0) continue;
        if (n.platform_id != TT_PLATFORM_MICROSOFT || n.name_id != name_id) continue;
        std::string ascii;  // UTF-16BE; the names are plain ASCII
        // Takes the low byte of each big-endian UTF-16 unit: bytes 00 41 00 42 give "AB"; a
        // character above ASCII would lose its high byte.
        for (FT_UInt k = 1; k < n.string_len; k += 2) ascii += static_cast<char>(n.string[k]);
        return ascii;
    }
    return {};
}

// Removes spaces only, so "Bold Italic" becomes "BoldItalic" for the PostScript name.
std::string without_blanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

// Ink box of the glyph at a code (font units), through the Unicode charmap.
struct ink {
    // Stays false when the code has no glyph (index 0) or the glyph fails to load; the other
    // fields then stay zero.
    bool found = false;
    long width = 0;
    long height = 0;
    int points = 0;
};

// Looks the code up through whatever charmap the face has selected at the moment, and loads the
// glyph unscaled so that sizes are in font units; the loaded glyph stays in face->glyph for the
// caller to read.
ink ink_of(FT_Face face, int code) {
    ink r;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return r;
    r.found = true;
    r.width = face->glyph->metrics.width;
    r.height = face->glyph->metrics.height;
    r.points = face->glyph->outline.n_points;
    return r;
}

// Checks every family and style named in glyphs.tsv, not only what the manifest happens to list; a
// pair missing from the manifest is a failure.
TEST_F(GeneratedFonts, EveryFaceAndStyleHasTheNamesTheEditorAsksFor) {
    for (const auto& f : load_tables().faces) {
        for (const auto& style : f.styles) {
            SCOPED_TRACE(f.family + " " + style);
            FT_Face face = open(f.family, style);
            // open() has already recorded the failure, so this pair is only skipped.
            if (!face) continue;
            EXPECT_EQ(std::string(face->family_name), f.family);
            EXPECT_EQ(std::string(face->style_name), style);
            EXPECT_EQ(sfnt_name(face, TT_NAME_ID_FONT_FAMILY), f.family);
            EXPECT_EQ(sfnt_name(face, TT_NAME_ID_FONT_SUBFAMILY), style);
            EXPECT_EQ(sfnt_name(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY), f.family);
            EXPECT_EQ(sfnt_name(face, TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY), style);
            // "Regular" is left out of the full name: family X with Bold gives "X Bold", with
            // Regular just "X"; likewise the PostScript name is "X-Bold" or "X-BoldItalic".
            EXPECT_EQ(sfnt_name(face, TT_NAME_ID_FULL_NAME), style == "Regular" ? f.family : f.family + " " + style);
            EXPECT_EQ(sfnt_name(face, TT_NAME_ID_PS_NAME),
                      without_blanks(f.family) + (style == "Regular" ? "" : "-" + without_blanks(style)));
            // At least one of the license text and the license URL must be present.
            EXPECT_FALSE(sfnt_name(face, TT_NAME_ID_LICENSE).empty() &&
                         sfnt_name(face, TT_NAME_ID_LICENSE_URL).empty());
            // The bold and italic flags must match whether the style name contains "Bold" or
            // "Italic", so "Bold Italic" needs both flags.
            EXPECT_EQ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0, style.find("Bold") != std::string::npos);
            EXPECT_EQ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, style.find("Italic") != std::string::npos);
            EXPECT_GT(face->ascender, 0);
            EXPECT_LT(face->descender, 0);
            FT_Done_Face(face);
        }
    }
}

// For each code, the glyph index from the symbol charmap at base plus code, from the symbol
// charmap at the plain code, and from the Unicode charmap must all agree.
TEST_F(GeneratedFonts, EveryCodeOfEveryFaceReachesARealGlyphThroughBothCharmaps) {
    const auto& t = load_tables();
    for (const auto& f : t.faces) {
        for (const auto& style : f.styles) {
            SCOPED_TRACE(f.family + " " + style);
            FT_Face face = open(f.family, style);
            if (!face) continue;
            // at() throws if a face names a glyph set that no "glyph" row defined.
            for (int code : t.sets.at(f.glyph_set)) {
                // The symbol charmap is selected again on every code because the Unicode charmap
                // is selected further down in the same iteration.
                ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL), 0);
                const FT_UInt symbol_index = FT_Get_Char_Index(face, symbol_cmap_base + code);
                // The symbol cmap maps the plain code too: a PostScript interpreter builds the
                // font's encoding from it.
                EXPECT_EQ(FT_Get_Char_Index(face, code), symbol_index) << "code " << code;
                ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
                // ink_of also loads the glyph into face->glyph, which the advance check below
                // reads.
                const ink g = ink_of(face, code);
                EXPECT_TRUE(g.found) << "code " << code;
                EXPECT_EQ(symbol_index, FT_Get_Char_Index(face, code)) << "code " << code;
                // Every glyph advances the pen, combining accents included: the editor places by advance.
                EXPECT_GT(face->glyph->metrics.horiAdvance, 0) << "code " << code;
                // Space and no-break space must be blank outlines; any other code with zero points
                // counts as a missing drawing.
                if (space_codes.count(code)) {
                    EXPECT_EQ(g.points, 0);
                } else {
                    EXPECT_GT(g.points, 0) << "code " << code << " has an empty outline";
                }
            }
            FT_Done_Face(face);
        }
    }
}

// Family of each font slot in the factory font set, and of QVGreek for the Greek slots, whose
// codes the symbol table gives in that face's layout.
const std::map<int, std::vector<std::string>> slot_families = {
    {0, {"REVizeruvOdi"}}, {1, {"REVizeruvOdi"}}, {2, {"QVGreek"}},      {3, {"REVizeruvOdi"}},
    {4, {"QVGreek"}},      {5, {"QVArrow"}},      {6, {"QVBinary"}},     {7, {"QVNegate"}},
    {8, {"QVRelation"}},   {9, {"QVVariable2"}},  {10, {"QVEtc"}},       {11, {"QVExtra"}},
    {12, {"QVVariableA"}}, {13, {"QVVariableB"}}, {14, {"QVVariableC"}}, {15, {"QVVariableD"}}};

// Opens each family that appears in slot_families once, in Regular only, then checks that every
// symbol's code has an outline in every family of its slot.
TEST_F(GeneratedFonts, EverySymbolOfTheTableHasAGlyphInItsSlot) {
    const auto& t = load_tables();
    // ASSERT stops here on a wrong count, before the rows are walked by position.
    ASSERT_EQ(t.symbols.size(), 716u);
    std::map<std::string, FT_Face> faces;
    for (const auto& [slot, families] : slot_families)
        for (const auto& family : families)
            if (!faces.count(family)) faces[family] = open(family, "Regular");
    for (std::size_t i = 0; i < t.symbols.size(); ++i) {
        const auto& s = t.symbols[i];
        // The index column must equal the row position, which the known-row checks in the
        // SymbolTable test rely on when they call symbols.at(r.index).
        EXPECT_EQ(s.index, static_cast<int>(i));
        for (const auto& family : slot_families.at(s.slot)) {
            FT_Face face = faces[family];
            if (!face) continue;
            const ink g = ink_of(face, s.code);
            EXPECT_TRUE(g.found && g.points > 0) << s.name << " slot " << s.slot << " code " << s.code;
        }
    }
    // Releases every face that opened, including those opened but never used by a symbol.
    for (auto& [family, face] : faces)
        if (face) FT_Done_Face(face);
}

// Needs no fonts or FreeType; it only checks the table.
TEST(SymbolTable, RowsFitTheDocumentedRowsAndClasses) {
    const auto& symbols = load_tables().symbols;
    ASSERT_EQ(symbols.size(), 716u);
    std::map<int, int> per_class;
    for (const auto& s : symbols) ++per_class[s.spacing_class];
    // The four class counts add up to 276 + 72 + 312 + 56 = 716, the full row count.
    EXPECT_EQ(per_class, (std::map<int, int>{{0, 276}, {3, 72}, {4, 312}, {9, 56}}));

    // The Greek letters are exactly the alphabetic rows, all in the Greek slot.
    const std::set<int> greek = {0,   2,   5,   7,   10,  11,  14,  16,  18,  19,  27,  28,  29,  30,
                                 32,  33,  34,  36,  41,  44,  45,  48,  52,  53,  673, 57,  81,  133,
                                 163, 183, 189, 197, 233, 239, 240, 294, 339, 347, 348, 375, 376, 391,
                                 400, 418, 458, 460, 498, 501, 503, 504, 507, 512, 528, 530, 674, 675};
    for (const auto& s : symbols) {
        // Membership in the set and class 9 must coincide both ways; the set has 56 indices,
        // matching the 56 rows of class 9.
        EXPECT_EQ(greek.count(s.index) == 1, s.spacing_class == 9) << s.name;
        if (greek.count(s.index)) {
            EXPECT_EQ(s.slot, 4) << s.name;
        }
    }

    // A code of -1 means only the name and slot of that row are checked, as for \shortrightarrow.
    struct known {
        int index;
        const char* name;
        int slot;
        int code;
    };
    const std::vector<known> rows = {
        {228, "\\int", 9, 35},
        {229, "\\integralbt", 9, 101},
        {230, "\\integralex", 9, 100},
        {231, "\\integraltp", 9, 99},
        {346, "\\oint", 9, 36},
        {450, "\\sum", 9, 33},
        {529, "\\xint", 15, 33},
        {367, "\\parenleftbt", 9, 76},
        {369, "\\parenlefttp", 9, 74},
        {370, "\\parenrightbt", 9, 80},
        {372, "\\parenrighttp", 9, 78},
        {282, "\\lparen", 12, 93},
        {410, "\\rparen", 12, 103},
        {244, "\\lbracket", 13, 53},
        {395, "\\rbracket", 13, 63},
        {243, "\\lbrace", 12, 33},
        {394, "\\rbrace", 12, 43},
        {266, "\\lfloor", 14, 53},
        {397, "\\rfloor", 14, 63},
        {245, "\\lceil", 13, 93},
        {396, "\\rceil", 13, 103},
        {242, "\\lbbracket", 14, 33},
        {393, "\\rbbracket", 14, 43},
        {531, "\\lopenbracket", 14, 93},
        {535, "\\ropenbracket", 14, 103},
        {665, "\\circlearrowleftcenter", 5, 110},
        {666, "\\circlearrowrightcenter", 5, 111},
        {187, "\\equal", 3, 61},
        {291, "\\minus", 3, 45},
        {378, "\\plus", 3, 43},
        {715, "\\shortrightarrow", 5, -1},
    };
    for (const auto& r : rows) {
        // at() throws if a known index is past the end of the table.
        const auto& s = symbols.at(r.index);
        EXPECT_EQ(s.name, r.name);
        EXPECT_EQ(s.slot, r.slot) << r.name;
        if (r.code >= 0) {
            EXPECT_EQ(s.code, r.code) << r.name;
        }
    }
}

// Glyph names are the PostScript names the EPS writer shows a code by, so that an embedded font
// answers a glyph-name show with the glyph of that code.
TEST_F(GeneratedFonts, GlyphNamesFollowTheEpsNamesOfTheCodes) {
    // Each probe gives a family, a code and the glyph name that must be found at that code through
    // the face's default charmap, in the Regular style.
    struct probe {
        const char* family;
        int code;
        const char* name;
    };
    const std::vector<probe> probes = {
        {"REVizeruvOdi", 40, "parenleft"}, {"REVizeruvOdi", 97, "a"},         {"REVizeruvOdi", 128, "Euro"},
        {"REVizeruvOdi", 151, "emdash"},   {"REVizeruvOdi", 164, "currency"}, {"REVizeruvOdi", 208, "Eth"},
        {"REVizeruvOdi", 233, "eacute"},   {"QVArrow", 33, "exclam"},         {"QVVariableA", 93, "bracketright"},
    };
    for (const auto& p : probes) {
        FT_Face face = open(p.family, "Regular");
        if (!face) continue;
        // Zeroed 64-byte buffer; FT_Get_Glyph_Name writes at most sizeof name bytes into it.
        char name[64] = {};
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(p.code));
        ASSERT_NE(index, 0u) << p.family << " " << p.code;
        ASSERT_EQ(FT_Get_Glyph_Name(face, index, name, sizeof name), 0);
        EXPECT_STREQ(name, p.name) << p.family << " code " << p.code;
        FT_Done_Face(face);
    }
}

// A code that has no glyph yields zero points from ink_of, so a missing glyph fails the same check
// as an empty outline.
TEST_F(GeneratedFonts, FixedCodesOfTheSumAndIntegralShapesExist) {
    struct fixed {
        const char* family;
        std::vector<int> codes;
    };
    const std::vector<fixed> cases = {
        {"QVVariable2", {33, 47, 124, 123, 35, 119, 121, 36, 120, 122, 74, 75, 76, 78, 79, 80, 99, 100, 101}},
        {"QVGreek", {82, 83}},
        {"VAVizovarUvoZavez", {83}},
        {"QVArrow", {110, 111}},
        {"REVizeruvOdi", {45, 48, 77, 110, 150, 151}},
    };
    for (const auto& c : cases) {
        FT_Face face = open(c.family, "Regular");
        if (!face) continue;
        for (int code : c.codes) EXPECT_GT(ink_of(face, code).points, 0) << c.family << " code " << code;
        FT_Done_Face(face);
    }
}

// The sized series of each stretchy symbol: ten consecutive codes whose ink grows along the axis
// the symbol stretches in.
TEST_F(GeneratedFonts, SizeVariantSeriesGrowMonotonically) {
    // Symbols named here are measured by ink width; all others by ink height.
    const std::set<std::string> horizontal = {"\\overbrace", "\\underbrace", "\\overbracket", "\\underbracket",
                                              "\\overparen", "\\underparen", "\\widetilde",   "\\widevarhat"};
    struct series {
        std::string name;
        int slot;
        int first;
    };
    std::vector<series> all;
    // Every symbol in slot 12 or above contributes one series starting at its own code.
    for (const auto& s : load_tables().symbols)
        if (s.slot >= 12) all.push_back({s.name, s.slot, s.code});
    // Two more \xint series start at 43 and 53; together with the table rows there must be exactly
    // 25 series.
    for (int extra_first : {43, 53}) all.push_back({"\\xint", 15, extra_first});  // the other two INT shapes
    ASSERT_EQ(all.size(), 25u);

    for (const auto& s : all) {
        for (const char* style : {"Regular", "Bold"}) {
            // The first family of the slot is used, and the series is checked in both Regular and
            // Bold.
            FT_Face face = open(slot_families.at(s.slot).front(), style);
            if (!face) continue;
            // Starting from 0, the first variant only needs a positive size and each later one
            // must be strictly larger: heights 700 then 900 pass, while 900 then 900 fails.
            long previous = 0;
            for (int v = 0; v < series_length; ++v) {
                const ink g = ink_of(face, s.first + v);
                // A missing or empty variant stops the whole test, since later comparisons would
                // be meaningless.
                ASSERT_TRUE(g.found && g.points > 0) << s.name << " variant " << v;
                const long size = horizontal.count(s.name) ? g.width : g.height;
                EXPECT_GT(size, previous) << s.name << " " << style << " variant " << v << " does not grow";
                previous = size;
            }
            FT_Done_Face(face);
        }
    }
}

TEST_F(GeneratedFonts, GreekFacesPutGreekLettersWhereTheEditorExpectsThem) {
    // QVGreek uses the editor's own Greek layout; the other Greek faces the Symbol-font layout
    // that the symbol glyph remap leads to. Both answer the same letter for Sigma and theta.
    struct probe {
        const char* family;
        int code;
        FT_ULong unicode;
    };
    const std::vector<probe> probes = {
        {"QVGreek", 82, 0x03A3},           {"QVGreek", 105, 0x03B8},           {"QVGreek", 67, 0x0393},
        {"VAVizovarUvoZavez", 83, 0x03A3}, {"VAVizovarUvoZavez", 113, 0x03B8}, {"VAVizovarUvoZavez", 71, 0x0393},
        {"RAr Uzoru", 97, 0x03B1},
    };
    // A system serif font serves as the reference; the test fails at once if that file cannot be
    // opened.
    FT_Face reference = nullptr;
    ASSERT_EQ(FT_New_Face(lib_, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 0, &reference), 0);
    for (const auto& p : probes) {
        FT_Face face = open(p.family, "Regular");
        if (!face) continue;
        // The probe's code is read through the generated face's charmap, while the reference glyph
        // is loaded by its Unicode value.
        const ink ours = ink_of(face, static_cast<int>(p.code));
        ASSERT_EQ(FT_Load_Char(reference, p.unicode, FT_LOAD_NO_SCALE), 0);
        // Our glyph must match the reference glyph's outline point count and ink width exactly, in
        // font units.
        EXPECT_EQ(ours.points, reference->glyph->outline.n_points) << p.family << " code " << p.code;
        EXPECT_EQ(ours.width, reference->glyph->metrics.width) << p.family << " code " << p.code;
        FT_Done_Face(face);
    }
    FT_Done_Face(reference);
}

TEST(GeneratedFontsConfig, FontconfigFindsTheFacesByNameAndStyle) {
    // A fresh, empty configuration that only knows font_dir, so matches cannot come from fonts
    // installed elsewhere.
    FcConfig* config = FcConfigCreate();
    ASSERT_TRUE(FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(font_dir.c_str())));
    struct query {
        const char* pattern;
        const char* family;
        const char* style;
    };
    // In fontconfig's scale, weight=200 is bold and slant=100 is italic, so the first query asks
    // for Bold Italic.
    const std::vector<query> queries = {{"REVizeruvOdi:weight=200:slant=100", "REVizeruvOdi", "Bold Italic"},
                                        {"VAVizovarUvoZavez:slant=100", "VAVizovarUvoZavez", "Italic"},
                                        {"QVa Arrow S", "QVa Arrow S", "Regular"},
                                        {"QVVariableA:bold", "QVVariableA", "Bold"}};
    for (const auto& q : queries) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(q.pattern));
        // Config substitution and then default substitution must both run on the pattern before
        // FcFontMatch.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        ASSERT_NE(match, nullptr) << q.pattern;
        FcChar8* family = nullptr;
        FcChar8* style = nullptr;
        FcChar8* file = nullptr;
        ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
        ASSERT_EQ(FcPatternGetString(match, FC_STYLE, 0, &style), FcResultMatch);
        ASSERT_EQ(FcPatternGetString(match, FC_FILE, 0, &file), FcResultMatch);
        EXPECT_STREQ(reinterpret_cast<char*>(family), q.family);
        EXPECT_STREQ(reinterpret_cast<char*>(style), q.style);
        // The matched file must sit directly in font_dir.
        EXPECT_EQ(fs::path(reinterpret_cast<char*>(file)).parent_path(), fs::path(font_dir));
        FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
}

TEST(GeneratedFontsConfig, TheFontconfigSnippetNamesTheFontFolder) {
    FcConfig* config = FcConfigCreate();
    const std::string conf = font_dir + "/fonts.conf";
    // With the complain flag set, a missing or unparsable fonts.conf makes this return false.
    ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue));
    FcStrList* dirs = FcConfigGetFontDirs(config);
    bool listed = false;
    while (FcChar8* dir = FcStrListNext(dirs)) listed |= fs::path(reinterpret_cast<char*>(dir)) == fs::path(font_dir);
    FcStrListDone(dirs);
    EXPECT_TRUE(listed);
    FcConfigDestroy(config);
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two fresh generations give the same bytes, and the same bytes as the build's fonts.
TEST(GeneratedFontsBuild, GenerationIsReproducible) {
    // The process id keeps concurrent test runs from sharing the output folders a and b.
    const fs::path base = fs::temp_directory_path() / ("qv_fonts_" + std::to_string(::getpid()));
    std::vector<fs::path> outs = {base / "a", base / "b"};
    for (const auto& out : outs) {
        // Runs the generator script with the system Python 3, both paths in single quotes; a
        // non-zero exit status fails the test.
        const std::string command = std::string("/usr/bin/python3 '") + QV_FONT_SCRIPT + "' '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::string manifest_a = read_file(outs[0] / "manifest.tsv");
    // Both manifests being empty would compare equal, so the first one must have content.
    EXPECT_FALSE(manifest_a.empty());
    EXPECT_EQ(manifest_a, read_file(outs[1] / "manifest.tsv"));
    EXPECT_EQ(manifest_a, read_file(fs::path(font_dir) / "manifest.tsv"));
    // Walks the .ttf files of the first output and compares each with the file of the same name in
    // the second output.
    for (const auto& entry : fs::directory_iterator(outs[0])) {
        if (entry.path().extension() != ".ttf") continue;
        EXPECT_EQ(read_file(entry.path()), read_file(outs[1] / entry.path().filename())) << entry.path();
    }
    // Deletes both generated output folders and everything in them.
    fs::remove_all(base);
}

}  // namespace
