#include "layout/paint/paint_cache.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/services/ceq_walk.h"
#include "layout/paint/reuse_rules.h"

namespace {

constexpr std::size_t k_first_capacity = 256;
// The records of nodes gone may be this many times the living ones before a paint forgets them.
constexpr std::size_t k_prune_ratio = 2;

}  // namespace

void paint_cache::rehash(std::size_t capacity) {
    std::vector<slot> old = std::move(slots_);
    slots_.assign(capacity, slot{});
    const std::size_t mask = capacity - 1;
    mask_ = mask;
    for (const slot& s : old) {
        if (s.record == nullptr) continue;
        std::size_t j = home_of(s.id, mask);
        while (slots_[j].record != nullptr) j = (j + 1) & mask;
        slots_[j] = s;
    }
}

painted_node& paint_cache::of(const ceq* node) {
    // Kept under seven tenths full, so that a probe ends soon.
    if ((size_ + 1) * 10 > slots_.size() * 7) rehash(slots_.empty() ? k_first_capacity : slots_.size() * 2);
    const std::size_t mask = mask_;
    std::size_t i = home_of(node->id, mask);
    for (; slots_[i].record != nullptr; i = (i + 1) & mask)
        if (slots_[i].id == node->id) return *slots_[i].record;
    const std::size_t index = size_;
    if ((index >> k_chunk_bits) == chunks_.size())
        chunks_.push_back(std::make_unique<painted_node[]>(std::size_t{1} << k_chunk_bits));
    painted_node& made = record_at(index);
    made = painted_node{};
    made.owner = node->id;
    slots_[i] = {node->id, &made};
    ++size_;
    return made;
}

void paint_cache::set_holds(const ceq* node, bool good) {
    if (!good) {
        // A node without a record holds nothing already.
        if (painted_node* p = find(node->id)) p->good = false;
        return;
    }
    painted_node& p = of(node);
    p.good = true;
    p.good_at = node->changed_at;
    p.one_piece = reuse_rules::one_piece_leaf(node);
}

void paint_cache::drop(ceq* node) {
    if (node == nullptr) return;
    set_holds(node, false);
    ceq_for_each_child(node, ceq_walk::all, [&](ceq* child) { drop(child); });
}

void paint_cache::clear() {
    slots_.clear();
    mask_ = 0;
    chunks_.clear();
    size_ = 0;
    living_when_counted_ = 0;
}

void paint_cache::prune(ceq* root) {
    // The tree is walked only when the records have doubled since it was last counted.
    if (size_ < k_first_capacity || size_ <= k_prune_ratio * living_when_counted_) return;
    std::vector<std::pair<std::int32_t, painted_node>> living;
    const auto collect = [&](auto& self, ceq* n) -> void {
        if (const painted_node* p = find(n->id)) living.emplace_back(n->id, *p);
        ceq_for_each_child(n, ceq_walk::all, [&](ceq* child) { self(self, child); });
    };
    if (root != nullptr) collect(collect, root);
    living_when_counted_ = living.size();
    if (size_ <= k_prune_ratio * living.size()) return;
    // The living records are made again in place, from the first: the chunks they need stay (those
    // past them go), and the table keeps its room unless it is far larger than they need.
    std::size_t capacity = k_first_capacity;
    while (living.size() * 10 > capacity * 7) capacity *= 2;
    const std::size_t room = slots_.size() > 4 * capacity ? capacity : std::max(capacity, slots_.size());
    if (room < slots_.size()) {
        slots_.clear();
        slots_.shrink_to_fit();
    }
    slots_.assign(room, slot{});
    mask_ = room - 1;
    // A spare chunk stays beyond those the living records fill.
    constexpr std::size_t chunk_size = std::size_t{1} << k_chunk_bits;
    const std::size_t chunks = (living.size() + chunk_size - 1) / chunk_size + 1;
    if (chunks_.size() > chunks) chunks_.resize(chunks);
    size_ = 0;
    for (const auto& [id, record] : living) {
        painted_node& made = record_at(size_++);
        made = record;
        // The records move: none is found from another any more.
        made.next_found = nullptr;
        std::size_t i = home_of(id, mask_);
        while (slots_[i].record != nullptr) i = (i + 1) & mask_;
        slots_[i] = {id, &made};
    }
}
