// Which nodes a paint reuses: kept where their pixels are, or copied from the previous picture to
// where they moved. The rest are drawn afresh over the erased background.
//
// The rectangle a node keeps (or copies) reaches a pixel beyond its ink, and glyphs are set close,
// so it holds the edges of its neighbours' ink too. That is only sound while every piece of ink in
// it goes the same way as the node: a neighbour that moves off, changes or goes leaves its old
// pixels behind in a kept rectangle, and a copy would carry them along. The picture's ink is known
// piece by piece from the last paint (ink_map); each node reused claims its own pieces, and a
// node whose rectangle meets ink not going its way is drawn again instead.
//
// Neighbouring siblings going the same way are asked as one run (reuse_runs): one rectangle kept,
// or copied, for a row of unchanged letters, split only where something stands in the way. A run
// copied that nothing drawn this paint comes near is copied before the walk draws anything, so
// that the erase need not whiten its place first.
#include <algorithm>

#include "core/model/ceqn_program_values.h"
#include "core/services/ceq_walk.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/paint/reuse_rules.h"

using qv::platform::pixel_rect;
using namespace reuse_rules;

namespace {

// Calls fn(owner, piece) for each piece of ink the node and its subtree drew, with the node's box at
// `at` and everything inside it where it was painted relative to it. A paint draws nothing out of
// its picture's bounds `limit`: a node outside them has no pieces, and a piece may reach past them.
template <typename Fn>
void for_each_piece(ceq* node, const myrect& at, const myrect& limit, Fn&& fn) {
    if (!touches(at, limit)) return;
    if (has_ink(node->painted_ink)) fn(node, to_pixel_rect(moved(node->painted_ink, at.left, at.top)));
    ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) {
        for_each_piece(child, moved(child->painted_box, at.left, at.top), limit, fn);
    });
}

}  // namespace

inline void ceqn_draw::claim_piece(ceq* owner, const pixel_rect& piece, pixel_shift shift) {
    const pixel_rect seen = piece.intersect(to_pixel_rect(eqn->painted_bounds));
    if (seen.is_empty()) return;
    claimed_pieces_.push_back(seen);
    if (last_ink_.claim(seen, shift)) return;
    unknown_own_ink_.insert(owner);
    for (const ceq* n = owner; n != nullptr && unknown_ink_.insert(n).second; n = n->parent) {}
}

pixel_rect ceqn_draw::claim_ink(ceq* node, const myrect& painted, pixel_shift shift) {
    // Most nodes are characters without accents: one piece, inside the reach.
    if (const cinfo_char* info = ceq_char_info(node);
        info != nullptr && info->accents == nullptr && node->first_child == nullptr) {
        if (has_ink(node->painted_ink) && touches(painted, eqn->painted_bounds))
            claim_piece(node, to_pixel_rect(moved(node->painted_ink, painted.left, painted.top)), shift);
        return to_pixel_rect(pixels_of(node, painted));
    }
    pixel_rect reach = to_pixel_rect(copy_rect(node, painted));
    for_each_piece(node, painted, eqn->painted_bounds, [&](ceq* owner, const pixel_rect& piece) {
        reach = reach.united(piece);
        claim_piece(owner, piece, shift);
    });
    return reach;
}

bool ceqn_draw::holds_unknown_ink(const ceq* node) const {
    return !unknown_ink_.empty() && unknown_ink_.contains(node);
}

void ceqn_draw::find_reuse_candidates(ceq* node, const myrect& origin, const myrect& painted_origin,
                                      const claimed_with* ancestor, std::vector<reuse_candidate>& out) {
    const myrect box = moved(node->box, origin.left, origin.top);
    const myrect painted = moved(node->painted_box, painted_origin.left, painted_origin.top);
    if (!settles_reuse(node, box, painted, ancestor, out)) walk_into_for_reuse(node, box, painted, ancestor, out);
}

void ceqn_draw::walk_into_for_reuse(ceq* node, const myrect& box, const myrect& painted, const claimed_with* ancestor,
                                    std::vector<reuse_candidate>& out) {
    note_drawn_estimate(node, box);
    // Inside an unchanged part drawn again, a node always drawn afresh (a stretchy sign) draws the
    // very ink it drew before, moved as the part moved.
    if (ancestor != nullptr) note_redrawn(node, ancestor->shift);
    ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) {
        const myrect child_box = moved(child->box, box.left, box.top);
        const myrect child_painted = moved(child->painted_box, painted.left, painted.top);
        if (!settles_reuse(child, child_box, child_painted, ancestor, out))
            walk_into_for_reuse(child, child_box, child_painted, ancestor, out);
    });
}

