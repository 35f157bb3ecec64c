#include "layout/paint/reuse_plan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceq_walk.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/paint/edge_lanes.h"
#include "layout/paint/reuse_rules.h"

using qv::platform::pixel_rect;
using namespace reuse_rules;
using namespace edge_lanes_of;

namespace {

// Room for the pieces of a small equation; the list doubles as a larger one needs.
constexpr std::size_t k_first_claimed_pieces = 256;

// Calls fn(owner, piece) for each piece of ink the node and its subtree drew, with the node's box at
// `at` and everything inside it where it was painted relative to it. A paint draws nothing out of
// its picture's bounds `limit`: a node outside them has no pieces, and a piece may reach past them.
template <typename Fn>
void for_each_piece(const paint_cache& painted, ceq* node, const myrect& at, const myrect& limit, Fn&& fn) {
    if (!touches(at, limit)) return;
    if (const myrect& ink = painted.peek(node).ink; has_ink(ink)) fn(node, to_pixel_rect(moved(ink, at.left, at.top)));
    ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) {
        for_each_piece(painted, child, moved(painted.peek(child).box, at.left, at.top), limit, fn);
    });
}

// Pieces read moved by one shift as they are read, so that a list takes them moved in one pass.
struct moved_pieces {
    using iterator_category = std::forward_iterator_tag;
    using value_type = pixel_rect;
    using difference_type = std::ptrdiff_t;
    using pointer = const pixel_rect*;
    using reference = pixel_rect;
    const pixel_rect* at;
    pixel_shift by;
    pixel_rect operator*() const { return at->offset(by.dx, by.dy); }
    moved_pieces& operator++() {
        ++at;
        return *this;
    }
    moved_pieces operator++(int) {
        moved_pieces was = *this;
        ++at;
        return was;
    }
    bool operator==(const moved_pieces& o) const { return at == o.at; }
};

// Not zero where the rectangle is empty: its right edge not beyond its left, or its bottom not below its top.
[[gnu::always_inline]] inline edge_lanes empty_edges(edge_lanes e) {
    return (__builtin_shufflevector(e, e, 2, 3, 2, 3) <= e) & edge_lanes{-1, -1, 0, 0};
}
// The far edges inverted (~right, ~bottom: an order-reversing map without ends to wrap at), so that
// the smallest rectangle holding two is their lanewise minimum.
constexpr edge_lanes k_far_edges{0, 0, -1, -1};
[[gnu::always_inline]] inline edge_lanes lanewise_min(edge_lanes a, edge_lanes b) { return a < b ? a : b; }
[[gnu::always_inline]] inline edge_lanes united(edge_lanes a, edge_lanes b) {
    return lanewise_min(a ^ k_far_edges, b ^ k_far_edges) ^ k_far_edges;
}
// An extent's pixels reach the column and row past its far edges.
constexpr edge_lanes k_far_edges_grown{0, 0, 1, 1};

// The smallest rectangle holding every one added (empty or not), kept with its far edges inverted.
class edge_union {
public:
    [[gnu::always_inline]] void add(edge_lanes e) { inverted_ = lanewise_min(inverted_, e ^ k_far_edges); }
    edge_lanes edges() const { return inverted_ ^ k_far_edges; }

private:
    edge_lanes inverted_{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
};

// Whether numbers are small (within 2^28 of zero), gathered as the bits of their magnitudes (v ^ (v >> 31)
// is v, or -v - 1 for a negative v). A node's pixels are sums of a small ink or extent, a painted box
// within 2^30 and a small corner: they lie within 2^31.
constexpr int k_small_bits = 28;
[[gnu::always_inline]] inline bool small_number(int v) { return v >= -(1 << k_small_bits) && v < (1 << k_small_bits); }
class size_bits {
public:
    [[gnu::always_inline]] void add(edge_lanes e) { bits_ |= e ^ (e >> 31); }
    bool small() const { return all_zero(bits_ >> k_small_bits); }

private:
    edge_lanes bits_{};
};

}  // namespace

void reuse_plan::clear() {
    kept_rects_.clear();
    // A hash table cleared whitens all its buckets, however few it holds: an empty one is left alone.
    if (!unknown_ink_.empty()) unknown_ink_.clear();
    if (!unknown_own_ink_.empty()) unknown_own_ink_.clear();
    if (!redrawn_.empty()) redrawn_.clear();
    claimed_count_ = 0;
    runs_.clear();
    runs_ahead_.clear();
    kept_later_.clear();
    drawn_estimates_.clear();
    nudged_part_ = false;
}

[[gnu::always_inline]] inline bool reuse_plan::claim_piece(ceq* owner, const pixel_rect& piece, pixel_shift shift) {
    const pixel_rect seen = piece.intersect(last_picture_);
    if (seen.is_empty()) return true;
    if (claimed_count_ == claimed_pieces_.size()) [[unlikely]]
        claimed_pieces_.resize(std::max<std::size_t>(k_first_claimed_pieces, 2 * claimed_pieces_.size()));
    claimed_pieces_[claimed_count_++] = seen;
    if (last_ink_.claim(seen, shift)) return true;
    note_unknown_ink(owner);
    return false;
}

void reuse_plan::room_for_pieces(std::size_t count) {
    if (count > claimed_pieces_.size()) claimed_pieces_.resize(std::max(k_first_claimed_pieces, 2 * count));
}

void reuse_plan::grow_stretch_members() {
    const std::size_t size = std::max<std::size_t>(k_first_claimed_pieces, 2 * stretch_members_.size());
    stretch_members_.resize(size);
}

