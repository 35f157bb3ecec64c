// Where a picture's drawing lies, in the layout every picture writer draws from (scale 3200): the
// root's position box and its ink, each enlarged by every nudged part, and the picture margins of
// the equation's settings. The EPS header and the SVG view box are made from these.
#pragma once

#include "core/base/myrect.h"

class ceqn;

// The four picture margins (spacings 57-60) in points; a percentage counts as that many points.
struct picture_margins {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};
picture_margins picture_margins_of(const ceqn& eqn);

// In layout units: `position` the root's position box and `ink` its ink (extent) placed at that
// position, both enlarged by the box of every nudged part; `all` the union of the two; `baseline`
// the root's baseline offset from its top.
struct picture_bounds {
    myrect position;
    myrect ink;
    myrect all;
    int baseline = 0;
};
picture_bounds picture_bounds_of(const ceqn& eqn);

// The smallest rectangle holding both (edges in stored order: left, top, right, bottom).
myrect rect_union(const myrect& a, const myrect& b);
