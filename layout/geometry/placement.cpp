/*
 * Small placement rules: where a node's ink and baseline lie in its parent, moving rectangles by a
 * corner or middle, centring on a span, choosing lines clear of ink, and merging boxes. Moves go
 * through offset, so sizes are kept.
 */
#include "layout/geometry/placement.h"

#include <algorithm>

#include "platform/system/system.h"

int ink_top(const ceq* node) { return node->box.top + node->extent.top; }
int ink_bottom(const ceq* node) { return node->box.top + node->extent.bottom; }
int baseline_y(const ceq* node) { return node->box.top + node->baseline; }

void put_top_left_at(myrect& r, int left, int top) { r.offset(left - r.left, top - r.top); }
void put_bottom_left_at(myrect& r, int left, int bottom) { put_top_left_at(r, left, bottom - r.height()); }
void put_bottom_right_at(myrect& r, int right, int bottom) {
    put_top_left_at(r, right - r.width(), bottom - r.height());
}

mypoint middle_of(const myrect& r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }

void put_middle_at(myrect& r, const mypoint& middle) {
    put_top_left_at(r, middle.x - r.width() / 2, middle.y - r.height() / 2);
}

// For example, with span 10 and size 3, the truncated form gives start + 3 and the rounded form
// gives start + 4 from 3.5. A negative leftover truncates toward zero.
int centred_start(int start, int span, int size) { return start + (span - size) / 2; }

int centred_start_rounded(int start, int span, int size) {
    return start + qv::platform::round_to_int(static_cast<float>(span - size) * 0.5f);
}

// With y growing downward, min picks the higher of the two lines.
int bottom_above(int ink_top, int gap, int baseline, int height) { return std::min(ink_top - gap, baseline - height); }

int top_below(int ink_bottom, int gap, int baseline, int depth) { return std::max(ink_bottom + gap, baseline + depth); }

// For example, with top 0, bottom 20, ascent 14 and descent 6, the baseline is 10 - 10 + 14 = 14,
// and the cell's middle lies at 10.
int axis_baseline(int top, int bottom, int ascent, int descent) {
    return (top + bottom) / 2 - (ascent + descent) / 2 + ascent;
}

void put_left_at(ceq* node, int x) { node->box.offset(x - node->box.left, 0); }

void move_run_across(ceq* first, const ceq* stop, int dx) {
    for (ceq* n = first; n != nullptr && n != stop; n = n->next) n->box.offset(dx, 0);
}

void put_baseline_at(ceq* node, int y) { node->box.offset(0, y - baseline_y(node)); }

int align_baselines(ceq* a, ceq* b) {
    // The larger y is the lower baseline, so only the higher node moves down.
    const int y = std::max(baseline_y(a), baseline_y(b));
    put_baseline_at(a, y);
    put_baseline_at(b, y);
    return y;
}

void extend_by(myrect& box, const myrect& other) {
    extend_up_and_across(box, other);
    // Sides only ever grow; extend_by also lets the bottom grow.
    box.bottom = std::max(box.bottom, other.bottom);
}

void extend_up_and_across(myrect& box, const myrect& other) {
    box.left = std::min(box.left, other.left);
    box.top = std::min(box.top, other.top);
    box.right = std::max(box.right, other.right);
}