void reuse_plan::note_unknown_ink(ceq* owner) {
    unknown_own_ink_.insert(owner);
    for (const ceq* n = owner; n != nullptr && unknown_ink_.insert(n).second; n = n->parent) {}
}

[[gnu::always_inline]] inline pixel_rect reuse_plan::claim_ink(ceq* node, const myrect& ink, const myrect& painted,
                                                               pixel_shift shift) {
    // Most nodes are characters without accents or spaces: one piece, inside the reach.
    if (one_piece_leaf(node)) {
        if (has_ink(ink) && touches(painted, at_.painted_bounds))
            claim_piece(node, to_pixel_rect(moved(ink, painted.left, painted.top)), shift);
        return pixel_reach_of(node, ink, painted);
    }
    return claim_subtree_ink(node, ink, painted, shift);
}

pixel_rect reuse_plan::claim_subtree_ink(ceq* node, const myrect& ink, const myrect& painted, pixel_shift shift) {
    pixel_rect reach = to_pixel_rect(copy_rect(node, ink, painted));
    // A nudged part inside is drawn afresh every paint: its ink must not come along with the node's
    // too (its soft edges would take a second coat), so the node is not reused whole.
    const auto in_nudged_part = [node](const ceq* owner) {
        for (const ceq* n = owner; n != nullptr && n != node; n = n->parent)
            if (!n->nudge.is_zero()) return true;
        return false;
    };
    for_each_piece(painted_, node, painted, at_.painted_bounds, [&](ceq* owner, const pixel_rect& piece) {
        reach = reach.united(piece);
        if (in_nudged_part(owner))
            note_unknown_ink(owner);
        else
            claim_piece(owner, piece, shift);
    });
    return reach;
}

void reuse_plan::find_candidates(ceq* node, const myrect& origin, const myrect& painted_origin,
                                 const claimed_with* ancestor) {
    painted_node* record = painted_.find_record(node);
    const myrect box = moved(node->box, origin.left, origin.top);
    const myrect painted = moved(record != nullptr ? record->box : myrect(), painted_origin.left, painted_origin.top);
    if (!settles(node, record, box, painted, ancestor)) walk_into(node, box, painted, ancestor);
}

void reuse_plan::walk_into(ceq* node, const myrect& box, const myrect& painted, const claimed_with* ancestor) {
    note_drawn_estimate(node, box);
    // Inside an unchanged part drawn again, a node always drawn afresh (a stretchy sign) draws the
    // very ink it drew before, moved as the part moved.
    if (ancestor != nullptr) note_redrawn(node, ancestor->shift);
    const auto visit = [&](ceq* child) {
        painted_node* record = painted_.find_record(child);
        const myrect child_box = moved(child->box, box.left, box.top);
        const myrect child_painted = moved(record != nullptr ? record->box : myrect(), painted.left, painted.top);
        if (!settles(child, record, child_box, child_painted, ancestor))
            walk_into(child, child_box, child_painted, ancestor);
    };
    for (ceq* child = node->first_child; child != nullptr;) {
        // Nodes under an unchanged part drawn again claimed their ink with it: no stretch.
        if (ancestor == nullptr)
            if (ceq* after = take_stretch(child, box, painted); after != child) {
                child = after;
                continue;
            }
        visit(child);
        child = child->next;
    }
    ceq_for_each_extra_child(node, ceq_walk::painted, visit);
}

void reuse_plan::gather_stretch_anywhere(ceq* first, const myrect& box, const myrect& painted, stretch& found) {
    // A node the stretch takes is a candidate exactly as settles() would make it one.
    pixel_shift& shift = found.shift;
    pixel_rect& reach = found.reach;
    bool& all_stay = found.all_stay;
    bool& unknown = found.unknown;
    ceq* n = first;
    for (; n != nullptr && one_piece_leaf(n) && n->nudge.is_zero(); n = n->next) {
        const myrect n_box = moved(n->box, box.left, box.top);
        if (!touches(n_box, at_.bounds)) break;
        painted_node* record = painted_.find_record(n);
        if (record == nullptr) break;
        const myrect n_painted = moved(record->box, painted.left, painted.top);
        const bool holds = record->holds(n);
        const bool stays = stays_in_place(holds, n_box, n_painted, at_.painted_bounds);
        if (!stays &&
            !(at_.copies_allowed && node_may_move(holds, record->nudge, n_box, n_painted, at_.painted_bounds)))
            break;
        const pixel_shift n_shift = shift_of(n_box, n_painted);
        if (n == first)
            shift = n_shift;
        else if (n_shift != shift)
            break;
        const std::size_t n_pieces = claimed_count_;
        if (has_ink(record->ink) && touches(n_painted, at_.painted_bounds) &&
            !claim_piece(n, to_pixel_rect(moved(record->ink, n_painted.left, n_painted.top)), shift))
            unknown = true;
        const pixel_rect n_reach = pixel_reach_of(n, record->ink, n_painted);
        reach = n == first ? n_reach : reach.united(n_reach);
        all_stay = all_stay && stays;
        if (stretch_count_ == stretch_members_.size()) [[unlikely]]
            grow_stretch_members();
        stretch_members_[stretch_count_++] = {n, n_reach, n_pieces, claimed_count_, record};
    }
    found.after = n;
}

