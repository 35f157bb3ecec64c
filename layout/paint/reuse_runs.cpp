#include "layout/paint/reuse_runs.h"

void reuse_runs::clear() {
    // A hash table cleared whitens all its buckets, however few it holds: an empty one is left alone.
    if (!copies_.empty()) copies_.clear();
    members_.clear();
    if (!kept_.empty()) kept_.clear();
    kept_records_.clear();
}

void reuse_runs::add_copy(pixel_shift shift, bool claimed, std::span<const member> members,
                          const qv::platform::pixel_rect* whole) {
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

const reuse_runs::copy_run* reuse_runs::copy_at(const ceq* first) const {
    if (copies_.empty()) return nullptr;
    const auto found = copies_.find(first);
    return found == copies_.end() ? nullptr : &found->second;
}

const reuse_runs::kept_run* reuse_runs::kept_at(const ceq* first) const {
    if (kept_.empty()) return nullptr;
    const auto found = kept_.find(first);
    return found == kept_.end() ? nullptr : &found->second;
}

void reuse_runs::note_tails(const copy_run& run) const {
    const std::vector<member>& members = *run.list;
    std::vector<qv::platform::pixel_rect>& tails = tails_of(run);
    if (tails.size() < members.size()) tails.resize(members.size());
    qv::platform::pixel_rect from_here = members[run.members_end - 1].reach;
    for (std::size_t m = run.members_end; m-- > run.members_begin;) {
        from_here = from_here.united(members[m].reach);
        tails[m] = from_here;
    }
    run.tails_known = true;
}
