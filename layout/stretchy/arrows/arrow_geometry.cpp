/*
 * Sizes and draws horizontal stretchy arrows and harpoons from the equation's arrowhead outlines,
 * falling back to built-in heads when the equation's are not usable. Each head outline is scaled
 * by arrow_glyph_scale, which relates the size level's point size to the head's own scale value.
 * arrow_box_for turns an arrow code and a requested length into a box's width, height and
 * baseline; arrow_outlines takes such a box and returns the polygons to fill, one for a single
 * arrow or harpoon and two for the pairs. Both reject codes outside the arrow family:
 * arrow_box_for returns false and arrow_outlines an empty list.
 */
#include "layout/stretchy/arrows/arrow_geometry.h"

#include <algorithm>

#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "platform/system/system.h"

using qv::platform::pixel_point;
using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

namespace {

// Roles of an outline's points (the right head's; the left head has its joins the other way up).
constexpr std::uint32_t k_first_join = 0;
constexpr std::uint32_t k_first_wing = 1;
// The single full arrows centre their shaft on the tip's height.
constexpr std::uint32_t k_tip = 2;
constexpr std::uint32_t k_second_wing = 3;
constexpr std::uint32_t k_second_join = 4;

// A short arrow of a pair stands back from its tip's edge by 0.8 of a share and ends 1.2 shares in
// from its tail's edge, a share being 1.25 head lengths.
constexpr float k_short_share = 1.25f;
// With a head 8 units long at scale 2 a share is 20, so the tip stands back 16 and the tail ends
// 24 in.
constexpr float k_short_tip_inset = 0.8f;
constexpr float k_short_tail_inset = 1.2f;

// Read a point's coordinates in glyph units as floats, ready for scaling.
float px(const ceqn_glyph& g, std::uint32_t i) { return static_cast<float>(g.point_at(i)->x); }
float py(const ceqn_glyph& g, std::uint32_t i) { return static_cast<float>(g.point_at(i)->y); }

// Index of the outline's final point, which the full single arrows take as the join that sets the
// shaft gap.
std::uint32_t last_point(const ceqn_glyph& g) { return g.count - 1; }

// The shaft's thickness from the vertical distance `d` between the joins, in glyph units.
int shaft_thickness(float k, float d) { return std::max(0, round_to_int(k * d) - 1); }

// How far the joins of the right head stand apart (the lower one is the later point), and of the
// left head (the lower one is the earlier point).
float right_join_gap(const ceqn_glyph& g, std::uint32_t lower) { return py(g, lower) - py(g, k_first_join); }
float left_join_gap(const ceqn_glyph& g, std::uint32_t upper) { return py(g, k_first_join) - py(g, upper); }

// One head drawn into a box: its outline scaled by k, its cell's right edge on the box's right
// edge (a head pointing right) or its left edge on the box's left edge, pulled in by `inset`.
struct head {
    const ceqn_glyph& g;
    float k;
    // Held by reference: a head must not outlive the box it was built for.
    const myrect& box;
    bool points_right;
    // How far the head is pulled in from its edge; only the short arrows of the pairs set it.
    float inset = 0.0f;

    float x(std::uint32_t i) const {
        // The point at x = length lands on the right edge: with box.right 100, length 8 and k 2, x
        // 8 maps to 100 and x 0 to 84, before the inset.
        if (points_right) return static_cast<float>(box.right) + (px(g, i) - static_cast<float>(g.length)) * k - inset;
        // Mirrored for a left head: x 0 lands on the left edge, moved right by the inset.
        return static_cast<float>(box.left) + px(g, i) * k + inset;
    }
    // The point's own height below `top`.
    float y(std::uint32_t i, float top) const { return top + py(g, i) * k; }
};

class outline_builder {
public:
    // Float coordinates are rounded to whole pixels; the int overloads keep a value that is
    // already whole, such as a box edge.
    void add(float x, float y) { points_.push_back({round_to_int(x), round_to_int(y)}); }
    void add(float x, int y) { points_.push_back({round_to_int(x), y}); }
    void add(int x, float y) { points_.push_back({x, round_to_int(y)}); }
    // Needs at least one point; the shaft's closing points copy the y that add_head gave the
    // second join.
    int last_y() const { return points_.back().y; }
    // Swapping leaves the builder empty, so the pairs can build their second outline with the same
    // builder.
    arrow_outline take() {
        arrow_outline done;
        done.swap(points_);
        return done;
    }

private:
    arrow_outline points_;
};

// Every point of a head in order, the joins at y `first` and `second`, the others at their own
// heights below `top`. Points after the five of the roles add detail to the outline.
template <typename Y>
void add_head(outline_builder& out, const head& h, float top, float first, Y second) {
    // Y lets the second join take either a float, rounded on adding, or an int the caller has
    // already rounded.
    const std::uint32_t n = h.g.count;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (i == k_first_join)
            out.add(h.x(i), first);
        else if (i == k_second_join)
            out.add(h.x(i), second);
        else
            out.add(h.x(i), h.y(i, top));
    }
}

