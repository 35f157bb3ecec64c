// PostScript names from the 'name' tables of font files: languages and faces, collections and the
// bounds on what is read, the order fonts are scanned in, and damaged files; the glyph names of a
// font's Unicode characters; and the names of the generated product faces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/eps/eps_font_names.h"
#include "export/eps/eps_sfnt.h"
#include "platform/fonts/fonts.h"

namespace {

namespace fs = std::filesystem;

struct name_record {
    std::uint16_t platform, encoding, language, id;
    std::string text;  // as it is to be stored (UTF-16 for Windows)
};

void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}

std::string utf16(std::string_view ascii) {
    std::string s;
    for (char c : ascii) put16(s, static_cast<unsigned char>(c));
    return s;
}

name_record windows(std::uint16_t id, std::string_view text, std::uint16_t language = 0x409) {
    return {3, 1, language, id, utf16(text)};
}
name_record mac(std::uint16_t id, std::string_view text, std::uint16_t language = 0) {
    return {1, 0, language, id, std::string(text)};
}

std::string name_table(const std::vector<name_record>& records) {
    std::string t, storage;
    put16(t, 0);
    put16(t, static_cast<unsigned>(records.size()));
    put16(t, static_cast<unsigned>(6 + 12 * records.size()));
    for (const name_record& r : records) {
        put16(t, r.platform);
        put16(t, r.encoding);
        put16(t, r.language);
        put16(t, r.id);
        put16(t, static_cast<unsigned>(r.text.size()));
        put16(t, static_cast<unsigned>(storage.size()));
        storage += r.text;
    }
    return t + storage;
}

// A font of one table ('name') at `base` in a file.
std::string font_at(std::uint32_t base, const std::vector<name_record>& records) {
    std::string f;
    put32(f, 0x00010000);
    put16(f, 1);
    put16(f, 16);
    put16(f, 0);
    put16(f, 0);
    f += "NAME";  // tags compare without case
    put32(f, 0);
    put32(f, base + 28);
    const std::string table = name_table(records);
    put32(f, static_cast<std::uint32_t>(table.size()));
    return f + table;
}

std::string collection(const std::vector<std::vector<name_record>>& fonts) {
    std::string head = "ttcf";
    put32(head, 0x00010000);
    put32(head, static_cast<std::uint32_t>(fonts.size()));
    std::uint32_t at = static_cast<std::uint32_t>(12 + 4 * fonts.size());
    std::string body;
    for (const auto& records : fonts) {
        put32(head, at);
        const std::string font = font_at(at, records);
        body += font;
        at += static_cast<std::uint32_t>(font.size());
    }
    return head + body;
}

std::vector<name_record> face(std::string_view family, std::string_view subfamily, std::string_view postscript) {
    return {windows(1, family), windows(2, subfamily), windows(6, postscript)};
}

class FontNames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_eps_fonts_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void file(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    fs::path dir_;
};

TEST_F(FontNames, LanguagesScoreAndSubfamiliesGiveTheFace) {
    EXPECT_EQ(epsf_language_score(0), 2);
    EXPECT_EQ(epsf_language_score(0x409), 1);
    EXPECT_EQ(epsf_language_score(0x809), 1);
    EXPECT_EQ(epsf_language_score(43), 0);
    EXPECT_EQ(epsf_language_score(0x411), -1);
    EXPECT_EQ(epsf_face_bits("Bold Italic"), 3);
    EXPECT_EQ(epsf_face_bits("BOLD"), 1);
    EXPECT_EQ(epsf_face_bits("Italic"), 2);
    EXPECT_EQ(epsf_face_bits("Oblique"), 0);
    // A double-byte character takes the byte after it along: "\x81i" hides the i of "italic".
    EXPECT_EQ(epsf_face_bits("\x81italic"), 0);
}

TEST_F(FontNames, FamilyFaceAndTheBestLanguageChooseTheName) {
    // Macintosh English outscores Windows English; a font with no scored language is never found.
    file("a.ttf", font_at(0, {windows(1, "Alpha"), windows(2, "Regular"), windows(6, "Alpha-Win"), mac(1, "Alpha"),
                              mac(2, "Regular"), mac(6, "Alpha-Mac")}));
    file("b.ttf", font_at(0, face("Alpha", "Bold Italic", "Alpha-BoldItalic")));
    file("c.ttf", font_at(0, {windows(1, "Beta", 0x411), windows(6, "Beta-JP", 0x411)}));
    file("d.ttf", font_at(0, face("Gamma", "Oblique", "Gamma-Oblique")));
    cepsf_fontname names({dir_});
    std::string out = "unchanged";
    EXPECT_TRUE(names.find("Alpha", 0, out));
    EXPECT_EQ(out, "Alpha-Mac");
    EXPECT_TRUE(names.find("Alpha", 3, out));
    EXPECT_EQ(out, "Alpha-BoldItalic");
    out = "unchanged";
    EXPECT_FALSE(names.find("Alpha", 1, out));  // installed as regular and bold italic only
    EXPECT_FALSE(names.find("alpha", 0, out));  // the family compares exactly
    EXPECT_FALSE(names.find("Beta", 0, out));
    EXPECT_TRUE(names.has_family("Beta"));
    EXPECT_TRUE(names.find("Gamma", 0, out));  // "Oblique" counts as regular
    EXPECT_EQ(out, "Gamma-Oblique");
    EXPECT_FALSE(names.find("Gamma", 2, out));
}

