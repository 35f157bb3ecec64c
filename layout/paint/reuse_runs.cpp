/*
 * Builds the runs a paint reuses and finds them again by their first node. add_copy and add_kept
 * append runs in order. index_firsts, which finish() calls, sorts their first nodes once there are
 * more than a few. copy_at and kept_at then search that index, or scan the lists while it is
 * empty.
 */
#include "layout/paint/reuse_runs.h"

#include <algorithm>
#include <functional>

// The sorted indexes are emptied too, so lookups scan the lists until index_firsts runs again.
void reuse_runs::clear() {
    copies_.clear();
    parts_.clear();
    members_.clear();
    kept_.clear();
    kept_records_.clear();
    copies_sorted_.clear();
    kept_sorted_.clear();
}

void reuse_runs::add_copy(pixel_shift shift, bool claimed, std::span<const member> members,
                          const qv::platform::pixel_rect* whole) {
    // Without `whole`, the run's pixels are the union of its members' reaches; an empty span adds
    // no run.
    qv::platform::pixel_bounds all;
    if (whole == nullptr)
        for (const member& m : members) all.add(m.reach);
    add_copy(shift, claimed, whole != nullptr ? *whole : all.rect(),
             [&](std::vector<member>& out) { out.insert(out.end(), members.begin(), members.end()); });
}

void reuse_runs::add_kept(const ceq* first, const ceq* last, bool on_edge, std::span<const kept_record> records) {
    add_kept(first, last, on_edge,
             [&](std::vector<kept_record>& out) { out.insert(out.end(), records.begin(), records.end()); });
}

void reuse_runs::index_firsts() {
    const auto by_node = [](const index::value_type& a, const index::value_type& b) {
        return std::less<const ceq*>{}(a.first, b.first);
    };
    copies_sorted_.clear();
    // With 5 copies and 4 parts (9 > 8), part i is entered as 5 + i, which copy_at maps back into
    // parts_.
    if (copies_.size() + parts_.size() > k_most_looked_along) {
        for (std::size_t i = 0; i < copies_.size(); ++i) copies_sorted_.emplace_back(copies_[i].first, i);
        for (std::size_t i = 0; i < parts_.size(); ++i)
            copies_sorted_.emplace_back(parts_[i].first, copies_.size() + i);
        std::sort(copies_sorted_.begin(), copies_sorted_.end(), by_node);
    }
    kept_sorted_.clear();
    if (kept_.size() > k_most_looked_along) {
        for (std::size_t i = 0; i < kept_.size(); ++i) kept_sorted_.emplace_back(kept_[i].first, i);
        std::sort(kept_sorted_.begin(), kept_sorted_.end(), by_node);
    }
}

// std::less orders any pointers, so lower_bound finds the first entry not before `first`; only an
// exact match counts.
const std::size_t* reuse_runs::find_in(const index& sorted, const ceq* first) {
    const auto found = std::lower_bound(
        sorted.begin(), sorted.end(), first,
        [](const index::value_type& a, const ceq* node) { return std::less<const ceq*>{}(a.first, node); });
    return found != sorted.end() && found->first == first ? &found->second : nullptr;
}

const reuse_runs::copy_run* reuse_runs::copy_at(const ceq* first) const {
    if (!copies_sorted_.empty()) {
        const std::size_t* at = find_in(copies_sorted_, first);
        if (at == nullptr) return nullptr;
        return *at < copies_.size() ? &copies_[*at].second : &parts_[*at - copies_.size()].second;
    }
    // Unsorted, copies_ is scanned before parts_, so a split run's first part, kept in copies_,
    // answers for its first node.
    for (const auto& entry : copies_)
        if (entry.first == first) return &entry.second;
    for (const auto& entry : parts_)
        if (entry.first == first) return &entry.second;
    return nullptr;
}

const reuse_runs::kept_run* reuse_runs::kept_at(const ceq* first) const {
    if (!kept_sorted_.empty()) {
        const std::size_t* at = find_in(kept_sorted_, first);
        return at != nullptr ? &kept_[*at].second : nullptr;
    }
    for (const auto& entry : kept_)
        if (entry.first == first) return &entry.second;
    return nullptr;
}

void reuse_runs::note_tails(const copy_run& run) const {
    const std::vector<member>& members = *run.list;
    std::vector<qv::platform::pixel_rect>& tails = tails_of(run);
    if (tails.size() < members.size()) tails.resize(members.size());
    // Reaches A, B, C give tails C, B∪C, A∪B∪C; tails are indexed by place in the whole list, and
    // no run is ever added empty.
    qv::platform::pixel_rect from_here = members[run.members_end - 1].reach;
    for (std::size_t m = run.members_end; m-- > run.members_begin;) {
        from_here = from_here.united(members[m].reach);
        tails[m] = from_here;
    }
    run.tails_known = true;
}
