/*
 * Lays out, reads, writes and paints the alignment mark. Layout gives it a zero-wide box scale /
 * 50 tall, with its ink reaching scale / 100 to either side. Write emits "&" and hands back the
 * next node, so the writer can walk on along the row. Draw paints a grey triangle, but only when
 * invisible_mark_rect yields a rectangle.
 */
#include "layout/elements/spaces/elem_alignmark.h"

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "layout/elements/spaces/invisible_element.h"
#include "layout/glyphs/glyph_painter.h"

namespace {
// The mark is two points high and two points wide in ink: scale / 50 and scale / 100 either side.
constexpr std::uint32_t k_scale_per_height = 50;
constexpr std::uint32_t k_scale_per_half_width = 100;
}  // namespace

const celem_align celem_align::instance;

ceq* celem_align::new_node() { return ceq_new(ceq_kind_align, 0, 0); }

int celem_align::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    // With scale 1000, h is 20 and half is 10, so the box is 0 wide and 20 tall while the extent
    // spans -10 to 10.
    const int h = static_cast<int>(eqn->scale / k_scale_per_height);
    const int half = static_cast<int>(eqn->scale / k_scale_per_half_width);
    node->box.set(0, 0, 0, h);
    node->extent.set(-half, 0, half, h);
    // The baseline sits at the box's bottom, so the whole mark stands above the row's baseline.
    node->baseline = h;
    return 0;
}

ceq* celem_align::read_element(ceqn_import_mgr*, int level) const {
    ceq* node = new_node();
    node->size_level = level;
    return node;
}

ceq* celem_align::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) out->append("&");
    return node->next;
}

void celem_align::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    myrect r;
    if (!invisible_mark_rect(dc, painter, node, r)) return;
    const int h = static_cast<int>(painter->equation()->scale / k_scale_per_height);
    qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, k_mark_invisible_color});
    // The fourth point repeats the first to close the outline. The apex sits h above the
    // rectangle's bottom, at mid-width.
    const qv::platform::pixel_point triangle[] = {
        {r.left, r.bottom}, {r.right, r.bottom}, {(r.left + r.right) / 2, r.bottom - h}, {r.left, r.bottom}};
    dc->polyline(triangle);
}