bool reuse_plan::gather_stretch_inside(ceq* first, const myrect& box, const myrect& painted, stretch& found) {
    // The rules settles() asks of each node are asked of the stretch as a whole where they can be:
    // when all its boxes lie within the picture and all its painted boxes within the last one, none
    // is out of sight, a node that moved without changing its size may be copied, one that did not
    // move stays (or, on the last picture's edge, may be copied where it is), and its ink is on the
    // last picture. So each node is only compared with its record and looked up. A node's box and
    // its record's are both relative to their parent's, so the node moves as the stretch's first
    // exactly when its box lies off its record's by the first's offset; the unions are taken as
    // the nodes are passed. The rectangles are worked on four edges at once, wrapping: the stretch
    // is taken only when its numbers are small enough that no sum wrapped (below), and is left to
    // the rules node by node (which hold sums at the ends of the int range) otherwise.
    using wide = std::int64_t;
    if (!one_piece_leaf(first) || !first->nudge.is_zero()) return false;
    painted_node* const first_record = painted_.find_record(first);
    if (first_record == nullptr || !first_record->holds(first)) return false;
    const wide off_x = wide{first->box.left} - first_record->box.left;
    const wide off_y = wide{first->box.top} - first_record->box.top;
    const wide dx = off_x + box.left - painted.left, dy = off_y + box.top - painted.top;
    const bool moving = dx != 0 || dy != 0;
    if (moving && !at_.copies_allowed) return false;
    // The parent's corner as painted, which takes a node's painted rectangles to the last picture.
    const int ox = painted.left, oy = painted.top;
    if (!small_number(ox) || !small_number(oy)) return false;
    const edge_lanes to_last_picture{ox, oy, ox, oy};
    const edge_lanes offset = corner_twice(edge_lanes{static_cast<std::int32_t>(static_cast<std::uint32_t>(off_x)),
                                                      static_cast<std::int32_t>(static_cast<std::uint32_t>(off_y))});
    const std::size_t members_begin = stretch_count_;
    // The union of the nodes' painted boxes (relative to the parent as painted) and of their pixels
    // on the last picture, and the sizes of the ink and extents they were worked out from.
    edge_union painted_boxes, reach;
    size_bits sizes;
    std::int32_t nudged_when_painted = 0;
    // Noted from `out` on, up to the list's end (where it grows). Each node's piece of ink is noted
    // past the pieces claimed so far, which it joins when the stretch is taken (a node has one at
    // most: the room for the members is room for them).
    reuse_runs::member* out = stretch_members_.data() + members_begin;
    reuse_runs::member* room_end = stretch_members_.data() + stretch_members_.size();
    room_for_pieces(claimed_count_ + static_cast<std::size_t>(room_end - out));
    pixel_rect* pieces = claimed_pieces_.data();
    std::size_t piece_count = claimed_count_;
    const paint_cache::record_finder records = painted_.finder();
    ceq* n = first;
    painted_node* record = first_record;
    for (;;) {
        const edge_lanes then = edges_of(record->box);
        // Moved, it is copied only as it was painted: the same size (and not empty, which the
        // picture's edge would cut away), and not nudged then (rare: the rules decide, node by node).
        if (!all_zero((minus(edges_of(n->box), then) ^ offset) | empty_edges(then))) break;
        nudged_when_painted |= record->nudge.x | record->nudge.y;
        painted_boxes.add(then);
        if (out == room_end) [[unlikely]] {
            const std::size_t noted = stretch_members_.size();
            grow_stretch_members();
            out = stretch_members_.data() + noted;
            room_end = stretch_members_.data() + stretch_members_.size();
            room_for_pieces(piece_count + static_cast<std::size_t>(room_end - out));
            pieces = claimed_pieces_.data();
        }
        // Its pixels on the last picture, as pixel_reach_of() has them, and its piece of ink: a
        // character or a space drawn before is its ink alone, which is its piece.
        const edge_lanes corner = corner_twice(plus(then, to_last_picture));
        const myrect& ink = record->ink;
        const std::size_t pieces_begin = piece_count;
        edge_lanes pixels;
        if (reach_is_ink_alone(n, ink)) {
            const edge_lanes own = edges_of(ink);
            sizes.add(own);
            pixels = plus(own, corner);
            pieces[piece_count++] = rect_of(pixels);
        } else {
            const edge_lanes extent = edges_of(n->extent);
            sizes.add(extent);
            pixels = plus(extent, k_far_edges_grown);
            if (has_ink(ink)) {
                const edge_lanes own = edges_of(ink);
                sizes.add(own);
                pixels = united(pixels, own);
                pieces[piece_count++] = rect_of(plus(own, corner));
            }
            pixels = plus(pixels, corner);
        }
        reach.add(pixels);
        *out++ = {n, rect_of(pixels), pieces_begin, piece_count, record};
        n = n->next;
        if (n == nullptr) break;
        record = records.find_after(*record, n);
        if (record == nullptr || !record->holds(n) || !record->one_piece || !n->nudge.is_zero()) break;
    }
    reuse_runs::member* const members = stretch_members_.data();
    const std::size_t count = static_cast<std::size_t>(out - members);
    const myrect& in = at_.bounds;
    const myrect& was_in = at_.painted_bounds;
    const auto fits = [](wide v) { return v >= INT32_MIN && v <= INT32_MAX; };
    const edge_lanes then = painted_boxes.edges();
    const wide then_l = then[0], then_t = then[1], then_r = then[2], then_b = then[3];
    const wide then_l_at = then_l + ox, then_t_at = then_t + oy, then_r_at = then_r + ox, then_b_at = then_b + oy;
    const wide now_l = then_l_at + dx, now_t = then_t_at + dy, now_r = then_r_at + dx, now_b = then_b_at + dy;
    const bool strictly_in_last =
        was_in.left < then_l_at && then_r_at < was_in.right && was_in.top < then_t_at && then_b_at < was_in.bottom;
    // Unmoved on the last picture's edge, a node is copied where it is, as painted.
    const bool edge_copies = moving || strictly_in_last || at_.copies_allowed;
    // Within these, a painted edge moved by the offset fits 32 bits: its node's edge, equal to it
    // there, is equal to it. Every edge of a painted box lies between the union's (none is empty).
    // With the ink and extents and the parent's corner small too, no pixel's sum wrapped either.
    constexpr wide small = (wide{1} << 30) - 1;
    const bool offsets_exact = -small <= then_l && then_r <= small && -small <= then_t && then_b <= small &&
                               -small <= off_x && off_x <= small && -small <= off_y && off_y <= small;
    if (count == members_begin || !offsets_exact || !sizes.small() || nudged_when_painted != 0 || !edge_copies ||
        !fits(dx) || !fits(dy) || !(in.left <= now_l && now_r <= in.right && in.top <= now_t && now_b <= in.bottom) ||
        !(was_in.left <= then_l_at && then_r_at <= was_in.right && was_in.top <= then_t_at &&
          then_b_at <= was_in.bottom))
        return false;
    stretch_count_ = count;
    const pixel_shift shift{static_cast<int>(dx), static_cast<int>(dy)};
    found.reach = rect_of(reach.edges());
    // The pieces of a stretch within the last picture need no cutting to it.
    if (found.reach.intersect(last_picture_) != found.reach) {
        // Only the pieces reaching out of it are cut (a glyph's edge left of it, mostly); the list is
        // made again only when one is cut away whole.
        const edge_lanes last_inverted = edges_of(last_picture_) ^ k_far_edges;
        bool cut_away = false;
        for (pixel_rect* p = pieces + claimed_count_; p != pieces + piece_count; ++p) {
            if (all_zero((edges_of(*p) ^ k_far_edges) < last_inverted)) continue;
            *p = p->intersect(last_picture_);
            cut_away = cut_away || p->is_empty();
        }
        if (cut_away) {
            std::size_t kept = claimed_count_;
            for (reuse_runs::member* m = members + members_begin; m != out; ++m) {
                const std::size_t from = m->pieces_begin, to = m->pieces_end;
                m->pieces_begin = kept;
                for (std::size_t p = from; p < to; ++p)
                    if (!pieces[p].is_empty()) pieces[kept++] = pieces[p];
                m->pieces_end = kept;
            }
            piece_count = kept;
        }
    }
    // The nodes claim their pieces in order. A node whose piece the map has not (as claimed by
    // another) keeps ink the picture is not known to hold.
    const ink_map::claim_mark in_order = last_ink_.mark();
    const pixel_rect* const pieces_end = pieces + piece_count;
    const reuse_runs::member* owner = members + members_begin;
    for (const pixel_rect* missing = pieces + claimed_count_;
         (missing = last_ink_.claim_each(missing, pieces_end, shift)) != pieces_end; ++missing) {
        const auto at = static_cast<std::size_t>(missing - pieces);
        while (owner->pieces_end <= at) ++owner;
        note_unknown_ink(owner->node);
        found.unknown = true;
    }
    last_ink_.claimed_in_order_since(in_order, found.ink_begin, found.ink_end);
    claimed_count_ = piece_count;
    found.after = n;
    found.shift = shift;
    found.all_stay = !moving && strictly_in_last;
    return true;
}

