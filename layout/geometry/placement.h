#pragma once
// Placement rules that layouts share, named as a typesetter says them: set something on a line
// above or below another with a gap, centre it on a span or a point, hang a font cell on the math
// axis, put baselines on one line, and let a box take in what is set around it.
//
// Coordinates are layout units with y growing downwards. A node's `box` is its place in its
// parent, its `extent` (the ink) lies relative to the top-left corner of that box, and its
// `baseline` is measured down from the box's top. Halves truncate toward zero unless a rule says
// it rounds (v + 0.5 truncated, as painting rounds).

#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"

// Where a node's ink and baseline lie in its parent.
int ink_top(const ceq* node);
int ink_bottom(const ceq* node);
int baseline_y(const ceq* node);

// Moving a rectangle by one of its corners or its middle; its size stays.
void put_top_left_at(myrect& r, int left, int top);
void put_bottom_left_at(myrect& r, int left, int bottom);
void put_bottom_right_at(myrect& r, int right, int bottom);
// The middle of a rectangle, as (left + width / 2, top + height / 2).
mypoint middle_of(const myrect& r);
void put_middle_at(myrect& r, const mypoint& middle);

// The start of a length `size` centred on the span [start, start + span): the half of what is
// left over truncates, or rounds.
int centred_start(int start, int span, int size);
int centred_start_rounded(int start, int span, int size);

// Lines for the next thing set beside or over a rectangle with a gap between.
inline int line_above(const myrect& r, int gap) { return r.top - gap; }
inline int line_below(const myrect& r, int gap) { return r.bottom + gap; }
inline int line_left_of(const myrect& r, int gap) { return r.left - gap; }
inline int line_right_of(const myrect& r, int gap) { return r.right + gap; }

// The bottom for something set above ink: at least `gap` clear of the ink's top and at least
// `height` above the baseline, whichever is higher.
int bottom_above(int ink_top, int gap, int baseline, int height);
// The top for something set below ink: at least `gap` clear of the ink's bottom and at least
// `depth` below the baseline, whichever is lower.
int top_below(int ink_bottom, int gap, int baseline, int depth);

// The baseline that centres a font cell (its ascent over its descent) on the vertical middle of
// [top, bottom]: the math axis of that cell runs through the middle.
int axis_baseline(int top, int bottom, int ascent, int descent);

// Moves a node down (up, for a negative dy) or right (left) by so many layout units.
inline void move_down(ceq* node, int dy) { node->box.offset(0, dy); }
inline void move_right(ceq* node, int dx) { node->box.offset(dx, 0); }
// Moves a node horizontally so that its left edge lies at x.
void put_left_at(ceq* node, int x);
// Moves the siblings from first up to (not including) stop horizontally by dx; null stop: to the end.
void move_run_across(ceq* first, const ceq* stop, int dx);

// Moves a node vertically so that its baseline lies at y.
void put_baseline_at(ceq* node, int y);
// Puts two nodes on one baseline by moving the higher one down; answers that baseline.
int align_baselines(ceq* a, ceq* b);

// Lets a box take in another: all four sides, or only upwards and to the sides (what is set over
// or beside a node does not deepen it).
void extend_by(myrect& box, const myrect& other);
void extend_up_and_across(myrect& box, const myrect& other);
