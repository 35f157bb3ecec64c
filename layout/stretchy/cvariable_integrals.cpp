#include "layout/stretchy/cvariable_integrals.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/mychar.h"
#include "core/base/myfont.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/services/ceqn_stretchy_fit.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/draw/draw_context.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

namespace {

// The sized series holds the base glyph and nine larger ones at the following codes.
constexpr int k_larger_sizes = 9;
constexpr float k_percent = 100.0f;
// An arrow contour is set this share of its width off the centre, against its turn.
constexpr float k_arrow_contour_shift = 0.07f;

bool is_integral_code(std::int32_t code) {
    return code == cvariable_code_integral || code == cvariable_code_ointegral || code == cvariable_code_oint_arrow_r ||
           code == cvariable_code_oint_arrow_l;
}

// The row the equation's own INT shape gives an integral symbol.
const ceqn_symbol* shape_row(const ceqn& eqn, int symbol) {
    return ceqn_symbol_with_choices(symbol, eqn.sum_choice(), eqn.int_choice());
}

// The point size of a node's size level.
float level_points(ceqn& eqn, const ceq* node) {
    const cunit* size = eqn.size_unit(node->size_index());
    return size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
}

// Puts glyph `code` of the font of `row`'s slot (no script offset) into `c` and measures it at the
// equation's scale; a size not above 0 keeps the cell's.
void set_cell(ceqn& eqn, mychar& c, const ceqn_symbol* row, std::int32_t face, float size_pt, int code) {
    if (const mystring* name = eqn.font_name_slot(row->font_slot)) c.name = *name;
    c.face = face;
    if (size_pt > 0) c.size = size_pt;
    c.code = static_cast<std::uint16_t>(code & 0xFF);
    c.measure(static_cast<float>(eqn.scale));
}

// How many signs sizing and painting show beside the first.
int further_signs(const ceq* node) { return cvariable_element::sign_count(node) - 1; }

bool has_contour(std::int32_t code) {
    return code == cvariable_code_ointegral || code == cvariable_code_oint_arrow_r ||
           code == cvariable_code_oint_arrow_l;
}

// The width the signs themselves take, as the sizing measured them in the node's cell: one sign's
// ink (a glyph's, or the pieces' from the top piece's ink to the bottom piece's start) and one
// advance for each further sign.
int signs_width(ceqn& eqn, const ceq* node) {
    const auto* choice = dynamic_cast<const cinfo_stretch*>(node->info);
    int w = node->cell.glyph_box().width();
    if (choice != nullptr && choice->variant_used == 0) {
        const ceqn_symbol* bottom_row = ceqn_symbol_at(ceqn_symbol_integralbt);
        mychar bottom = node->cell;
        set_cell(eqn, bottom, bottom_row, node->cell.face, node->cell.size, bottom_row->code);
        w = node->cell.glyph_box().right + node->cell.origin_x - bottom.origin_x;
    }
    return w + further_signs(node) * node->cell.advance;
}

// The contour's size: as high as the circle size makes one sign, as wide as that and the further
// signs' advances; and how far an arrow contour is set off the centre (0 for the ellipse).
struct contour_size {
    int width = 0;
    int height = 0;
    int shift = 0;
};
contour_size contour_of(ceqn& eqn, const ceq* node) {
    contour_size c;
    c.height = eqn.int_sign_advance(node);
    c.width = further_signs(node) * node->cell.advance + c.height;
    if (node->subkind != cvariable_code_ointegral)
        c.shift = round_to_int(k_arrow_contour_shift * static_cast<float>(c.width));
    return c;
}

// A font of a symbol's slot at the node's size in layout units.
myfont slot_font(ceqn& eqn, const ceq* node, const ceqn_symbol* row, std::int32_t face) {
    myfont font;
    if (const mystring* name = eqn.font_name_slot(row->font_slot)) font.name = *name;
    font.face = face;
    const float size = static_cast<float>(trunc_to_int(eqn.font_size_for_node(node)));
    if (size > 0) font.size = size;
    return font;
}

// The text colour of the node's colour for a scope; black when its id is not in the table.
class node_text_color {
public:
    node_text_color(qv::platform::draw_context* dc, const ceqn* eqn, const ceq* node) : dc_(dc) {
        ceqn_paint_color(eqn, node->color, color_);
        previous_ = dc_->set_text_color(color_);
    }
    ~node_text_color() { dc_->set_text_color(previous_); }
    node_text_color(const node_text_color&) = delete;
    node_text_color& operator=(const node_text_color&) = delete;
    qv::platform::rgb_color color() const { return color_; }

private:
    qv::platform::draw_context* dc_;
    qv::platform::rgb_color color_ = qv::platform::rgb_black;
    qv::platform::rgb_color previous_;
};

// Each sign as its sizing chose: the pieces over one advance of the box each, or the sized glyph
// stretched over the box's full height.
void paint_signs(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    ceqn& eqn = *painter->equation();
    const int count = cvariable_element::sign_count(node);
    const int advance = node->cell.advance;
    const auto* choice = dynamic_cast<const cinfo_stretch*>(node->info);
    // A box widened for its contour holds the signs in its middle.
    const int left = node->box.left + std::max(node->box.width() - signs_width(eqn, node), 0) / 2;
    if (choice != nullptr && choice->variant_used == 0) {
        const myrect whole = node->box;
        for (int i = 0; i < count; ++i) {
            node->box.set(left + i * advance, whole.top, left + (i + 1) * advance, whole.bottom);
            painter->draw_vertical_pieces(dc, node, ceqn_symbol_integraltp, ceqn_symbol_integralex,
                                          ceqn_symbol_integralbt);
        }
        node->box = whole;
        return;
    }
    const ceqn_symbol* series = shape_row(eqn, ceqn_symbol_xint);
    const myfont font = slot_font(eqn, node, series, eqn.face_for_node(node));
    const int variant = choice != nullptr ? choice->variant : 0;
    const int ink = node->cell.glyph_box().width();
    for (int i = 0; i < count; ++i) {
        myrect r;
        r.set(left + i * advance, node->box.top, left + i * advance + ink, node->box.bottom);
        painter->draw_glyph_in_rect(dc, font, r, (series->code + variant) & 0xFF);
    }
}

// The contour's box, centred on the node's box (on its signs).
myrect contour_box(ceqn& eqn, const ceq* node) {
    const contour_size c = contour_of(eqn, node);
    myrect r;
    r.set(0, 0, c.width, c.height);
    r.offset((node->box.left + node->box.right) / 2 - r.right / 2,
             (node->box.top + node->box.bottom) / 2 - r.bottom / 2);
    return r;
}

void paint_ellipse(qv::platform::draw_context* dc, ceqn& eqn, const ceq* node, qv::platform::rgb_color color) {
    const float exact = eqn.cunit_to_layout(eqn.spacings[spacing_bar_thickness], level_points(eqn, node));
    const int thickness = std::max(1, trunc_to_int(exact));
    qv::platform::scoped_brush hollow(*dc, qv::platform::brush{qv::platform::brush_style::null, color});
    if (is_vector_output()) {
        qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, thickness, color});
        dc->ellipse(to_pixel_rect(contour_box(eqn, node)));
        return;
    }
    // On the screen the bar thickness too, smooth as the signs, its ink inside the contour's box.
    const double t = std::max(static_cast<double>(exact), 1.0);
    const myrect r = contour_box(eqn, node);
    qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, color});
    dc->stroke_path_smooth(
        qv::platform::draw_path::ellipse(r.left + t / 2, r.top + t / 2, r.right - t / 2, r.bottom - t / 2), t);
}

