/*
 * Lays out an equation box: a box with children becomes a row whose children sit left to right on
 * one shared baseline, and a childless box gets a placeholder size from its font. ceqn_layout_box
 * picks between the two cases. ceqn_layout_row does a full pass while the box lacks CEQ_LAID_OUT
 * and an incremental pass once it has it, reusing the advances and vertical places of children
 * whose flags show no change. Both passes end in finish_row, which clears the children's marks, so
 * a child's flags must be current when its row is laid out.
 */
#include "layout/row_layout.h"

#include <algorithm>

#include "core/ceqn.h"
#include "core/ceqn_layout.h"
#include "layout/row_spacing.h"

namespace {

// Index into the equation's spacing table whose value, read as a percentage, splits the font size
// between descent and ascent.
constexpr int spacing_baseline_displacement = 98;
constexpr float percent = 100.0f;

// The row's default baseline (ascent) and descent at its font size, as reals.
struct row_metrics {
    float ascent;
    float descent;
};

// Splits the node's font size, in layout units, by the percentage s: with size 20 and s 25 the
// ascent is 15 and the descent 5.
row_metrics metrics_of(const ceqn* eqn, const ceq* box) {
    const float size = eqn->to_layout(eqn->font_size_pt_for_node(box));
    const float s = eqn->spacings[spacing_baseline_displacement].value;
    return {size * (percent - s) / percent, size * s / percent};
}

// A node needs work if it was never laid out or was marked for layout since.
bool is_dirty(const ceq* n) { return !n->has_flag(CEQ_LAID_OUT) || n->has_flag(CEQ_NEEDS_LAYOUT); }
// A missing neighbour counts as clean here; advance_may_change treats a missing right neighbour
// separately and forces a recompute.
bool dirty_or_null(const ceq* n) { return n != nullptr && is_dirty(n); }

// Whether a child's advance can have changed: the pair rules read the child, its neighbours and
// whether its right neighbour is the last of the row.
bool advance_may_change(const ceq* n) {
    if (is_dirty(n) || dirty_or_null(n->previous)) return true;
    const ceq* next = n->next;
    // A null next makes this true, so incremental_row never reads the next child's position for
    // the row's last child.
    return next == nullptr || is_dirty(next) || dirty_or_null(next->next);
}

// Shifts the child so its own baseline, measured from its top, falls on the row baseline: with row
// baseline 15 and child baseline 10 the child's top ends at 5.
void place_vertically(ceq* child, int baseline) { child->box.offset(0, baseline - child->baseline - child->box.top); }

void finish_row(ceq* box, int x, int height, int baseline) {
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        c->set_flag(CEQ_FRESH | CEQ_NEEDS_LAYOUT, false);
        c->set_flag(CEQ_LAID_OUT, true);
    }
    // The box's own marks stay until its parent has placed it: the parent's row must know that
    // the box changed.
    if (auto* record = dynamic_cast<cinfo_box*>(box->info)) record->first_dirty = nullptr;
    box->box.set(0, 0, std::max(x, 0), height);
    box->baseline = baseline;
    ceq_extent_from_children(box);
}

void full_row(ceqn* eqn, ceq* box, int default_baseline) {
    // The row baseline is the deepest of the font's default and every child's own baseline.
    int t = default_baseline;
    for (const ceq* c = box->first_child; c != nullptr; c = c->next) t = std::max(t, c->baseline);
    int x = 0;
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        // Children are moved, not rebuilt; each lands where the sum of the earlier advances puts
        // it.
        c->box.offset(x - c->box.left, 0);
        x += ceqn_advance_in_row(eqn, c);
    }
    int height = 0;
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        place_vertically(c, t);
        height = std::max(height, c->box.bottom);
    }
    finish_row(box, x, height, t);
}

void incremental_row(ceqn* eqn, ceq* box, int default_baseline) {
    int t = default_baseline;
    for (const ceq* c = box->first_child; c != nullptr; c = c->next) t = std::max(t, c->baseline);
    // A changed row baseline forces every child to be placed again vertically, not just the dirty
    // ones.
    const bool baseline_moved = t != box->baseline;

    // Horizontal: untouched children keep their distance to the next one; only advances that can
    // have changed are worked out again.
    int x = 0;
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        const int old_left = c->box.left;
        const bool recompute = advance_may_change(c);
        c->box.offset(x - old_left, 0);
        // For a reused advance the next child has not been moved yet, so the difference of the two
        // old lefts is the previous advance.
        x += recompute ? ceqn_advance_in_row(eqn, c) : c->next->box.left - old_left;
    }
    int height = 0;
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        if (baseline_moved || is_dirty(c)) place_vertically(c, t);
        height = std::max(height, c->box.bottom);
    }
    finish_row(box, x, height, t);
}

}  // namespace

// Gives a childless box a placeholder: the cell takes the node's font name, face and, when
// positive, size, and is measured at the equation's scale. The box is half the ascent wide and
// ascent plus descent tall, with the baseline at the ascent; ascent 15 and descent 5 give a 7 by
// 20 box with baseline 15.
void ceqn_layout_empty_box(ceqn* eqn, ceq* box) {
    if (eqn == nullptr || box == nullptr) return;
    const row_metrics m = metrics_of(eqn, box);
    eqn->font_name_for_node(box, box->cell.name);
    box->cell.face = eqn->face_for_node(box);
    const float points = eqn->font_size_pt_for_node(box);
    if (points > 0) box->cell.size = points;
    box->cell.myfont::measure(static_cast<float>(eqn->scale));
    const int width = static_cast<int>(m.ascent * 0.5f);
    const int height = static_cast<int>(m.ascent + m.descent);
    box->box.set(0, 0, width, height);
    box->cell.box.set(0, static_cast<int>(-m.descent), width, static_cast<int>(m.ascent));
    box->extent.set(1, 0, width, height - 1);
    box->baseline = static_cast<int>(m.ascent);
}

void ceqn_layout_row(ceqn* eqn, ceq* box) {
    // A childless box is left untouched here; ceqn_layout_box sends such boxes to
    // ceqn_layout_empty_box instead.
    if (eqn == nullptr || box == nullptr || box->first_child == nullptr) return;
    const int default_baseline = static_cast<int>(metrics_of(eqn, box).ascent);
    // A box laid out before gets the incremental pass, which relies on its children's previous
    // positions.
    if (box->has_flag(CEQ_LAID_OUT)) {
        incremental_row(eqn, box, default_baseline);
    } else {
        full_row(eqn, box, default_baseline);
    }
}

void ceqn_layout_box(ceqn* eqn, ceq* box) {
    if (box == nullptr) return;
    if (box->first_child != nullptr) {
        ceqn_layout_row(eqn, box);
    } else {
        ceqn_layout_empty_box(eqn, box);
    }
}
