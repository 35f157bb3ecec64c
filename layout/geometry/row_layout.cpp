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

row_metrics metrics_at(const ceqn* eqn, float points) {
    const float size = eqn->to_layout(points);
    const float s = eqn->spacings[spacing_baseline_displacement].value;
    return {size * (percent - s) / percent, size * s / percent};
}

row_metrics metrics_of(const ceqn* eqn, const ceq* box) { return metrics_at(eqn, eqn->font_size_pt_for_node(box)); }

// Not laid out, or laid out and marked to be laid out again.
bool is_dirty(const ceq* n) { return (n->flags & (CEQ_LAID_OUT | CEQ_NEEDS_LAYOUT)) != CEQ_LAID_OUT; }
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

    // Puts child c where the walk stands, on the baseline, and steps on by c's advance worked out
    // anew (with c in its new place).
    void place_afresh(ceqn* eqn, ceq* c) {
        const int old_left = c->box.left;
        if (x_ != old_left) {
            c->box.left = moved_edge(old_left, x_ - old_left);
            c->box.right = moved_edge(c->box.right, x_ - old_left);
        }
        x_ = ceqn_clamp_coordinate(std::int64_t{x_} + ceqn_advance_in_row(eqn, c));
        settle(c);
        c->flags = (c->flags & ~placed_flags_clear) | CEQ_LAID_OUT;
    }

    // Puts the children from c up to `stop` (each with a next sibling) where the walk stands, each
    // stepping on by the distance from its old place to its next sibling's: the advances they had.
    // Most of them stay, or all move by the same distance across and up or down: the loop asks
    // nothing of them but their places, once for each of the children of a long row.
    template <bool note_baselines = false>
    void place_keeping_advances(ceq* c, const ceq* stop) {
        // A copy of the walk no one else sees, which the compiler keeps in registers.
        row_walk w = *this;
        while (c != stop) {
            // Where c stands and where it goes, across and up or down: the children after it that
            // stood as it did move as it does.
            const int dx = w.x_ - c->box.left;
            const int dy = w.t_ - c->baseline - c->box.top;
            if (dx == 0 && dy == 0) {
                c = w.move_alike<false, false, note_baselines>(c, stop, dx, dy);
            } else if (dx == 0) {
                c = w.move_alike<false, true, note_baselines>(c, stop, dx, dy);
            } else if (dy == 0) {
                c = w.move_alike<true, false, note_baselines>(c, stop, dx, dy);
            } else {
                c = w.move_alike<true, true, note_baselines>(c, stop, dx, dy);
            }
        }
        *this = w;
    }

    // The children from `first` up to `stop`, placed by this walk on its baseline, go onto
    // baseline t instead: each moves up or down by the difference, and the row's height and ink
    // are taken anew from them (they are the first children of the row).
    void move_onto(int t, ceq* first, const ceq* stop) {
        row_walk w(t);
        w.x_ = x_;
        const int dy = t - t_;
        for (ceq* c = first; c != stop; c = c->next) {
            c->box.top = moved_edge(c->box.top, dy);
            c->box.bottom = moved_edge(c->box.bottom, dy);
            w.height_ = std::max(w.height_, c->box.bottom);
            w.add_ink(c);
        }
        *this = w;
    }

    // The largest baseline among the children placed by place_keeping_advances<true>.
    int noted_baseline() const { return baselines_; }

    // Either of the two by `fresh`.
    void place(ceqn* eqn, ceq* c, bool fresh) {
        if (fresh) {
            place_afresh(eqn, c);
        } else {
            place_keeping_advances(c, c->next);
        }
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
    // Puts c (placed across) on the baseline and adds it to the row's height and ink.
    [[gnu::always_inline]] void settle(ceq* c) {
        if (const int dy = t_ - c->baseline - c->box.top; dy != 0) {
            c->box.top = moved_edge(c->box.top, dy);
            c->box.bottom = moved_edge(c->box.bottom, dy);
        }
        height_ = std::max(height_, c->box.bottom);
        add_ink(c);
    }

    // Moves c and the children after it (up to `stop`) that stand where c does on the walk, across
    // by dx and down by dy, and returns the first child that does not (or `stop`). A child stands
    // alike when it sits on the same old baseline and the walk reaches it as it reached c, within
    // the coordinate limit where the walk stops.
    template <bool across, bool down, bool note_baselines>
    [[gnu::always_inline]] ceq* move_alike(ceq* c, const ceq* stop, int dx, int dy) {
        // The old baseline c sat on (t less dy): the children after it that sat there too move as c.
        const int stood = c->box.top + c->baseline;
        for (;;) {
            if constexpr (note_baselines) baselines_ = std::max(baselines_, c->baseline);
            if constexpr (across) {
                c->box.left += dx;  // where the walk stands: within the limit
                c->box.right = moved_edge(c->box.right, dx);
            }
            if constexpr (down) {
                // t less c's baseline, worked out where c was asked whether it stood alike.
                c->box.top += dy;
                c->box.bottom = moved_edge(c->box.bottom, dy);
            }
            height_ = std::max(height_, c->box.bottom);
            add_ink(c);
            // A child keeps its advance only when it did not change: it was laid out and needs no
            // layout, and only its first-layout mark may be left to clear.
            c->flags &= ~CEQ_FRESH;
            // The walk steps to where c's next sibling stood, moved as c was.
            c = c->next;
            const std::int64_t next_x = std::int64_t{c->box.left} + dx;
            if (c == stop || c->box.top + c->baseline != stood || next_x < -ceqn_coordinate_limit ||
                next_x > ceqn_coordinate_limit) {
                x_ = ceqn_clamp_coordinate(next_x);
                return c;
            }
        }
    }

    // The row's ink grows by what each child adds to its parent's extent.
    [[gnu::always_inline]] void add_ink(const ceq* c) {
        const myrect r = ceq_child_extent_rect(c);
        ink_.left = std::min(ink_.left, r.left);
        ink_.top = std::min(ink_.top, r.top);
        ink_.right = std::max(ink_.right, r.right);
        ink_.bottom = std::max(ink_.bottom, r.bottom);
    }

    int t_;
    int x_ = 0;
    int height_ = 0;
    int baselines_ = std::numeric_limits<int>::min();
    myrect ink_;
};

