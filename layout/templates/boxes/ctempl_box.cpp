/*
 * Lays out templates built round one content box: a framed box, a box struck through by a negation
 * line, and the plain single-box templates (full slot, symbol slot, equation). Each layout gets
 * its children with get_template_boxes and returns 0 unchanged on a null equation or a wrong child
 * shape. It then sets up the font cell before moving any child. The framed box stretches its frame
 * round the content and brings their baselines onto one line. The negation sizes its line from the
 * spacing table and places it according to the stroke's direction. The new_node functions return
 * null for codes they do not make.
 */
#include "layout/templates/boxes/ctempl_box.h"

#include <algorithm>

#include "core/base/myfont.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_box.h"
#include "layout/stretchy/frames/frame_shapes.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

// The bold line adjustment spacing is a percentage: a value of 10 makes a stroke 1.1 times as
// thick.
constexpr float k_percent = 100.0f;
// Below this many units a struck line would vanish: it is drawn one unit thick.
constexpr int k_least_visible_thickness = 2;

// Content box first, then a stretchy symbol; the framed box and the negation share this shape.
constexpr slot k_box_and_symbol_slots[] = {slot::box(0), slot::stretchy()};
constexpr slot k_full_slot[] = {slot::box(0)};
constexpr slot k_symbol_slot[] = {slot::box(4, slot::level::symbol)};

// The only codes a negation is made with; strike_of and size_negation_line each handle all seven.
constexpr std::int32_t k_negation_lines[] = {
    cvariable_code_slash,
    cvariable_code_vertical_line,
    cvariable_code_horizontal_line,
    cvariable_code_vertical_double_line,
    cvariable_code_horizontal_double_line,
    cvariable_code_backslash,
    cvariable_code_cross,
};

// A null symbol leaves the content box as the node's only child.
ceq* with_children(ceq* node, ceq* box, ceq* symbol) {
    ceq_set_children(node, box);
    if (symbol != nullptr) ceq_append_siblings(box, symbol);
    return node;
}

// The negation line's sizes, from the template's font size: the overhangs over and under the box
// and beside it, the stroke thickness and one point.
struct negation_lengths {
    float top = 0;
    float bottom = 0;
    float side = 0;
    int thickness = 1;
    float point = 0;
};

negation_lengths negation_lengths_of(ceqn* eqn, const ceq* node, const ceq* line) {
    negation_lengths n;
    n.top = ctempl_spacing_exact(eqn, node, spacing_negate_top_overhang);
    n.bottom = ctempl_spacing_exact(eqn, node, spacing_negate_bottom_overhang);
    n.side = ctempl_spacing_exact(eqn, node, spacing_negate_side_overhang);
    float th = ctempl_spacing_exact(eqn, node, spacing_through_line_thickness);
    // A bold line is thickened by the bold percentage: thickness 1.5 with 20 percent gives 1.8,
    // which rounds to 2.
    if ((eqn->face_for_node(line) & myfont_bold) != 0)
        th *= 1.0f + eqn->spacings[spacing_bold_line_adjustment].value / k_percent;
    n.thickness = round_to_int(th);
    if (n.thickness < k_least_visible_thickness) n.thickness = 1;
    n.point = eqn->to_layout(1.0f);
    return n;
}

// How a sized line is placed on the content: by baseline and across, across only, down and across,
// or not at all.
enum class strike { across_and_down, down, across, none };

strike strike_of(std::int32_t code) {
    switch (code) {
        case cvariable_code_slash:
        case cvariable_code_backslash:
        case cvariable_code_cross:
            return strike::across_and_down;
        case cvariable_code_vertical_line:
        case cvariable_code_vertical_double_line:
            return strike::down;
        case cvariable_code_horizontal_line:
        case cvariable_code_horizontal_double_line:
            return strike::across;
        default:
            return strike::none;
    }
}

