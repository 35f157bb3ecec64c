#include "layout/stretchy/cvariable_radicals.h"

#include <algorithm>
#include <cmath>

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

using qv::platform::pixel_point;
using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

namespace {

// The sign's pens are those of its settings divided by this.
constexpr float k_pen_divisor = 1.3f;
// At the smallest script size (index 10) lines are three quarters as thick again.
constexpr float k_script_script_thinning = 0.75f;
constexpr std::int32_t k_script_script_index = 10;
// The tail pens thicken by a tenth for each em of height beyond one and a half, to twice at most.
constexpr float k_pen_growth_start_em = 1.5f;
constexpr float k_pen_growth_per_em = 0.1f;
constexpr float k_pen_growth_max = 2.0f;

// A size level's size in points.
float level_points(ceqn& eqn, std::int32_t level) {
    const float base = eqn.base_size_pt();
    const cunit* size = eqn.size_unit(level);
    return size != nullptr ? cunit_in_points(*size, base) : base;
}

// A spacing length in layout units at a size, rounded; and the number a percentage setting holds,
// as a fraction.
int length_at(const ceqn& eqn, spacing_index i, float points) {
    return round_to_int(eqn.cunit_to_layout(eqn.spacings[i], points));
}
float fraction_of(const ceqn& eqn, spacing_index i) { return eqn.spacings[i].value / 100.0f; }

bool is_script_index(std::int32_t index) { return index == 1 || index == 2 || index == k_script_script_index; }

// The "Sub-box line thickness" factor for a node at a script size, or 0 when it does not apply.
float sub_box_factor(const ceqn& eqn, std::int32_t index) {
    if (!is_script_index(index)) return 0.0f;
    const float f = fraction_of(eqn, spacing_sub_box_line_thickness);
    return f > 0.0f ? f : 0.0f;
}

// A thickness scaled by f, but never to 1 or below: then `least`.
int thinned(int t, float f, int least) {
    const float v = static_cast<float>(t) * f;
    return v > static_cast<float>(least) ? trunc_to_int(v) : least;
}

// The runs of the sign in em: tail end, tail end and tail, and the whole sign with its slope.
struct runs {
    float u1, u2, u3, ratio;
    explicit runs(const ceqn& eqn)
        : u1(fraction_of(eqn, spacing_radical_tail_end_width)),
          u2(u1 + fraction_of(eqn, spacing_radical_tail_width)),
          u3(u2 + fraction_of(eqn, spacing_radical_slope_width)),
          ratio(fraction_of(eqn, spacing_radical_width_ratio)) {}
    // A run of u em at one em, growing by `ratio` of itself with each em of height beyond one.
    float grown(float u, float em, float height) const { return em * u + (height - em) * ratio * u; }
};

}  // namespace

void cvariable_radical::stretch(ceqn* eqn, ceq* node, ceq* radicand) const {
    if (eqn == nullptr || node == nullptr || radicand == nullptr || node->parent == nullptr) return;
    const float s = level_points(*eqn, node->parent->size_index());
    const float em = eqn->to_layout(s);
    const int gap = length_at(*eqn, spacing_radical_gap, s);
    const int overhang = length_at(*eqn, spacing_radical_overhang, s);
    const int height = length_at(*eqn, spacing_radical_height, s);
    const int least_depth = length_at(*eqn, spacing_radical_depth, s);
    const int mingap = std::max(length_at(*eqn, spacing_radical_min_gap, s), 1);
    int t = std::max(length_at(*eqn, spacing_radical_line_thickness, s), 1);
    // The thickness the whole units stand for, thinned as they are, for the painting.
    float exact = eqn->cunit_to_layout(eqn->spacings[spacing_radical_line_thickness], s);
    const std::int32_t index = node->size_index();
    if (const float f = sub_box_factor(*eqn, index); f > 0.0f) {
        t = thinned(t, f, 1);
        exact *= f;
    }
    if (index == k_script_script_index) {
        t = thinned(t, k_script_script_thinning, 1);
        exact *= k_script_script_thinning;
    }

    const runs u(*eqn);
    const float cap =
        std::trunc(std::max(em * u.u3, static_cast<float>(length_at(*eqn, spacing_radical_max_tall_width, s))));
    const int field_min = length_at(*eqn, spacing_radical_min_field_width, s);

    // A narrow radicand stands in the middle of the least field; an empty one fills it.
    const int width = radicand->box.width();
    if (width < field_min) {
        if (radicand->first_child != nullptr) {
            radicand->box.offset((field_min - width) / 2, 0);
        } else {
            radicand->box.right = radicand->box.left + field_min;
            radicand->extent.right = radicand->extent.left + field_min;
        }
    }
    // The bar stands at least the least gap over the radicand's ink and the radical height over
    // the baseline, and the sign reaches at least the radical depth under it.
    const int baseline = t + std::max(radicand->baseline - radicand->extent.top + mingap, height);
    const int depth = std::max(radicand->extent.bottom - radicand->baseline, least_depth);
    const float sign = std::min(u.grown(u.u3, em, static_cast<float>(radicand->box.height())), cap);
    const int field = std::max(field_min, radicand->box.width());
    set_stretched_box(node, trunc_to_int(static_cast<double>(gap) + sign + static_cast<double>(field) + overhang),
                      baseline + depth, baseline);
    set_stroke_thickness(node, t, exact);

    radicand->box.offset(mirrored() ? overhang : trunc_to_int(static_cast<double>(sign) + gap), 0);
    const int difference = node->baseline - radicand->baseline;
    if (difference > 0)
        radicand->box.offset(0, difference);
    else
        node->box.offset(0, -difference);
}

