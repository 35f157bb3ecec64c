#include "layout/paint/ceqn_draw.h"

#include <algorithm>

#include "core/model/ceq_info.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceq_walk.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/chars/char_painting.h"
#include "layout/paint/reuse_rules.h"
#include "layout/stretchy/cvariable_box.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"

using qv::platform::brush;
using qv::platform::pen;
using qv::platform::pen_style;
using qv::platform::pixel_point;
using qv::platform::pixel_rect;
using qv::platform::region;
using qv::platform::rgb_color;
using qv::platform::rop2;
using namespace reuse_rules;

namespace {

constexpr float k_percent = 100.0f;
// Nesting frames and the caret grow thicker with the zoom.
constexpr std::uint32_t k_wide_nesting_frame_scale = 900;
constexpr std::uint32_t k_caret_two_pixel_scale = 300;
constexpr std::uint32_t k_caret_three_pixel_scale = 800;
// A selected slot or accent narrower (lower) than this at 100 % is highlighted a pixel wider.
constexpr double k_min_selection_side = 4.0;
constexpr int k_max_width_pen = 2;

region rect_region(const myrect& r) { return region(to_pixel_rect(r)); }

void line(qv::platform::draw_context* dc, int x0, int y0, int x1, int y1) {
    dc->move_to({x0, y0});
    dc->line_to({x1, y1});
}

const ceqn_program_values& flags() { return ceqn_program(); }

// Puts the origin of a node's frame (the top-left of its parent's box, absolute) on a context while
// the node's element draws: the element draws at the node's box, which is relative to that frame.
class scoped_frame {
public:
    scoped_frame(qv::platform::draw_context& dc, int x, int y) : dc_(dc), saved_(dc.window_origin()) {
        dc_.set_window_origin({saved_.x - x, saved_.y - y});
    }
    ~scoped_frame() { dc_.set_window_origin(saved_); }
    scoped_frame(const scoped_frame&) = delete;
    scoped_frame& operator=(const scoped_frame&) = delete;

private:
    qv::platform::draw_context& dc_;
    pixel_point saved_;
};

// Drawing calls made on a context so far, where it counts them (the off-screen pictures do); on
// any other context every reading differs, as if something had been drawn. The work picture, which
// the walk draws on, is known without asking the context what it is.
std::uint64_t drawing_calls(qv::platform::draw_context* dc, const qv::platform::memory_dc* work) {
    static std::uint64_t uncounted = 0;
    if (work != nullptr && dc == work) return work->drawing_calls();
    if (const auto* memory = dynamic_cast<const qv::platform::memory_dc*>(dc)) return memory->drawing_calls();
    return ++uncounted;
}

}  // namespace

void draw_nesting_background(const ceqn* eqn, const ceqn_paint_state* state, qv::platform::draw_context* dc,
                             const myrect& pos, const myrect& ext, const ceq* node) {
    if (dc == nullptr || node == nullptr) return;
    const std::uint32_t scale = eqn != nullptr ? eqn->scale : 0;
    if (node->kind == ceq_kind_box) {
        const int x0 = pos.left + ext.left, x1 = pos.left + ext.right;
        const int y0 = pos.top + ext.top, y1 = pos.top + ext.bottom;
        const bool is_caret_box = state != nullptr && state->caret_box == node;
        dc->fill_rect({x0, y0, x1, y1}, brush{qv::platform::brush_style::solid,
                                              is_caret_box ? k_nesting_caret_box_color : k_nesting_box_color});
        const int w = scale < k_wide_nesting_frame_scale ? 1 : 2;
        {
            qv::platform::scoped_pen p(*dc, pen{pen_style::solid, w, k_nesting_shadow_color});
            const pixel_point shadow[] = {{x1 + 1, y0 - 1}, {x0 - 1, y0 - 1}, {x0 - 1, y1 + 1}};
            dc->polyline(shadow);
        }
        qv::platform::scoped_pen p(*dc, pen{pen_style::solid, w, k_nesting_light_color});
        const pixel_point light[] = {{x0 - 1, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y0 - w - 1}};
        dc->polyline(light);
    } else if (node->kind == ceq_kind_multibox) {
        const int d = scale >= k_wide_nesting_frame_scale ? 2 : 1;
        dc->fill_rect({pos.left, pos.top, pos.right + d + 3, pos.bottom + d + 3},
                      brush{qv::platform::brush_style::solid, k_nesting_box_color});
    }
}

// ---------------------------------------------------------------------------------------------
// Buffers

ceqn_draw::ceqn_draw() = default;

ceqn_draw::~ceqn_draw() { release_buffers(); }

void ceqn_draw::release_buffers() {
    last_ink_.clear();
    previous_stale_.clear();
    scratch_dc_.reset();
    scratch_bitmap_.reset();
    work_dc.reset();
    previous_dc.reset();
    work_bitmap.reset();
    previous_bitmap.reset();
}

