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

// An edge moved (past the int range it stops at its ends, as myrect::offset stops it), the test
// for the rare overflow off the common path. Children move either across or up and down: only the
// two edges that move are touched.
int moved_edge(int v, int dx) {
    int sum = 0;
    if (__builtin_add_overflow(v, dx, &sum)) [[unlikely]]
        return dx > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}

// The walk along a row's children: where the next child starts, and the row's height and ink so far.
class row_walk {
public:
    // Children go on baseline t, which the box's own baseline need not be: a fence or bar around the
    // row moves it to the row's middle after the row was placed.
    explicit row_walk(int t) : t_(t) {
        // Empty, so that the first child's ink replaces it (a row placed here has children).
        ink_.set(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::min());
    }

    // Puts child c where the walk stands, on the baseline, and steps on by c's advance: worked out
    // anew (with c in its new place) when `fresh`, else the distance from c's old place to its next
    // sibling's, which is no step at all for a child that stays. Most children of a row laid out
    // again stay where they were, across or up and down: those are left as they are.
    [[gnu::always_inline]] void place(ceqn* eqn, ceq* c, bool fresh) {
        const int old_left = c->box.left;
        // However many children there are, the row ends at the coordinate limit.
        if (x_ == old_left && !fresh) {
            // A child that stays steps to where its next sibling stands.
            x_ = ceqn_clamp_coordinate(c->next->box.left);
        } else {
            if (x_ != old_left) {
                c->box.left = moved_edge(old_left, x_ - old_left);
                c->box.right = moved_edge(c->box.right, x_ - old_left);
            }
            x_ = ceqn_clamp_coordinate(
                std::int64_t{x_} + (fresh ? ceqn_advance_in_row(eqn, c) : std::int64_t{c->next->box.left} - old_left));
        }
        if (const int dy = t_ - c->baseline - c->box.top; dy != 0) {
            c->box.top = moved_edge(c->box.top, dy);
            c->box.bottom = moved_edge(c->box.bottom, dy);
        }
        height_ = std::max(height_, c->box.bottom);
        // The row's ink grows by what each child adds to its parent's extent.
        const myrect r = ceq_child_extent_rect(c);
        ink_.left = std::min(ink_.left, r.left);
        ink_.top = std::min(ink_.top, r.top);
        ink_.right = std::max(ink_.right, r.right);
        ink_.bottom = std::max(ink_.bottom, r.bottom);
        c->flags = (c->flags & ~placed_flags_clear) | CEQ_LAID_OUT;
    }

    // The box takes the size, baseline and extent of what was placed. Its own marks stay until its
    // parent has placed it: the parent's row must know that the box changed.
    void finish(ceq* box) const {
        if (box->info != nullptr) static_cast<cinfo_box*>(box->info)->first_dirty = nullptr;
        box->box.set(0, 0, std::max(x_, 0), height_);
        box->baseline = t_;
        box->extent = ink_;
        ceq_clamp_geometry(box);
    }

private:
    int t_;
    int x_ = 0;
    int height_ = 0;
    myrect ink_;
};

// Whether a child's advance may have changed, asked of the children of a row laid out again in
// order, each before it is placed (placing clears its marks). The pair rules read the child, its
// left sibling, its right neighbour past any zero-width marks and whether that neighbour is the
// last; a new mark right after the child has no old place to measure from, and a mark passed over
// that changed may stand where a node was taken out (the neighbour past the marks is then another
// one).
class change_reach {
public:
    // The walk starts at `first`, with no changed child before it.
    explicit change_reach(const ceq* first) : dirty_(dirty_or_null(first)) {}

    bool reaches(const ceq* c) {
        const ceq* next = c->next;
        const bool next_dirty = dirty_or_null(next);
        bool reached = dirty_ || previous_dirty_ || next == nullptr || next_dirty;
        const ceq* right = next;
        while (!reached && ceqn_is_row_mark(right)) {
            right = right->next;
            reached = dirty_or_null(right);
        }
        if (!reached) reached = right == nullptr || dirty_or_null(right->next);
        // A change before a run of zero-width marks reaches the node after them.
        previous_dirty_ = dirty_ || (previous_dirty_ && ceqn_is_row_mark(c));
        // Worked out a step ahead, as the next child's.
        dirty_ = next_dirty;
        return reached;
    }

private:
    bool dirty_;
    bool previous_dirty_ = false;
};