std::vector<radical_stroke> cvariable_radical::strokes(const ceqn& eqn_in, const ceq* node) const {
    if (node == nullptr) return {};
    ceqn& eqn = const_cast<ceqn&>(eqn_in);
    const myrect& r = node->box;
    const float big_h = static_cast<float>(r.height());
    const float own = level_points(eqn, node->size_index());
    const float em = eqn.to_layout(own);
    const float base = eqn.base_size_pt();
    const std::int32_t index = node->size_index();

    // Pens: the slope and bar as thick as the stretch made them, the tail end from its setting, the
    // tail from its setting growing with the sign's height, never thinner than the slope.
    const int h = std::max(node->code, 1);
    // A sign without an em (a size of 0) keeps its pens unscaled.
    const float grow = em > 0.0f ? std::clamp(1.0f + k_pen_growth_per_em * (big_h - k_pen_growth_start_em * em) / em,
                                              1.0f, k_pen_growth_max)
                                 : 1.0f;
    const float tail_end_pen = eqn.cunit_to_layout(eqn.spacings[spacing_radical_tail_end_thickness], base);
    const float tail_pen = eqn.cunit_to_layout(eqn.spacings[spacing_radical_tail_line_thickness], base);
    const float f = sub_box_factor(eqn, index);
    const float scale = f > 0.0f ? f : 1.0f;
    int b = std::max(round_to_int(tail_end_pen / k_pen_divisor * scale), 1);
    int o = std::max(round_to_int(tail_pen / k_pen_divisor * grow * scale), h);
    if (index == k_script_script_index) {
        b = thinned(b, k_script_script_thinning, 1);
        o = thinned(o, k_script_script_thinning, h);
    }

    // Runs: as in the stretch, but from the sign's own height, each capped at its share of the
    // widest sign that "Max width for tall radical" allows (at least one em's worth). A sign whose
    // settings give it no run at all has no width to cap.
    const runs u(eqn);
    const bool capped = u.u3 > 0.0f;
    const float tall = static_cast<float>(length_at(eqn, spacing_radical_max_tall_width, own));
    const float a = capped ? static_cast<float>(trunc_to_int(std::max(em, tall / u.u3))) : 0.0f;
    auto run = [&](float grown, float share) { return capped ? std::min(grown, a * share) : grown; };
    const float x1 = run(std::max(u.grown(u.u1, em, big_h), 1.0f), u.u1);
    const float x2 = run(u.grown(u.u2, em, big_h), u.u2);
    const float x3 = run(u.grown(u.u3, em, big_h), u.u3);
    const float elevation = std::max(big_h * fraction_of(eqn, spacing_radical_tail_end_elevation), 1.0f);
    const float rise = big_h * fraction_of(eqn, spacing_radical_tail_end_height);
    const float d = static_cast<float>(std::max(o - b, 0));
    const float left = static_cast<float>(r.left), right = static_cast<float>(r.right);
    const float bottom = static_cast<float>(r.bottom);
    const int free_end_y = trunc_to_int(bottom - elevation);
    const int tail_top_y = trunc_to_int(bottom - elevation - rise);

    std::vector<radical_stroke> out;
    pixel_point at;
    auto line = [&](int pen, pixel_point to) {
        out.push_back({pen, at, to});
        at = to;
    };
    if (!mirrored()) {
        at = {r.left, free_end_y};
        line(b, {trunc_to_int(left + x1 + d), tail_top_y});
        line(o, {r.left + round_to_int(x2), r.bottom});
        line(h, {trunc_to_int(left + x3), r.top});
        line(h, {r.right, r.top});
    } else {
        at = {r.left, r.top};
        line(h, {trunc_to_int(right - static_cast<float>(h) - x3), r.top});
        line(h, {r.right - h - round_to_int(x2), r.bottom});
        line(o, {trunc_to_int(right - static_cast<float>(b / 2 + o) - x1 + d), tail_top_y});
        line(b, {trunc_to_int(right - static_cast<float>(o) - x1 + d), tail_top_y});
        line(b, {r.right - b, free_end_y});
    }
    return out;
}

void cvariable_radical::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || node == nullptr || painter->equation() == nullptr) return;
    const ceqn& eqn = *painter->equation();
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(&eqn, node->color, color);
    qv::platform::scoped_brush brush(*dc, qv::platform::brush{qv::platform::brush_style::solid, color});
    if (is_vector_output()) {
        for (const radical_stroke& s : strokes(eqn, node)) {
            qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, s.pen, color});
            dc->move_to(s.from);
            dc->line_to(s.to);
        }
        return;
    }
    // On the screen each stroke runs smooth through the centres of the pixels it names, as the pens
    // did; the slope and the bar at the exact thickness of the layout.
    qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, color});
    const int h = std::max(node->code, 1);
    const double exact = painted_stroke(node);
    for (const radical_stroke& s : strokes(eqn, node)) {
        qv::platform::draw_path line;
        line.move_to(s.from.x + 0.5, s.from.y + 0.5);
        line.line_to(s.to.x + 0.5, s.to.y + 0.5);
        dc->stroke_path_smooth(line, s.pen == h ? exact : static_cast<double>(s.pen));
    }
}