TEST_F(FontNames, CollectionsGiveTheirFirstTenFontsAndTablesTheirFirstHundredRecords) {
    std::vector<std::vector<name_record>> fonts;
    for (int i = 0; i < 12; ++i)
        fonts.push_back(face("Col" + std::to_string(i), "Regular", "Col-" + std::to_string(i)));
    file("c.ttc", collection(fonts));
    std::vector<name_record> many;
    for (int i = 0; i < 99; ++i) many.push_back(windows(3, "filler"));
    many.push_back(windows(1, "Within"));
    many.push_back(windows(6, "Beyond"));  // record 101: not read
    for (int i = 0; i < 49; ++i) many.push_back(windows(3, "filler"));
    file("m.ttf", font_at(0, many));
    cepsf_fontname names({dir_});
    std::string out;
    EXPECT_TRUE(names.find("Col9", 0, out));
    EXPECT_EQ(out, "Col-9");
    EXPECT_FALSE(names.find("Col10", 0, out));
    EXPECT_FALSE(names.has_family("Col11"));
    EXPECT_TRUE(names.find("Within", 0, out));
    EXPECT_EQ(out, "");  // its name id 6 lies beyond the hundredth record
}

TEST_F(FontNames, TrueTypeFilesComeBeforeCollectionsAndOpenTypeFiles) {
    file("z.ttf", font_at(0, face("Same", "Regular", "From-ttf")));
    file("a.otf", font_at(0, face("Same", "Regular", "From-otf")));
    file("sub/b.ttc", collection({face("Same", "Regular", "From-ttc")}));
    file("y.otf", collection({face("Other", "Regular", "Collection-as-otf")}));
    cepsf_fontname names({dir_});
    std::string out;
    EXPECT_TRUE(names.find("Same", 0, out));
    EXPECT_EQ(out, "From-ttf");
    EXPECT_FALSE(names.has_family("Other"));  // a collection named ".otf" is passed over
    EXPECT_EQ(names.font_count(), 3u);
}

TEST_F(FontNames, FontsReadAfterTheFirstLookupAreFoundInListOrder) {
    file("a.ttf", font_at(0, face("Early", "Regular", "Early-Scanned")));
    cepsf_fontname names({dir_});
    std::string out;
    EXPECT_TRUE(names.find("Early", 0, out));
    EXPECT_FALSE(names.has_family("Late"));
    // Read after the folders were scanned and looked up: a new family, and a second font of a
    // family already found, which comes after the first.
    file("late/b.ttf", font_at(0, face("Late", "Bold", "Late-Bold")));
    file("late/c.ttf", font_at(0, face("Early", "Regular", "Early-Again")));
    ASSERT_TRUE(names.read_ttf((dir_ / "late" / "b.ttf").string()));
    ASSERT_TRUE(names.read_ttf((dir_ / "late" / "c.ttf").string()));
    EXPECT_TRUE(names.has_family("Late"));
    EXPECT_TRUE(names.find("Late", 1, out));
    EXPECT_EQ(out, "Late-Bold");
    EXPECT_TRUE(names.find("Early", 0, out));
    EXPECT_EQ(out, "Early-Scanned");
    // Scanning again starts the list over: both folders' files, the top folder's first.
    names.scan();
    EXPECT_EQ(names.font_count(), 3u);
    EXPECT_TRUE(names.find("Early", 0, out));
    EXPECT_EQ(out, "Early-Scanned");
}

TEST_F(FontNames, DamagedFilesArePassedOver) {
    std::string cut = font_at(0, face("Cut", "Regular", "Cut-Name"));
    cut.resize(cut.size() - 5);  // the last string runs past the end
    file("cut.ttf", cut);
    std::string wild = font_at(0, face("Wild", "Regular", "Wild-Name"));
    wild[20] = '\x7F';  // the table's offset points far beyond the file
    file("wild.ttf", wild);
    file("empty.ttf", "");
    file("short.ttc", "ttcf");
    file("notafont.ttf", std::string(1000, 'x'));
    cepsf_fontname names({dir_});
    std::string out;
    EXPECT_TRUE(names.find("Cut", 0, out));  // the names before the cut survive
    EXPECT_FALSE(names.has_family("Wild"));
    EXPECT_EQ(out, "");
}

// Each answer is kept after the first look-up: asked again, in another order, after another face of
// the same family, the answers stay the same.
TEST_F(FontNames, TheProductFacesAndTheirStandInsAreFound) {
    struct ask {
        const char* family;
        int face;
        const char* name;  // empty: none
    };
    const ask asks[] = {{"QVArrow", 0, "QVArrow"},        {"QVa Century", 1, "QVaCentury-Bold"},
                        {"QVa Century", 0, "QVaCentury"}, {"Arial", 2, "LiberationSans-Italic"},
                        {"Arial", 0, "LiberationSans"},   {"No Such Family Anywhere", 0, ""}};
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < static_cast<int>(std::size(asks)); ++k) {
            const ask& a = asks[round == 0 ? k : static_cast<int>(std::size(asks)) - 1 - k];
            EXPECT_EQ(eps_installed_postscript_name(a.family, a.face).value_or(""), a.name)
                << a.family << " " << a.face << " round " << round;
        }
    }
}

// The glyph names by which an interpreter reaches a font's characters: the font's own 'post' names.
TEST_F(FontNames, GlyphNamesComeFromTheFontItself) {
    std::lock_guard<std::mutex> lock(eps_font_names_lock());
    const auto& serif = eps_installed_fonts().glyph_names("LiberationSerif");
    ASSERT_FALSE(serif.empty());
    EXPECT_EQ(serif.at(0x41), "A");
    EXPECT_EQ(serif.at(0x2211), "summation");
    EXPECT_EQ(serif.count(0x4E00), 0u);
    const auto& arrows = eps_installed_fonts().glyph_names("QVArrow");
    EXPECT_EQ(arrows.at(0x21), "exclam");
    EXPECT_TRUE(eps_installed_fonts().glyph_names("NoSuchFont").empty());
}

}  // namespace
