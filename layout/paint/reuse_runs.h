#pragma once
// The runs of neighbouring siblings a paint reuses as one rectangle each. A run copied moves its
// nodes' pixels from the previous picture by one shift. Each of its nodes knows the pixels it and
// the nodes after it take, so that a walk that cannot copy a run from its first node (ink drawn
// earlier lies where that node lands) copies the rest from the next one. A run kept stays where it
// is, and the walk passes over its nodes at once.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "core/model/ceq.h"
#include "layout/paint/ink_map.h"
#include "layout/paint/paint_cache.h"
#include "platform/draw/pixel_rect.h"

class reuse_runs {
public:
    // A node of a run copied: its own pixels, its pieces of ink in the painter's list of claimed
    // pieces, and the painter's record of it, which the walk updates without looking it up again.
    struct member {
        ceq* node;
        qv::platform::pixel_rect reach;
        std::size_t pieces_begin;
        std::size_t pieces_end;
        painted_node* record = nullptr;
    };
    // A run copied: how far it moves, whether its nodes claimed their pieces of ink themselves, its
    // nodes [members_begin, members_end) in its list of members (the runs' own, or one the plan
    // keeps), whether it is copied before the walk draws anything, and whether the walk has come to
    // it.
    struct copy_run {
        pixel_shift shift;
        bool claimed = false;
        std::size_t members_begin = 0;
        std::size_t members_end = 0;
        bool ahead = false;
        mutable bool reached = false;
        // The pixels all its nodes take (each part's, once finish() has split it).
        qv::platform::pixel_rect whole;
        // Whether what each of its nodes takes with those after it is known (reach_from()).
        mutable bool tails_known = false;
        const std::vector<member>* list = nullptr;
    };
    // A run kept: its last node, whether one of its nodes is on the picture's edge, and the painter's
    // records of its nodes after the first, [records_begin, records_end) in the list of kept records
    // (none when not given), which the walk passing over them updates without looking them up.
    struct kept_run {
        const ceq* last;
        bool on_edge;
        std::size_t records_begin = 0;
        std::size_t records_end = 0;
    };
    struct kept_record {
        const ceq* node;
        painted_node* record;
    };

    void clear();
    // A run copied, from its nodes in order; `whole`, when given, is the pixels they all take (the
    // union of their reaches), which the caller knows already.
    void add_copy(pixel_shift shift, bool claimed, std::span<const member> members,
                  const qv::platform::pixel_rect* whole = nullptr);
    // The same, its members appended by `fill(members)` straight into the runs' own list.
    template <typename Fill>
    void add_copy(pixel_shift shift, bool claimed, const qv::platform::pixel_rect& whole, Fill&& fill) {
        const std::size_t begin = members_.size();
        fill(members_);
        if (members_.size() == begin) return;
        copies_.emplace_back(members_[begin].node,
                             copy_run{shift, claimed, begin, members_.size(), false, false, whole, false, &members_});
    }
    // A run copied whose nodes are [begin, end) of `list`, a list that holds them as they are until the
    // runs are cleared (a row's nodes, gathered by the plan, are not copied into the runs' own).
    void add_copy_of(pixel_shift shift, bool claimed, const qv::platform::pixel_rect& whole,
                     const std::vector<member>& list, std::size_t begin, std::size_t end) {
        if (end == begin) return;
        copies_.emplace_back(list[begin].node, copy_run{shift, claimed, begin, end, false, false, whole, false, &list});
    }
    void add_kept(const ceq* first, const ceq* last, bool on_edge, std::span<const kept_record> records = {});
    // The same, its records appended by `fill(records)` straight into the runs' own list.
    template <typename Fill>
    void add_kept(const ceq* first, const ceq* last, bool on_edge, Fill&& fill) {
        const std::size_t begin = kept_records_.size();
        fill(kept_records_);
        kept_.emplace_back(first, kept_run{last, on_edge, begin, kept_records_.size()});
    }
    // Marks the runs whose nodes claimed their ink to go ahead, splitting each where its nodes change
    // from those that may go ahead to those that may not. `near(whole, shift, out)` lists in `out` the
    // places a node of a run taking the pixels `whole` and moved by `shift` may not go ahead into,
    // moved back by the shift to where the run's nodes were painted (so that each node's own pixels
    // are compared as they are); none: every node of the run goes ahead.
    template <typename Near>
    void finish(Near&& near);
    // No run goes ahead.
    void finish() { index_firsts(); }