inline bool ceqn_draw::settles_reuse(ceq* node, const myrect& box, const myrect& painted, const claimed_with* ancestor,
                                     std::vector<reuse_candidate>& out) {
    // A nudged part is drawn afresh with everything inside it.
    if (!node->nudge.is_zero()) {
        nudged_part_ = true;
        return true;
    }
    if (!touches(box, eqn->bounds)) return true;
    const bool stays = stays_in_place(node, box, painted, eqn->painted_bounds);
    if (!stays && !(copies_allowed_ && node_may_move(node, box, painted, eqn->painted_bounds))) return false;
    // A copy to where it was (a node on the picture's edge) keeps its pixels as a node kept does.
    const pixel_shift shift = shift_of(box, painted);
    const bool joins = !out.empty() && out.back().node->next == node && out.back().shift == shift &&
                       out.back().claimed_itself == (ancestor == nullptr);
    reuse_candidate& c = out.emplace_back(node, box, painted, shift, pixel_rect{}, claimed_pieces_.size(), 0,
                                          ancestor == nullptr, stays, joins);
    if (c.claimed_itself) {
        c.reach = claim_ink(node, painted, shift);
        c.pieces_end = claimed_pieces_.size();
    } else {
        c.reach = old_reach(node, painted);
    }
    return true;
}

void ceqn_draw::note_redrawn(const ceq* node, pixel_shift shift) {
    // Pixels of its own the picture is not known to hold are drawn, not kept.
    if (!unknown_own_ink_.contains(node)) redrawn_.emplace(node, shift);
}

void ceqn_draw::accent_rects_of(const reuse_candidate& c, std::vector<pixel_rect>& out) const {
    if (const cinfo_char* info = ceq_char_info(c.node)) {
        for (const ceq* a = info->accents; a != nullptr; a = a->next_accent) {
            const myrect ar = moved(a->box, c.box.left, c.box.top);
            const myrect ap = moved(a->painted_box, c.painted.left, c.painted.top);
            if (strictly_inside(ar, eqn->bounds) && ar.equals(ap)) out.push_back(to_pixel_rect(grown_by_one(ar)));
        }
    }
}

void ceqn_draw::plan_reuse(ceq* root, const myrect& origin, const myrect& painted_origin, bool copies_ahead) {
    kept_rects_.clear();
    kept_later_.clear();
    unknown_ink_.clear();
    unknown_own_ink_.clear();
    redrawn_.clear();
    claimed_pieces_.clear();
    runs_.clear();
    runs_ahead_.clear();
    drawn_estimates_.clear();
    nudged_part_ = false;
    // Nesting frames are painted under every node: nothing is reused.
    if (root == nullptr || eqn == nullptr || ceqn_program().show_nesting_level != 0) return;
    std::vector<reuse_candidate>& candidates = candidates_;
    candidates.clear();
    copies_allowed_ = picture_allows_copies(*eqn, eqn->bounds);
    find_reuse_candidates(root, origin, painted_origin, nullptr, candidates);

    // The runs of siblings going the same way, each with the pixels of all its nodes.
    std::vector<run_span>& runs = run_spans_;
    runs.clear();
    for (std::size_t begin = 0, end = 0; begin < candidates.size(); begin = end) {
        end = run_end(begin);
        runs.push_back({begin, end, run_reach(begin, end)});
    }
    // Where copies put pixels: a node kept there would lose its own. Each run copies its pixels as
    // one rectangle (below).
    std::vector<pixel_rect>& places = places_;
    places.clear();
    for (const run_span& r : runs)
        if (const pixel_shift shift = candidates[r.begin].shift; shift != pixel_shift{})
            places.push_back(r.reach.offset(shift.dx, shift.dy));
    arriving_.assign(places);
    for (const run_span& r : runs)
        if (const pixel_shift shift = candidates[r.begin].shift; shift != pixel_shift{})
            arriving_.claim(r.reach.offset(shift.dx, shift.dy), shift);

    for (const run_span& r : runs) reuse_run(r.begin, r.end, false, &r.reach);
    // The children of the nodes given up join the list as candidates in their turn.
    for (std::size_t begin = runs.empty() ? 0 : runs.back().end, end = 0; begin < candidates.size(); begin = end) {
        end = run_end(begin);
        reuse_run(begin, end, false, nullptr);
    }
    finish_run_copies(copies_ahead && !nudged_part_);
}

