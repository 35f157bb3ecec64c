// What each code of the product's faces shows, for the text a reader copies or searches out of a picture:
// the faces keep their glyphs at codes of their own layouts, which are no characters.
#include "export/body/product_chars.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct shown_case {
    const char* family;
    unsigned code;
    std::uint32_t unicode;
};

TEST(ProductChars, EveryLayoutGivesTheCharacterItsCodeShows) {
    for (const shown_case& c : {
             shown_case{"VAVizovarUvoZavez", 'p', 0x03C0},  // the Symbol-font layout's Greek
             shown_case{"QVGreek", 114, 0x03C0},            // the editor's own Greek layout
             shown_case{"QVBinary", '5', 0x222A},
             shown_case{"QVBinary", 'I', 0x00B1},
             shown_case{"QVBinary", 'Q', 0x00D7},
             shown_case{"QVEtc", 'Z', 0x221E},
             shown_case{"QVEtc", 'c', 0x2207},
             shown_case{"QVArrow", 'Q', 0x2192},
             shown_case{"QVVariable2", '#', 0x222B},  // an integral sign of the integral templates
             shown_case{"QVVariable2", '!', 0x2211},
             shown_case{"QVVariableA", 33, '{'},  // a brace and its next size
             shown_case{"QVVariableA", 34, '{'},
             shown_case{"REVizeruvOdi", 'x', 'x'},
             shown_case{"REVizeruvOdi", 45, 0x2212},   // the text faces' minus sign
             shown_case{"REVizeruvOdi", 150, 0x2013},  // and the code page's en dash
             // The family's other sizes, and the family as a PostScript name spells it.
             shown_case{"QVa Binary S", '5', 0x222A},
             shown_case{"QVaBinaryS", '5', 0x222A},
         }) {
        EXPECT_EQ(product_char_unicode(c.family, c.code), c.unicode) << c.family << " " << c.code;
        EXPECT_TRUE(product_char_family(c.family)) << c.family;
    }
}

TEST(ProductChars, OtherFacesAndCodesWithoutAGlyphGiveNothing) {
    EXPECT_EQ(product_char_unicode("Times New Roman", 'p'), 0u);
    EXPECT_FALSE(product_char_family("Times New Roman"));
    EXPECT_EQ(product_char_table("DejaVu Sans"), nullptr);
    EXPECT_EQ(product_char_unicode("QVBinary", 7), 0u);
    EXPECT_EQ(product_char_unicode("QVBinary", 256), 0u);
    ASSERT_NE(product_char_table("QVBinary"), nullptr);
    EXPECT_EQ(product_char_table("QVBinary")[std::size_t{'5'}], 0x222Au);
}

}  // namespace