ceq* reuse_plan::take_stretch(ceq* first, const myrect& box, const myrect& painted) {
    const std::size_t members_begin = stretch_count_;
    const std::size_t pieces_begin = claimed_count_;
    stretch found;
    if (!gather_stretch_inside(first, box, painted, found)) gather_stretch_anywhere(first, box, painted, found);
    const pixel_shift shift = found.shift;
    const pixel_rect reach = found.reach;
    const bool all_stay = found.all_stay;
    const bool unknown = found.unknown;
    ceq* n = found.after;
    const std::size_t members_end = stretch_count_;
    if (members_end == members_begin) return first;
    const reuse_runs::member& head = stretch_members_[members_begin];
    const myrect first_box = moved(first->box, box.left, box.top);
    const myrect first_painted = moved(head.record->box, painted.left, painted.top);
    std::vector<candidate>& out = candidates_;
    const bool joins =
        !out.empty() && out.back().last->next == first && out.back().shift == shift && out.back().claimed_itself;
    candidate& c = out.emplace_back(first, head.record, first_box, first_painted, shift, reach, pieces_begin,
                                    claimed_count_, true, all_stay, joins);
    c.last = stretch_members_[members_end - 1].node;
    c.unknown = unknown;
    c.ink_begin = found.ink_begin, c.ink_end = found.ink_end;
    // One node is a candidate as any other.
    if (members_end - members_begin == 1)
        --stretch_count_;
    else
        c.members_begin = members_begin, c.members_end = members_end;
    return n;
}

pixel_rect reuse_plan::reach_of_members(std::size_t begin, std::size_t end) const {
    qv::platform::pixel_bounds bounds;
    for (std::size_t m = begin; m < end; ++m) bounds.add(stretch_members_[m].reach);
    return bounds.rect();
}

