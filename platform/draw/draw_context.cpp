/*
 * Records the point as the current position without drawing anything.
 */
#include "platform/draw/draw_context.h"

namespace qv::platform {

void draw_context::move_to(pixel_point p) { position_ = p; }

}  // namespace qv::platform
