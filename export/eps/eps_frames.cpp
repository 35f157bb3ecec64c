/*
 * Writes the frame outlines and filled frame backgrounds of box templates as EPS paths, using the
 * figures frame_draw computes for the screen. Each record in a chain is drawn on its own, and an
 * empty figure writes nothing.
 */
#include "export/eps/eps_frames.h"

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "export/eps/eps_color.h"
#include "export/eps/eps_text.h"
#include "layout/stretchy/frames/frame_draw.h"
#include "platform/draw/draw_path.h"

namespace {

// The path stroked as the screen strokes it, with round ends and joins.
void append_stroke(eps_writer_state& w, double width) {
    // Kept inside gsave/grestore so the cap, join and width do not carry over to later strokes.
    w.out.append("gsave 1 setlinecap 1 setlinejoin ");
    eps_append_points(w.out, width);
    w.out.append(" setlinewidth stroke grestore\r");
}

}  // namespace

void eps_draw_box(eps_writer_state& w, const epsf_t* first) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const frame_figure_path figure = frame_outline_figure(w.eqn, r->node, r->rect);
        if (figure.path.is_empty()) continue;
        eps_append_path(w.out, figure.path);
        // A banded figure is filled as it stands; any other figure is stroked at its width.
        if (figure.bands)
            w.out.append("fill\r");
        else
            append_stroke(w, figure.width);
    }
}

void eps_write_box_background(eps_writer_state& w, const epsf_t* first) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const ceq* content = r->node->first_child;
        // The frame is the content node's next sibling. An entry that lacks either node is
        // skipped, as is one whose back_color is 0 or 1.
        const ceq* frame = content != nullptr ? content->next : nullptr;
        if (frame == nullptr || static_cast<std::uint32_t>(frame->back_color) <= 1) continue;
        // The frame's box is relative to its template's.
        myrect box = frame->box;
        box.offset(r->rect.left, r->rect.top);
        const frame_fill_path fill = frame_fill_figure(w.eqn, frame, box, r->rect);
        if (fill.path.is_empty()) continue;
        // The fill keeps the colour of what follows unchanged.
        w.out.append("gsave  %%%% \r");
        eps_write_color(w, frame->back_color, 0);
        eps_append_path(w.out, fill.path);
        // With an outline, the fill runs inside its own gsave so the same path is still there for
        // the stroke.
        if (fill.outline > 0) {
            w.out.append("gsave fill grestore\r");
            append_stroke(w, fill.outline);
        } else {
            w.out.append("fill\r");
        }
        w.out.append("grestore\r");
    }
}