void reuse_plan::add_part(const candidate& from, std::size_t begin, std::size_t end, bool joins,
                          const pixel_rect* known_reach) {
    // Its nodes' boxes are their parent's, which the stretch's first node's gives.
    const int box_dx = from.box.left - from.node->box.left, box_dy = from.box.top - from.node->box.top;
    const int painted_dx = from.painted.left - from.record->box.left;
    const int painted_dy = from.painted.top - from.record->box.top;
    const reuse_runs::member& head = stretch_members_[begin];
    const pixel_rect reach = known_reach != nullptr ? *known_reach : reach_of_members(begin, end);
    // A part of a stretch whose nodes all stay, or none of which stays (it moved), is the same; so is
    // one of a stretch all of whose ink is known.
    bool all_stay = from.stays;
    if (!from.stays && !from.moves()) {
        all_stay = true;
        for (std::size_t m = begin; m < end && all_stay; ++m) {
            const reuse_runs::member& member = stretch_members_[m];
            all_stay = stays_in_place(member.record->holds(member.node), moved(member.node->box, box_dx, box_dy),
                                      moved(member.record->box, painted_dx, painted_dy), at_.painted_bounds);
        }
    }
    bool unknown = false;
    if (from.unknown)
        for (std::size_t m = begin; m < end && !unknown; ++m) unknown = holds_unknown_ink(stretch_members_[m].node);
    candidate& c = candidates_.emplace_back(
        head.node, head.record, moved(head.node->box, box_dx, box_dy), moved(head.record->box, painted_dx, painted_dy),
        from.shift, reach, head.pieces_begin, stretch_members_[end - 1].pieces_end, true, all_stay, joins);
    c.last = stretch_members_[end - 1].node;
    c.unknown = unknown;
    if (end - begin > 1) c.members_begin = begin, c.members_end = end;
}

void reuse_plan::take_apart(std::size_t which, const obstacle& in_the_way) {
    const candidate s = candidates_[which];  // the list grows under it
    std::size_t m = s.members_begin;
    // The ink met before what stood in the way all goes the stretch's way: the nodes left of it
    // need not look at the ink again.
    if (in_the_way.first_in_ink) {
        // Their pixels are gathered as they are passed.
        qv::platform::pixel_bounds passed;
        for (; m < s.members_end && stretch_members_[m].reach.right <= in_the_way.rect.left; ++m)
            passed.add(stretch_members_[m].reach);
        if (m > s.members_begin) {
            const std::size_t clear = candidates_.size();
            const pixel_rect passed_reach = passed.rect();
            add_part(s, s.members_begin, m, false, &passed_reach);
            const pixel_rect clear_reach = candidates_[clear].reach;
            reuse_run(clear, clear + 1, true, &clear_reach);
            candidates_[clear].done = true;
        }
    }
    const auto stands_in_the_way = [&](const reuse_runs::member& member) {
        if (in_the_way.at_edge) return !lands_whole(member.reach, s.shift);
        return !in_the_way.rect.is_empty() && member.reach.meets(in_the_way.rect);
    };
    const std::size_t begin = candidates_.size();
    while (m < s.members_end) {
        std::size_t part_end = m + 1;
        if (!stands_in_the_way(stretch_members_[m]))
            while (part_end < s.members_end && !stands_in_the_way(stretch_members_[part_end])) ++part_end;
        add_part(s, m, part_end, candidates_.size() > begin);
        m = part_end;
    }
    const std::size_t end = candidates_.size();
    if (begin == end) return;
    // Nothing stood in the way of any node: the stretch is halved.
    if (end - begin == 1 && candidates_[begin].is_stretch()) {
        const candidate whole = candidates_[begin];
        candidates_.pop_back();
        const std::size_t middle = whole.members_begin + (whole.members_end - whole.members_begin) / 2;
        add_part(s, whole.members_begin, middle, false);
        add_part(s, middle, whole.members_end, true);
    }
    const std::size_t parts_end = candidates_.size();
    reuse_run(begin, parts_end, false, nullptr);
    for (std::size_t i = begin; i < parts_end; ++i) candidates_[i].done = true;
}

[[gnu::always_inline]] inline bool reuse_plan::settles(ceq* node, painted_node* found, const myrect& box,
                                                       const myrect& painted, const claimed_with* ancestor) {
    // A nudged part is drawn afresh with everything inside it.
    if (!node->nudge.is_zero()) {
        nudged_part_ = true;
        return true;
    }
    if (!touches(box, at_.bounds)) return true;
    // A node never painted has nothing to reuse.
    if (found == nullptr) return false;
    const painted_node& record = *found;
    const bool holds = record.holds(node);
    const bool stays = stays_in_place(holds, box, painted, at_.painted_bounds);
    if (!stays && !(at_.copies_allowed && node_may_move(holds, record.nudge, box, painted, at_.painted_bounds)))
        return false;
    // A copy to where it was (a node on the picture's edge) keeps its pixels as a node kept does.
    const pixel_shift shift = shift_of(box, painted);
    std::vector<candidate>& out = candidates_;
    const bool joins = !out.empty() && out.back().last->next == node && out.back().shift == shift &&
                       out.back().claimed_itself == (ancestor == nullptr);
    candidate& c = out.emplace_back(node, found, box, painted, shift, pixel_rect{}, claimed_count_, 0,
                                    ancestor == nullptr, stays, joins);
    c.last = node;
    if (c.claimed_itself) {
        c.reach = claim_ink(node, record.ink, painted, shift);
        c.pieces_end = claimed_count_;
    } else {
        c.reach = old_reach(node, painted);
    }
    return true;
}