bool ceqn_draw::resize_buffers(dc_t* reference) {
    (void)reference;  // memory pictures are all of one kind here: 32-bit RGB
    if (eqn == nullptr) return false;
    const int w = eqn->bounds.width(), h = eqn->bounds.height();
    const int wp = painted_bounds_.width(), hp = painted_bounds_.height();
    const bool keep = work_dc != nullptr && previous_dc != nullptr;
    // The previous picture is kept as it is: it must hold the last paint first. Where something was
    // drawn on the work picture since then over what it does not hold yet, neither does: nothing of
    // the last paint is reused.
    if (keep && !previous_stale_.empty()) {
        if (previous_stale_meets_any(work_dc->drawn_area()) && eqn->root != nullptr) painted_.drop(eqn->root);
        settle_previous_everywhere();
    }
    auto make_pair = [&](std::unique_ptr<qv::platform::memory_dc>& dc, std::unique_ptr<qv::platform::bitmap>& bm) {
        auto new_bm = std::make_unique<qv::platform::bitmap>(w, h);
        if (!new_bm->is_valid()) return false;
        auto new_dc = std::make_unique<qv::platform::memory_dc>();
        new_dc->select_bitmap(new_bm.get());
        if (keep) {
            new_dc->fill_rect({0, 0, w, h}, brush{});
            if (dc != nullptr) new_dc->bit_blt({0, 0}, std::min(w, wp), std::min(h, hp), *dc, {0, 0});
        }
        // The old context lets go of its bitmap before either goes.
        dc = std::move(new_dc);
        bm = std::move(new_bm);
        return true;
    };
    buffers_fresh_ = true;
    work_ink_.clear();
    if (!make_pair(work_dc, work_bitmap) || !make_pair(previous_dc, previous_bitmap)) {
        release_buffers();
        buffers_ready = 0;
        return false;
    }
    // Only what is drawn on the work picture is ever asked for.
    previous_dc->keep_drawn_area(false);
    work_ink_.push_back(work_bitmap->bounds());
    buffers_ready = 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Paint

int ceqn_draw::paint() {
    if (buffers_ready == 0 || !work_dc || !previous_dc || !work_bitmap || !previous_bitmap || eqn == nullptr) return 0;
    const mypoint origin = state != nullptr ? state->origin : mypoint();
    const mypoint painted = painted_origin_;
    const myrect a = moved(eqn->bounds, -origin.x, -origin.y);
    const myrect b = moved(eqn->bounds, -painted.x, -painted.y);
    copies_allowed_ = picture_allows_copies(eqn->scale, painted_scale_, painted_bounds_, eqn->bounds);
    const ceqn_program_values& show = flags();
    marks_over_nodes_ = show.show_bounds != 0 || show.show_baseline != 0 || show.show_center_line != 0;
    // Only what changed since the last paint is brought over to the previous picture: what was
    // drawn on the work picture between paints, what is erased now and what is drawn now. Before
    // this paint the two pictures agreed everywhere else.
    qv::platform::dirty_area& changed = paint_changed_;
    work_dc->take_drawn_area(changed);
    qv::platform::dirty_area& between_paints = paint_between_;
    between_paints = changed;
    // Drawn on between paints where the previous picture did not take the last paint first (not by
    // this painter's caret or selection): neither picture is known to hold the last paint there, so
    // nothing of it is reused.
    if (!buffers_fresh_ && previous_stale_meets_any(between_paints)) {
        settle_previous_everywhere();
        if (eqn->root != nullptr) painted_.drop(eqn->root);
        work_ink_.assign(1, work_bitmap->bounds());
    }
    work_ink_.insert(work_ink_.end(), changed.rects().begin(), changed.rects().end());
    walk_drawn_.clear();
    walk_copies_.clear();
    walk_run_ = {};
    walk_kept_ = {};
    if (!buffers_fresh_) unsettled_ = &between_paints;
    erase_background(work_dc.get(), eqn->root, a, b);
    work_dc->take_drawn_area(paint_taken_);
    changed.add(paint_taken_);
    work_dc->take_drawn_bounds();
    draw_equation(work_dc.get(), a, b);
    unsettled_ = nullptr;
    last_ink_.assign(next_ink_);
    next_ink_.clear();
    const qv::platform::dirty_area& drawn = paint_taken_;
    work_dc->take_drawn_area(paint_taken_);
    work_ink_.insert(work_ink_.end(), drawn.rects().begin(), drawn.rects().end());
    changed.add(drawn);
    if (buffers_fresh_) {
        previous_dc->bit_blt({0, 0}, eqn->bounds.width(), eqn->bounds.height(), *work_dc, {0, 0});
        buffers_fresh_ = false;
        previous_stale_.clear();
    } else {
        // The previous picture takes what changed only when a copy is to read it there, or before
        // something is drawn over it between paints.
        note_previous_stale(changed);
    }
    painted_origin_ = origin;
    painted_bounds_ = eqn->bounds;
    painted_scale_ = static_cast<int>(eqn->scale);
    painted_.prune(eqn->root);
    if (ahead_out_of_order_) {
        // A run copied ahead or kept lay under ink drawn before it: the picture is painted afresh, in
        // order.
        ahead_out_of_order_ = false;
        painted_.drop(eqn->root);
        buffers_fresh_ = true;
        work_ink_.assign(1, work_bitmap->bounds());
        return paint();
    }
    return static_cast<int>(eqn->scale);
}

bool ceqn_draw::copy_pixels(dc_t* dc, const pixel_rect& reach, pixel_shift shift, const myrect& clip,
                            const qv::platform::memory_dc* from) {
    if (meets_drawn_ink(reach.offset(shift.dx, shift.dy), shift)) return false;
    myrect s;
    s.set(reach.left, reach.top, reach.right, reach.bottom);
    myrect d = moved(s, shift.dx, shift.dy);
    // Cut the destination to the clip and the source by the same amounts.
    const int cut_left = std::max(0, clip.left - d.left), cut_top = std::max(0, clip.top - d.top);
    const int cut_right = std::max(0, d.right - clip.right), cut_bottom = std::max(0, d.bottom - clip.bottom);
    d.left += cut_left, d.top += cut_top, d.right -= cut_right, d.bottom -= cut_bottom;
    s.left += cut_left, s.top += cut_top;
    if (d.right > d.left && d.bottom > d.top) {
        if (from == nullptr) {
            from = previous_dc.get();
            const pixel_point o = work_dc->window_origin();
            const pixel_rect source =
                pixel_rect{s.left, s.top, s.left + d.width(), s.top + d.height()}.offset(-o.x, -o.y);
            if (previous_stale_meets(source)) {
                // Unmoved, the pixels on the work picture are still the last paint's (this paint
                // drew nothing there) but where something was drawn between paints, which the
                // previous picture holds: it takes the rest from the work picture. Moved, they may
                // be gone already: the node is drawn afresh.
                if (shift != pixel_shift{} || dc != work_dc.get()) return false;
                settle_previous(source);
            }
        }
        dc->bit_blt({d.left, d.top}, d.right - d.left, d.bottom - d.top, *from, {s.left, s.top});
    }
    if (dc == work_dc.get()) {
        note_walk_ink(to_pixel_rect(d), shift, true);
        walk_copies_.push_back({to_pixel_rect(d), shift, true});
    }
    return true;
}

bool ceqn_draw::previous_stale_meets(const pixel_rect& device) const {
    return std::any_of(previous_stale_.begin(), previous_stale_.end(),
                       [&](const pixel_rect& r) { return r.meets(device); });
}

bool ceqn_draw::previous_stale_meets_any(const qv::platform::dirty_area& device) const {
    return !previous_stale_.empty() && std::any_of(device.rects().begin(), device.rects().end(),
                                                   [&](const pixel_rect& r) { return previous_stale_meets(r); });
}

void ceqn_draw::note_previous_stale(const qv::platform::dirty_area& changed) {
    for (const pixel_rect& r : changed.rects()) {
        // A paint much like the one before it (an edit and its undo) changes the same places again.
        if (std::any_of(previous_stale_.begin(), previous_stale_.end(),
                        [&](const pixel_rect& s) { return s.intersect(r) == r; }))
            continue;
        std::erase_if(previous_stale_, [&](const pixel_rect& s) { return r.intersect(s) == s; });
        previous_stale_.push_back(r);
    }
    // Kept short: past that, the previous picture takes it all at once.
    if (previous_stale_.size() > k_most_stale_places) settle_previous_everywhere();
}

void ceqn_draw::settle_previous(const pixel_rect& device) {
    if (device.is_empty() || !previous_stale_meets(device)) return;
    std::vector<pixel_rect>& rest = previous_stale_rest_;
    rest.clear();
    for (const pixel_rect& s : previous_stale_) {
        if (!s.meets(device)) {
            rest.push_back(s);
            continue;
        }
        previous_takes(s.intersect(device));
        qv::platform::pieces_outside(s, device, [&](const pixel_rect& piece) { rest.push_back(piece); });
    }
    previous_stale_.swap(rest);
    if (previous_stale_.size() > k_most_stale_places) settle_previous_everywhere();
}

void ceqn_draw::previous_takes(const pixel_rect& device) {
    const pixel_point to = previous_dc->window_origin(), at = work_dc->window_origin();
    previous_dc->bit_blt({device.left + to.x, device.top + to.y}, device.width(), device.height(), *work_dc,
                         {device.left + at.x, device.top + at.y});
}

void ceqn_draw::settle_previous_everywhere() {
    if (!previous_dc || !work_dc) {
        previous_stale_.clear();
        return;
    }
    for (const pixel_rect& s : previous_stale_) previous_takes(s);
    previous_stale_.clear();
}

void ceqn_draw::settle_before_drawing(dc_t* dc, const pixel_rect& logical) {
    if (dc == nullptr || dc != work_dc.get() || previous_stale_.empty() || !previous_dc) return;
    const pixel_point o = work_dc->window_origin();
    settle_previous(
        pixel_rect{logical.left - 1, logical.top - 1, logical.right + 1, logical.bottom + 1}.offset(-o.x, -o.y));
}

bool ceqn_draw::drawn_between_paints(dc_t* dc) const {
    return unsettled_ == nullptr || dc != work_dc.get() || !unsettled_->is_empty();
}

bool ceqn_draw::drawn_between_paints(dc_t* dc, const pixel_rect& r) const {
    if (!drawn_between_paints(dc)) return false;
    if (unsettled_ == nullptr || dc != work_dc.get()) return true;
    const pixel_point o = work_dc->window_origin();
    const pixel_rect device = r.offset(-o.x, -o.y);
    return std::any_of(unsettled_->rects().begin(), unsettled_->rects().end(),
                       [&](const pixel_rect& u) { return u.meets(device); });
}

void ceqn_draw::erase_background(dc_t* dc, ceq* root, const myrect& origin, const myrect& painted_origin) {
    if (dc == nullptr || eqn == nullptr) return;
    // The equation's background colour covers the origin rectangle; it is painted here, around the
    // kept nodes, not over them afterwards (that would hide their pixels).
    rgb_color background;
    const bool coloured = root != nullptr && static_cast<std::uint32_t>(eqn->background_color) > 1 &&
                          ceqn_paint_color(eqn, eqn->background_color, background);
    plan_.make({eqn->bounds, painted_bounds_, copies_allowed_, marks_over_nodes_}, root, origin, painted_origin,
               dc == work_dc.get() && !coloured);
    // Before the erase whitens where their pixels were.
    if (dc == work_dc.get()) copy_runs_ahead();
    std::vector<pixel_rect>& kept = erase_kept_;
    kept.assign(plan_.kept_rects().begin(), plan_.kept_rects().end());
    // The places copied before anything is drawn are covered by the copies.
    for (const copy_run* run : plan_.runs_ahead())
        if (run->ahead) kept.push_back(plan_.place_of(*run));
    region erase;
    // The erase cut into rectangles (erase_cut_) rather than made a region.
    bool in_rects = false;
    if (dc == work_dc.get() && work_bitmap) {
        // On the work picture only pixels that may not be white yet need whitening: those of the
        // places that held ink, less the places of nodes kept where they were (most of them, when
        // little changed). Afterwards only the reusable nodes, and what lies outside the bounds, may
        // still hold ink.
        const pixel_point o = work_dc->window_origin();
        std::vector<pixel_rect>& kept_device = erase_kept_device_;
        kept_device.clear();
        for (const pixel_rect& r : kept) kept_device.push_back(r.offset(-o.x, -o.y));
        const auto by_corners = qv::platform::corner_order;
        std::vector<pixel_rect>& sorted_kept = erase_sorted_kept_;
        sorted_kept.assign(kept_device.begin(), kept_device.end());
        std::sort(sorted_kept.begin(), sorted_kept.end(), by_corners);
        std::vector<pixel_rect>& inked = erase_inked_;
        inked.clear();
        for (const pixel_rect& r : work_ink_)
            if (!std::binary_search(sorted_kept.begin(), sorted_kept.end(), r, by_corners))
                inked.push_back(r.offset(o.x, o.y));
        // Under a background colour nothing is white: everything not kept is painted again.
        if (!coloured) {
            const pixel_rect bounds = to_pixel_rect(eqn->bounds);
            in_rects = cut_erase(inked, kept, bounds);
            if (!in_rects) {
                // Inked places inside the bounds (all of them, unless the picture shrank) need no cut.
                if (std::all_of(inked.begin(), inked.end(),
                                [&](const pixel_rect& r) { return r.intersect(bounds) == r; })) {
                    erase = region::from_rects(inked);
                } else {
                    erase = rect_region(eqn->bounds);
                    erase.intersect(region::from_rects(inked));
                }
            }
        } else {
            erase = rect_region(eqn->bounds);
        }
        const pixel_rect device_bounds = to_pixel_rect(eqn->bounds).offset(-o.x, -o.y);
        if (device_bounds.intersect(work_bitmap->bounds()) != work_bitmap->bounds()) {
            // Ink outside the bounds stays; a few rectangles covering it keep the list short.
            qv::platform::dirty_area outside;
            for (const pixel_rect& r : work_ink_) outside.add(r);
            kept_device.insert(kept_device.end(), outside.rects().begin(), outside.rects().end());
        }
        // The old list's storage serves the next paint's kept rectangles.
        work_ink_.swap(kept_device);
        if (coloured)
            work_ink_.push_back(to_pixel_rect(origin).intersect(to_pixel_rect(eqn->bounds)).offset(-o.x, -o.y));
        if (in_rects) {
            work_dc->fill_rects(erase_cut_, brush{});
            return;
        }
    } else {
        erase = rect_region(eqn->bounds);
    }
    // Only the kept rectangles that meet what is to be erased take part (few, when little changed).
    const pixel_rect reach = erase.bounds();
    std::erase_if(kept, [&](const pixel_rect& r) { return r.intersect(reach).is_empty(); });
    if (!kept.empty()) erase.subtract(region::from_rects(kept));
    if (coloured) {
        region tinted = erase;
        tinted.intersect(rect_region(origin));
        erase.subtract(rect_region(origin));
        dc->fill_region(tinted, brush{qv::platform::brush_style::solid, background});
    }
    dc->fill_region(erase, brush{});
}

bool ceqn_draw::cut_erase(std::span<const pixel_rect> inked, std::span<const pixel_rect> kept,
                          const pixel_rect& bounds) {
    // A region's sweep (its lists made and freed) costs more than a few fills: the inked places,
    // cut to the bounds, each less every kept place that meets it, as long as they stay few.
    constexpr std::size_t k_most_pieces = qv::platform::dirty_area::max_rects;
    std::vector<pixel_rect>& pieces = erase_cut_;
    std::vector<pixel_rect>& cut = erase_cut_next_;
    pieces.clear();
    for (const pixel_rect& r : inked)
        if (const pixel_rect in = r.normalized().intersect(bounds); !in.is_empty()) pieces.push_back(in);
    if (pieces.size() > k_most_pieces) return false;
    pixel_rect reach;
    for (const pixel_rect& p : pieces) reach = reach.united(p);
    for (const pixel_rect& k : kept) {
        // Most kept places lie away from every inked one.
        const pixel_rect away = k.normalized();
        if (!away.meets(reach)) continue;
        cut.clear();
        for (const pixel_rect& p : pieces) {
            if (!p.meets(away)) {
                cut.push_back(p);
                continue;
            }
            qv::platform::pieces_outside(p, away, [&](const pixel_rect& piece) { cut.push_back(piece); });
        }
        if (cut.size() > k_most_pieces) return false;
        pieces.swap(cut);
    }
    return true;
}

void ceqn_draw::draw_equation(dc_t* dc, const myrect& origin, const myrect& painted_origin) {
    if (dc == nullptr || eqn == nullptr || eqn->root == nullptr) return;
    draw_tree_with_marks(dc, eqn->root, origin, painted_origin, eqn->bounds);
}

void ceqn_draw::draw_equation_plain(dc_t* dc, const myrect& target, const myrect* clip) {
    if (dc == nullptr || eqn == nullptr || eqn->root == nullptr) return;
    rgb_color background;
    if (static_cast<std::uint32_t>(eqn->background_color) > 1 &&
        ceqn_paint_color(eqn, eqn->background_color, background))
        dc->fill_rect(to_pixel_rect(target), brush{qv::platform::brush_style::solid, background});
    draw_tree(dc, eqn->root, target, clip != nullptr ? *clip : target);
}

void ceqn_draw::draw_subtree(dc_t* dc, ceq* node) {
    if (dc == nullptr || node == nullptr) return;
    const myrect at = node->box;
    draw_tree(dc, node, at, at);
}

void ceqn_draw::note_painted(ceq* node) {
    if (node == nullptr) return;
    bool valid = true;
    // A fixed space's mark follows from its box alone, like a character's glyph, so it keeps its
    // pixels as a character does: a row of words would otherwise be drawn again at every key.
    const bool invisible = node->kind >= ceq_kind_mathstrut && node->kind <= ceq_kind_mathstrut_h;
    if (node->kind == ceq_kind_stretchy || (invisible && node->kind != ceq_kind_space)) {
        valid = false;
    } else if (node->kind == ceq_kind_integral && node->parent != nullptr && node->parent->kind == ceq_kind_template &&
               (node->parent->subkind == ctempl_code_int_sub_box ||
                node->parent->subkind == ctempl_code_int_sub_super_box)) {
        valid = false;
    }
    painted_.set_holds(node, valid);
}

void ceqn_draw::note_next_ink(const pixel_rect& piece) {
    // The ink map takes its pieces in corner order, merging the stretches out of it: a container's
    // own ink, noted after its children's (a fraction's rule after its parts), goes back among the
    // last few pieces where it belongs rather than start a stretch of its own.
    constexpr std::size_t k_most_steps_back = 8;
    const auto by_corners = qv::platform::corner_order;
    auto at = next_ink_.end();
    for (std::size_t step = 0; step < k_most_steps_back && at != next_ink_.begin() && by_corners(piece, at[-1]); ++step)
        --at;
    if (at != next_ink_.begin() && by_corners(piece, at[-1])) at = next_ink_.end();
    next_ink_.insert(at, piece);
}

void ceqn_draw::save_painted_box(ceq* node, const mypoint& nudge, const mypoint& displaced, painted_node* record) {
    if (node == nullptr) return;
    painted_node& p = record != nullptr ? *record : painted_.of(node);
    p.box = displaced.x == 0 && displaced.y == 0 ? node->box : moved(node->box, displaced.x, displaced.y);
    p.nudge = nudge;
    if (const cinfo_char* info = ceq_char_info(node)) save_painted_accent_boxes(info);
}

void ceqn_draw::save_painted_accent_boxes(const cinfo_char* info) {
    for (ceq* a = info->accents; a != nullptr; a = a->next_accent) {
        painted_node& ap = painted_.of(a);
        ap.box = a->box;
        ap.nudge = a->nudge;
    }
}

void ceqn_draw::draw_element_at(dc_t* dc, ceq* node, int x, int y) {
    scoped_frame frame(*dc, x, y);
    draw_element(dc, node);
}

void ceqn_draw::draw_children_at(dc_t* dc, ceq* node, int x, int y, bool over) {
    const ceqn_element* element = ceqn_element_for_node(node);
    if (element == nullptr) return;
    scoped_frame frame(*dc, x, y);
    if (over)
        element->draw_over_children(dc, this, node);
    else
        element->draw_under_children(dc, this, node);
}

ceq* ceqn_draw::draw_tree_with_marks(dc_t* dc, ceq* node, const myrect& origin, const myrect& painted_origin,
                                     const myrect& clip, const mypoint* nudged_by) {
    if (dc == nullptr || node == nullptr || eqn == nullptr) return nullptr;
    plan_.reach_kept(node);
    const bool nudged_part = nudged_by != nullptr;
    const mypoint displaced = nudged_part ? *nudged_by : mypoint();
    if (!nudged_part && !node->nudge.is_zero()) {
        draw_nudged_node(dc, origin, painted_origin, node);
        return node->next;
    }
    // A nudged part is recorded as painted without its nudge, at its displaced box.
    const mypoint nudge = nudged_part ? mypoint() : node->nudge;
    const ceqn_program_values& show = flags();
    // The node's frame, its box and its box as painted, absolute.
    const int frame_x = origin.left + displaced.x, frame_y = origin.top + displaced.y;
    const myrect box = moved(node->box, frame_x, frame_y);
    painted_node& record = painted_.of(node);
    const myrect painted = moved(record.box, painted_origin.left, painted_origin.top);
    // Kept: its pixels from the last paint are still in the picture (the plan noted its ink). Most
    // nodes are, so nothing else is asked of them. An unmoved node on the picture's edge is kept
    // too, unless a caret or selection was drawn between paints (it is then copied from the last
    // picture, below).
    if (show.show_nesting_level == 0 && touches(box, clip)) {
        const bool holds = record.holds(node);
        if (stays_in_place(holds, box, painted, painted_bounds_) ||
            (box.equals(painted) && !drawn_between_paints(dc) && copies_allowed_ &&
             node_may_move(holds, record.nudge, box, painted, painted_bounds_))) {
            record.nudge = nudge;
            // The siblings kept with it are passed over.
            if (const reuse_runs::kept_run* run = plan_.runs().kept_at(node);
                run != nullptr && !(run->on_edge && drawn_between_paints(dc)))
                walk_kept_ = {node->next, run->last, plan_.runs().records_of(*run)};
            return node->next;
        }
    }
    const myrect pos = moved(box, -clip.left, -clip.top);
    const myrect ext = node->extent;
    // What the node draws itself, and whether it was drawn (not copied, not out of sight).
    pixel_rect own_ink;
    bool drawn = false;

    if (show.show_nesting_level != 0) {
        if (node->kind == ceq_kind_box || (node->kind == ceq_kind_multibox && node->parent == nullptr))
            draw_nesting_background(eqn, state, dc, pos, ext, node);
        painted_.set_holds(node, false);
    }

    if (touches(box, clip)) {
        drawn = true;
        const pixel_shift shift = shift_of(box, painted);
        bool copied = false;
        // In a run of siblings going the same way, the pixels of one node come with those of the
        // nodes before it, or are copied with those of the nodes after it where that brings nothing
        // over what this paint drew.
        const bool in_run = walk_run_.next == node;
        if (in_run && walk_run_.copied) {
            copied = true;
            note_run_member_copied(node, box);
        } else if (copies_allowed_ && node_may_move(record.holds(node), record.nudge, box, painted, painted_bounds_)) {
            const copy_run* run = in_run                                          ? walk_run_.run
                                  : dc == work_dc.get() && shift != pixel_shift{} ? plan_.runs().copy_at(node)
                                                                                  : nullptr;
            if (run != nullptr && copy_run_from(dc, node, box, *run, in_run ? walk_run_.member : 0, clip)) {
                copied = true;
            } else {
                // Unmoved on the picture's edge: the erase left its pixels as it leaves a kept
                // node's, and what this paint drew over them since belongs there; only a caret or
                // selection drawn between paints has to be copied away.
                const pixel_rect reach = plan_.old_reach(node, painted);
                if (shift == pixel_shift{} && !drawn_between_paints(dc, reach)) {
                    save_painted_box(node, nudge, displaced, &record);
                    return node->next;
                }
                copied = copy_pixels(dc, reach, shift, clip);
                // In place, the plan noted its ink already.
                if (copied && dc == work_dc.get() && shift != pixel_shift{}) plan_.note_ink(node, box);
                // Not copied over what this paint drew there: drawn again instead, as an unchanged
                // node moved.
                if (!copied && dc == work_dc.get()) plan_.note_redrawn_in_walk(node, shift);
                if (run != nullptr) {
                    walk_run_ = {run, in_run ? walk_run_.member : 0, nullptr, false};
                    walk_run_next(node, false);
                }
            }
        }
        if (copied) {
            drawn = false;
        } else if (node->first_child == nullptr) {
            const bool saved = save_kept_pixels(dc, node, box);
            draw_element_at(dc, node, frame_x, frame_y);
            restore_kept_pixels(saved);
            note_painted(node);
        } else {
            // What the node paints under its children (a background) covers the pixels of
            // children that would be kept: then they are all drawn again, over it.
            bool covered = false;
            if (ceqn_element_for_node(node) != nullptr) {
                const bool saved = save_kept_pixels(dc, node, box);
                const std::uint64_t calls_before = drawing_calls(dc, work_dc.get());
                draw_children_at(dc, node, frame_x, frame_y, false);
                covered = drawing_calls(dc, work_dc.get()) != calls_before;
                restore_kept_pixels(saved);
            }
            // Children drawn again over a background are not passed over.
            if (covered) {
                walk_kept_ = {};
                walk_run_ = {};
            }
            // The row of children passes over a run reused at once; the extra children (each on its
            // own) one by one. Answers the node after those walked.
            const auto walk_child = [&](ceq* child, bool through_run) {
                if (covered) {
                    painted_.drop(child);
                } else if (ceq* after = pass_over(child, box, painted, through_run); after != child) {
                    return after;
                }
                // Only the node's own drawing (under, between and over its children) is its ink.
                own_ink = own_ink.united(take_drawn_bounds(dc));
                draw_tree_with_marks(dc, child, box, painted, clip);
                take_drawn_bounds(dc);
                return child->next;
            };
            for (ceq* child = node->first_child; child != nullptr;) child = walk_child(child, true);
            ceq_for_each_extra_child(node, ceq_walk::painted, [&](ceq* child) { walk_child(child, false); });
            if (ceqn_element_for_node(node) != nullptr) {
                const bool saved = save_kept_pixels(dc, node, box);
                draw_children_at(dc, node, frame_x, frame_y, true);
                restore_kept_pixels(saved);
            }
            note_painted(node);
        }

        if (show.show_bounds != 0) draw_box_outline(dc, pos, ext, node);
        if (show.show_baseline != 0) draw_baseline_mark(dc, pos, ext, node->baseline, node);
        if (show.show_center_line != 0) draw_center_line_mark(dc, pos, ext, node);
        if (node->parent == nullptr) {
            if (show.show_multiline_baseline != 0 || show.show_root_baseline != 0)
                draw_baseline_mark(dc, pos, ext, node->baseline, node);
            if (show.show_multiline_center_line != 0) draw_center_line_mark(dc, pos, ext, node);
            if (state != nullptr && state->show_max_width != 0) {
                const float w = eqn->cunit_to_layout(eqn->spacings[spacing_max_equation_width], eqn->base_size_pt());
                if (w > 0) {
                    const int rw = qv::platform::round_to_int(w);
                    const int x = origin.left + (rw > 1 ? rw : 1);
                    qv::platform::scoped_pen p(*dc, pen{pen_style::solid, k_max_width_pen, k_max_width_color});
                    line(dc, x, origin.top, x, origin.bottom - 2);
                }
            }
        }
    }
    own_ink = own_ink.united(take_drawn_bounds(dc));
    if (dc == work_dc.get() && drawn) {
        // Its ink may reach over the next nodes (an italic f over the letter after it): they are then
        // drawn over it rather than copied across it.
        if (const pixel_rect seen = own_ink.intersect(to_pixel_rect(eqn->bounds)); !seen.is_empty())
            note_next_ink(seen);
        pixel_rect reach = own_ink;
        if (node->first_child == nullptr) reach = reach.united(pixel_reach_of(node, record.ink, box));
        const pixel_shift* redrawn = plan_.redrawn(node);
        if (redrawn != nullptr)
            note_walk_ink(reach, *redrawn, true);
        else
            note_walk_ink(reach, {}, false);
        if (!plan_.runs_ahead().empty() && !own_ink.is_empty()) check_ahead_order(own_ink, redrawn);
        // A box draws nothing of its own under its children but marks, which go over every node.
        if (!own_ink.is_empty() && !ceq_is_box_like(node) && plan_.meets_kept_later(own_ink))
            ahead_out_of_order_ = true;
        record.ink = myrect();
        if (!own_ink.is_empty())
            record.ink.set(own_ink.left - box.left, own_ink.top - box.top, own_ink.right - box.left,
                           own_ink.bottom - box.top);
    }
    save_painted_box(node, nudge, displaced, &record);
    return node->next;
}

void ceqn_draw::draw_nudged_node(dc_t* dc, const myrect& origin, const myrect& painted_origin, ceq* node) {
    if (dc == nullptr || node == nullptr || eqn == nullptr || node->nudge.is_zero()) return;
    const bool outline = flags().show_nudged_parts != 0;
    if (outline) {
        const myrect at = moved(node->box, origin.left - eqn->bounds.left, origin.top - eqn->bounds.top);
        draw_nudge_outline(dc, at, node->extent, node, false);
    }
    const mypoint displaced(nudge_to_layout(node->nudge.x, eqn->scale), nudge_to_layout(node->nudge.y, eqn->scale));
    // A nudged part is always drawn afresh: its painted box records the displaced position, which the
    // erase pass (walking un-nudged boxes) never finds equal, so keeping or copying it (or anything
    // inside it) would leave the erased area white.
    painted_.drop(node);
    draw_tree_with_marks(dc, node, origin, painted_origin, eqn->bounds, &displaced);
    if (outline) {
        const myrect at =
            moved(node->box, origin.left + displaced.x - eqn->bounds.left, origin.top + displaced.y - eqn->bounds.top);
        draw_nudge_outline(dc, at, node->extent, node, true);
    }
}

void ceqn_draw::draw_tree(dc_t* dc, ceq* node, const myrect& origin, const myrect& clip) {
    if (node == nullptr || dc == nullptr || eqn == nullptr) return;
    const int frame_x = origin.left + nudge_to_layout(node->nudge.x, eqn->scale);
    const int frame_y = origin.top + nudge_to_layout(node->nudge.y, eqn->scale);
    const myrect box = moved(node->box, frame_x, frame_y);
    if (!(box.right < clip.left || clip.right < box.left || box.bottom < clip.top || clip.bottom < box.top)) {
        if (node->first_child == nullptr) {
            draw_element_at(dc, node, frame_x, frame_y);
        } else {
            draw_children_at(dc, node, frame_x, frame_y, false);
            ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) { draw_tree(dc, child, box, clip); });
            draw_children_at(dc, node, frame_x, frame_y, true);
        }
    }
    note_painted(node);
    save_painted_box(node, node->nudge);
}

