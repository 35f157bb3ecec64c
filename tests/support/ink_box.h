// The box of a picture's painted pixels, for tests that compare painting with measurement, and
// copies of pictures for tests that compare one paint with another.
#pragma once

#include "platform/draw/bitmap.h"
#include "platform/draw/pixel_rect.h"

class ceqn_draw;

namespace qv::test {

// Box of the pixels that are not white; empty when there are none.
qv::platform::pixel_rect ink_box(const qv::platform::bitmap& bm);

// A picture of its own with the same pixels (bitmaps themselves only move).
qv::platform::bitmap copy_of(const qv::platform::bitmap& bm);

// A painter's previous picture once it has taken the places it is behind in from its work picture
// (ceqn_draw::previous_picture_behind): it must then be the work picture as the last paint left it.
qv::platform::bitmap previous_picture_caught_up(const ceqn_draw& painter);

}  // namespace qv::test
