#include "layout/geometry/row_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/geometry/row_spacing.h"

namespace {

constexpr float percent = 100.0f;

// The row's default baseline (ascent) and descent at its font size, as reals.
struct row_metrics {
    float ascent;
    float descent;
};

row_metrics metrics_of(const ceqn* eqn, const ceq* box) {
    const float size = eqn->to_layout(eqn->font_size_pt_for_node(box));
    const float s = eqn->spacings[spacing_baseline_displacement].value;
    return {size * (percent - s) / percent, size * s / percent};
}

bool is_dirty(const ceq* n) { return !n->has_flag(CEQ_LAID_OUT) || n->has_flag(CEQ_NEEDS_LAYOUT); }
bool dirty_or_null(const ceq* n) { return n != nullptr && is_dirty(n); }

constexpr std::uint32_t placed_flags_clear = CEQ_FRESH | CEQ_NEEDS_LAYOUT;

// The row's ink grows by what each child adds to its parent's extent.
void add_child_ink(const ceq* c, myrect& ink) {
    const myrect r = ceq_child_extent_rect(c);
    ink.left = std::min(ink.left, r.left);
    ink.top = std::min(ink.top, r.top);
    ink.right = std::max(ink.right, r.right);
    ink.bottom = std::max(ink.bottom, r.bottom);
}

// An edge moved (past the int range it stops at its ends, as myrect::offset stops it). Children
// move either across or up and down: only the two edges that move are touched.
int moved_edge(int v, int dx) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} + dx, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}
void move_across(ceq* child, int dx) {
    child->box.left = moved_edge(child->box.left, dx);
    child->box.right = moved_edge(child->box.right, dx);
}

// Most children of a row laid out again stay where they were, across or up and down: those are
// left as they are. A row whose baseline moved moves them all, up or down only.
void place_vertically(ceq* child, int baseline) {
    if (const int dy = baseline - child->baseline - child->box.top; dy != 0) {
        child->box.top = moved_edge(child->box.top, dy);
        child->box.bottom = moved_edge(child->box.bottom, dy);
    }
}

// The first child of an incremental row before which every child keeps its advance, whatever the
// children from the first changed one on did: a child's advance reads the child, the siblings up to
// its right neighbour past any marks, and the sibling after that neighbour. Null when no child is
// that far from the change, or the row does not say where the change begins.
const ceq* end_of_unchanged_advances(const ceq* box) {
    const auto* record = dynamic_cast<const cinfo_box*>(box->info);
    const ceq* changed = record != nullptr ? record->first_dirty : nullptr;
    if (changed == nullptr || changed->parent != box || changed->previous == nullptr) return nullptr;
    // The furthest a neighbour may stand is two siblings before the change; children before the last
    // node at or before there that is not a mark have theirs no further.
    const ceq* end = changed->previous->previous;
    while (end != nullptr && ceqn_is_row_mark(end)) end = end->previous;
    if (end == nullptr) return nullptr;
    // The row's mark of where the change begins is only trusted as far as the children say so.
    for (const ceq* c = box->first_child; c != changed; c = c->next)
        if (is_dirty(c)) return nullptr;
    return end;
}

