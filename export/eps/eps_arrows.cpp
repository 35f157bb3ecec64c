#include "export/eps/eps_arrows.h"

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "export/eps/eps_text.h"
#include "layout/stretchy/arrows/arrow_geometry.h"

void eps_draw_arrows(eps_writer_state& w, const epsf_t* first) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const ceq& n = *r->node;
        // The heads are scaled to the size level of the template that holds the arrow, and an
        // arrowhead record that cannot draw is replaced by the built-in head, as on the screen.
        const std::int32_t level = n.parent != nullptr ? n.parent->size_index() : n.size_index();
        for (const arrow_outline& outline : arrow_outlines(w.eqn, n.subkind, level, r->rect)) {
            if (outline.size() < 3) continue;
            w.out.append("newpath\r");
            for (std::size_t i = 0; i < outline.size(); ++i) {
                // The outline names pixels; the figure runs through their centres.
                eps_append_points_list(w.out, {outline[i].x + 0.5, outline[i].y + 0.5});
                w.out.append(i == 0 ? " moveto\r" : " lineto\r");
            }
            w.out.append("closepath fill\r");
        }
    }
}
