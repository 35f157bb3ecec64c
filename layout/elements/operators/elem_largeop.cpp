/*
 * Lays out, reads, writes and paints three glyph nodes: large operators, integrals and wide
 * symbols. Each puts into its cell the glyph of the symbol-table row that the equation's sum and
 * integral choices select, and measures it. Large operators and integrals get a box centred on the
 * math axis, and wide symbols get one standing on the baseline. Drawing measures the glyph again
 * but paints into the box the layout set. Large operators and integrals keep a cinfo_largeop
 * record whose value, clamped, is the number of signs painted side by side. An integral's subkind
 * can also ask for an ellipse or arrow contour around its signs.
 */
#include "layout/elements/operators/elem_largeop.h"

#include <algorithm>
#include <memory>

#include "core/base/mychar.h"
#include "core/base/myclassarray.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/spaces/invisible_element.h"
#include "layout/geometry/placement.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

// An arrow contour is set this share of its width off the centre.
constexpr float k_arrow_contour_shift = 0.07f;

// The dynamic_cast gives null when the info is absent or is another record type, and every caller
// then falls back to a default.
const cinfo_largeop* largeop_record(const ceq* node) { return dynamic_cast<const cinfo_largeop*>(node->info); }

// The row the node's glyph comes from, as its own equation chooses the sum and integral glyphs.
const ceqn_symbol* chosen_row(const ceqn* eqn, int symbol) {
    // Large operators and wide symbols pass their own symbol, and integrals always pass
    // ceqn_symbol_int, so the sum and integral choices decide the final row.
    return ceqn_symbol_with_choices(symbol, eqn->sum_choice(), eqn->int_choice());
}

// Puts the glyph of `row` in the node's font into its cell and measures it in layout units.
void measure_glyph(ceqn* eqn, ceq* node, const ceqn_symbol* row) {
    mychar& c = node->cell;
    c.name = eqn->font_name_ref(node);
    c.face = eqn->face_for_node(node);
    const float size = eqn->font_size_pt_for_node(node);
    // A size of zero or less leaves the cell's earlier size in place.
    if (size > 0) c.size = size;
    // Only the low 16 bits of the row's code fit the cell.
    c.code = static_cast<std::uint16_t>(row->code & 0xFFFF);
    // Measuring at the equation's scale yields the glyph box, advance and origin in layout units,
    // which every width below reads.
    c.measure(static_cast<float>(eqn->scale));
}

// Valid only after measure_glyph has filled the cell.
int glyph_width(const ceq* node) { return node->cell.glyph_box().width(); }

// How far an arrow contour `width` wide is set off the middle.
int arrow_contour_shift(int width) {
    // Example: a contour 44 units wide is shifted round(0.07 × 44) = 3 units.
    return qv::platform::round_to_int(k_arrow_contour_shift * static_cast<float>(width));
}
int glyph_height(const ceq* node) { return node->cell.glyph_box().height(); }

// A glyph box of the given size with its middle on the math axis of the parent's font.
void set_on_axis(const ceqn* eqn, ceq* node, int width, int height) {
    // The ascent and descent of the invisible measure decide where axis_baseline puts the baseline
    // in a box of this height.
    const invisible_measure m = measure_invisible(eqn, node);
    node->box.set(0, 0, width, height);
    node->extent = node->box;
    node->baseline = axis_baseline(0, height, m.ascent, m.descent);
}

// The font size of the node's parent in points (the node's own without a parent).
float parent_points(ceqn* eqn, const ceq* node) {
    // A node without a parent falls back to its own size index.
    const ceq* sized = node->parent != nullptr ? node->parent : node;
    const cunit* size = eqn->size_unit(sized->size_index());
    const float base = eqn->base_size_pt();
    // When no unit exists for that size index, the equation's base size is used unchanged.
    return size != nullptr ? cunit_in_points(*size, base) : base;
}

// Paints `count` signs of the measured cell side by side, the ink bottom on the box's bottom, the
// first ink `inset` units into the box.
void paint_signs(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, int count, int inset = 0) {
    const ceqn* eqn = painter->equation();
    const mychar& c = node->cell;
    const myfont font(c.name, c.face, eqn->to_layout(c.size));
    const int baseline = node->box.bottom + c.glyph_box().top;
    // Sign i is drawn i advances to the right, and subtracting origin_x puts the first ink at the
    // inset: with advance 40 and inset 5, the signs' origins sit at left + 5, 45 and 85, each less
    // origin_x.
    for (int i = 0; i < count; ++i)
        painter->draw_char(dc, font, node->box.left + inset + i * c.advance - c.origin_x, baseline, c.code);
}