void reuse_plan::redrawn_nodes::add(const ceq* node, pixel_shift shift) {
    // Kept under half full, so that a probe ends soon.
    if ((used_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t i = home_of(node, mask_);
    for (; slots_[i].node != nullptr; i = (i + 1) & mask_)
        if (slots_[i].node == node) return;
    slots_[i] = {node, shift};
    used_.push_back(i);
}

void reuse_plan::redrawn_nodes::clear() {
    for (const std::size_t i : used_) slots_[i] = slot{};
    used_.clear();
}

void reuse_plan::redrawn_nodes::grow() {
    constexpr std::size_t k_first_slots = 64;
    std::vector<slot> old = std::move(slots_);
    slots_.assign(old.empty() ? k_first_slots : 2 * old.size(), slot{});
    mask_ = slots_.size() - 1;
    for (std::size_t& at : used_) {
        const slot s = old[at];
        std::size_t i = home_of(s.node, mask_);
        while (slots_[i].node != nullptr) i = (i + 1) & mask_;
        slots_[i] = s;
        at = i;
    }
}

void reuse_plan::note_redrawn(const ceq* node, pixel_shift shift) {
    // Pixels of its own the picture is not known to hold are drawn, not kept.
    if (!unknown_own_ink_.contains(node)) redrawn_.add(node, shift);
}

void reuse_plan::note_redrawn_in_walk(ceq* node, pixel_shift shift) {
    redrawn_.add(node, shift);
    note_drawn_afresh_under(node, shift);
}

void reuse_plan::note_drawn_afresh_under(ceq* node, pixel_shift shift) {
    // The children that hold their pixels are copied in their turn, or noted when they cannot be.
    ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) {
        if (!child->nudge.is_zero() || painted_.holds(child)) return;
        note_redrawn(child, shift);
        note_drawn_afresh_under(child, shift);
    });
}

void reuse_plan::accent_rects_of(const candidate& c, std::vector<pixel_rect>& out) const {
    if (const cinfo_char* info = ceq_char_info(c.node)) {
        for (const ceq* a = info->accents; a != nullptr; a = a->next_accent) {
            const myrect ar = moved(a->box, c.box.left, c.box.top);
            const myrect ap = moved(painted_.peek(a).box, c.painted.left, c.painted.top);
            if (strictly_inside(ar, at_.bounds) && ar.equals(ap)) out.push_back(to_pixel_rect(grown_by_one(ar)));
        }
    }
}

void reuse_plan::make(const pictures& at, ceq* root, const myrect& origin, const myrect& painted_origin,
                      bool copies_ahead) {
    clear();
    at_ = at;
    last_picture_ = to_pixel_rect(at.painted_bounds);
    // Nesting frames are painted under every node: nothing is reused.
    if (root == nullptr || ceqn_program().show_nesting_level != 0) return;
    std::vector<candidate>& candidates = candidates_;
    candidates.clear();
    stretch_count_ = 0;
    find_candidates(root, origin, painted_origin, nullptr);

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
    // (Stretches taken apart were tried already.)
    for (std::size_t begin = runs.empty() ? 0 : runs.back().end, end = 0; begin < candidates.size(); begin = end) {
        end = run_end(begin);
        if (!candidates[begin].done) reuse_run(begin, end, false, nullptr);
    }
    finish_run_copies(copies_ahead && !nudged_part_);
}

