/*
 * Lays out, reads, writes and paints the horizontal fill. Layout gives it a zero-wide box scale /
 * 50 tall, with its baseline at the bottom. The reader keeps only the size level, and write emits
 * "\HF" and returns the next node. Draw paints an I-beam only when invisible_mark_rect yields a
 * rectangle.
 */
#include "layout/elements/spaces/elem_hfill.h"

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "layout/elements/spaces/invisible_element.h"

namespace {
// A fill is two points tall: scale / 50 layout units.
constexpr std::uint32_t k_scale_per_fill_height = 50;
}  // namespace

const celem_hfill celem_hfill::instance;

ceq* celem_hfill::new_node() { return ceq_new(ceq_kind_hfill, 0, 0); }

int celem_hfill::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    const int h = static_cast<int>(eqn->scale / k_scale_per_fill_height);
    node->box.set(0, 0, 0, h);
    // The extent equals the box, so no ink reaches past the zero width.
    node->extent = node->box;
    node->baseline = h;
    return 0;
}

ceq* celem_hfill::read_element(ceqn_import_mgr*, int level) const {
    ceq* node = new_node();
    node->size_level = level;
    return node;
}

// Changing the size level does nothing here and reports 0, so the fill keeps the level it was read
// with.
int celem_hfill::set_size_level(ceq*, int) const { return 0; }

ceq* celem_hfill::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) out->append("\\HF");
    return node->next;
}

void celem_hfill::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    myrect r;
    if (!invisible_mark_rect(dc, painter, node, r)) return;
    draw_ibeam_mark(dc, r);
}
