/*
 * Lays out, reads, writes and draws the fixed space, whose subkind is its width code. Reading
 * takes optional attributes and one code, which is checked before the node is made. Writing gives
 * back the "\SP(code)" form, and drawing shows a mark only while the painter draws invisible
 * marks.
 */
#include "layout/elements/spaces/elem_space.h"

#include "core/base/failure_codes.h"
#include "core/base/myclassarray.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/elements/spaces/invisible_element.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/system/system.h"

namespace {
constexpr float k_percent = 100.0f;
constexpr int k_marker_space = 0;
// The mark's height in pixels per whole 100 % of zoom.
constexpr std::uint32_t k_mark_height_per_zoom = 2;
}  // namespace

const celem_space celem_space::instance;

ceq* celem_space::new_node(int code) { return ceq_new(ceq_kind_space, code, 0); }

int celem_space::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    const invisible_measure m = measure_invisible(eqn, node);
    // The height is half the rounded ascent, but never less than one point. For example, with font
    // 20 and displacement 15, a = round(17) = 17 and half = 8, and with a point of 1.33 the height
    // is 8.
    const int a = qv::platform::round_to_int(m.font * (k_percent - m.displacement) / k_percent);
    const int half = a / 2;
    const int h = static_cast<float>(half) > m.point ? half : qv::platform::trunc_to_int(m.point);
    // Code 0 is one point wide; any other code takes the equation's dimension for that code at the
    // node's font size.
    const int w = node->subkind == k_marker_space
                      ? qv::platform::trunc_to_int(m.point)
                      : qv::platform::round_to_int(eqn->dimension(node->subkind, eqn->font_size_for_node(node)));
    node->box.set(0, 0, w, h);
    // The ink is the whole box, so the mark drawn from the extent spans the full width.
    node->extent = node->box;
    node->baseline = h;
    return 0;
}

ceq* celem_space::read_element(ceqn_import_mgr* reader, int level) const {
    if (reader == nullptr) return nullptr;
    ceq_attrib a;
    const ceqn_import_mgr::kept_list_use list(*reader);
    read_invisible_arguments(reader, a, CEQ_HAS_SIZE, list, 1);
    const std::int32_t code = invisible_int_argument(list.arguments(), 0);
    // Codes outside 0..29 fail here, so every node this reader makes has a code in range.
    if (code < 0 || code >= k_space_code_count) throw fail_malformed_qvf;
    ceq* node = new_node(code);
    reader->apply_attributes(node, a, level);
    return node;
}

int celem_space::set_size_level(ceq*, int) const { return 0; }

ceq* celem_space::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        out->append("\\SP(");
        out->append_uint(static_cast<unsigned>(node->subkind));
        out->append(")");
    }
    return node->next;
}

void celem_space::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    myrect r;
    if (!invisible_mark_rect(dc, painter, node, r)) return;
    // The mark's height grows in whole hundreds of zoom: scale 250 gives 250/100*2 = 4 pixels, and
    // any scale below 100 gives 0.
    const int t = static_cast<int>(painter->equation()->scale / 100u * k_mark_height_per_zoom);
    qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, k_mark_invisible_color});
    // A sized space gets an open bracket along its bottom, and the marker space gets a caret
    // peaking at its middle.
    if (node->subkind != k_marker_space) {
        const qv::platform::pixel_point u[] = {
            {r.left, r.bottom - t}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}};
        dc->polyline(u);
        dc->move_to({r.right - 1, r.bottom - t});
        dc->line_to({r.right - 1, r.bottom});
    } else {
        const int mid = (r.left + r.right) / 2;
        dc->move_to({mid, r.bottom - t});
        dc->line_to({r.left, r.bottom - 1});
        dc->move_to({mid, r.bottom - t});
        dc->line_to({r.right, r.bottom - 1});
    }
}
