#include "layout/stretchy/cvariable_box.h"

#include "core/model/ceq_info.h"
#include "layout/paint/ceqn_draw.h"

const cvariable_box cvariable_box::instance;

void cvariable_box::fill_background(qv::platform::draw_context* dc, ceqn_draw* painter, ceqn_editor*, ceq* box_template,
                                    ceq* frame) {
    if (dc == nullptr || painter == nullptr || box_template == nullptr || frame == nullptr) return;
    if (static_cast<std::uint32_t>(frame->back_color) <= 1) return;
    qv::platform::rgb_color color;
    if (!ceqn_paint_color(painter->equation(), frame->back_color, color)) return;
    // The frame's box is relative to the template's, which the walkers have made absolute.
    myrect inside = frame->box;
    inside.offset(box_template->box.left, box_template->box.top);
    dc->fill_rect(to_pixel_rect(inside).normalized(), qv::platform::brush{qv::platform::brush_style::solid, color});
}