void ceqn_draw::draw_element(dc_t* dc, ceq* node) {
    if (node == nullptr) return;
    switch (node->kind) {
        case ceq_kind_multibox:
        case ceq_kind_rowbox:
        case ceq_kind_template:
        case ceq_kind_linespace:
            return;
        default:
            break;
    }
    if (const ceqn_element* e = ceqn_element_for_node(node)) e->draw(dc, this, node);
}

// ---------------------------------------------------------------------------------------------
// Window copies

int ceqn_draw::copy_to_window(qv::platform::memory_dc* window) {
    if (window == nullptr || !work_dc || !work_bitmap || eqn == nullptr) return 0;
    const qv::platform::bitmap* client = window->selected_bitmap();
    const int cw = client != nullptr ? client->width() : 0, ch = client != nullptr ? client->height() : 0;
    window->fill_rect({-k_window_margin, -k_window_margin, cw - k_window_margin, 0}, brush{});
    window->fill_rect({-k_window_margin, -k_window_margin, 0, ch - k_window_margin}, brush{});
    window->bit_blt({0, 0}, eqn->bounds.width(), eqn->bounds.height(), *work_dc, {0, 0});
    return 1;
}

int ceqn_draw::blit_to(dc_t* dc, int x, int y) {
    if (dc == nullptr || !work_dc || !work_bitmap || eqn == nullptr) return 0;
    dc->bit_blt({x, y}, eqn->bounds.width(), eqn->bounds.height(), *work_dc, {0, 0});
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Caret and selection

void ceqn_draw::xor_caret(dc_t* dc, const myrect& box_rect, const myrect& caret_rect, int dx) {
    if (dc == nullptr || eqn == nullptr) return;
    const int width = eqn->scale < k_caret_two_pixel_scale ? 1 : eqn->scale < k_caret_three_pixel_scale ? 2 : 3;
    const mypoint origin = state != nullptr ? state->origin : mypoint();
    const int y_bottom = caret_rect.bottom + box_rect.top - origin.y;
    const int y_top = caret_rect.top + box_rect.top - origin.y;
    const int x = caret_rect.left + box_rect.left + dx - origin.x;
    const bool underline = flags().caret_underline == 1;
    const int underline_left = caret_rect.left + box_rect.left - origin.x, underline_right = box_rect.right - origin.x;
    // The pen's width on every side of the lines.
    pixel_rect lines{x, std::min(y_top, y_bottom - width), x, std::max(y_top, y_bottom - width)};
    if (underline)
        lines = {std::min({x, underline_left, underline_right}), std::min(lines.top, y_bottom),
                 std::max({x, underline_left, underline_right}), std::max(lines.bottom, y_bottom)};
    settle_before_drawing(dc, {lines.left - width, lines.top - width, lines.right + width, lines.bottom + width});
    qv::platform::scoped_rop2 mix(*dc, rop2::not_xor_pen);
    qv::platform::scoped_pen p(*dc, pen{pen_style::solid, width, qv::platform::rgb_black});
    if (underline) line(dc, underline_left, y_bottom, underline_right, y_bottom);
    line(dc, x, y_top, x, y_bottom - width);
}

void ceqn_draw::invert_selection_region(dc_t* dc, const region& wanted) {
    if (dc == nullptr || state == nullptr) return;
    settle_before_drawing(dc, wanted.bounds());
    qv::platform::scoped_rop2 mix(*dc, rop2::not_xor_pen);
    const brush black{qv::platform::brush_style::solid, qv::platform::rgb_black};
    if (!state->selection_region) {
        dc->fill_region(wanted, black);
    } else {
        region added = wanted;
        added.subtract(*state->selection_region);
        dc->fill_region(added, black);
    }
    state->selection_region = std::make_unique<region>(wanted);
}

void ceqn_draw::show_caret(dc_t* dc) {
    if (dc == nullptr || state == nullptr) return;
    if (state->selection_active != 0) {
        if (state->selection_drawn == 0) draw_selection(dc);
        state->selection_drawn = 1;
        return;
    }
    if (state->selection_region) {
        // White in this mode leaves the pixels as they are: the stored area is only forgotten.
        settle_before_drawing(dc, state->selection_region->bounds());
        qv::platform::scoped_rop2 mix(*dc, rop2::not_xor_pen);
        dc->fill_region(*state->selection_region, brush{});
        state->selection_region.reset();
    }
    if (state->caret_drawn == 0) {
        xor_caret(dc, state->caret_box_rect, state->caret_rect, state->caret_dx);
        state->caret_drawn = 1;
    }
    state->caret_on = 1;
}

void ceqn_draw::hide_caret(dc_t* dc) {
    if (dc == nullptr || state == nullptr) return;
    if (state->selection_active != 0) {
        state->selection_drawn = 0;
        if (state->selection_region) {
            settle_before_drawing(dc, state->selection_region->bounds());
            qv::platform::scoped_rop2 mix(*dc, rop2::not_xor_pen);
            dc->fill_region(*state->selection_region, brush{qv::platform::brush_style::solid, qv::platform::rgb_black});
            state->selection_region.reset();
        }
        return;
    }
    if (state->caret_drawn == 1) {
        xor_caret(dc, state->caret_box_rect, state->caret_rect, state->caret_dx);
        state->caret_drawn = 0;
    }
    state->caret_on = 0;
}

void ceqn_draw::blink_caret(dc_t* dc) {
    if (dc == nullptr || state == nullptr || state->selection_active != 0) return;
    auto& services = qv::platform::ui();
    const std::uint32_t now = services.tick_count();
    const bool due = now - last_blink_tick >= services.caret_blink_time();
    if (flags().caret_underline == 1) {
        if (state->caret_on == 1 && due) {
            xor_caret(dc, state->caret_box_rect, state->caret_rect, state->caret_dx);
            state->caret_drawn = state->caret_drawn != 0 ? 0 : 1;
            last_blink_tick = now;
        }
    } else if (state->caret_drawn == 1 && due) {
        xor_caret(dc, state->caret_box_rect, state->caret_rect, state->caret_dx);
        state->caret_drawn = 0;
    }
}

void ceqn_draw::selection_rect(const myrect& pos, const myrect& ext, region& out) const {
    const mypoint origin = state != nullptr ? state->origin : mypoint();
    myrect r;
    r.set(pos.left, pos.top + ext.top, pos.right, pos.top + ext.bottom);
    r.offset(-origin.x - eqn->bounds.left, -origin.y - eqn->bounds.top);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, eqn->bounds.width());
    r.bottom = std::min(r.bottom, eqn->bounds.height());
    if (r.right > r.left && r.bottom > r.top) out.unite(rect_region(r));
}

