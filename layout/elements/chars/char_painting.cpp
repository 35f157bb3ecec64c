/*
 * Paints boxes and characters in absolute layout coordinates. paint_char draws a character's
 * accents first through celem_accent, then its glyph by kind: typed, double-byte or symbol.
 * paint_empty_box fills a childless box's background through fill_box_background and may then
 * outline it. Each character is painted in its own colour, and the text colour it replaces is put
 * back afterwards.
 */
#include "layout/elements/chars/char_painting.h"

#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/glyphs/glyph_painter.h"

namespace {

constexpr int k_class_typed = 0;
constexpr int k_class_single_byte = 1;
constexpr int k_class_symbol = 2;
constexpr int k_class_double_byte = 3;
constexpr int k_hyphen = 45;
// Dash codes painted, outside the editor's own faces, through the code page's dashes.
constexpr int k_en_dash = 208;
constexpr int k_em_dash = 209;
constexpr int k_en_dash_glyph = 150;
constexpr int k_em_dash_glyph = 151;

// The cell's font at the equation's scale: cells keep their size in points.
myfont screen_font(const ceqn* eqn, const mychar& cell) {
    myfont f;
    f.name = cell.name;
    f.face = cell.face;
    f.size = eqn->to_layout(cell.size);
    return f;
}

}  // namespace

void fill_box_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    if (dc == nullptr || painter == nullptr || node == nullptr) return;
    // Ids 0 and 1 paint no background; the cast makes a negative id a large unsigned value, so
    // such an id goes on to the colour lookup.
    if (static_cast<std::uint32_t>(node->back_color) <= 1) return;
    qv::platform::rgb_color color;
    if (!ceqn_paint_color(painter->equation(), node->back_color, color)) return;
    dc->fill_rect(to_pixel_rect(node->box).normalized(), qv::platform::brush{qv::platform::brush_style::solid, color});
}

void paint_empty_box(qv::platform::draw_context* dc, glyph_painter* painter, ceq* box) {
    // A box with any child is skipped entirely, background included.
    if (dc == nullptr || painter == nullptr || box == nullptr || box->first_child != nullptr) return;
    fill_box_background(dc, painter, box);
    const ceqn_paint_state* state = painter->paint_state();
    if (state == nullptr || state->show_empty_slots == 0 || ceqn_program().show_nesting_level != 0) return;
    const myrect& r = box->box;
    qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, k_mark_invisible_color});
    // The right and bottom edges are drawn one unit inside, so the outline stays within the box.
    // The fifth point repeats the first to close the loop.
    const qv::platform::pixel_point outline[] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left, r.top}};
    dc->polyline(outline);
}

void paint_char(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    ceqn* eqn = painter != nullptr ? painter->equation() : nullptr;
    // Single-byte characters return here, before their accents are drawn.
    if (dc == nullptr || eqn == nullptr || node == nullptr || node->subkind == k_class_single_byte) return;
    const cinfo_char* info = ceq_char_record(node);
    const bool accented = info != nullptr && info->accents != nullptr;
    // Accents go down before the glyph, so the glyph paints over any mark that overlaps its ink.
    if (accented) celem_accent::instance.draw(dc, painter, node);

    // Black is the starting value handed to ceqn_paint_color; its result is not checked.
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(eqn, node->color, color);
    const qv::platform::rgb_color previous = dc->set_text_color(color);
    // The cell's origin offset is taken away so that the glyph's ink starts at the ink's left
    // edge, extent.left.
    const int x = node->box.left + node->extent.left - node->cell.origin_x;
    // place_accents cuts the box's bottom to the ink's bottom and drops the descent, so an
    // accented character finds its baseline from the ink bottom. The glyph box's top is the ink
    // bottom in y-up terms. Without accents, the box bottom less the descent gives the baseline.
    const int y = accented ? node->box.top + node->extent.bottom + node->cell.glyph_box().top
                           : node->box.bottom - node->cell.descent;
    switch (node->subkind) {
        case k_class_typed: {
            const int code = node->code;
            // A widened dash is drawn as a hyphen stretched into the ink rectangle, made absolute
            // by the box's top-left.
            if (mychar_is_widened_dash(code, node->cell.name)) {
                myrect ink = node->extent;
                ink.offset(node->box.left, node->box.top);
                painter->draw_glyph_in_rect(dc, screen_font(eqn, node->cell), ink, k_hyphen);
            } else {
                const int glyph = code == k_en_dash ? k_en_dash_glyph : code == k_em_dash ? k_em_dash_glyph : code;
                painter->draw_char(dc, screen_font(eqn, node->cell), x, y, glyph);
            }
            break;
        }
        case k_class_double_byte:
            painter->draw_double_byte_char(dc, screen_font(eqn, node->cell), x, y,
                                           static_cast<std::uint16_t>(node->code));
            break;
        case k_class_symbol: {
            // The layout put the symbol's glyph code (remapped where its font needs it) in the cell; the
            // sum symbol paints the glyph of the equation's SUM choice, which measuring reads as well.
            if (node->code == ceqn_symbol_sum) {
                ceqn_apply_sum_choice(eqn->sum_choice());
                // Only the low 16 bits are kept. The cell is measured again so that its metrics
                // match the newly chosen glyph.
                node->cell.code = static_cast<std::uint16_t>(ceqn_symbol_at(ceqn_symbol_sum)->code & 0xFFFF);
                node->cell.measure(static_cast<float>(eqn->scale));
            }
            painter->draw_char(dc, screen_font(eqn, node->cell), x, y, node->cell.code);
            break;
        }
        default:
            break;
    }
    // The text colour is restored on every path past the early returns.
    dc->set_text_color(previous);
}