// A size level's point size, or the base size when the equation defines no unit for that level.
float level_points(const ceqn& eqn, std::int32_t level) {
    const float base = eqn.base_size_pt();
    const cunit* size = const_cast<ceqn&>(eqn).size_unit(level);
    return size != nullptr ? cunit_in_points(*size, base) : base;
}

// Caps at the largest int so the cast cannot wrap to a negative width.
int clamp_length(std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); }

// max(length, 1, round(v)) as unsigned integers (v is never negative for a usable head).
int least_width(std::uint32_t length, float v) {
    // A negative rounded head width counts as zero; with length 0 and v 15.6 the width is 16, with
    // length 30 it is 30.
    const std::uint32_t head = static_cast<std::uint32_t>(std::max(round_to_int(v), 0));
    return clamp_length(std::max({length, 1u, head}));
}

// Half the height, rounded: a height of 6 gives 3.
int half_rounded(int h) { return round_to_int(static_cast<float>(h) * 0.5f); }

}  // namespace

bool arrow_is_horizontal(std::int32_t code) { return cvariable_in_family(code, cvariable_family_arrow); }

// The equation's own head is used only when it is a usable arrowhead; otherwise the built-in one
// is, and the right head below works the same way.
const ceqn_glyph& arrow_left_head(const ceqn& eqn) {
    return eqn.arrow_left.usable_arrowhead() ? eqn.arrow_left : *ceqn_default_arrow_left();
}

const ceqn_glyph& arrow_right_head(const ceqn& eqn) {
    return eqn.arrow_right.usable_arrowhead() ? eqn.arrow_right : *ceqn_default_arrow_right();
}

// The head's scale value times the base size gives the points one glyph unit stands for; the
// level's size in layout units divided by that is the glyph-to-layout factor. A non-positive or
// NaN divisor yields 0, which makes every scaled head size zero.
float arrow_glyph_scale(const ceqn& eqn, std::int32_t level, std::int32_t head_scale) {
    const float base = eqn.base_size_pt();
    const float per_point = static_cast<float>(head_scale) * base;
    if (!(per_point > 0.0f)) return 0.0f;
    return eqn.to_layout(level_points(eqn, level)) / per_point;
}

bool arrow_box_for(const ceqn& eqn, std::int32_t code, std::int32_t level, std::uint32_t length, arrow_box& out) {
    // On a code outside the arrow family out is left as it was.
    if (!arrow_is_horizontal(code)) return false;
    const ceqn_glyph& l = arrow_left_head(eqn);
    const ceqn_glyph& r = arrow_right_head(eqn);
    const float kl = arrow_glyph_scale(eqn, level, l.value);
    const float kr = arrow_glyph_scale(eqn, level, r.value);
    const float wl = static_cast<float>(l.length), hl = static_cast<float>(l.height);
    const float wr = static_cast<float>(r.length), hr = static_cast<float>(r.height);
    arrow_box b;
    switch (code) {
        case cvariable_code_leftarrow:
            // Each height is at least 1 and each width at least the requested length, the head's
            // scaled length and 1.
            b.height = std::max(1, round_to_int(hl * kl));
            b.width = least_width(length, wl * kl);
            b.baseline = half_rounded(b.height);
            break;
        case cvariable_code_rightarrow:
            b.height = std::max(1, round_to_int(hr * kr));
            b.width = least_width(length, wr * kr);
            b.baseline = half_rounded(b.height);
            break;
        case cvariable_code_leftrightarrow: {
            // One scale for both heads: the finer of the two outlines'.
            const float k2 = arrow_glyph_scale(eqn, level, std::max(l.value, r.value));
            // Only the left head's height sets the box height, while the width must fit both heads
            // end to end.
            b.height = std::max(1, round_to_int(hl * k2));
            b.width = least_width(length, (wl + wr) * k2);
            b.baseline = half_rounded(b.height);
            break;
        }
        case cvariable_code_left_harpoon_up:
        case cvariable_code_left_harpoon_down:
            // A harpoon's box is half a scaled head tall.
            b.height = std::max(1, round_to_int(hl * kl * 0.5f));
            b.width = least_width(length, wl * kl);
            b.baseline = half_rounded(b.height);
            break;
        case cvariable_code_right_harpoon_up:
        case cvariable_code_right_harpoon_down:
            b.height = std::max(1, round_to_int(hr * kr * 0.5f));
            b.width = least_width(length, wr * kr);
            // Here and in the cases below the baseline is height/2 truncated rather than rounded:
            // a height of 7 gives 3.
            b.baseline = b.height / 2;
            break;
        case cvariable_code_sright_lleft_arrows:
        case cvariable_code_lright_sleft_arrows:
        case cvariable_code_lright_lleft_arrows:
            // The arrow pairs stack two right-head heights; both sizes are truncated, not rounded,
            // and the width ignores the left head.
            b.height = trunc_to_int(std::max(1.0f, 2.0f * hr * kr));
            b.width = trunc_to_int(std::max(static_cast<double>(std::max(length, 1u)), static_cast<double>(wr * kr)));
            b.baseline = b.height / 2;
            break;
        default:  // the paired harpoons
            // One and a half right-head heights tall, sized from the right head alone.
            b.height = std::max(1, round_to_int(1.5f * hr * kr));
            b.width = least_width(length, wr * kr);
            b.baseline = b.height / 2;
            break;
    }
    // The result is written only after every field is set.
    out = b;
    return true;
}