void paint_arrow(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node) {
    ceqn& eqn = *painter->equation();
    const bool turns_right = node->subkind == cvariable_code_oint_arrow_r;
    const ceqn_symbol* arrow =
        ceqn_symbol_at(turns_right ? ceqn_symbol_circlearrowrightcenter : ceqn_symbol_circlearrowleftcenter);
    myrect r = contour_box(eqn, node);
    const int shift = contour_of(eqn, node).shift;
    r.offset(turns_right ? -shift : shift, 0);
    const myfont font = slot_font(eqn, node, arrow, eqn.face_for_node(node) & myfont_bold);
    painter->draw_glyph_in_rect(dc, font, r, arrow->code & 0xFF);
}

}  // namespace

void cvariable_integral_sign::stretch(ceqn* eqn, ceq* node, ceq* integrand) const {
    if (eqn == nullptr || node == nullptr || integrand == nullptr || node->parent == nullptr) return;
    if (node->kind != ceq_kind_stretchy || !is_integral_code(node->subkind)) return;
    const float l1 = eqn->to_layout(level_points(*eqn, node->parent));
    const float p = eqn->spacings[spacing_baseline_displacement].value;
    // How far the baseline lies below the middle of the sign.
    const float drop = (l1 * (k_percent - p) / k_percent - l1 * p / k_percent) / 2.0f;
    const std::int32_t face = eqn->face_for_node(node);
    const float size_pt = eqn->font_size_pt_for_node(node);

    // Symmetric about the integrand's centre; k takes out how far the integrand already stands
    // from the top of its parent.
    const int c = eqn->node_center_y(integrand);
    const float half = std::max({static_cast<float>(c), l1, static_cast<float>(integrand->extent.bottom - c)});
    const int k = std::abs(c - integrand->extent.height() / 2);
    node->box.left = 0;
    node->box.top = 0;
    node->box.bottom = std::max(trunc_to_int(2.0f * (half - static_cast<float>(k)) - 1.0f), 0);

    auto* choice = dynamic_cast<cinfo_stretch*>(node->info);
    const bool one_glyph = ceqn_fit_stretchy_vertical(eqn, node, ceqn_symbol_xint, k_larger_sizes) ||
                           !ceqn_fit_three_part_vertical(eqn, node, ceqn_symbol_integraltp, ceqn_symbol_integralex,
                                                         ceqn_symbol_integralbt);
    int w = 0;
    if (one_glyph) {
        const int variant = ceqn_choose_variant_by_height(eqn, node, ceqn_symbol_xint, k_larger_sizes);
        if (choice != nullptr) {
            choice->variant_used = 1;
            choice->variant = variant;
        }
        const ceqn_symbol* series = shape_row(*eqn, ceqn_symbol_xint);
        set_cell(*eqn, node->cell, series, face, size_pt, series->code + variant);
        w = node->cell.glyph_box().width();
    } else {
        if (choice != nullptr) {
            choice->variant_used = 0;
            choice->variant = 0;
        }
        const ceqn_symbol* top = ceqn_symbol_at(ceqn_symbol_integraltp);
        const ceqn_symbol* bottom_row = ceqn_symbol_at(ceqn_symbol_integralbt);
        set_cell(*eqn, node->cell, top, face, size_pt, top->code);
        mychar bottom = node->cell;
        set_cell(*eqn, bottom, bottom_row, face, size_pt, bottom_row->code);
        w = node->cell.glyph_box().right + node->cell.origin_x - bottom.origin_x;
    }
    node->box.right = w + further_signs(node) * node->cell.advance;
    // A contour wider than the signs widens the box, which holds the signs in its middle, so that the
    // contour stands about them and clear of the integrand and the neighbours.
    if (has_contour(node->subkind)) {
        const contour_size c = contour_of(*eqn, node);
        node->box.right = std::max(node->box.right, c.width + 2 * c.shift);
    }
    node->extent = node->box;
    node->baseline = trunc_to_int(static_cast<float>((node->box.top + node->box.bottom) / 2) + drop);
    // The lines of a multi-line integrand are centred on the sign.
    if (integrand->kind == ceq_kind_multibox)
        integrand->baseline = trunc_to_int(static_cast<float>(integrand->box.height()) * 0.5f + drop);
}

void cvariable_integral_sign::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || painter->equation() == nullptr || node == nullptr) return;
    if (node->kind != ceq_kind_stretchy || !is_integral_code(node->subkind)) return;
    const node_text_color color(dc, painter->equation(), node);
    paint_signs(dc, painter, node);
    switch (node->subkind) {
        case cvariable_code_ointegral:
            paint_ellipse(dc, *painter->equation(), node, color.color());
            break;
        case cvariable_code_oint_arrow_r:
        case cvariable_code_oint_arrow_l:
            paint_arrow(dc, painter, node);
            break;
        default:
            break;
    }
}
