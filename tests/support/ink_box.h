// The box of a picture's painted pixels, for tests that compare painting with measurement.
#pragma once

#include <algorithm>

#include "platform/draw/bitmap.h"
#include "platform/draw/pixel_rect.h"

namespace qv::test {

// Box of the pixels that are not white; empty when there are none.
inline qv::platform::pixel_rect ink_box(const qv::platform::bitmap& bm) {
  qv::platform::pixel_rect r{bm.width(), bm.height(), 0, 0};
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if (bm.pixel(x, y) != qv::platform::rgb_white) {
        r.left = std::min(r.left, x), r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
      }
  return r.is_empty() ? qv::platform::pixel_rect{} : r;
}

}  // namespace qv::test
