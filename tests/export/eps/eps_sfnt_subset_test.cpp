// A font cut down to some of its glyphs, as the EPS carries it: FreeType (a reader nobody here
// wrote) opens the subset, finds as many glyphs as it keeps, and draws each kept glyph with the
// outline and advance the whole font gives it, composites (built from parts renumbered with them)
// included. A font whose tables do not hold together gives no subset.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/eps/eps_sfnt.h"
#include "export/eps/eps_sfnt_subset.h"
#include "platform/fonts/fonts.h"

namespace {

namespace fs = std::filesystem;

// A face FreeType opens from bytes in memory; the bytes must outlive it.
class memory_face {
public:
    memory_face(FT_Library library, std::string_view bytes) {
        ok_ = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face_) == 0;
    }
    ~memory_face() {
        if (ok_) FT_Done_Face(face_);
    }
    memory_face(const memory_face&) = delete;
    memory_face& operator=(const memory_face&) = delete;
    bool ok() const { return ok_; }
    FT_Face face() const { return face_; }

private:
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

// A glyph as FreeType draws it in font units: its advance, its contours' ends, its points and their
// kinds (a composite's parts put together).
struct drawn_glyph {
    long advance = 0;
    std::vector<short> contour_ends;
    std::vector<std::pair<long, long>> points;
    std::vector<char> kinds;
    bool operator==(const drawn_glyph&) const = default;
};

bool draw(FT_Face face, unsigned glyph, drawn_glyph& out) {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    const FT_Outline& o = face->glyph->outline;
    out.advance = face->glyph->metrics.horiAdvance;
    out.contour_ends.assign(o.contours, o.contours + o.n_contours);
    out.points.clear();
    for (int i = 0; i < o.n_points; ++i) out.points.emplace_back(o.points[i].x, o.points[i].y);
    out.kinds.assign(o.tags, o.tags + o.n_points);
    return true;
}

class FontLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override { FT_Done_FreeType(library_); }
    FT_Library library_ = nullptr;
};

struct subset_case {
    const char* what;
    fs::path file;
    std::vector<unsigned> characters;  // the glyphs the cmap maps these to are asked for
    std::size_t least_kept;            // .notdef, the glyphs asked for, and parts of composites
};

TEST_F(FontLibrary, EveryKeptGlyphDrawsAsInTheWholeFont) {
    const fs::path product = qv::platform::font_dir();
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::vector<subset_case> cases = {
        {"a product face, three letters", product / "QVaCentury-Regular.ttf", {'x', '=', '2'}, 4},
        {"a product face, nothing asked", product / "QVaCentury-Regular.ttf", {}, 1},
        {"a product face, a letter asked twice", product / "QVaCentury-Italic.ttf", {'a', 'a'}, 2},
        // Aacute and ccedilla are composites in DejaVu Sans: their parts come along, renumbered.
        {"composites", dejavu, {0xC1, 0xE7, 'b'}, 6},
    };
    for (const subset_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fs::exists(c.file)) {
            ADD_FAILURE() << c.file << " is missing";
            continue;
        }
        sfnt_file file;
        ASSERT_TRUE(file.load(c.file.string(), 64u << 20));
        std::vector<std::uint16_t> asked;
        for (const auto& [ch, glyph] : sfnt_unicode_cmap(file, 0))
            if (std::find(c.characters.begin(), c.characters.end(), ch) != c.characters.end()) asked.push_back(glyph);
        const std::optional<sfnt_subset> subset = sfnt_subset_of(file, asked);
        ASSERT_TRUE(subset.has_value());
        EXPECT_GE(subset->old_glyphs.size(), c.least_kept);
        EXPECT_LT(subset->bytes.size(), file.bytes().size());
        EXPECT_EQ(subset->old_glyphs.front(), 0u);
        EXPECT_TRUE(std::is_sorted(subset->old_glyphs.begin(), subset->old_glyphs.end()));
        for (const std::uint16_t g : asked) {
            EXPECT_NE(subset->new_glyph(g), 0u) << g;
            EXPECT_EQ(subset->old_glyphs[subset->new_glyph(g)], g);
        }

        const memory_face whole(library_, file.bytes());
        const memory_face cut(library_, subset->bytes);
        ASSERT_TRUE(whole.ok());
        ASSERT_TRUE(cut.ok()) << "FreeType cannot open the subset";
        ASSERT_EQ(static_cast<std::size_t>(cut.face()->num_glyphs), subset->old_glyphs.size());
        EXPECT_EQ(cut.face()->units_per_EM, whole.face()->units_per_EM);
        for (std::size_t k = 0; k < subset->old_glyphs.size(); ++k) {
            drawn_glyph theirs, ours;
            ASSERT_TRUE(draw(whole.face(), subset->old_glyphs[k], theirs));
            ASSERT_TRUE(draw(cut.face(), static_cast<unsigned>(k), ours)) << k;
            EXPECT_EQ(ours, theirs) << "glyph " << k << " of the subset, " << subset->old_glyphs[k] << " of the font";
        }
    }
}

// A font whose tables do not hold together gives no subset: the writer carries the whole font (or
// none) instead of a subset that reads beyond its tables.
TEST(EpsSfntSubset, AFontWhoseTablesDoNotHoldTogetherGivesNone) {
    const fs::path path = qv::platform::font_dir() / "QVaCentury-Regular.ttf";
    sfnt_file whole;
    ASSERT_TRUE(whole.load(path.string(), 1u << 24));
    const std::string bytes(whole.bytes());
    const std::uint32_t maxp = *whole.table(0, "maxp", nullptr);
    std::string more_glyphs_than_loca = bytes;
    more_glyphs_than_loca[maxp + 4] = '\x7F';
    // Glyph 2 placed far beyond the glyph table.
    std::string glyph_outside = bytes;
    const std::uint32_t head = *whole.table(0, "head", nullptr);
    const std::uint32_t loca = *whole.table(0, "loca", nullptr);
    const bool long_loca = whole.u16(head + 50) != 0;
    for (std::uint32_t i = 0; i < (long_loca ? 4u : 2u); ++i) glyph_outside[loca + (long_loca ? 8 : 4) + i] = '\x7F';
    std::string no_metrics = bytes;
    const std::uint32_t hhea = *whole.table(0, "hhea", nullptr);
    no_metrics[hhea + 34] = 0;
    no_metrics[hhea + 35] = 0;
    for (const auto& [what, content] :
         std::vector<std::pair<std::string, std::string>>{{"a glyph beyond the glyph table", glyph_outside},
                                                          {"more glyphs than its loca places", more_glyphs_than_loca},
                                                          {"no horizontal metrics", no_metrics},
                                                          {"a bare directory", std::string(12, '\0')}}) {
        sfnt_file file;
        file.assign(content);
        EXPECT_FALSE(sfnt_subset_of(file, {1, 2, 3}).has_value()) << what;
    }
}

}  // namespace