void ceqn_draw::note_drawn_estimate(const ceq* node, const myrect& box) {
    myrect r;
    if (node->first_child == nullptr) {
        r = pixels_of(node, box);
    } else if (has_ink(node->painted_ink)) {
        r = moved(node->painted_ink, box.left, box.top);
    } else if (node->kind == ceq_kind_box || node->kind == ceq_kind_multibox || node->kind == ceq_kind_rowbox) {
        // A box draws nothing of its own under its children but a background, which covers them.
        return;
    } else {
        r = moved(node->extent, box.left, box.top);
    }
    // A glyph may reach out of its box by a part of its height.
    const int margin = 2 + node->extent.height() / 4;
    r.left -= margin;
    r.top -= margin;
    r.right += margin;
    r.bottom += margin;
    drawn_estimates_.push_back(to_pixel_rect(r));
}

void ceqn_draw::finish_run_copies(bool copies_ahead) {
    if (!copies_ahead) {
        runs_.finish();
        return;
    }
    runs_.finish([&](const reuse_runs::member& m, pixel_shift shift) {
        const pixel_rect place = m.reach.offset(shift.dx, shift.dy);
        return std::none_of(drawn_estimates_.begin(), drawn_estimates_.end(),
                            [&](const pixel_rect& r) { return r.meets(place); });
    });
    runs_.for_each_ahead([&](copy_run& run) {
        const pixel_rect place = place_of(run);
        run.ahead =
            arriving_.in_the_way(place, run.shift) == nullptr &&
            std::none_of(kept_rects_.begin(), kept_rects_.end(), [&](const pixel_rect& r) { return r.meets(place); });
        if (run.ahead) runs_ahead_.push_back(&run);
    });
}

pixel_rect ceqn_draw::place_of(const copy_run& run) const {
    return runs_.place_of(run, 0).intersect(to_pixel_rect(eqn->bounds));
}

void ceqn_draw::copy_runs_ahead() {
    for (copy_run* run : runs_ahead_) {
        if (copy_pixels(work_dc.get(), runs_.member_of(*run, 0).reach_from_here, run->shift, eqn->bounds)) continue;
        // Not copied after all: its place was not erased.
        run->ahead = false;
        work_dc->fill_rect(place_of(*run), qv::platform::brush{});
    }
}

std::size_t ceqn_draw::run_end(std::size_t begin) const {
    std::size_t end = begin + 1;
    while (end < candidates_.size() && candidates_[end].joins_previous) ++end;
    return end;
}

pixel_rect ceqn_draw::run_reach(std::size_t begin, std::size_t end) const {
    pixel_rect reach = candidates_[begin].reach;
    for (std::size_t i = begin + 1; i < end; ++i) reach = reach.united(candidates_[i].reach);
    return reach;
}

void ceqn_draw::reuse_run(std::size_t begin, std::size_t end, bool ink_checked, const pixel_rect* reach) {
    if (end - begin == 1) {
        if (!reuse_whole(begin, end, candidates_[begin].reach, ink_checked, nullptr)) give_up_reuse(candidates_[begin]);
        return;
    }
    reuse_obstacle obstacle;
    if (reuse_whole(begin, end, reach != nullptr ? *reach : run_reach(begin, end), ink_checked, &obstacle)) return;
    // The ink met before what stands in the way all goes the run's way: the nodes left of it need
    // not look at the ink again.
    if (obstacle.first_in_ink) {
        std::size_t clear = begin;
        pixel_rect clear_reach;
        for (; clear < end && candidates_[clear].reach.right <= obstacle.rect.left; ++clear)
            clear_reach = clear == begin ? candidates_[clear].reach : clear_reach.united(candidates_[clear].reach);
        if (clear > begin) reuse_run(begin, clear, true, &clear_reach);
        begin = clear;
        if (begin == end) return;
    }
    // The nodes what stands in the way meets are tried alone, the others as runs again; when it
    // meets none of them (it lies in the run's rectangle between them), the run is halved.
    std::size_t rest = begin;
    for (std::size_t i = begin; i < end; ++i) {
        if (obstacle.rect.is_empty() || !candidates_[i].reach.meets(obstacle.rect)) continue;
        if (rest < i) reuse_run(rest, i, false, nullptr);
        reuse_run(i, i + 1, false, nullptr);
        rest = i + 1;
    }
    if (rest == begin && end - begin > 1) {
        const std::size_t middle = begin + (end - begin) / 2;
        reuse_run(begin, middle, false, nullptr);
        reuse_run(middle, end, false, nullptr);
    } else if (rest < end) {
        reuse_run(rest, end, false, nullptr);
    }
}

