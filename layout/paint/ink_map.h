#pragma once
// The ink of a picture, piece by piece: one rectangle for each piece of drawing a node made (a
// leaf's glyph and marks, a container's own rules and signs). Before the next paint each piece is
// claimed by the node that keeps it where it is or takes it along to a new place; a piece nobody
// claims is ink going away (a node removed, changed or drawn afresh elsewhere). Pixels may only be
// kept, or copied to a new place, where every piece of ink in them goes the same way: else the
// ink going away would stay behind in them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/paint/edge_lanes.h"
#include "platform/draw/pixel_rect.h"

// How far a piece moves from one picture to the next.
struct pixel_shift {
    int dx = 0;
    int dy = 0;
    bool operator==(const pixel_shift&) const = default;
};

class ink_map {
public:
    // The pieces (any order; empty ones are dropped), all unclaimed.
    void assign(std::vector<qv::platform::pixel_rect>& pieces);
    void clear() {
        pieces_.clear();
        reach_.clear();
        next_ = 0;
    }
    // Claims an unclaimed piece equal to `wanted` as moving by `shift` (nothing: staying). False when
    // there is no such piece left: the ink the claimer means to keep is not known to be there.
    [[gnu::always_inline]] bool claim(const qv::platform::pixel_rect& wanted, pixel_shift shift) {
        // Nodes claim in the order they were painted, which is mostly the pieces' order: the piece
        // after the last one claimed is tried first.
        if (const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(next_); at < pieces_.end()) {
            if (at->paint != paint_ && at->rect == wanted) {
                at->paint = paint_;
                at->shift = shift;
                ++next_;
                return true;
            }
        }
        return claim_searching(wanted, shift);
    }
    // Claims the pieces [from, to) one after another, each as claim() would, and answers the first
    // one it found no piece for (`to`: it found them all). A row's pieces mostly lie in the map in
    // the row's order, each after the one before.
    [[gnu::always_inline]] const qv::platform::pixel_rect* claim_each(const qv::platform::pixel_rect* from,
                                                                      const qv::platform::pixel_rect* to,
                                                                      pixel_shift shift) {
        piece* const map = pieces_.data();
        piece* const map_end = map + pieces_.size();
        const std::uint32_t paint = paint_;
        piece* at = map + next_;
        for (; from != to; ++from) {
            if (at < map_end && at->paint != paint && edge_lanes_of::same_edges(at->rect, *from)) {
                at->paint = paint;
                at->shift = shift;
                ++at;
                continue;
            }
            next_ = static_cast<std::size_t>(at - map);
            if (!claim_searching(*from, shift)) return from;
            at = map + next_;
        }
        next_ = static_cast<std::size_t>(at - map);
        return to;
    }
    // Claims made in the map's order (each taking the piece after the one before) claim the pieces
    // [begin, end) of that order: a caller claiming a row's pieces marks where it starts, and asks
    // afterwards whether its claims went so (none searched), and which pieces they took.
    struct claim_mark {
        std::size_t next;
        std::size_t searches;
    };
    claim_mark mark() const { return {next_, searches_}; }
    bool claimed_in_order_since(const claim_mark& mark, std::size_t& begin, std::size_t& end) const {
        if (searches_ != mark.searches || next_ <= mark.next) return false;
        begin = mark.next;
        end = next_;
        return true;
    }
    // Whether every piece meeting `area` is claimed to move by exactly `shift`.
    bool only_moving_by(const qv::platform::pixel_rect& area, pixel_shift shift) const {
        return in_the_way(area, shift) == nullptr;
    }
    // The first piece meeting `area` that is not claimed to move by exactly `shift` (null: none).
    const qv::platform::pixel_rect* in_the_way(const qv::platform::pixel_rect& area, pixel_shift shift) const {
        return in_the_way(area, shift, 0, 0);
    }
    // The same, passing over the pieces [claimed_begin, claimed_end) in the map's order, which the
    // caller claimed to move by `shift` (a row of glyphs claims its pieces one after another, and
    // its area is asked whole).
    const qv::platform::pixel_rect* in_the_way(const qv::platform::pixel_rect& area, pixel_shift shift,
                                               std::size_t claimed_begin, std::size_t claimed_end) const;

private:
    bool claim_searching(const qv::platform::pixel_rect& wanted, pixel_shift shift);
    // Makes the map of pieces listed out of order (the map sized for them all), merging their
    // stretches in order or sorting them.
    void merge_stretches(std::vector<qv::platform::pixel_rect>& pieces);
    struct piece {
        qv::platform::pixel_rect rect;
        pixel_shift shift;
        // The map's paint it was claimed in (a word, not a bool: a byte written may be any other
        // field to the compiler, which would then read the map's place again after every claim). A
        // piece taken into the map is unclaimed without its claim being cleared: the map's paint
        // is new.
        std::uint32_t paint = 0;
    };
    bool claimed(const piece& p) const { return p.paint == paint_; }
    // Takes `r` as a piece, unclaimed, noting beside it the furthest right edge up to it (`reach`,
    // grown by it).
    [[gnu::always_inline]] static void take(piece& p, int& reach_at, const qv::platform::pixel_rect& r, int& reach) {
        p.rect = r;
        reach = std::max(reach, r.right);
        reach_at = reach;
    }
    // Ordered by left, top, right, bottom; reach_[i] is the furthest right edge of pieces_[0..i], so
    // that a search can start at the first piece that may reach an area.
    std::vector<piece> pieces_;
    std::vector<int> reach_;
    std::uint32_t paint_ = 0;   // counts the maps made: a piece claimed in this one has it
    std::size_t next_ = 0;      // the piece after the last one claimed
    std::size_t searches_ = 0;  // claims that did not find their piece at next_
};