// The text colour of the node's colour for a scope.
class node_text_color {
public:
    // The colour starts as black before the node's colour is resolved into it. The old text colour
    // is kept so that the destructor restores it, and every early return inside the scope then
    // leaves the context as it was. Copying is deleted so that the restore runs only once.
    node_text_color(qv::platform::draw_context* dc, const ceqn* eqn, const ceq* node) : dc_(dc) {
        qv::platform::rgb_color color = qv::platform::rgb_black;
        ceqn_paint_color(eqn, node->color, color);
        color_ = color;
        previous_ = dc_->set_text_color(color);
    }
    ~node_text_color() { dc_->set_text_color(previous_); }
    node_text_color(const node_text_color&) = delete;
    node_text_color& operator=(const node_text_color&) = delete;
    qv::platform::rgb_color color() const { return color_; }

private:
    qv::platform::draw_context* dc_;
    qv::platform::rgb_color color_;
    qv::platform::rgb_color previous_;
};

// A rectangle of the given size centred on the node's box.
myrect centred_on_box(const ceq* node, int width, int height) {
    // Integer halving moves odd sizes half a unit left: a box from 0 to 101 with width 31 gives
    // left 50 − 15 = 35 and right 66.
    const int left = (node->box.left + node->box.right) / 2 - width / 2;
    const int top = (node->box.top + node->box.bottom) / 2 - height / 2;
    myrect r;
    r.set(left, top, left + width, top + height);
    return r;
}

void paint_ellipse_contour(qv::platform::draw_context* dc, ceqn* eqn, const ceq* node, const myrect& r,
                           qv::platform::rgb_color color) {
    // The bar-thickness spacing is converted at the parent's point size and truncated, with a
    // floor of one unit so that the pen is never zero wide.
    const float exact = eqn->cunit_to_layout(eqn->spacings[spacing_bar_thickness], parent_points(eqn, node));
    const int thickness = std::max(1, qv::platform::trunc_to_int(exact));
    qv::platform::scoped_brush hollow(*dc, qv::platform::brush{qv::platform::brush_style::null, color});
    // Vector output draws a plain ellipse with a pen of whole units.
    if (is_vector_output()) {
        qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, thickness, color});
        dc->ellipse(to_pixel_rect(r));
        return;
    }
    // On the screen the bar thickness too, smooth as the signs, its ink inside the contour's box.
    const double t = std::max(static_cast<double>(exact), 1.0);
    qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, color});
    // The path is inset by half the thickness on each edge, so a stroke centred on it keeps its
    // ink inside r: t = 3 insets every edge by 1.5.
    dc->stroke_path_smooth(
        qv::platform::draw_path::ellipse(r.left + t / 2, r.top + t / 2, r.right - t / 2, r.bottom - t / 2), t);
}

void paint_arrow_contour(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, myrect r, int type) {
    ceqn* eqn = painter->equation();
    // Any type other than the right arrow paints the left-turning glyph.
    const bool turns_right = type == k_contour_right_arrow;
    const ceqn_symbol* row =
        ceqn_symbol_at(turns_right ? ceqn_symbol_circlearrowrightcenter : ceqn_symbol_circlearrowleftcenter);
    // The font name comes from the row's font slot, or is empty when the slot is missing. Of the
    // node's face, only the bold bit is kept.
    const mystring* name = eqn->font_name_slot(row->font_slot);
    const myfont font(name != nullptr ? *name : mystring(), node->cell.face & myfont_bold,
                      eqn->to_layout(node->cell.size));
    const int shift = arrow_contour_shift(r.width());
    // The shift is taken from the unwidened contour width, which matches the layout, so the glyph
    // moves into exactly the room that the layout added on that side.
    r.offset(turns_right ? -shift : shift, 0);
    painter->draw_glyph_in_rect(dc, font, r, row->code);
}

// Writes "(first,second)" with no blanks.
void write_pair(mystring* out, std::int32_t first, std::int32_t second) {
    out->append("(");
    out->append_int(first);
    out->append(",");
    out->append_int(second);
    out->append(")");
}