// The line's own box (at the origin) and baseline, before it is put on the box.
void size_negation_line(const negation_lengths& n, const ceq* box, ceq* line) {
    const myrect& x = box->box;
    const int t = n.thickness;
    // Content width plus a side overhang on each side, never below 1: width 40 with side 3 gives
    // 46.
    const int span_width = std::max(round_to_int(static_cast<float>(x.width()) + 2 * n.side), 1);
    const int span_height = std::max(round_to_int(static_cast<float>(x.height()) + n.top + n.bottom), 1);
    const int span_baseline = round_to_int(static_cast<float>(x.top) + n.top + static_cast<float>(box->baseline));
    // Two strokes with one point between them: thickness 2 and a point of 1.5 give 5.
    const int double_line = trunc_to_int(static_cast<float>(2 * t) + n.point);
    switch (line->subkind) {
        case cvariable_code_slash:
        case cvariable_code_backslash:
        case cvariable_code_cross:
            line->box.set(0, 0, span_width, span_height);
            line->baseline = span_baseline;
            break;
        case cvariable_code_vertical_line:
            line->box.set(0, 0, t, span_height);
            line->baseline = span_baseline;
            break;
        case cvariable_code_vertical_double_line:
            line->box.set(0, 0, double_line, span_height);
            line->baseline = span_baseline;
            break;
        case cvariable_code_horizontal_line:
            line->box.set(0, 0, span_width, t);
            // Horizontal strokes take the content's baseline unshifted, and centre_down sets their
            // height afterwards.
            line->baseline = x.top + box->baseline;
            break;
        case cvariable_code_horizontal_double_line:
            line->box.set(0, 0, span_width, double_line);
            line->baseline = x.top + box->baseline;
            break;
        default:
            break;
    }
}

// The narrower of the two moves right by half the difference, rounded.
void centre_across(ceq* a, ceq* b) {
    const int wa = a->box.width();
    const int wb = b->box.width();
    if (wa < wb) a->box.offset(centred_start_rounded(0, wb, wa), 0);
    if (wb < wa) b->box.offset(centred_start_rounded(0, wa, wb), 0);
}

// The less tall of the two moves down by half the difference, rounded.
void centre_down(ceq* a, ceq* b) {
    const int ha = a->box.height();
    const int hb = b->box.height();
    if (ha < hb) a->box.offset(0, centred_start_rounded(0, hb, ha));
    if (hb < ha) b->box.offset(0, centred_start_rounded(0, ha, hb));
}

}  // namespace

// --- ctempl_box ----------------------------------------------------------------------------------

const ctempl_box ctempl_box::instance;

ceqn_row_gap_traits ctempl_box::row_gap_traits(const ceq* node) const {
    // The frame is the second child. A missing node, child or frame, or an unknown frame type,
    // gives plain_frame false.
    const ceq* frame = node != nullptr && node->first_child != nullptr ? node->first_child->next : nullptr;
    const frame_kind* kind = frame != nullptr ? frame_kind_of(frame_type_of(frame)) : nullptr;
    // Only a frame whose figure is plain sides counts as a plain frame.
    return {.plain_frame = kind != nullptr && kind->figure == frame_figure::sides};
}

ceq* ctempl_box::new_node(std::int32_t frame_type) {
    // An unknown frame type makes no node.
    if (frame_kind_of(frame_type) == nullptr) return nullptr;
    return with_children(ctempl_new_node(code), celem_box::new_node(0, 0), cvariable_box::new_node(frame_type));
}

std::span<const ctempl_child_slot> ctempl_box::child_slots() const { return k_box_and_symbol_slots; }

int ctempl_box::layout(ceqn* eqn, ceq* node) const {
    ceq* box = nullptr;
    ceq* frame = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 2, &box, &frame)) return 0;
    ctempl_setup_cell(eqn, node);
    // A symbol read from text that is no frame keeps its box.
    if (cvariable_element::of(frame) == &cvariable_box::instance) cvariable_box::instance.stretch(eqn, frame, box);
    // The frame's baseline and the content's meet on one line.
    if (frame->baseline > box->baseline)
        box->box.offset(0, frame->baseline - box->baseline);
    else
        frame->box.offset(0, box->baseline - frame->baseline);
    // Fitted only after the baseline offsets, since either child may just have moved down.
    ceq_fit_box_to_children(node);
    const cinfo_align* a = ctempl_align_of(node);
    // The baseline follows the content box and the alignment record's position, or position 0 when
    // the node has none.
    node->baseline = ctempl_aligned_baseline(node, box, a != nullptr ? a->position : 0);
    ceq_extent_from_children(node);
    return 0;
}

