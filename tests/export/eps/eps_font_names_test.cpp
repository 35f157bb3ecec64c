// PostScript names of the fonts an equation names, as the platform's font service finds them: the
// faces a style name gives, the generated product faces and the stand-ins of the common Windows
// faces, the files that hold them, and the glyph names of a font's Unicode characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export/eps/eps_font_names.h"
#include "platform/fonts/fonts.h"

namespace {

TEST(FontNames, StyleNamesGiveTheFace) {
    EXPECT_EQ(epsf_face_bits("Bold Italic"), 3);
    EXPECT_EQ(epsf_face_bits("BOLD"), 1);
    EXPECT_EQ(epsf_face_bits("Italic"), 2);
    EXPECT_EQ(epsf_face_bits("Oblique"), 0);
    // A double-byte character takes the byte after it along: "\x81i" hides the i of "italic".
    EXPECT_EQ(epsf_face_bits("\x81italic"), 0);
}

// Each answer is kept after the first look-up: asked again, in another order, after another face of
// the same family, the answers stay the same.
TEST(FontNames, TheProductFacesAndTheirStandInsAreFound) {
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
TEST(FontNames, GlyphNamesComeFromTheFontItself) {
    std::lock_guard<std::mutex> lock(eps_font_names_lock());
    const auto& serif = eps_glyph_names("LiberationSerif");
    ASSERT_FALSE(serif.empty());
    EXPECT_EQ(serif.at(0x41), "A");
    EXPECT_EQ(serif.at(0x2211), "summation");
    EXPECT_EQ(serif.count(0x4E00), 0u);
    const auto& arrows = eps_glyph_names("QVArrow");
    EXPECT_EQ(arrows.at(0x21), "exclam");
    EXPECT_TRUE(eps_glyph_names("NoSuchFont").empty());
    // The name compares exactly, though fontconfig compares without case.
    EXPECT_TRUE(eps_glyph_names("liberationserif").empty());
}

// The file of a PostScript name: a product face in the product's folder, a system face where
// fontconfig has it.
TEST(FontNames, PostScriptNamesLeadToTheirFiles) {
    std::lock_guard<std::mutex> lock(eps_font_names_lock());
    const auto arrow = eps_font_file_of("QVArrow");
    ASSERT_TRUE(arrow.has_value());
    std::error_code ec;
    EXPECT_TRUE(
        std::filesystem::equivalent(std::filesystem::path(arrow->path).parent_path(), qv::platform::font_dir(), ec));
    EXPECT_EQ(arrow->offset, 0u);
    const auto serif = eps_font_file_of("LiberationSerif-Bold");
    ASSERT_TRUE(serif.has_value());
    EXPECT_NE(serif->path.find("LiberationSerif-Bold"), std::string::npos) << serif->path;
    EXPECT_FALSE(eps_font_file_of("NoSuchFont").has_value());
    EXPECT_FALSE(eps_font_file_of("").has_value());
}

}  // namespace
