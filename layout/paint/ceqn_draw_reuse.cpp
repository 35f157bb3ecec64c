// How the drawing walk reuses pixels as the plan says (reuse_plan.h): it copies the runs going ahead
// before it draws, copies the other runs and nodes that moved in their turn, passes over the nodes of
// runs kept or copied, and keeps what it draws over from covering what the plan kept or copied.
#include <algorithm>
#include <cstddef>
#include <span>

#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceq_walk.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/paint/edge_lanes.h"
#include "layout/paint/reuse_rules.h"

using qv::platform::pixel_rect;
using namespace reuse_rules;

// An unchanged node drawn again (where it is, or where it moved) has pixels that are already right:
// inside the rectangles kept, where its ink was not erased, and inside the places pixels were
// copied to with the same shift, which brought its ink along. They are put back after the drawing
// rather than given a second coat of its soft edges.
bool ceqn_draw::save_kept_pixels(dc_t* dc, const ceq* node, const myrect& box) {
    saved_areas_.clear();
    if (!plan_.any_redrawn() || dc != work_dc.get() || !work_bitmap) return false;
    const pixel_shift* redrawn = plan_.redrawn(node);
    if (redrawn == nullptr) return false;
    const pixel_shift shift = *redrawn;
    // A leaf's pixels, or what a container draws itself.
    const myrect& ink = painted_.peek(node).ink;
    pixel_rect reach = node->first_child == nullptr ? pixel_reach_of(node, ink, box) : pixel_rect{};
    if (has_ink(ink)) reach = reach.united(to_pixel_rect(moved(ink, box.left, box.top)));
    if (reach.is_empty()) return false;
    if (shift == pixel_shift{})
        for (const pixel_rect& r : plan_.kept_rects())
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

pixel_rect ceqn_draw::take_drawn_bounds(dc_t* dc) {
    if (dc == nullptr || dc != work_dc.get()) return {};
    const qv::platform::pixel_point o = work_dc->window_origin();
    const pixel_rect device = work_dc->take_drawn_bounds();
    return device.is_empty() ? device : device.offset(o.x, o.y);
}

void ceqn_draw::check_ahead_order(const pixel_rect& ink, const pixel_shift* redrawn_moving_by) {
    for (const copy_run* run : plan_.runs_ahead()) {
        if (!run->ahead || run->reached || !plan_.place_of(*run).meets(ink)) continue;
        // An unchanged node drawn again where it moved with the run had the pixels the copy brought
        // put back over its drawing.
        if (redrawn_moving_by != nullptr && *redrawn_moving_by == run->shift) continue;
        const auto [begin, end] = plan_.runs().pieces_of(*run, 0);
        for (std::size_t p = begin; p < end; ++p)
            if (plan_.claimed_pieces()[p].offset(run->shift.dx, run->shift.dy).meets(ink)) ahead_out_of_order_ = true;
    }
}

bool ceqn_draw::copy_run_from(dc_t* dc, ceq* node, const myrect& box, const copy_run& run, std::size_t member,
                              const myrect& clip) {
    if (member == 0) run.reached = true;
    if (!(member == 0 && run.ahead) && !copy_pixels(dc, plan_.runs().reach_from(run, member), run.shift, clip))
        return false;
    note_run_copied(node, box, run, member);
    return true;
}

void ceqn_draw::note_run_copied(ceq* node, const myrect& box, const copy_run& run, std::size_t member) {
    // The pieces of ink of the nodes copied, where they now stand.
    if (run.claimed) {
        const auto [begin, end] = plan_.runs().pieces_of(run, member);
        const pixel_rect from_here = plan_.runs().reach_from(run, member);
        plan_.note_claimed_pieces(begin, end, run.shift, &from_here);
    } else {
        plan_.note_ink(node, box);
    }
    walk_run_ = {&run, member, nullptr, true};
    walk_run_next(node, true);
}

ceq* ceqn_draw::pass_over(ceq* child, const myrect& parent_box, const myrect& parent_painted, bool through_run) {
    if (child == walk_kept_.next) {
        // Their pixels stay where they are: only their nudge is noted, in the records the plan found.
        // The plan reuses no nudged node (a nudged part is drawn afresh), so the nudge noted is none,
        // and the nodes themselves need not be read.
        const std::span<const reuse_runs::kept_record> records = walk_kept_.records;
        const ceq* const last = walk_kept_.last;
        // The plan lists the records of the run's nodes after its first, in order: the whole rest of
        // the run is passed over going down the list, without stepping from node to node.
        if (through_run && !records.empty() && records.front().node == child && records.back().node == last) {
            for (const reuse_runs::kept_record& r : records) {
                if (r.record != nullptr) [[likely]]
                    r.record->nudge = mypoint();
                else
                    painted_.of(r.node).nudge = mypoint();
            }
            walk_kept_ = {};
            return last->next;
        }
        const reuse_runs::kept_record* record = records.data();
        const reuse_runs::kept_record* const records_end = record + records.size();
        for (ceq* node = child;;) {
            painted_node* found = nullptr;
            if (record != records_end) {
                if (record->node == node) found = record->record;
                ++record;
            }
            (found != nullptr ? *found : painted_.of(node)).nudge = node->nudge;
            ceq* after = node->next;
            if (node == last || !through_run || after == nullptr) {
                walk_kept_.next = node == last ? nullptr : after;
                walk_kept_.records = {record, records_end};
                return after;
            }
            node = after;
        }
    }
    if (child != walk_run_.next || !walk_run_.copied) return child;
    // Marks are drawn over every node, copied or not.
    if (marks_over_nodes_) return child;
    const copy_run& run = *walk_run_.run;
    // The members from the walk's on, each with its record, found when the plan was made: siblings in
    // order, so the list is gone down rather than the nodes.
    const reuse_runs::member* m = &plan_.runs().member_of(run, walk_run_.member);
    const reuse_runs::member* const end = m + (plan_.runs().size_of(run) - walk_run_.member);
    if (m->node != child) return child;
    const reuse_runs::member* const stop = through_run ? end : m + 1;
    if (!run.claimed)
        for (const reuse_runs::member* n = m; n != stop; ++n)
            plan_.note_ink(n->node, moved(n->node->box, parent_box.left, parent_box.top));
    // Each node moved with the run, its parent as the parent did: its box (relative to the parent) is
    // its record's moved by the difference, exactly, as the plan found each node going the run's way.
    // So the records are brought up to date without reading the nodes, which the pixels copied since
    // the plan have most likely pushed out of the nearest cache. (A node copied lies wholly in both
    // pictures, so none of these sums leaves the int range; the four edges are moved as one vector.)
    // Not nudged either, as every node the plan reuses.
    using namespace edge_lanes_of;
    const pixel_shift parent_shift = shift_of(parent_box, parent_painted);
    const edge_lanes by =
        corner_twice(minus(edge_lanes{run.shift.dx, run.shift.dy}, edge_lanes{parent_shift.dx, parent_shift.dy}));
    for (; m != stop; ++m) {
        painted_node* record = m->record;
        if (record == nullptr) [[unlikely]] {
            record = &painted_.of(m->node);
            record->box = m->node->box;
        } else {
            set_edges(record->box, plus(edges_of(record->box), by));
        }
        record->nudge = mypoint();
        // A record that was of one piece when last good is of a leaf without accents.
        if (!record->one_piece && ceq_has_accents(m->node)) save_painted_accent_boxes(ceq_char_info(m->node));
    }
    ceq* const after = m[-1].node->next;
    walk_run_.member = plan_.runs().size_of(run) - static_cast<std::size_t>(end - m);
    walk_run_.next = m != end ? after : nullptr;
    return after;
}

void ceqn_draw::note_run_member_copied(ceq* node, const myrect& box) {
    if (!walk_run_.run->claimed) plan_.note_ink(node, box);
    walk_run_next(node, true);
}

void ceqn_draw::walk_run_next(const ceq* node, bool copied) {
    ++walk_run_.member;
    const bool more = walk_run_.member < plan_.runs().size_of(*walk_run_.run);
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

void ceqn_draw::copy_runs_ahead() {
    const qv::platform::pixel_point o = work_dc->window_origin();
    const auto device = [&](const pixel_rect& r) { return r.offset(-o.x, -o.y); };
    // The walk's copies read the previous picture: it takes the last paint from the work picture
    // where they will, while the work picture still holds it there.
    if (!previous_stale_.empty())
        plan_.runs().for_each_copy([&](const copy_run& run) {
            if (!run.ahead) settle_previous(device(run.whole));
        });
    const pixel_rect bounds = to_pixel_rect(eqn->bounds);
    std::vector<copy_ahead>& copies = copies_ahead_;
    copies.clear();
    for (copy_run* run : plan_.runs_ahead()) {
        const pixel_rect to = plan_.runs().reach_from(*run, 0).offset(run->shift.dx, run->shift.dy).intersect(bounds);
        const pixel_rect from = to.offset(-run->shift.dx, -run->shift.dy);
        // Where something was drawn between paints, the work picture does not hold the last paint: a
        // run from there is copied from the previous picture.
        copies.push_back({run, from, to, drawn_between_paints(work_dc.get(), from)});
    }
    // Past a few, the order is not worked out: they all read the previous picture.
    constexpr std::size_t k_most_ordered = 32;
    if (copies.size() > k_most_ordered)
        for (copy_ahead& c : copies) c.from_previous = true;
    for (copy_ahead& c : copies)
        if (c.from_previous) settle_previous(device(c.from));
    // Within the work picture, a run is copied only once no run still to be copied from there reads
    // where it writes; runs that each write where another reads are copied from the previous picture.
    const auto writes_over_a_source = [&](const copy_ahead& c) {
        return std::any_of(copies.begin(), copies.end(), [&](const copy_ahead& other) {
            return &other != &c && !other.done && !other.from_previous && other.from.meets(c.to);
        });
    };
    for (std::size_t left = copies.size(); left > 0;) {
        copy_ahead* next = nullptr;
        for (copy_ahead& c : copies)
            if (!c.done && !writes_over_a_source(c)) {
                next = &c;
                break;
            }
        if (next == nullptr) {
            for (copy_ahead& c : copies)
                if (!c.done && !c.from_previous) {
                    settle_previous(device(c.from));
                    c.from_previous = true;
                }
            continue;
        }
        next->done = true;
        --left;
        copy_run& run = *next->run;
        const qv::platform::memory_dc* from = next->from_previous ? previous_dc.get() : work_dc.get();
        if (copy_pixels(work_dc.get(), plan_.runs().reach_from(run, 0), run.shift, eqn->bounds, from)) continue;
        // Not copied after all: its place is not left to the erase.
        run.ahead = false;
        work_dc->fill_rect(plan_.place_of(run), qv::platform::brush{});
    }
}
