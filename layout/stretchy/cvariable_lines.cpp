#include "layout/stretchy/cvariable_lines.h"

#include <algorithm>
#include <array>

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

// The gap between the strokes of a double or triple line: one point of the equation.
float stroke_gap(const ceqn* eqn) { return eqn->to_layout(1.0f); }

}  // namespace

const cvariable_hline* cvariable_hline::of(const ceq* node) {
    // The line class of each code, cast once: a fraction asks it of its bar at every layout.
    static const auto lines = [] {
        std::array<const cvariable_hline*, cvariable_code_count> table{};
        for (std::int32_t c = 0; c < cvariable_code_count; ++c)
            table[static_cast<std::size_t>(c)] = dynamic_cast<const cvariable_hline*>(cvariable_element::for_code(c));
        return table;
    }();
    if (node == nullptr || node->kind != ceq_kind_stretchy) return nullptr;
    const std::int32_t code = node->subkind;
    return code >= 0 && code < cvariable_code_count ? lines[static_cast<std::size_t>(code)] : nullptr;
}

void cvariable_hline::stretch(ceqn* eqn, ceq* node, int length, int thickness) const {
    if (eqn == nullptr || node == nullptr || node->kind != ceq_kind_stretchy || node->subkind != code()) return;
    const int t = thickness;
    const int half = qv::platform::round_to_int(static_cast<float>(t) / 2.0f);
    const float gap = stroke_gap(eqn);
    int height = t;
    int baseline = half;
    if (strokes_ >= 2) {
        // Below the upper strokes, each followed by the gap, lies the lower stroke, whose middle the
        // baseline takes for the double line; the triple line's middle stroke stands where the
        // double line's lower one does.
        height = qv::platform::trunc_to_int(static_cast<double>((strokes_ - 1) * gap) + strokes_ * t);
        baseline = qv::platform::trunc_to_int(static_cast<double>(gap) + t + half);
    }
    set_stretched_box(node, std::max(length, 0), height, baseline);
    set_stroke_thickness(node, t);
}

void cvariable_hline::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || node == nullptr || strokes_ == 0) return;
    const ceqn* eqn = painter != nullptr ? painter->equation() : nullptr;
    if (eqn == nullptr) return;
    const int t = std::max(node->code, 1);
    const myrect& r = node->box;
    int tops[3] = {r.top, 0, 0};
    if (strokes_ == 2) tops[1] = r.bottom - t;
    if (strokes_ == 3) {
        tops[1] = qv::platform::trunc_to_int(static_cast<double>(r.top + t) + stroke_gap(eqn));
        tops[2] = r.bottom - t;
    }
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(eqn, node->color, color);
    qv::platform::scoped_brush brush(*dc, qv::platform::brush{qv::platform::brush_style::solid, color});
    if (is_vector_output()) {
        qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, t, color});
        for (int i = 0; i < strokes_; ++i) {
            dc->move_to({r.left, tops[i]});
            dc->line_to({r.right, tops[i]});
        }
        return;
    }
    // Each stroke at its exact thickness, centred where the layout's whole units put it.
    const double exact = painted_stroke(node);
    for (int i = 0; i < strokes_; ++i) {
        const double y = tops[i] + t / 2.0 - exact / 2.0;
        dc->fill_path_smooth(qv::platform::draw_path::rectangle(r.left, y, r.right, y + exact),
                             qv::platform::fill_mode::alternate);
    }
}