    // The run copied from `first`, and the run kept from `first` (null: none starts there).
    const copy_run* copy_at(const ceq* first) const;
    const kept_run* kept_at(const ceq* first) const;
    const member& member_of(const copy_run& run, std::size_t i) const { return (*run.list)[run.members_begin + i]; }
    // The records of a kept run's nodes after its first, in order.
    std::span<const kept_record> records_of(const kept_run& run) const {
        return std::span<const kept_record>(kept_records_)
            .subspan(run.records_begin, run.records_end - run.records_begin);
    }
    std::size_t size_of(const copy_run& run) const { return run.members_end - run.members_begin; }
    // The pixels the run's nodes from its i-th on take (after finish()).
    qv::platform::pixel_rect reach_from(const copy_run& run, std::size_t i) const {
        if (i == 0) return run.whole;
        if (!run.tails_known) note_tails(run);
        return tails_of(run)[run.members_begin + i];
    }
    // Where the pixels of the run from its i-th node land.
    qv::platform::pixel_rect place_of(const copy_run& run, std::size_t i) const {
        return reach_from(run, i).offset(run.shift.dx, run.shift.dy);
    }
    // The claimed pieces of ink of the run's nodes from its i-th on.
    std::pair<std::size_t, std::size_t> pieces_of(const copy_run& run, std::size_t i) const {
        return {member_of(run, i).pieces_begin, (*run.list)[run.members_end - 1].pieces_end};
    }
    // Every run copied (each part of one split by finish()), the last added first. (The order does
    // not change the picture, but the painter settles the previous picture under the runs in it:
    // around a fraction put into a row, this order, which the runs kept when they were held in a
    // hash table, settles it in one piece fewer than the order they were added in.)
    template <typename Fn>
    void for_each_copy(Fn&& fn) const {
        for (auto entry = parts_.rbegin(); entry != parts_.rend(); ++entry) fn(entry->second);
        for (auto entry = copies_.rbegin(); entry != copies_.rend(); ++entry) fn(entry->second);
    }
    // The runs marked to go ahead (after finish()), to be confirmed or dropped by the painter, in
    // the same order.
    template <typename Fn>
    void for_each_ahead(Fn&& fn) {
        for (auto entry = parts_.rbegin(); entry != parts_.rend(); ++entry)
            if (entry->second.ahead) fn(entry->second);
        for (auto entry = copies_.rbegin(); entry != copies_.rend(); ++entry)
            if (entry->second.ahead) fn(entry->second);
    }

private:
    // The pixels the members [from, to) take together.
    static qv::platform::pixel_rect reach_of(const member* from, const member* to) {
        qv::platform::pixel_bounds bounds;
        for (const member* m = from; m != to; ++m) bounds.add(m->reach);
        return bounds.rect();
    }
    // Notes what each node of the run takes with those after it, for a walk that cannot copy the
    // nodes before it (rare: most runs are copied from their first node).
    void note_tails(const copy_run& run) const;
    // The runs, each by its first node (a node begins one run at most), in the order added: a paint
    // adds a few, which are looked for among them; past a few, among their first nodes sorted,
    // once finish() has sorted them. The lists keep their room from paint to paint (a hash table
    // would take and free a node for every run).
    template <typename Run>
    using by_first = std::vector<std::pair<const ceq*, Run>>;
    using index = std::vector<std::pair<const ceq*, std::size_t>>;
    static constexpr std::size_t k_most_looked_along = 8;
    void index_firsts();
    // Where the run from `first` is in the sorted list (null: none there).
    static const std::size_t* find_in(const index& sorted, const ceq* first);
    // The runs copied as added, and the parts finish() split from them (added after them, so that
    // a run is where it was while the parts are added).
    by_first<copy_run> copies_;
    by_first<copy_run> parts_;
    // Every run copied, and every run kept, by first node (index < copies_.size(): in copies_, else
    // in parts_), when there are more than a few.
    index copies_sorted_;
    index kept_sorted_;
    std::vector<member> members_;
    // The places the nodes of the run being split may not go ahead into.
    std::vector<qv::platform::pixel_rect> near_places_;
    // The pixels each member takes with those after it in its run, worked out for the runs that ask:
    // beside the runs' own list, and beside the other list the runs' members lie in.
    mutable std::vector<qv::platform::pixel_rect> tails_;
    mutable std::vector<qv::platform::pixel_rect> tails_of_other_;
    std::vector<qv::platform::pixel_rect>& tails_of(const copy_run& run) const {
        return run.list == &members_ ? tails_ : tails_of_other_;
    }
    by_first<kept_run> kept_;
    std::vector<kept_record> kept_records_;
};

