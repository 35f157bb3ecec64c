// font_grid: draws every 8-bit code of a font as a labelled 16 x 16 grid into a PNG, so that a
// person can see which glyph each code of a generated product face shows.
//
//   font_grid FONT.ttf OUT.png [CELL_PIXELS]
//
// Codes are looked up the way the editor does: code c as the character U+00cc of the font's
// Unicode charmap. Codes without a glyph are left grey.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int grid_columns = 16;
constexpr int code_count = 256;
constexpr int default_cell_pixels = 72;
constexpr int min_cell_pixels = 24;
constexpr int max_cell_pixels = 512;
constexpr double label_fraction = 0.16;  // label height, share of a cell
constexpr double glyph_fraction = 0.45;  // em size of the drawn glyph, share of a cell
constexpr double title_fraction = 0.5;   // title band height, share of a cell

struct ft_library_deleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct ft_face_deleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
// cairo may keep a font face in its caches after the last reference we hold; the FreeType face
// is released from cairo's own destroy callback.
const cairo_user_data_key_t ft_face_key{};
void release_ft_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }
struct cairo_surface_deleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct cairo_deleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct cairo_font_deleter {
    void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};

int usage() {
    std::fprintf(stderr, "usage: font_grid FONT.ttf OUT.png [CELL_PIXELS %d-%d]\n", min_cell_pixels, max_cell_pixels);
    return 2;
}

// Draws one cell: its code label in the top-left corner and the glyph centred on its ink.
void draw_cell(cairo_t* cr, cairo_font_face_t* font, FT_UInt glyph_index, int code, double x, double y, double cell) {
    cairo_rectangle(cr, x, y, cell, cell);
    if (glyph_index == 0) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_fill_preserve(cr);
    }
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    char label[12];  // any int
    std::snprintf(label, sizeof label, "%d", code);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, cell * label_fraction);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_move_to(cr, x + 3, y + cell * label_fraction + 1);
    cairo_show_text(cr, label);
    if (glyph_index == 0) return;

    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, cell * glyph_fraction);
    cairo_glyph_t glyph{glyph_index, 0, 0};
    cairo_text_extents_t ink;
    cairo_glyph_extents(cr, &glyph, 1, &ink);
    // Glyphs larger than the cell (size variants) are shrunk to fit, keeping their proportions.
    const double room = cell * (1.0 - label_fraction) - 4;
    double shrink = 1.0;
    if (ink.width > room || ink.height > room) {
        shrink = room / std::max(ink.width, ink.height);
        cairo_set_font_size(cr, cell * glyph_fraction * shrink);
        cairo_glyph_extents(cr, &glyph, 1, &ink);
    }
    glyph.x = x + (cell - ink.width) / 2 - ink.x_bearing;
    glyph.y = y + cell * label_fraction + (cell * (1.0 - label_fraction) - ink.height) / 2 - ink.y_bearing;
    cairo_set_source_rgb(cr, shrink < 1.0 ? 0.55 : 0.0, 0.0, 0.0);
    cairo_show_glyphs(cr, &glyph, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return usage();
    int cell_pixels = default_cell_pixels;
    if (argc == 4) {
        char* end = nullptr;
        long value = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || value < min_cell_pixels || value > max_cell_pixels) return usage();
        cell_pixels = static_cast<int>(value);
    }

    FT_Library raw_lib = nullptr;
    if (FT_Init_FreeType(&raw_lib) != 0) {
        std::fprintf(stderr, "font_grid: FreeType did not start\n");
        return 1;
    }
    std::unique_ptr<FT_LibraryRec_, ft_library_deleter> lib(raw_lib);
    FT_Face raw_face = nullptr;
    if (FT_New_Face(lib.get(), argv[1], 0, &raw_face) != 0) {
        std::fprintf(stderr, "font_grid: cannot open font %s\n", argv[1]);
        return 1;
    }
    std::unique_ptr<FT_FaceRec_, ft_face_deleter> face(raw_face);
    if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
        std::fprintf(stderr, "font_grid: %s has no Unicode charmap\n", argv[1]);
        return 1;
    }

    const double cell = cell_pixels;
    const double title = cell * title_fraction;
    const int width = grid_columns * cell_pixels + 2;
    const int height = static_cast<int>(title) + (code_count / grid_columns) * cell_pixels + 2;
    std::unique_ptr<cairo_surface_t, cairo_surface_deleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    std::unique_ptr<cairo_t, cairo_deleter> cr(cairo_create(surface.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "font_grid: cannot make a %d x %d picture\n", width, height);
        return 1;
    }
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());

    std::string heading =
        std::string(face->family_name ? face->family_name : "?") + " " + (face->style_name ? face->style_name : "");
    cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr.get(), title * 0.6);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_move_to(cr.get(), 4, title * 0.75);
    cairo_show_text(cr.get(), heading.c_str());

    std::unique_ptr<cairo_font_face_t, cairo_font_deleter> font(cairo_ft_font_face_create_for_ft_face(face.get(), 0));
    if (cairo_font_face_set_user_data(font.get(), &ft_face_key, face.get(), release_ft_face) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "font_grid: cairo cannot take the font\n");
        return 1;
    }
    FT_Face drawn_face = face.release();
    for (int code = 0; code < code_count; ++code) {
        const FT_UInt index = FT_Get_Char_Index(drawn_face, static_cast<FT_ULong>(code));
        const double x = 1 + (code % grid_columns) * cell;
        const double y = title + 1 + (code / grid_columns) * cell;
        draw_cell(cr.get(), font.get(), index, code, x, y, cell);
    }
    cr.reset();

    const bool written = cairo_surface_write_to_png(surface.get(), argv[2]) == CAIRO_STATUS_SUCCESS;
    // Empty cairo's font caches (which releases the FreeType face) before FreeType itself goes.
    font.reset();
    surface.reset();
    cairo_debug_reset_static_data();
    FcFini();  // the labels' font came through fontconfig
    if (!written) {
        std::fprintf(stderr, "font_grid: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