// "\L(symbol,value)" and "\I(type,value)": the attribute list, then the pair the node is made from.
ceq* read_pair_node(ceqn_import_mgr* reader, int level, ceq* (*make)(int, int)) {
    if (reader == nullptr) return nullptr;
    ceq_attrib a;
    // Both integers are read from the argument list this object holds, after
    // read_invisible_arguments has read up to two arguments with the glyph attribute mask.
    const ceqn_import_mgr::kept_list_use list(*reader);
    read_invisible_arguments(reader, a, k_glyph_attribute_mask, list, 2);
    ceq* node = make(invisible_int_argument(list.arguments(), 0), invisible_int_argument(list.arguments(), 1));
    // Attributes are applied only once make has built the node.
    reader->apply_attributes(node, a, level);
    return node;
}

}  // namespace

int glyph_sign_count(const ceq* node) {
    const cinfo_largeop* record = node != nullptr ? largeop_record(node) : nullptr;
    if (record == nullptr) return 0;
    // A negative value paints no sign, and a value above k_max_glyph_signs paints that maximum. A
    // null node or a node without a record counts zero.
    return std::clamp(record->value, 0, k_max_glyph_signs);
}

// ---- large operator ----

const celem_largeop celem_largeop::instance;

int celem_largeop::left_spacing_class() const { return spacing_class_large_operator; }
int celem_largeop::right_spacing_class() const { return spacing_class_large_operator; }

ceq* celem_largeop::new_node(int symbol, int value) {
    // The symbol is both the node's subkind and the record's symbol, and the code is zero.
    std::unique_ptr<ceq> node(ceq_new(ceq_kind_largeop, symbol, 0));
    node->info = new cinfo_largeop(symbol, value);
    return node.release();
}

int celem_largeop::layout(ceqn* eqn, ceq* node) const {
    // A node without a parent is left unmeasured and keeps its old box.
    if (eqn == nullptr || node == nullptr || node->parent == nullptr) return 0;
    const cinfo_largeop* record = largeop_record(node);
    // A node missing its record measures symbol 0.
    measure_glyph(eqn, node, chosen_row(eqn, record != nullptr ? record->symbol : 0));
    const int n = glyph_sign_count(node);
    // One unit short of the signs' span, as the operator templates expect.
    const int width = n > 0 ? std::max(0, glyph_width(node) + (n - 1) * node->cell.advance - 1) : 0;
    set_on_axis(eqn, node, width, glyph_height(node));
    return 0;
}

ceq* celem_largeop::read_element(ceqn_import_mgr* reader, int level) const {
    return read_pair_node(reader, level, new_node);
}

ceq* celem_largeop::write(ceqn* eqn, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        const cinfo_largeop* record = largeop_record(node);
        out->append("\\L");
        ceqn_export_mgr::write_attributes(eqn, out, node, k_glyph_attribute_mask);
        // The written symbol is the index of the table row for the record's symbol, or for the
        // subkind when there is no record, and the value defaults to 0.
        write_pair(out, ceqn_symbol_at(record != nullptr ? record->symbol : node->subkind)->index,
                   record != nullptr ? record->value : 0);
    }
    return node->next;
}

void celem_largeop::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || painter->equation() == nullptr || node == nullptr) return;
    ceqn* eqn = painter->equation();
    const cinfo_largeop* record = largeop_record(node);
    // The choices may have changed since the layout: paint the glyph they choose now.
    measure_glyph(eqn, node, chosen_row(eqn, record != nullptr ? record->symbol : 0));
    const node_text_color color(dc, eqn, node);
    // The signs start at the box's left edge, with no inset.
    paint_signs(dc, painter, node, glyph_sign_count(node));
}

// ---- integral ----

const celem_integral celem_integral::instance;

int celem_integral::left_spacing_class() const { return spacing_class_large_operator; }
int celem_integral::right_spacing_class() const { return spacing_class_large_operator; }

ceq* celem_integral::new_node(int type, int value) {
    std::unique_ptr<ceq> node(ceq_new(ceq_kind_integral, type, 0));
    // The record's symbol stays 0 because the subkind carries the contour type instead.
    node->info = new cinfo_largeop(0, value);
    return node.release();
}

int celem_integral::sign_width(ceqn* eqn, const ceq* node) {
    if (eqn == nullptr || node == nullptr) return 0;
    // The wider of the equation's integral advance for this node and the glyph's ink width.
    return std::max(eqn->int_sign_advance(node), glyph_width(node));
}