// What one look along a row's children finds before any is placed: the baseline they go on (the
// largest of theirs and the row's own), and the first and last of them that changed.
struct row_survey {
    int baseline;
    const ceq* first_changed = nullptr;
    const ceq* last_changed = nullptr;
};

row_survey survey_row(const ceq* box, int default_baseline) {
    row_survey s{default_baseline};
    for (const ceq* c = box->first_child; c != nullptr; c = c->next) {
        s.baseline = std::max(s.baseline, c->baseline);
        if (is_dirty(c)) {
            if (s.first_changed == nullptr) s.first_changed = c;
            s.last_changed = c;
        }
    }
    return s;
}

// The first child before which every child keeps its advance, whatever the children from the first
// changed one on did: a child's advance reads the child, the siblings up to its right neighbour past
// any marks, and the sibling after that neighbour. The furthest a neighbour may stand is two
// siblings before the change; children before the last node at or before there that is not a mark
// have theirs no further. Null when no child is that far from the change.
const ceq* end_of_unchanged_advances(const ceq* first_changed) {
    if (first_changed == nullptr || first_changed->previous == nullptr) return nullptr;
    const ceq* end = first_changed->previous->previous;
    while (ceqn_is_row_mark(end)) end = end->previous;
    return end;
}

// The first child past every change: from there on a child keeps its advance when a node that is
// not a mark follows it. A change reaches past the marks after it to the node after them, whose
// advance is worked out anew. The row's first child when none changed.
const ceq* start_of_settled_children(const row_survey& s, const ceq* first) {
    if (s.last_changed == nullptr) return first;
    const ceq* c = s.last_changed->next;
    while (ceqn_is_row_mark(c)) c = c->next;
    return c != nullptr ? c->next : nullptr;
}

// Places the children (again) on the largest of their baselines and the row's default one:
// horizontally from the advances (worked out anew only where they can have changed when
// `incremental`); the box's size, baseline and extent follow.
void place_row(ceqn* eqn, ceq* box, int default_baseline, bool incremental) {
    const row_survey s = survey_row(box, default_baseline);
    row_walk walk(s.baseline);
    ceq* c = box->first_child;
    if (!incremental) {
        for (; c != nullptr; c = c->next) walk.place(eqn, c, true);
        walk.finish(box);
        return;
    }
    // Unchanged children far enough before the first change keep their advances (and, most often,
    // their places): the walk over them asks nothing of their neighbours.
    if (const ceq* end = end_of_unchanged_advances(s.first_changed); end != nullptr) {
        for (; c != end; c = c->next) walk.place(eqn, c, false);
    }
    change_reach reach(c);
    const ceq* settled = start_of_settled_children(s, box->first_child);
    for (; c != settled; c = c->next) walk.place(eqn, c, reach.reaches(c));
    // Past the last change only the last children and those before a mark ask their neighbours.
    for (; c != nullptr; c = c->next) {
        const ceq* next = c->next;
        walk.place(eqn, c, next == nullptr || ceqn_is_row_mark(next) ? reach.reaches(c) : false);
    }
    walk.finish(box);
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
    place_row(eqn, box, trunc_to_int(metrics_of(eqn, box).ascent), box->has_flag(CEQ_LAID_OUT));
}

void ceqn_layout_row_afresh(ceqn* eqn, ceq* box) {
    if (eqn == nullptr || box == nullptr || box->first_child == nullptr) return;
    place_row(eqn, box, trunc_to_int(metrics_of(eqn, box).ascent), false);
}

void ceqn_layout_box(ceqn* eqn, ceq* box) {
    if (box == nullptr) return;
    if (box->first_child != nullptr) {
        ceqn_layout_row(eqn, box);
    } else {
        ceqn_layout_empty_box(eqn, box);
    }
}