bool ceqn_draw::reuse_whole(std::size_t begin, std::size_t end, const pixel_rect& reach, bool ink_checked,
                            reuse_obstacle* obstacle) {
    const auto blocked_by = [&](const pixel_rect* in_the_way, bool first_in_ink) {
        if (obstacle != nullptr && in_the_way != nullptr) *obstacle = {*in_the_way, first_in_ink};
        return false;
    };
    if (!unknown_ink_.empty())
        for (std::size_t i = begin; i < end; ++i)
            if (holds_unknown_ink(candidates_[i].node)) return blocked_by(&candidates_[i].reach, false);
    const reuse_candidate& first = candidates_[begin];
    if (first.moves()) {
        // Ink the last picture cut at its edge cannot be copied whole.
        const pixel_rect last = to_pixel_rect(eqn->painted_bounds);
        if (reach.intersect(last) != reach) return false;
        if (!ink_checked)
            if (const pixel_rect* in_the_way = last_ink_.in_the_way(reach, first.shift))
                return blocked_by(in_the_way, true);
        std::vector<reuse_runs::member>& members = run_members_;
        members.clear();
        for (std::size_t i = begin; i < end; ++i) {
            const reuse_candidate& c = candidates_[i];
            members.push_back({c.node, c.reach, c.pieces_begin, c.pieces_end, pixel_rect{}});
        }
        runs_.add_copy(first.shift, first.claimed_itself, members);
        return true;
    }
    // One rectangle for the node or the run, and the places of accents out of it.
    std::vector<pixel_rect>& rects = rects_;
    rects.clear();
    for (std::size_t i = begin; i < end; ++i)
        if (ceq_has_accents(candidates_[i].node)) accent_rects_of(candidates_[i], rects);
    std::erase_if(rects, [&](const pixel_rect& r) { return r.intersect(reach) == r; });
    if (const pixel_rect* in_the_way = arriving_.in_the_way(reach, {})) return blocked_by(in_the_way, false);
    if (!ink_checked)
        if (const pixel_rect* in_the_way = last_ink_.in_the_way(reach, {})) return blocked_by(in_the_way, true);
    for (const pixel_rect& r : rects) {
        if (const pixel_rect* in_the_way = last_ink_.in_the_way(r, {})) return blocked_by(in_the_way, false);
        if (const pixel_rect* in_the_way = arriving_.in_the_way(r, {})) return blocked_by(in_the_way, false);
    }
    rects.push_back(reach);
    kept_rects_.insert(kept_rects_.end(), rects.begin(), rects.end());
    // The walk passes over the nodes of a run kept (one on the picture's edge only when nothing was
    // drawn between paints: else it may have to be copied in place after all).
    if (end - begin > 1) {
        const bool on_edge = std::any_of(candidates_.begin() + static_cast<std::ptrdiff_t>(begin),
                                         candidates_.begin() + static_cast<std::ptrdiff_t>(end),
                                         [](const reuse_candidate& c) { return !c.stays; });
        runs_.add_kept(first.node, candidates_[end - 1].node, on_edge);
    }
    // Its ink stays on the picture as it is.
    if (first.claimed_itself) {
        note_claimed_pieces(first.pieces_begin, candidates_[end - 1].pieces_end, {});
        kept_later_.push_back({first.node, first.pieces_begin, candidates_[end - 1].pieces_end});
    } else {
        for (std::size_t i = begin; i < end; ++i) note_ink(candidates_[i].node, candidates_[i].box);
    }
    return true;
}