// Whether a child's advance may have changed, asked of the children of a row laid out again in
// order, each before it is placed (placing clears its marks). The pair rules read the child, its
// left sibling, its right neighbour past any zero-width marks and whether that neighbour is the
// last; a new mark right after the child has no old place to measure from, and a mark passed over
// that changed may stand where a node was taken out (the neighbour past the marks is then another
// one). A neighbour followed by changed children is the last neither before nor after the change
// when an unchanged child stands after the last change: unchanged children keep their order, so
// that one followed the neighbour before too.
class change_reach {
public:
    // The walk starts at `first`, with no changed child before it; `unchanged_after` says whether a
    // child that did not change follows the row's last change.
    change_reach(const ceq* first, bool unchanged_after)
        : dirty_(dirty_or_null(first)), unchanged_after_(unchanged_after) {}

    bool reaches(const ceq* c) {
        const ceq* next = c->next;
        const bool next_dirty = dirty_or_null(next);
        bool reached = dirty_ || previous_dirty_ || next == nullptr || next_dirty;
        const ceq* right = next;
        while (!reached && ceqn_is_row_mark(right)) {
            right = right->next;
            reached = dirty_or_null(right);
        }
        if (!reached) reached = right == nullptr || (!unchanged_after_ && dirty_or_null(right->next));
        // A change before a run of zero-width marks reaches the node after them.
        previous_dirty_ = dirty_ || (previous_dirty_ && ceqn_is_row_mark(c));
        // Worked out a step ahead, as the next child's.
        dirty_ = next_dirty;
        return reached;
    }

private:
    bool dirty_;
    bool unchanged_after_;
    bool previous_dirty_ = false;
};

// What one look along a row's children finds before any is placed: the baseline they go on (the
// largest of theirs and the row's own), the first and last of them that changed, and the last.
struct row_survey {
    int baseline;
    ceq* first_changed = nullptr;
    ceq* last_changed = nullptr;
    ceq* last = nullptr;
};

// The look from child `from` to the row's end.
row_survey survey_row(ceq* from, int default_baseline) {
    row_survey s{default_baseline};
    for (ceq* c = from; c != nullptr; c = c->next) {
        s.baseline = std::max(s.baseline, c->baseline);
        if (is_dirty(c)) {
            if (s.first_changed == nullptr) s.first_changed = c;
            s.last_changed = c;
        }
        s.last = c;
    }
    return s;
}

// The look from child `from` on as the layout pass noted it when it has (the pass looked along
// the same children just before), else as survey_row takes it.
row_survey look_from(const ceq* box, ceq* from, int default_baseline) {
    ceqn_row_look look;
    if (!ceqn_take_row_look(box, from, look)) return survey_row(from, default_baseline);
    return {std::max(default_baseline, look.baseline), look.first_changed, look.last_changed, look.last};
}

// The largest of `baseline` and the baselines of the children from `c` up to the first of `stop`
// and `other_stop`.
int largest_baseline(int baseline, const ceq* c, const ceq* stop, const ceq* other_stop) {
    for (; c != stop && c != other_stop; c = c->next) baseline = std::max(baseline, c->baseline);
    return baseline;
}

