/*
 * Helpers that the invisible elements share: a measure of the font they size with, reading of
 * attributes and arguments that turns token failures into malformed-text failures, the rectangle
 * for a mark, and an I-beam drawing. measure_invisible serves layout, and the other helpers serve
 * reading and drawing.
 */
#include "layout/elements/spaces/invisible_element.h"

#include "core/base/failure_codes.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/system/system.h"

namespace {
constexpr float k_percent = 100.0f;
}

invisible_measure measure_invisible(const ceqn* eqn, const ceq* node) {
    invisible_measure m;
    if (eqn == nullptr || node == nullptr) return m;
    auto* e = const_cast<ceqn*>(eqn);
    // A node with a parent measures with the parent's size index rather than its own.
    const ceq* sized = node->parent != nullptr ? node->parent : node;
    const cunit* size = e->size_unit(sized->size_index());
    const float base = e->base_size_pt();
    // With no size unit for that index, the base size is used unchanged.
    const float points = size != nullptr ? cunit_in_points(*size, base) : base;
    m.font = e->to_layout(points);
    m.displacement = e->spacings[spacing_baseline_displacement].value;
    m.point = e->to_layout(1.0f);
    // For example, with font 40 and displacement 15, the ascent is trunc(34) = 34 and the descent
    // is trunc(6) = 6.
    m.ascent = qv::platform::trunc_to_int(m.font * (k_percent - m.displacement) / k_percent);
    m.descent = qv::platform::trunc_to_int(m.font * m.displacement / k_percent);
    return m;
}

void read_invisible_arguments(ceqn_import_mgr* reader, ceq_attrib& attrib, std::uint32_t mask,
                              const ceqn_import_mgr::kept_list_use& list, std::uint32_t at_least) {
    try {
        reader->skip_blanks();
        // Attributes are read only when '[' comes next. After them must come at least at_least
        // parenthesised arguments, with a first one that is not blank.
        if (reader->peek() == '[') reader->read_attributes(attrib, mask);
        if (list.read('(', ')') < at_least) throw fail_malformed_qvf;
        if (at_least > 0 && ceqn_import_mgr::is_blank(*ceqn_import_mgr::arg(list.arguments(), 0))) {
            throw fail_malformed_qvf;
        }
    } catch (std::uint32_t failure) {
        // Only an unexpected token becomes the malformed failure; any other failure passes up
        // unchanged.
        throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
    }
}

std::int32_t invisible_int_argument(myclassarray<mystring>& list, std::uint32_t i) {
    try {
        return ceqn_import_mgr::int_arg(list, i);
    } catch (std::uint32_t failure) {
        throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
    }
}

bool invisible_mark_rect(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, myrect& out) {
    if (dc == nullptr || painter == nullptr || node == nullptr || painter->equation() == nullptr) return false;
    if (!painter->draws_invisible_marks()) return false;
    out = node->extent;
    // The extent is relative to the box's top-left corner, so this offset gives the mark's place
    // in the parent.
    out.offset(node->box.left, node->box.top);
    return true;
}

void draw_ibeam_mark(qv::platform::draw_context* dc, const myrect& r) {
    if (dc == nullptr) return;
    const int mid = (r.left + r.right) / 2;
    dc->move_to({r.left, r.top});
    dc->line_to({r.right, r.top});
    dc->move_to({mid, r.top});
    dc->line_to({mid, r.bottom});
    dc->move_to({r.left, r.bottom});
    dc->line_to({r.right, r.bottom});
}