void ceqn_draw::give_up_reuse(const reuse_candidate& given_up) {
    const reuse_candidate c = given_up;  // the list may grow under it
    c.node->set_flag(CEQ_PAINTED, false);
    note_drawn_estimate(c.node, c.box);
    note_redrawn(c.node, c.shift);
    const claimed_with ancestor{c.shift};
    ceq_for_each_child(c.node, ceq_walk::painted,
                       [&](ceq* child) { find_reuse_candidates(child, c.box, c.painted, &ancestor, candidates_); });
}

// An unchanged node drawn again (where it is, or where it moved) has pixels that are already right:
// inside the rectangles kept, where its ink was not erased, and inside the places pixels were
// copied to with the same shift, which brought its ink along. They are put back after the drawing
// rather than given a second coat of its soft edges.
bool ceqn_draw::save_kept_pixels(dc_t* dc, const ceq* node) {
    saved_areas_.clear();
    if (redrawn_.empty() || dc != work_dc.get() || !work_bitmap) return false;
    const auto found = redrawn_.find(node);
    if (found == redrawn_.end()) return false;
    const pixel_shift shift = found->second;
    // A leaf's pixels, or what a container draws itself.
    pixel_rect reach = node->first_child == nullptr ? to_pixel_rect(pixels_of(node, node->box)) : pixel_rect{};
    if (has_ink(node->painted_ink))
        reach = reach.united(to_pixel_rect(moved(node->painted_ink, node->box.left, node->box.top)));
    if (reach.is_empty()) return false;
    if (shift == pixel_shift{})
        for (const pixel_rect& r : kept_rects_)
            if (const pixel_rect both = r.intersect(reach); !both.is_empty()) saved_areas_.push_back(both);
    for (const walk_ink& w : walk_copies_)
        if (w.shift == shift)
            if (const pixel_rect both = w.rect.intersect(reach); !both.is_empty()) saved_areas_.push_back(both);
    if (saved_areas_.empty()) return false;
    const int w = work_bitmap->width(), h = work_bitmap->height();
    if (!scratch_bitmap_ || scratch_bitmap_->width() != w || scratch_bitmap_->height() != h) {
        scratch_dc_.reset();
        scratch_bitmap_ = std::make_unique<qv::platform::bitmap>(w, h);
        if (!scratch_bitmap_->is_valid()) {
            scratch_bitmap_.reset();
            return false;
        }
        scratch_dc_ = std::make_unique<qv::platform::memory_dc>();
        scratch_dc_->select_bitmap(scratch_bitmap_.get());
    }
    const qv::platform::pixel_point o = work_dc->window_origin();
    for (const pixel_rect& r : saved_areas_) {
        const pixel_rect d = r.offset(-o.x, -o.y);
        scratch_dc_->bit_blt({d.left, d.top}, d.width(), d.height(), *work_dc, {d.left, d.top});
    }
    return true;
}

void ceqn_draw::restore_kept_pixels(bool saved) {
    if (!saved || !scratch_dc_) return;
    const qv::platform::pixel_point o = work_dc->window_origin();
    for (const pixel_rect& r : saved_areas_)
        work_dc->bit_blt({r.left, r.top}, r.width(), r.height(), *scratch_dc_, {r.left - o.x, r.top - o.y});
    saved_areas_.clear();
}

pixel_rect ceqn_draw::old_reach(ceq* node, const myrect& painted) const {
    pixel_rect reach = to_pixel_rect(copy_rect(node, painted));
    for_each_piece(node, painted, eqn->painted_bounds,
                   [&](ceq*, const pixel_rect& piece) { reach = reach.united(piece); });
    return reach;
}

void ceqn_draw::note_ink(ceq* node, const myrect& box) {
    const pixel_rect picture = to_pixel_rect(eqn->bounds);
    for_each_piece(node, box, eqn->bounds, [&](ceq*, const pixel_rect& piece) {
        if (const pixel_rect seen = piece.intersect(picture); !seen.is_empty()) next_ink_.push_back(seen);
    });
}

pixel_rect ceqn_draw::take_drawn_bounds(dc_t* dc) {
    if (dc == nullptr || dc != work_dc.get()) return {};
    const qv::platform::pixel_point o = work_dc->window_origin();
    const pixel_rect device = work_dc->take_drawn_bounds();
    return device.is_empty() ? device : device.offset(o.x, o.y);
}

