// The box of a picture's painted pixels, for tests that compare painting with measurement, and
// copies of pictures for tests that compare one paint with another.
#pragma once

#include "platform/draw/bitmap.h"
#include "platform/draw/pixel_rect.h"

namespace qv::test {

// Box of the pixels that are not white; empty when there are none.
qv::platform::pixel_rect ink_box(const qv::platform::bitmap& bm);

// A picture of its own with the same pixels (bitmaps themselves only move).
qv::platform::bitmap copy_of(const qv::platform::bitmap& bm);

}  // namespace qv::test