// The child from which a row laid out before may have changed: the one its record notes as the
// first marked since the row was placed (the layout pass lays out none before it, so those stand
// as they were), or the first child when the note is lost.
ceq* first_noted_change(const ceq* box) {
    const auto* record = static_cast<const cinfo_box*>(box->info);  // a box's record, or none
    ceq* noted = record != nullptr ? record->first_dirty : nullptr;
    return noted != nullptr && noted->parent == box ? noted : box->first_child;
}

// The first child before which every child keeps its advance, whatever the children from the first
// changed one on did: a child's advance reads the child, the siblings up to its right neighbour past
// any marks, and the sibling after that neighbour. The furthest a neighbour may stand is two
// siblings before the change; children before the last node at or before there that is not a mark
// have theirs no further. Null when no child is that far from the change.
ceq* end_of_unchanged_advances(const ceq* first_changed) {
    if (first_changed == nullptr || first_changed->previous == nullptr) return nullptr;
    ceq* end = first_changed->previous->previous;
    while (ceqn_is_row_mark(end)) end = end->previous;
    return end;
}

// The first child past every change: from there on a child keeps its advance when a node that is
// not a mark follows it. A change reaches past the marks after it to the node after them, whose
// advance is worked out anew. The row's first child when none changed.
ceq* start_of_settled_children(const row_survey& s, ceq* first) {
    if (s.last_changed == nullptr) return first;
    ceq* c = s.last_changed->next;
    while (ceqn_is_row_mark(c)) c = c->next;
    return c != nullptr ? c->next : nullptr;
}

// The first of the settled children whose advance is worked out anew: the row's last node that is
// not a mark, whose spacing reads that no node follows, and the marks after it (the first settled
// child when that node stands before it).
ceq* start_of_row_end(const row_survey& s, ceq* settled) {
    ceq* end = s.last;
    while (ceqn_is_row_mark(end)) end = end->previous;
    // Every settled child stands after the node that is not a mark before it.
    return end == nullptr || end == settled->previous ? settled : end;
}

// Places the children from c on (the walk has placed those before): from their advances, worked
// out anew only where they can have changed; the box's size, baseline and extent follow.
void place_from(ceqn* eqn, ceq* box, row_walk& walk, ceq* c, const row_survey& s) {
    change_reach reach(c, s.last_changed != s.last);
    ceq* settled = start_of_settled_children(s, box->first_child);
    for (; c != settled; c = c->next) walk.place(eqn, c, reach.reaches(c));
    // Past the last change a child keeps its advance unless nothing but marks follows it: its
    // spacing reads that it ends the row.
    if (c != nullptr) {
        ceq* row_end = start_of_row_end(s, c);
        walk.place_keeping_advances(c, row_end);
        for (c = row_end; c != nullptr; c = c->next) walk.place_afresh(eqn, c);
    }
    walk.finish(box);
}

// Places the children (again) on the largest of their baselines and the row's default one:
// horizontally from the advances (worked out anew only where they can have changed when
// `incremental`); the box's size, baseline and extent follow.
void place_row(ceqn* eqn, ceq* box, int default_baseline, bool incremental) {
    ceq* first = box->first_child;
    if (!incremental) {
        row_walk walk(survey_row(first, default_baseline).baseline);
        for (ceq* c = first; c != nullptr; c = c->next) walk.place_afresh(eqn, c);
        walk.finish(box);
        return;
    }
    // Only the children from the noted change on are looked at before any is placed.
    ceq* noted = first_noted_change(box);
    row_survey s = look_from(box, noted, default_baseline);
    // Unchanged children far enough before the first change keep their advances (and, most often,
    // their places): the walk over them asks nothing of their neighbours.
    ceq* end = end_of_unchanged_advances(s.first_changed);
    if (end == nullptr) {
        row_walk walk(largest_baseline(s.baseline, first, noted, nullptr));
        place_from(eqn, box, walk, first, s);
        return;
    }
    // Those children come before the note (or are among the children looked at), and their
    // baselines are read as they are placed: they go first on the baseline they stood on, or on the
    // one of the children looked at when that is larger, and are moved onto the largest of all when
    // it is another (the row's tallest child before the change went or shrank).
    s.baseline = largest_baseline(s.baseline, end, noted, s.first_changed);
    const int stood = ceqn_clamp_coordinate(std::int64_t{first->box.top} + first->baseline);
    const int guess = std::max(s.baseline, stood);
    row_walk walk(guess);
    walk.place_keeping_advances<true>(first, end);
    if (const int t = std::max(s.baseline, walk.noted_baseline()); t != guess) walk.move_onto(t, first, end);
    place_from(eqn, box, walk, end, s);
}

}  // namespace

void ceqn_layout_empty_box(ceqn* eqn, ceq* box) {
    if (eqn == nullptr || box == nullptr) return;
    const float points = eqn->font_size_pt_for_node(box);
    const row_metrics m = metrics_at(eqn, points);
    eqn->font_name_for_node(box, box->cell.name);
    box->cell.face = eqn->face_for_node(box);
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