void ctempl_box::draw_under_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    ceq* box = nullptr;
    ceq* frame = nullptr;
    if (!get_template_boxes(node, 2, &box, &frame)) return;
    // Paints the frame's background under the children; a malformed node paints nothing.
    cvariable_box::fill_background(dc, painter, node, frame);
}

// --- ctempl_negate -------------------------------------------------------------------------------

const ctempl_negate ctempl_negate::instance;

bool ctempl_is_negation_line(std::int32_t code) {
    return std::find(std::begin(k_negation_lines), std::end(k_negation_lines), code) != std::end(k_negation_lines);
}

ceq* ctempl_negate::new_node(std::int32_t line_code) {
    // A code outside the seven lines, or a line the stretchy factory cannot make, gives null.
    if (!ctempl_is_negation_line(line_code)) return nullptr;
    ceq* line = cvariable_new_node(line_code);
    if (line == nullptr) return nullptr;
    return with_children(ctempl_new_node(code, false), celem_box::new_node(0, 0), line);
}

std::span<const ctempl_child_slot> ctempl_negate::child_slots() const { return k_box_and_symbol_slots; }

int ctempl_negate::layout(ceqn* eqn, ceq* node) const {
    ceq* box = nullptr;
    ceq* line = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 2, &box, &line)) return 0;
    ctempl_setup_cell(eqn, node);
    const negation_lengths n = negation_lengths_of(eqn, node, line);
    // The line is sized from the content's box as it stands when this runs, so the content is
    // never resized here.
    size_negation_line(n, box, line);
    const strike s = strike_of(line->subkind);
    // Strokes that span the box share its baseline: the higher of the two moves down.
    if (s == strike::across_and_down || s == strike::down) align_baselines(box, line);
    // Every known stroke is centred across the content. Only horizontal strokes are also centred
    // down, since the others are placed by baseline.
    if (s != strike::none) centre_across(box, line);
    if (s == strike::across) centre_down(box, line);
    // The stroke inks its whole box.
    line->extent.set(0, 0, line->box.width(), line->box.height());
    // The rounded thickness, at least 1, is stored on the line for drawing.
    cvariable_element::set_stroke_thickness(line, n.thickness);
    // The template's baseline is the content's, whatever the line's.
    ctempl_finish_layout(node, box->box.top + box->baseline);
    return 0;
}

// --- the single-box templates --------------------------------------------------------------------

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_single_box<Code>::child_slots() const {
    if constexpr (Code == ctempl_code_slot_symbol) {
        return k_symbol_slot;
    } else {
        return k_full_slot;
    }
}

template <ctempl_code Code>
int ctempl_single_box<Code>::layout(ceqn* eqn, ceq* node) const {
    ceq* box = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 1, &box)) return 0;
    ctempl_setup_cell(eqn, node);
    // The content box is not moved; the template only takes on its baseline.
    ctempl_finish_layout(node, box->box.top + box->baseline);
    return 0;
}

template class ctempl_single_box<ctempl_code_slot_full>;
template class ctempl_single_box<ctempl_code_slot_symbol>;
template class ctempl_single_box<ctempl_code_equation>;

const ctempl_slot_full ctempl_slot_full::instance;
const ctempl_slot_symbol ctempl_slot_symbol::instance;
const ctempl_equation ctempl_equation::instance;

ceq* ctempl_slot_full::new_node() {
    return with_children(ctempl_new_node(code, false), celem_box::new_node(0, 0), nullptr);
}

ceq* ctempl_slot_symbol::new_node() {
    // Subkind 4 and the symbol size level match k_symbol_slot's single box.
    return with_children(ctempl_new_node(code, false), celem_box::new_node(4, symbol_size_level(0)), nullptr);
}

ceq* ctempl_equation::new_node(ceq* nodes) {
    ceq* box = celem_box::new_node(0, 0);
    // The content takes the chain from ceq_first_sibling of the given node, so a node from the
    // middle of a chain still brings in the whole chain.
    if (nodes != nullptr) ceq_set_children(box, ceq_first_sibling(nodes));
    return with_children(ctempl_new_node(code, false), box, nullptr);
}