void reuse_plan::note_drawn_estimate(const ceq* node, const myrect& box, const pixel_shift* redrawn_leaf) {
    const myrect& ink = painted_.peek(node).ink;
    myrect r;
    if (node->first_child == nullptr) {
        r = pixels_of(node, ink, box);
    } else if (has_ink(ink)) {
        r = moved(ink, box.left, box.top);
    } else if (ceq_is_box_like(node)) {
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
    drawn_estimates_.push_back(
        {to_pixel_rect(r), redrawn_leaf != nullptr ? *redrawn_leaf : pixel_shift{}, redrawn_leaf != nullptr});
}

void reuse_plan::finish_run_copies(bool copies_ahead) {
    if (!copies_ahead) {
        runs_.finish();
        return;
    }
    // Most runs lie far from everything drawn: the box of all the estimates answers for them. A run
    // near it is asked node by node only of the estimates near it (moved back once to where the
    // run's nodes were painted).
    pixel_rect drawn_box;
    for (const drawn_estimate& e : drawn_estimates_) drawn_box = drawn_box.united(e.rect);
    runs_.finish([&](const pixel_rect& whole, pixel_shift shift, std::vector<pixel_rect>& near) {
        if (!whole.offset(shift.dx, shift.dy).meets(drawn_box)) return;
        for (const drawn_estimate& e : drawn_estimates_) {
            if (e.redrawn_leaf && e.shift == shift) continue;
            if (const pixel_rect back = e.rect.offset(-shift.dx, -shift.dy); back.meets(whole)) near.push_back(back);
        }
    });
    runs_.for_each_ahead([&](copy_run& run) {
        const pixel_rect place = place_of(run);
        run.ahead =
            arriving_.in_the_way(place, run.shift) == nullptr &&
            std::none_of(kept_rects_.begin(), kept_rects_.end(), [&](const pixel_rect& r) { return r.meets(place); });
        if (run.ahead) runs_ahead_.push_back(&run);
    });
}

pixel_rect reuse_plan::place_of(const copy_run& run) const {
    return runs_.place_of(run, 0).intersect(to_pixel_rect(at_.bounds));
}

std::size_t reuse_plan::run_end(std::size_t begin) const {
    std::size_t end = begin + 1;
    while (end < candidates_.size() && candidates_[end].joins_previous) ++end;
    return end;
}

pixel_rect reuse_plan::run_reach(std::size_t begin, std::size_t end) const {
    pixel_rect reach = candidates_[begin].reach;
    for (std::size_t i = begin + 1; i < end; ++i) reach = reach.united(candidates_[i].reach);
    return reach;
}

void reuse_plan::reuse_run(std::size_t begin, std::size_t end, bool ink_checked, const pixel_rect* reach) {
    if (end - begin == 1) {
        if (!candidates_[begin].is_stretch()) {
            if (!reuse_whole(begin, end, candidates_[begin].reach, ink_checked, nullptr)) give_up(candidates_[begin]);
            return;
        }
        obstacle in_the_way;
        if (!reuse_whole(begin, end, candidates_[begin].reach, ink_checked, &in_the_way)) take_apart(begin, in_the_way);
        return;
    }
    obstacle in_the_way;
    if (reuse_whole(begin, end, reach != nullptr ? *reach : run_reach(begin, end), ink_checked, &in_the_way)) return;
    // The ink met before what stands in the way all goes the run's way: the nodes left of it need
    // not look at the ink again.
    if (in_the_way.first_in_ink) {
        std::size_t clear = begin;
        pixel_rect clear_reach;
        for (; clear < end && candidates_[clear].reach.right <= in_the_way.rect.left; ++clear)
            clear_reach = clear == begin ? candidates_[clear].reach : clear_reach.united(candidates_[clear].reach);
        if (clear > begin) reuse_run(begin, clear, true, &clear_reach);
        begin = clear;
        if (begin == end) return;
    }
    // The nodes what stands in the way meets (or whose ink the last picture cut at its edge) are
    // tried alone, the others as runs again; when it meets none of them (it lies in the run's
    // rectangle between them), the run is halved.
    const auto stands_in_the_way = [&](const candidate& c) {
        if (in_the_way.at_edge) return !lands_whole(c.reach, c.shift);
        return !in_the_way.rect.is_empty() && c.reach.meets(in_the_way.rect);
    };
    std::size_t rest = begin;
    for (std::size_t i = begin; i < end; ++i) {
        if (!stands_in_the_way(candidates_[i])) continue;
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

bool reuse_plan::reuse_whole(std::size_t begin, std::size_t end, const pixel_rect& reach, bool ink_checked,
                             obstacle* in_the_way) {
    const auto blocked_by = [&](const pixel_rect* rect, bool first_in_ink) {
        if (in_the_way != nullptr && rect != nullptr) *in_the_way = {*rect, first_in_ink};
        return false;
    };
    if (!unknown_ink_.empty())
        for (std::size_t i = begin; i < end; ++i)
            if (candidates_[i].unknown || holds_unknown_ink(candidates_[i].node))
                return blocked_by(&candidates_[i].reach, false);
    const candidate& first = candidates_[begin];
    // A candidate alone whose pieces lie one after another in the ink map need not ask them again.
    const bool own_ink_known = end - begin == 1 && first.ink_end > first.ink_begin;
    const std::size_t own_ink_begin = own_ink_known ? first.ink_begin : 0;
    const std::size_t own_ink_end = own_ink_known ? first.ink_end : 0;
    if (first.moves()) {
        if (!lands_whole(reach, first.shift)) {
            if (in_the_way != nullptr) in_the_way->at_edge = true;
            return false;
        }
        if (!ink_checked)
            if (const pixel_rect* rect = last_ink_.in_the_way(reach, first.shift, own_ink_begin, own_ink_end))
                return blocked_by(rect, true);
        // Stretches one after another in the plan's list (most runs are one stretch, or its part)
        // are the run's nodes as they lie there.
        bool in_one_piece = true;
        for (std::size_t i = begin; i < end && in_one_piece; ++i)
            in_one_piece = candidates_[i].is_stretch() &&
                           (i == begin || candidates_[i].members_begin == candidates_[i - 1].members_end);
        if (in_one_piece) {
            runs_.add_copy_of(first.shift, first.claimed_itself, reach, stretch_members_, first.members_begin,
                              candidates_[end - 1].members_end);
            return true;
        }
        runs_.add_copy(first.shift, first.claimed_itself, reach, [&](std::vector<reuse_runs::member>& members) {
            for (std::size_t i = begin; i < end; ++i) {
                const candidate& c = candidates_[i];
                if (c.is_stretch())
                    members.insert(members.end(),
                                   stretch_members_.begin() + static_cast<std::ptrdiff_t>(c.members_begin),
                                   stretch_members_.begin() + static_cast<std::ptrdiff_t>(c.members_end));
                else
                    members.push_back({c.node, c.reach, c.pieces_begin, c.pieces_end, c.record});
            }
        });
        return true;
    }
    // One rectangle for the node or the run, and the places of accents out of it.
    std::vector<pixel_rect>& rects = rects_;
    rects.clear();
    for (std::size_t i = begin; i < end; ++i)
        if (ceq_has_accents(candidates_[i].node)) accent_rects_of(candidates_[i], rects);
    std::erase_if(rects, [&](const pixel_rect& r) { return r.intersect(reach) == r; });
    if (const pixel_rect* rect = arriving_.in_the_way(reach, {})) return blocked_by(rect, false);
    if (!ink_checked)
        if (const pixel_rect* rect = last_ink_.in_the_way(reach, {}, own_ink_begin, own_ink_end))
            return blocked_by(rect, true);
    for (const pixel_rect& r : rects) {
        if (const pixel_rect* rect = last_ink_.in_the_way(r, {})) return blocked_by(rect, false);
        if (const pixel_rect* rect = arriving_.in_the_way(r, {})) return blocked_by(rect, false);
    }
    rects.push_back(reach);
    kept_rects_.insert(kept_rects_.end(), rects.begin(), rects.end());
    // The walk passes over the nodes of a run kept (one on the picture's edge only when nothing was
    // drawn between paints: else it may have to be copied in place after all).
    if (end - begin > 1 || first.is_stretch()) {
        const bool on_edge = std::any_of(candidates_.begin() + static_cast<std::ptrdiff_t>(begin),
                                         candidates_.begin() + static_cast<std::ptrdiff_t>(end),
                                         [](const candidate& c) { return !c.stays; });
        // The records after the run's first node, straight into the runs' list.
        runs_.add_kept(first.node, candidates_[end - 1].last, on_edge, [&](std::vector<reuse_runs::kept_record>& out) {
            bool first_node = true;
            for (std::size_t i = begin; i < end; ++i) {
                const candidate& c = candidates_[i];
                if (!c.is_stretch()) {
                    if (!first_node) out.push_back({c.node, c.record});
                    first_node = false;
                    continue;
                }
                for (std::size_t m = c.members_begin + (first_node ? 1 : 0); m < c.members_end; ++m)
                    out.push_back({stretch_members_[m].node, stretch_members_[m].record});
                first_node = false;
            }
        });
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

bool reuse_plan::lands_whole(const pixel_rect& reach, pixel_shift shift) const {
    const pixel_rect lands = reach.intersect(to_pixel_rect(at_.bounds).offset(-shift.dx, -shift.dy));
    return lands.intersect(to_pixel_rect(at_.painted_bounds)) == lands;
}

void reuse_plan::give_up(const candidate& given_up) {
    const candidate c = given_up;  // the list may grow under it
    painted_.set_holds(c.node, false);
    note_redrawn(c.node, c.shift);
    // A leaf drawn again as it was (not one whose ink the picture was not known to hold, which is
    // drawn afresh), when no marks go over it.
    const pixel_shift* redrawn =
        c.node->first_child == nullptr && !at_.marks_over_nodes ? redrawn_.find(c.node) : nullptr;
    note_drawn_estimate(c.node, c.box, redrawn != nullptr && *redrawn == c.shift ? redrawn : nullptr);
    const claimed_with ancestor{c.shift};
    ceq_for_each_child(c.node, ceq_walk::painted,
                       [&](ceq* child) { find_candidates(child, c.box, c.painted, &ancestor); });
}

pixel_rect reuse_plan::old_reach(ceq* node, const myrect& painted) const {
    pixel_rect reach = to_pixel_rect(copy_rect(node, painted_.peek(node).ink, painted));
    for_each_piece(painted_, node, painted, at_.painted_bounds,
                   [&](ceq*, const pixel_rect& piece) { reach = reach.united(piece); });
    return reach;
}

void reuse_plan::note_ink(ceq* node, const myrect& box) {
    const pixel_rect picture = to_pixel_rect(at_.bounds);
    for_each_piece(painted_, node, box, at_.bounds, [&](ceq*, const pixel_rect& piece) {
        if (const pixel_rect seen = piece.intersect(picture); !seen.is_empty()) next_ink_.push_back(seen);
    });
}

bool reuse_plan::meets_kept_later(const pixel_rect& ink) const {
    for (const kept_later& k : kept_later_)
        for (std::size_t p = k.pieces_begin; p < k.pieces_end; ++p)
            if (claimed_pieces_[p].meets(ink)) return true;
    return false;
}

void reuse_plan::note_claimed_pieces(std::size_t begin, std::size_t end, pixel_shift shift, const pixel_rect* within) {
    // Pieces claimed were cut to the last picture: staying on a picture of the same bounds, they are
    // all on it as they are.
    const pixel_rect* const from = claimed_pieces_.data();
    if (shift == pixel_shift{} && at_.bounds.equals(at_.painted_bounds)) {
        next_ink_.insert(next_ink_.end(), from + begin, from + end);
        return;
    }
    // Appended moved, in one pass (the list is not filled first and written again).
    const std::size_t at = next_ink_.size();
    next_ink_.insert(next_ink_.end(), moved_pieces{from + begin, shift}, moved_pieces{from + end, shift});
    // A run whose pieces land wholly in the picture brings every one whole (the pieces claimed are
    // not empty). They lie within the run's pixels on the last picture, cut to it: a run reaching
    // out of the last picture (a glyph's edge left of it) may still bring its pieces whole.
    const pixel_rect picture = to_pixel_rect(at_.bounds);
    if (within != nullptr)
        if (const pixel_rect lands = within->intersect(last_picture_).offset(shift.dx, shift.dy);
            lands.intersect(picture) == lands)
            return;
    pixel_rect* out = next_ink_.data() + at;
    for (pixel_rect* p = out; p != next_ink_.data() + next_ink_.size(); ++p)
        if (const pixel_rect seen = p->intersect(picture); !seen.is_empty()) *out++ = seen;
    next_ink_.resize(static_cast<std::size_t>(out - next_ink_.data()));
}
