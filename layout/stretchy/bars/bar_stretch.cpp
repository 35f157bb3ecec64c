/*
 * Sizes and paints the single, double and triple vertical bars that stand as fences. bar_stretch
 * reads the parent fence template's lengths with fence_lengths_of. It derives a stroke thickness
 * and an overhang from them, picks a height by the template's mode and raises it to the least
 * height for known modes. It then places the baseline by mode and last sets the width from the
 * stroke count. bar_draw reads the stroke count from the node's subkind and the stroke thickness
 * from the node's code. It draws plain lines for vector output, or smooth filled rectangles
 * otherwise.
 */
#include "layout/stretchy/bars/bar_stretch.h"

#include <algorithm>

#include "core/model/ceqn.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "platform/draw/draw_context.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

// Spacing adjustments are percentages, so they are divided by this.
constexpr float k_percent = 100.0f;

// Zero for any code other than the three bars, which is how bar_is_vertical, bar_stretch and
// bar_draw all reject other nodes.
int stroke_count(std::int32_t code) {
    switch (code) {
        case cvariable_code_vertical_line:
            return 1;
        case cvariable_code_vertical_double_line:
            return 2;
        case cvariable_code_vertical_triple_line:
            return 3;
        default:
            return 0;
    }
}

// The stroke thickness t of the bar's own sizing (a single bar drops the fraction before the bold
// factor), at least one unit.
int stroke_thickness(ceqn& eqn, const ceq* node, const fence_lengths& f, bool single) {
    // The fence line thickness spacing in layout units at the template's point size.
    float x = eqn.cunit_to_layout(eqn.spacings[spacing_fence_line_thickness], f.size_pt);
    if (single) x = static_cast<float>(trunc_to_int(x));
    // A bold face widens the stroke by the bold adjustment percentage: with an adjustment of 10, x
    // grows by a factor of 1.1.
    if ((eqn.face_for_node(node) & myfont_bold) != 0)
        x *= 1.0f + eqn.spacings[spacing_bold_line_adjustment].value / k_percent;
    return std::max(round_to_int(x), 1);
}

// Strokes with one point between neighbours.
int bar_width(int strokes, int t, float point) {
    // A single stroke has no gaps, so its width is the thickness alone.
    if (strokes <= 1) return t;
    // With 3 strokes, t = 2 and point = 4.5, this gives trunc(6 + 2 * 4.5) = 15.
    return trunc_to_int(static_cast<float>(strokes * t) + static_cast<float>(strokes - 1) * point);
}

// The whole font size, both overhangs, as many whole steps as the content exceeds the font size
// by, plus the level's steps.
int semi_fixed_height(const fence_lengths& f, int fenced_height, int g) {
    float extra = 0;
    if (f.step > 0) {
        // With size 12, step 4 and fenced height 25, k = trunc(13 / 4) = 3, so extra = 12; a
        // fenced box shorter than the size gives a negative k, which the next line clamps to 0.
        const int k = trunc_to_int((static_cast<float>(fenced_height) - f.size) / f.step);
        extra = std::max(static_cast<float>(trunc_to_int(static_cast<float>(k) * f.step)), 0.0f);
    }
    // Continuing with g = 1 and level 2: 12 + 2 + 12 + 8 = 34.
    return trunc_to_int(static_cast<float>(trunc_to_int(f.size)) + static_cast<float>(2 * g) + extra +
                        static_cast<float>(f.level) * f.step);
}

}  // namespace

bool bar_is_vertical(std::int32_t code) { return stroke_count(code) != 0; }

