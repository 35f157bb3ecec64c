// The box of a picture's painted pixels, for tests that compare painting with measurement.
#pragma once

#include "platform/draw/bitmap.h"
#include "platform/draw/pixel_rect.h"

namespace qv::test {

// Box of the pixels that are not white; empty when there are none.
qv::platform::pixel_rect ink_box(const qv::platform::bitmap& bm);

}  // namespace qv::test