std::vector<arrow_outline> arrow_outlines(const ceqn& eqn, std::int32_t code, std::int32_t level, const myrect& box) {
    if (!arrow_is_horizontal(code)) return {};
    const ceqn_glyph& lg = arrow_left_head(eqn);
    const ceqn_glyph& rg = arrow_right_head(eqn);
    // Single left-pointing shapes scale by the left head's value; every other shape, the both-way
    // arrow and the pairs included, uses the right head's.
    const bool left_scale = code == cvariable_code_leftarrow || code == cvariable_code_left_harpoon_up ||
                            code == cvariable_code_left_harpoon_down;
    const float k = arrow_glyph_scale(eqn, level, left_scale ? lg.value : rg.value);
    const float top = static_cast<float>(box.top);
    const float bottom = static_cast<float>(box.bottom);
    const int left = box.left, right = box.right;
    std::vector<arrow_outline> out;
    outline_builder o;
    switch (code) {
        case cvariable_code_rightarrow: {
            const head r{rg, k, box, true};
            const int th = shaft_thickness(k, right_join_gap(rg, last_point(rg)));
            // The shaft is centred on the tip: with the tip at 10 and a thickness of 4, y0 is 8
            // and the second join sits at 8 + 4 = 12.
            const float y0 = r.y(k_tip, top) - static_cast<float>(th) * 0.5f;
            add_head(o, r, top, y0, round_to_int(y0) + th);
            // The shaft's lower edge runs back to the box's left edge, then up to y0, closing the
            // polygon.
            o.add(left, static_cast<float>(o.last_y()));
            o.add(left, y0);
            break;
        }
        case cvariable_code_leftarrow: {
            const head l{lg, k, box, false};
            // The left head's joins are the other way up, so its first join is the lower one and
            // the second sits th above it.
            const int th = shaft_thickness(k, left_join_gap(lg, last_point(lg)));
            const float y0 = l.y(k_tip, top) + static_cast<float>(th) * 0.5f;
            add_head(o, l, top, y0, round_to_int(y0) - th);
            o.add(right, static_cast<float>(o.last_y()));
            o.add(right, y0);
            break;
        }
        case cvariable_code_leftrightarrow: {
            const head l{lg, k, box, false};
            const head r{rg, k, box, true};
            // The left head ends at the upper join height and the right head starts there, then
            // ends at y0 where the left began, so the two shaft edges need no points of their own.
            const int th = shaft_thickness(k, right_join_gap(rg, last_point(rg)));
            const float y0 = l.y(k_tip, top) + static_cast<float>(th) * 0.5f;
            add_head(o, l, top, y0, round_to_int(y0) - th);
            add_head(o, r, top, static_cast<float>(round_to_int(y0) - th), y0);
            break;
        }
        case cvariable_code_right_harpoon_up: {
            const head r{rg, k, box, true};
            // Only the upper barb is drawn: the shaft lies along the box's bottom, th thick, and
            // the tip is set on the bottom edge rather than at its own height.
            const int th = shaft_thickness(k, right_join_gap(rg, k_second_join));
            o.add(r.x(k_first_join), bottom - static_cast<float>(th));
            o.add(r.x(k_first_wing), r.y(k_first_wing, top));
            o.add(r.x(k_tip), bottom);
            o.add(left, bottom);
            o.add(left, bottom - static_cast<float>(th));
            break;
        }
        case cvariable_code_right_harpoon_down: {
            const head r{rg, k, box, true};
            const int th = shaft_thickness(k, right_join_gap(rg, k_second_join));
            // The tip sits on the right edge at the top; the second wing keeps its offset from the
            // tip, so the barb hangs down from the top edge.
            o.add(right, top);
            o.add(r.x(k_second_wing), top + (py(rg, k_second_wing) - py(rg, k_tip)) * k);
            o.add(r.x(k_second_join), top + static_cast<float>(th));
            o.add(left, top + static_cast<float>(th));
            o.add(left, top);
            break;
        }
        case cvariable_code_left_harpoon_up: {
            const head l{lg, k, box, false};
            const int th = shaft_thickness(k, left_join_gap(lg, k_second_join));
            // Mirrors the right harpoon with the left head: tip on the bottom edge, barb at its
            // own height, shaft along the bottom.
            o.add(l.x(k_tip), bottom);
            o.add(l.x(k_second_wing), l.y(k_second_wing, top));
            o.add(l.x(k_second_join), bottom - static_cast<float>(th));
            o.add(right, bottom - static_cast<float>(th));
            o.add(right, bottom);
            break;
        }
        case cvariable_code_left_harpoon_down: {
            const head l{lg, k, box, false};
            const int th = shaft_thickness(k, left_join_gap(lg, k_second_join));
            o.add(l.x(k_first_join), top + static_cast<float>(th));
            // The barb keeps its offset from the tip, which sits on the top edge.
            o.add(l.x(k_first_wing), top + (py(lg, k_first_wing) - py(lg, k_tip)) * k);
            o.add(l.x(k_tip), top);
            o.add(right, top);
            o.add(right, top + static_cast<float>(th));
            break;
        }
        default: {
            // The pairs: a right-pointing arrow or harpoon above a left-pointing one, either of
            // which may be short.
            const bool short_upper =
                code == cvariable_code_sright_lleft_arrows || code == cvariable_code_sright_lleft_harpoons;
            const bool short_lower =
                code == cvariable_code_lright_sleft_arrows || code == cvariable_code_lright_sleft_harpoons;
            // A share is 1.25 scaled head lengths, taken for each head separately.
            const float su = k_short_share * static_cast<float>(rg.length) * k;
            const float sl = k_short_share * static_cast<float>(lg.length) * k;
            const head r{rg, k, box, true, short_upper ? k_short_tip_inset * su : 0.0f};
            const head l{lg, k, box, false, short_lower ? k_short_tip_inset * sl : 0.0f};
            // A short arrow's tail stops 1.2 shares in from its far edge; a full one runs to the
            // box edge.
            const float upper_tail =
                short_upper ? static_cast<float>(left) + k_short_tail_inset * su : static_cast<float>(left);
            const float lower_tail =
                short_lower ? static_cast<float>(right) - k_short_tail_inset * sl : static_cast<float>(right);
            const bool harpoons = code == cvariable_code_sright_lleft_harpoons ||
                                  code == cvariable_code_lright_sleft_harpoons ||
                                  code == cvariable_code_lright_lleft_harpoons;
            // Both shapes of a pair take their shaft thickness from the right head's join gap.
            const float th = static_cast<float>(shaft_thickness(k, right_join_gap(rg, k_second_join)));
            if (!harpoons) {
                // The upper arrow's first join sits at its own height, not centred on the tip, and
                // the shaft hangs th below it.
                const float y0 = r.y(k_first_join, top);
                add_head(o, r, top, y0, y0 + th);
                o.add(upper_tail, static_cast<float>(o.last_y()));
                o.add(upper_tail, y0);
                // The upper outline is finished first; the builder, now empty, starts the lower
                // one.
                out.push_back(o.take());
                // The lower arrow's band starts one left head's height above the bottom.
                const float t = static_cast<float>(round_to_int(bottom - static_cast<float>(lg.height) * k));
                const float y1 = l.y(k_first_join, t);
                // For the left head the second join lies th above the first.
                add_head(o, l, t, y1, y1 - th);
                o.add(lower_tail, static_cast<float>(o.last_y()));
                o.add(lower_tail, y1);
            } else {
                // The upper harpoon starts at the tip's height and its shaft rises th above it to
                // the first join, leaving only the upper barb.
                const float a = r.y(k_tip, top);
                o.add(r.x(k_tip), a);
                o.add(upper_tail, a);
                o.add(upper_tail, a - th);
                o.add(r.x(k_first_join), a - th);
                o.add(r.x(k_first_wing), r.y(k_first_wing, top));
                out.push_back(o.take());
                // The lower harpoon's barb reaches down to the bottom.
                const float t = static_cast<float>(round_to_int(bottom - py(lg, k_first_wing) * k));
                const float y1 = l.y(k_first_join, t);
                o.add(l.x(k_first_join), y1);
                o.add(l.x(k_first_wing), l.y(k_first_wing, t));
                // The lower harpoon's shaft spans from th above its first join down to it, out to
                // lower_tail.
                o.add(l.x(k_tip), y1 - th);
                o.add(lower_tail, y1 - th);
                o.add(lower_tail, y1);
            }
            break;
        }
    }
    // For the pairs this is the lower outline, following the upper one pushed inside the switch;
    // every other code yields just this one.
    out.push_back(o.take());
    return out;
}