void ceqn_draw::draw_selection(dc_t* dc) {
    if (dc == nullptr || eqn == nullptr || state == nullptr || state->selection_active == 0) return;
    region wanted;
    myrect pos, ext;
    auto whole_box = [&](ceq* box) {
        if (box->parent == nullptr) {
            eqn->total_bounds(pos, ext);
        } else {
            eqn->absolute_boxes_nudged(box, pos, ext);
        }
        if (box->first_child == nullptr) {
            ext.left -= 1;
            ext.bottom += 1;
        }
        selection_rect(pos, ext, wanted);
    };
    auto range = [&](ceq* first, ceq* last) {
        if (first == nullptr || last == nullptr) return;
        eqn->range_bounds(first, last, pos, ext);
        selection_rect(pos, ext, wanted);
    };
    ceq* after = state->caret_after;
    ceq* start_box = state->selection_start_box;
    ceq* end_box = state->selection_end_box;
    if (after != nullptr && after->parent != nullptr &&
        (after->parent->kind == ceq_kind_template || after->parent->kind == ceq_kind_char)) {
        eqn->absolute_boxes_nudged(after, pos, ext);
        myrect r;
        r.set(pos.left, pos.top + ext.top, pos.right, pos.top + ext.bottom);
        // Compared as a product: below 100 % the quotient scale / 100 is not a whole number.
        const double unit = static_cast<double>(eqn->scale) / k_percent;
        myrect widened = pos;
        myrect wext = ext;
        if (r.width() < k_min_selection_side * unit) {
            widened.left -= 1;
            widened.right += 1;
        }
        if (r.height() < k_min_selection_side * unit) {
            wext.top -= 1;
            wext.bottom += 1;
        }
        selection_rect(widened, wext, wanted);
    } else if (start_box != nullptr && start_box->kind == ceq_kind_multibox) {
        whole_box(start_box);
    } else if (start_box != nullptr && start_box == end_box) {
        ceq* s = state->selection_start_node;
        ceq* e = state->selection_end_node;
        if ((s == nullptr && e == nullptr) || start_box->first_child == nullptr) {
            whole_box(start_box);
        } else if (s == nullptr) {
            range(start_box->first_child, e);
        } else if (e == nullptr) {
            range(start_box->first_child, s);
        } else if (s != e) {
            ceq* left = s->box.left > e->box.left ? e : s;
            ceq* right = left == s ? e : s;
            range(left->next, right);
        }
    } else if (start_box != nullptr && end_box != nullptr) {
        const bool end_is_upper = end_box->box.top <= start_box->box.top;
        ceq* upper = end_is_upper ? end_box : start_box;
        ceq* lower = end_is_upper ? start_box : end_box;
        ceq* upper_node = end_is_upper ? state->selection_end_node : state->selection_start_node;
        ceq* lower_node = end_is_upper ? state->selection_start_node : state->selection_end_node;
        if (upper->first_child != nullptr) {
            ceq* from = upper_node != nullptr ? upper_node->next : upper->first_child;
            if (from != nullptr) range(from, ceq_last_sibling(upper->first_child));
        }
        for (ceq* between = upper->next; between != nullptr && between != lower; between = between->next) {
            if (between->first_child != nullptr) {
                range(between->first_child, ceq_last_sibling(between->first_child));
            } else {
                eqn->absolute_boxes_nudged(between, pos, ext);
                selection_rect(pos, ext, wanted);
            }
        }
        if (lower_node != nullptr && lower->first_child != nullptr) range(lower->first_child, lower_node);
    }
    invert_selection_region(dc, wanted);
}