template <typename Near>
void reuse_runs::finish(Near&& near) {
    by_first<copy_run>& added = parts_;
    added.clear();
    std::vector<qv::platform::pixel_rect>& places = near_places_;
    for (auto& entry : copies_) {
        copy_run& run = entry.second;
        // Runs found inside nodes given up are not among the places copies land: they never go ahead.
        if (!run.claimed) continue;
        places.clear();
        near(run.whole, run.shift, places);
        if (places.empty()) {
            run.ahead = true;
            continue;
        }
        // Most nodes lie away from all the places: the box of them all answers for those, asked
        // across first (a run goes across), and only when it is met are the places asked.
        const qv::platform::pixel_rect* const places_begin = places.data();
        const qv::platform::pixel_rect* const places_end = places_begin + places.size();
        qv::platform::pixel_bounds all_places;
        for (const qv::platform::pixel_rect* p = places_begin; p != places_end; ++p) all_places.add(*p);
        const qv::platform::pixel_rect box = all_places.rect();
        const auto goes_ahead = [&](const qv::platform::pixel_rect& reach) __attribute__((always_inline)) {
            if (reach.right <= box.left || box.right <= reach.left || reach.bottom <= box.top ||
                box.bottom <= reach.top)
                return true;
            for (const qv::platform::pixel_rect* p = places_begin; p != places_end; ++p)
                if (reach.meets(*p)) return false;
            return true;
        };
        // A new part begins wherever a node goes ahead and the one before it does not, or the other
        // way round; each part takes the pixels of its own nodes.
        const std::size_t begin = run.members_begin, end = run.members_end;
        const member* const first = run.list->data() + begin;
        const member* const last = run.list->data() + end;
        const pixel_shift shift = run.shift;
        // The first part is found by a loop asking only where its nodes go: a run not split keeps the
        // pixels it was added with. Once split, its first part's pixels are gathered by another loop
        // (two short loops keep their sums in registers), and each later part's as it is found.
        bool part_ahead = goes_ahead(first->reach);
        run.ahead = part_ahead;
        // (Each loop is spelled out for either kind of part: the one asked does not change within it.)
        const member* m = first + 1;
        if (part_ahead)
            while (m != last && goes_ahead(m->reach)) ++m;
        else
            while (m != last && !goes_ahead(m->reach)) ++m;
        if (m == last) continue;
        run.members_end = begin + static_cast<std::size_t>(m - first);
        run.whole = reach_of(first, m);
        for (;;) {
            part_ahead = !part_ahead;
            const std::size_t part_begin = begin + static_cast<std::size_t>(m - first);
            const copy_run next{shift, run.claimed, part_begin, end, part_ahead, false, {}, false, run.list};
            copy_run& part = added.emplace_back(m->node, next).second;
            qv::platform::pixel_bounds bounds;
            bounds.add(m->reach);
            ++m;
            if (part_ahead)
                for (; m != last && goes_ahead(m->reach); ++m) bounds.add(m->reach);
            else
                for (; m != last && !goes_ahead(m->reach); ++m) bounds.add(m->reach);
            part.members_end = begin + static_cast<std::size_t>(m - first);
            part.whole = bounds.rect();
            if (m == last) break;
        }
    }
    index_firsts();
}
