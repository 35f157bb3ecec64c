// Glyph definitions of the product's own fonts. Viewers draw paths everywhere but fonts only where
// they are installed (SVG fonts are read by next to none), so with "SVGExportEmbedQVFonts" on each
// glyph of a product face that the drawing uses becomes one "path" in "defs": its outline in
// thousandths of an em, y down, from the very fonts the editor lays out and paints with. The drawing
// places it with "use", scaled to the glyph's size and colour. Fonts of the system (Times New Roman
// and the like) are left to the viewer as text.
//
// A glyph's id is its font and code ("QVa_Extra-bold.181"), so that pictures put side by side in one
// page that define the same id define the same glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a family is one of the product's own faces.
bool svg_is_product_family(std::string_view family);

struct svg_glyph_outline {
    std::string id;
    std::string d;  // empty for a glyph without ink
};

// Thousandths of an em: the unit of the outlines.
inline constexpr int k_svg_glyph_units_per_em = 1000;

struct svg_face_outlines;
struct svg_glyph_memo_face;

// The outlines a writer places: read once per process (and display context) for each face and code.
// A thread remembers, without the shared cache's lock, the outlines of the codes below
// k_svg_glyph_memo_codes of the last k_svg_glyph_memo_faces faces it asked for, and the face last
// asked for, since glyphs come in runs of one font.
class svg_glyph_source {
public:
    // The outline of a code of a product face (face bits 1 bold, 2 italic); null when the family is
    // not a product face or the fonts give no outlines.
    const svg_glyph_outline* find(std::string_view family, int face, std::uint16_t code);

private:
    svg_glyph_memo_face* memo_ = nullptr;  // the thread's record of the face last asked for
    std::uint64_t memo_epoch_ = 0;         // the thread's memo as it was when memo_ was taken
    // The faces this source has handed out outlines of. Another display context empties the shared cache, and
    // the outlines a writer has gathered must stay until its document is written.
    std::vector<std::shared_ptr<svg_face_outlines>> held_;
};

inline constexpr std::size_t k_svg_glyph_memo_faces = 16;
inline constexpr std::size_t k_svg_glyph_memo_codes = 256;
// The faces this thread's memo holds now (at most k_svg_glyph_memo_faces).
std::size_t svg_glyph_memo_face_count();
// The outline of a code read afresh from the fonts, past every cache; nothing when the family is not
// a product face or the fonts give none.
std::optional<svg_glyph_outline> svg_read_glyph_outline(std::string_view family, int face, std::uint16_t code);

// "defs" with a "path" for each glyph in `glyphs` (at depth 1, indented when `indent`); nothing for
// none.
void svg_append_glyph_defs(std::string& out, const std::vector<const svg_glyph_outline*>& glyphs, bool indent);