int celem_integral::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    measure_glyph(eqn, node, chosen_row(eqn, ceqn_symbol_int));
    const int n = glyph_sign_count(node);
    // Example: with sign width 24, advance 20 and two signs, the width is 24 + 20 = 44, and an
    // arrow contour adds 2 × round(0.07 × 44) = 6 for a width of 50.
    int width = n > 0 ? sign_width(eqn, node) + (n - 1) * node->cell.advance : 0;
    // An arrow contour, set off the middle, widens the box by as much on either side.
    if (n > 0 && (node->subkind == k_contour_right_arrow || node->subkind == k_contour_left_arrow))
        width += 2 * arrow_contour_shift(width);
    set_on_axis(eqn, node, width, glyph_height(node));
    return 0;
}

ceq* celem_integral::read_element(ceqn_import_mgr* reader, int level) const {
    return read_pair_node(reader, level, new_node);
}

ceq* celem_integral::write(ceqn* eqn, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        const cinfo_largeop* record = largeop_record(node);
        out->append("\\I");
        ceqn_export_mgr::write_attributes(eqn, out, node, k_glyph_attribute_mask);
        write_pair(out, node->subkind, record != nullptr ? record->value : 0);
    }
    return node->next;
}

void celem_integral::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || painter->equation() == nullptr || node == nullptr) return;
    ceqn* eqn = painter->equation();
    measure_glyph(eqn, node, chosen_row(eqn, ceqn_symbol_int));
    const node_text_color color(dc, eqn, node);
    const int n = glyph_sign_count(node);
    const int h = sign_width(eqn, node);
    // Equals the layout width before any arrow widening, so the contour spans the signs.
    const int contour_width = (n - 1) * node->cell.advance + h;
    // Signs inside a contour stand in the middle of the box, and of the contour; without one they
    // start at its left edge.
    const bool contoured = node->subkind == k_contour_ellipse || node->subkind == k_contour_right_arrow ||
                           node->subkind == k_contour_left_arrow;
    // This span uses the glyph's own width, which can be narrower than sign_width. Contoured signs
    // are centred: a box 50 wide holding signs 40 wide gives an inset of 5.
    const int signs = (n - 1) * node->cell.advance + glyph_width(node);
    paint_signs(dc, painter, node, n, contoured ? std::max(node->box.width() - signs, 0) / 2 : 0);
    // Without signs there is no contour either.
    if (n == 0) return;
    // Centring on the box gives an arrow contour's widened box equal room on both sides.
    const myrect contour = centred_on_box(node, contour_width, h);
    switch (node->subkind) {
        case k_contour_ellipse:
            // The contour uses the colour resolved for the signs, so the two match.
            paint_ellipse_contour(dc, eqn, node, contour, color.color());
            break;
        case k_contour_right_arrow:
        case k_contour_left_arrow:
            paint_arrow_contour(dc, painter, node, contour, node->subkind);
            break;
        // Other subkinds are plain integrals without a contour.
        default:
            break;
    }
}

// ---- wide symbol ----

const celem_widesymbol celem_widesymbol::instance;

// Wide symbols keep no record: the symbol lives in the subkind alone.
ceq* celem_widesymbol::new_node(int symbol) { return ceq_new(ceq_kind_widesymbol, symbol, 0); }

int celem_widesymbol::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    measure_glyph(eqn, node, chosen_row(eqn, node->subkind));
    // Box and extent are the glyph's ink size, set at the origin.
    node->box.set(0, 0, glyph_width(node), glyph_height(node));
    node->extent = node->box;
    // The glyph stands on the baseline.
    node->baseline = node->extent.bottom;
    return 0;
}

ceq* celem_widesymbol::read_element(ceqn_import_mgr* reader, int level) const {
    if (reader == nullptr) return nullptr;
    ceq_attrib a;
    const ceqn_import_mgr::kept_list_use list(*reader);
    // One integer argument: the symbol.
    read_invisible_arguments(reader, a, k_glyph_attribute_mask, list, 1);
    ceq* node = new_node(invisible_int_argument(list.arguments(), 0));
    reader->apply_attributes(node, a, level);
    return node;
}

ceq* celem_widesymbol::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        // Only the symbol is written, with no attribute list.
        out->append("\\VS(");
        out->append_int(node->subkind);
        out->append(")");
    }
    return node->next;
}

void celem_widesymbol::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || painter->equation() == nullptr || node == nullptr) return;
    ceqn* eqn = painter->equation();
    measure_glyph(eqn, node, chosen_row(eqn, node->subkind));
    const node_text_color color(dc, eqn, node);
    // Exactly one sign, drawn from the box's left edge.
    paint_signs(dc, painter, node, 1);
}