// The width uses the thickness t computed here, but bar_draw paints with node->code; this function
// does not set node->code.
void bar_stretch(ceqn* eqn, ceq* node, ceq* fenced) {
    if (eqn == nullptr || node == nullptr || node->parent == nullptr || fenced == nullptr) return;
    const int strokes = stroke_count(node->subkind);
    if (strokes == 0) return;
    // The lengths come from the parent fence template, so the bar follows its mode and level.
    const fence_lengths f = fence_lengths_of(*eqn, node->parent);
    const int t = stroke_thickness(*eqn, node, f, strokes == 1);
    // Unlike the delimiters' overhang, a negative one may shorten the bar (down to the least height).
    const int g = round_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_fence_height_adjustment], f.size_pt));
    // The extra height that the template's height level adds; the baselines below share it out by
    // mode.
    const float steps = static_cast<float>(f.level) * f.step;
    const float drop = f.drop;
    // A baseline halfway down the bar, moved by the template's drop.
    auto from_middle = [&](int h) { return trunc_to_int(static_cast<float>(h) * 0.5f + drop); };

    // A mode outside the table keeps the height and the baseline of the last layout.
    const bool known = f.mode >= 0 && f.mode < fence_mode_count;
    // Starting from the current height keeps the last layout's height for a mode outside the
    // table.
    int h = node->box.height();
    node->box.left = 0;
    node->box.top = 0;
    switch (f.mode) {
        // Twice the larger of the content's distances from its centre to its top and to its
        // bottom: with a centre at 10, a bottom at 30 and g = 1, half = 20 and h = 42 + steps.
        case fence_mode_balanced: {
            const int c = eqn->node_center_y(fenced);
            const int half = std::max(c, fenced->extent.bottom - c);
            h = trunc_to_int(static_cast<float>(2 * (half + g)) + steps);
            break;
        }
        case fence_mode_adjusted:
        case fence_mode_centred:
            h = trunc_to_int(static_cast<float>(fenced->extent.bottom + 2 * g) + steps);
            break;
        case fence_mode_semi_fixed:
        case fence_mode_axis_semi_fixed:
            h = semi_fixed_height(f, fenced->extent.height(), g);
            break;
        case fence_mode_fixed:
            // One font size with the overhangs and the height level, as the delimiters take it, so
            // that a bar is as tall as the delimiters of its mode and never left without a height.
            h = trunc_to_int(static_cast<float>(trunc_to_int(f.size) + 2 * g) + steps);
            break;
        default:
            break;
    }
    // Only a known mode is raised to the template's least height.
    if (known) h = std::max(h, f.least_height);
    node->box.bottom = h;

    switch (f.mode) {
        case fence_mode_balanced:
            node->baseline = from_middle(h);
            break;
        case fence_mode_adjusted:
            // The content's baseline, moved down by the overhang and half the level's steps.
            node->baseline = trunc_to_int(static_cast<float>(fenced->baseline + g) + steps * 0.5f);
            break;
        case fence_mode_centred:
            // The centred mode also re-centres the content: its baseline becomes half its height
            // plus the drop.
            fenced->baseline = trunc_to_int(static_cast<float>(fenced->box.height()) * 0.5f + drop);
            node->baseline = from_middle(h);
            break;
        case fence_mode_semi_fixed:
            // Centres the bar on the content: a fenced height of 30, a fenced baseline of 20 and h
            // = 34 give 20 - (-4) / 2 = 22.
            node->baseline = fenced->baseline - (fenced->box.height() - h) / 2;
            break;
        case fence_mode_axis_semi_fixed: {
            // A minus sign at the node's own size and face gives the axis that the bar's baseline
            // sits on.
            const mychar minus = fence_minus_cell(*eqn, 0, eqn->font_size_pt_for_node(node), eqn->face_for_node(node));
            fenced->baseline = trunc_to_int(static_cast<float>(fenced->box.height() / 2) + drop);
            node->baseline = fence_baseline_on_axis(minus, h);
            break;
        }
        case fence_mode_fixed:
            // The font's ascent with the overhang, plus the share of the level's steps that does
            // not fall below.
            node->baseline =
                trunc_to_int(f.above + static_cast<float>(g) + steps * (k_percent - f.below_pct) / k_percent);
            break;
        default:
            break;
    }
    node->extent = node->box;
    // The width comes last; the extent is copied again after it so that it matches the final box.
    node->box.right = bar_width(strokes, t, f.point);
    node->extent = node->box;
}

void bar_draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    if (dc == nullptr || painter == nullptr || node == nullptr || painter->equation() == nullptr) return;
    const int strokes = stroke_count(node->subkind);
    if (strokes == 0) return;
    // The stroke thickness is read from the node's code, never below 1.
    const int w = std::max(node->code, 1);
    qv::platform::rgb_color color = qv::platform::rgb_black;
    // Black stays in place when ceqn_paint_color sets nothing.
    ceqn_paint_color(painter->equation(), node->color, color);
    const myrect& r = node->box;
    // The third stroke sits one thickness and one point in layout units right of the left edge.
    const int middle = trunc_to_int(static_cast<float>(r.left + w) + painter->equation()->to_layout(1.0f));
    // Strokes are drawn in this order: a double bar uses the left and right edges, and a triple
    // bar adds the middle.
    int xs[3] = {r.left, r.right, middle};
    const qv::platform::brush fill{qv::platform::brush_style::solid, color};
    qv::platform::scoped_brush brush(*dc, fill);
    qv::platform::scoped_pen pen(*dc,
                                 qv::platform::pen{qv::platform::pen_style::solid, is_vector_output() ? w : 0, color});
    for (int i = 0; i < strokes; ++i) {
        if (is_vector_output()) {
            dc->move_to({xs[i], r.top});
            dc->line_to({xs[i], r.bottom});
        } else {
            // The right stroke lies inside the box's right edge; each is painted at its exact
            // thickness about the middle of its whole units, smooth as the glyphs beside it.
            const int left = i == 1 ? r.right - w : xs[i];
            // The thickness actually painted may differ from w; it is centred in the w-wide
            // column.
            const double e = cvariable_element::painted_stroke(node);
            // With left = 10, w = 3 and e = 2, the rectangle spans x from 10.5 to 12.5.
            const double x = left + w / 2.0 - e / 2.0;
            // Ordering the edges keeps the rectangle valid even when the box is upside down.
            const double top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
            dc->fill_path_smooth(qv::platform::draw_path::rectangle(x, top, x + e, bottom),
                                 qv::platform::fill_mode::winding);
        }
    }
}