void ceqn_draw::check_ahead_order(const pixel_rect& ink, const pixel_shift* redrawn_moving_by) {
    for (const copy_run* run : runs_ahead_) {
        if (!run->ahead || run->reached || !place_of(*run).meets(ink)) continue;
        // An unchanged node drawn again where it moved with the run had the pixels the copy brought
        // put back over its drawing.
        if (redrawn_moving_by != nullptr && *redrawn_moving_by == run->shift) continue;
        const auto [begin, end] = runs_.pieces_of(*run, 0);
        for (std::size_t p = begin; p < end; ++p)
            if (claimed_pieces_[p].offset(run->shift.dx, run->shift.dy).meets(ink)) ahead_out_of_order_ = true;
    }
}

void ceqn_draw::check_kept_order(const pixel_rect& ink) {
    for (const kept_later& k : kept_later_)
        for (std::size_t p = k.pieces_begin; p < k.pieces_end; ++p)
            if (claimed_pieces_[p].meets(ink)) ahead_out_of_order_ = true;
}

bool ceqn_draw::copy_run_from(dc_t* dc, ceq* node, const copy_run& run, std::size_t member, const myrect& clip) {
    if (member == 0) run.reached = true;
    if (!(member == 0 && run.ahead) && !copy_pixels(dc, runs_.member_of(run, member).reach_from_here, run.shift, clip))
        return false;
    note_run_copied(node, run, member);
    return true;
}

void ceqn_draw::note_run_copied(ceq* node, const copy_run& run, std::size_t member) {
    // The pieces of ink of the nodes copied, where they now stand.
    if (run.claimed) {
        const auto [begin, end] = runs_.pieces_of(run, member);
        note_claimed_pieces(begin, end, run.shift);
    } else {
        note_ink(node, node->box);
    }
    walk_run_ = {&run, member, nullptr, true};
    walk_run_next(node, true);
}

bool ceqn_draw::passes_over(ceq* child, const myrect& parent_box) {
    if (child == walk_kept_.next) {
        walk_kept_.next = child == walk_kept_.last ? nullptr : child->next;
        child->painted_nudge = child->nudge;
        return true;
    }
    if (child != walk_run_.next || !walk_run_.copied) return false;
    // Marks are drawn over every node, copied or not.
    const ceqn_program_values& show = ceqn_program();
    if (show.show_bounds != 0 || show.show_baseline != 0 || show.show_center_line != 0) return false;
    note_run_member_copied(child, moved(child->box, parent_box.left, parent_box.top));
    ceq_save_painted_box(child);
    return true;
}

void ceqn_draw::note_run_member_copied(ceq* node, const myrect& box) {
    if (!walk_run_.run->claimed) note_ink(node, box);
    walk_run_next(node, true);
}

void ceqn_draw::note_claimed_pieces(std::size_t begin, std::size_t end, pixel_shift shift) {
    const pixel_rect picture = to_pixel_rect(eqn->bounds);
    for (std::size_t p = begin; p < end; ++p)
        if (const pixel_rect seen = claimed_pieces_[p].offset(shift.dx, shift.dy).intersect(picture); !seen.is_empty())
            next_ink_.push_back(seen);
}

void ceqn_draw::walk_run_next(const ceq* node, bool copied) {
    ++walk_run_.member;
    const bool more = walk_run_.member < runs_.size_of(*walk_run_.run);
    walk_run_.next = more ? node->next : nullptr;
    walk_run_.copied = copied;
}

void ceqn_draw::note_walk_ink(const pixel_rect& rect, pixel_shift shift, bool moved_ink) {
    if (rect.is_empty()) return;
    if (moved_ink && !walk_drawn_.empty()) {
        walk_ink& last = walk_drawn_.back();
        if (last.moved_ink && last.shift == shift) {
            last.rect = last.rect.united(rect);
            return;
        }
    }
    walk_drawn_.push_back({rect, shift, moved_ink});
}

bool ceqn_draw::meets_drawn_ink(const pixel_rect& rect, pixel_shift shift) const {
    return std::any_of(walk_drawn_.begin(), walk_drawn_.end(),
                       [&](const walk_ink& w) { return w.rect.meets(rect) && !(w.moved_ink && w.shift == shift); });
}
