#include "platform/draw/draw_context.h"

#include <utility>

namespace qv::platform {

pen draw_context::select_pen(const pen& p) { return std::exchange(pen_, p); }

brush draw_context::select_brush(const brush& b) { return std::exchange(brush_, b); }

rop2 draw_context::set_rop2(rop2 mode) { return std::exchange(rop_, mode); }

rgb_color draw_context::set_text_color(rgb_color c) { return std::exchange(text_color_, c); }

pixel_point draw_context::set_window_origin(pixel_point origin) { return std::exchange(origin_, origin); }

void draw_context::move_to(pixel_point p) { position_ = p; }

}  // namespace qv::platform