// Places the children (again): horizontally from the advances (worked out anew only where they
// can have changed when `incremental`), every one vertically on baseline t; the box's size, baseline
// and extent follow. The box's own baseline does not say where its children stand: a fence or bar
// around the row moves it to the row's middle after the row was placed. The box's own marks stay until its parent has
// placed it: the parent's row must know that the box changed.
void place_row(ceqn* eqn, ceq* box, int t, bool incremental) {
    int x = 0;
    int height = 0;
    // Empty, so that the first child's ink replaces it (a row placed here has children).
    myrect ink;
    ink.set(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
            std::numeric_limits<int>::min());
    ceq* c = box->first_child;
    // Unchanged children far enough before the change keep their advances (and, most often, their
    // places): the walk over them asks nothing of their neighbours.
    if (const ceq* end = incremental ? end_of_unchanged_advances(box) : nullptr; end != nullptr) {
        for (; c != end; c = c->next) {
            const int old_left = c->box.left;
            if (x != old_left) move_across(c, x - old_left);
            x = ceqn_clamp_coordinate(std::int64_t{x} + (std::int64_t{c->next->box.left} - old_left));
            place_vertically(c, t);
            height = std::max(height, c->box.bottom);
            add_child_ink(c, ink);
            c->flags = (c->flags & ~placed_flags_clear) | CEQ_LAID_OUT;
        }
    }
    bool previous_dirty = false;  // the marks are cleared as the walk goes on
    // Whether the child the walk is at is dirty: worked out a step ahead, as the next child's.
    bool dirty = is_dirty(c);
    for (; c != nullptr; c = c->next) {
        const int old_left = c->box.left;
        const ceq* next = c->next;
        const bool next_dirty = dirty_or_null(next);
        // The pair rules read the child, its left sibling, its right neighbour past any zero-width
        // marks and whether that neighbour is the last; a new mark right after the child has no
        // old place to measure from, and a mark passed over that changed may stand where a node
        // was taken out (the neighbour past the marks is then another one).
        bool recompute = !incremental || dirty || previous_dirty || next == nullptr || next_dirty;
        const ceq* right = next;
        while (!recompute && ceqn_is_row_mark(right)) {
            right = right->next;
            recompute = dirty_or_null(right);
        }
        if (!recompute) recompute = right == nullptr || dirty_or_null(right->next);
        if (x != old_left) move_across(c, x - old_left);
        // However many children there are, the row ends at the coordinate limit.
        x = ceqn_clamp_coordinate(std::int64_t{x} +
                                  (recompute ? ceqn_advance_in_row(eqn, c) : std::int64_t{next->box.left} - old_left));
        place_vertically(c, t);
        height = std::max(height, c->box.bottom);
        add_child_ink(c, ink);
        c->flags = (c->flags & ~placed_flags_clear) | CEQ_LAID_OUT;
        // A change before a run of zero-width marks reaches the node after them.
        previous_dirty = dirty || (previous_dirty && ceqn_is_row_mark(c));
        dirty = next_dirty;
    }
    if (box->info != nullptr) static_cast<cinfo_box*>(box->info)->first_dirty = nullptr;
    box->box.set(0, 0, std::max(x, 0), height);
    box->baseline = t;
    box->extent = ink;
    ceq_clamp_geometry(box);
}

int largest_baseline(const ceq* box, int default_baseline) {
    int t = default_baseline;
    for (const ceq* c = box->first_child; c != nullptr; c = c->next) t = std::max(t, c->baseline);
    return t;
}

}  // namespace

void ceqn_layout_empty_box(ceqn* eqn, ceq* box) {
    if (eqn == nullptr || box == nullptr) return;
    const row_metrics m = metrics_of(eqn, box);
    eqn->font_name_for_node(box, box->cell.name);
    box->cell.face = eqn->face_for_node(box);
    const float points = eqn->font_size_pt_for_node(box);
    if (points > 0) box->cell.size = points;
    box->cell.myfont::measure(static_cast<float>(eqn->scale));
    const int width = trunc_to_int(m.ascent * 0.5f);
    const int height = trunc_to_int(m.ascent + m.descent);
    box->box.set(0, 0, width, height);
    box->cell.box.set(0, trunc_to_int(-m.descent), width, trunc_to_int(m.ascent));
    box->extent.set(1, 0, width, height - 1);
    box->baseline = trunc_to_int(m.ascent);
}

void ceqn_layout_row(ceqn* eqn, ceq* box) {
    if (eqn == nullptr || box == nullptr || box->first_child == nullptr) return;
    const int default_baseline = trunc_to_int(metrics_of(eqn, box).ascent);
    const int t = largest_baseline(box, default_baseline);
    place_row(eqn, box, t, box->has_flag(CEQ_LAID_OUT));
}

void ceqn_layout_row_afresh(ceqn* eqn, ceq* box) {
    if (eqn == nullptr || box == nullptr || box->first_child == nullptr) return;
    const int t = largest_baseline(box, trunc_to_int(metrics_of(eqn, box).ascent));
    place_row(eqn, box, t, false);
}

void ceqn_layout_box(ceqn* eqn, ceq* box) {
    if (box == nullptr) return;
    if (box->first_child != nullptr) {
        ceqn_layout_row(eqn, box);
    } else {
        ceqn_layout_empty_box(eqn, box);
    }
}
