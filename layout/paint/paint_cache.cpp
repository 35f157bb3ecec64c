#include "layout/paint/paint_cache.h"

#include "core/services/ceq_walk.h"

namespace {

constexpr std::size_t k_first_capacity = 256;
// The records of nodes gone may be this many times the living ones before a paint forgets them.
constexpr std::size_t k_prune_ratio = 2;

const painted_node k_never_painted{};

}  // namespace

std::size_t paint_cache::home_of(std::int32_t id) const {
    return (static_cast<std::uint32_t>(id) * 2654435761u) & (slots_.size() - 1);
}

const painted_node* paint_cache::find(std::int32_t id) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home_of(id);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == k_empty) return nullptr;
        if (ids_[i] == id) return &records_[slots_[i]];
    }
}

void paint_cache::rehash(std::size_t capacity) {
    std::vector<std::int32_t> ids = std::move(ids_);
    std::vector<std::uint32_t> slots = std::move(slots_);
    ids_.assign(capacity, 0);
    slots_.assign(capacity, k_empty);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == k_empty) continue;
        std::size_t j = home_of(ids[i]);
        while (slots_[j] != k_empty) j = (j + 1) & (capacity - 1);
        ids_[j] = ids[i];
        slots_[j] = slots[i];
    }
}

painted_node& paint_cache::of(const ceq* node) {
    // Kept under seven tenths full, so that a probe ends soon.
    if ((records_.size() + 1) * 10 > slots_.size() * 7) rehash(slots_.empty() ? k_first_capacity : slots_.size() * 2);
    std::size_t i = home_of(node->id);
    for (; slots_[i] != k_empty; i = (i + 1) & (slots_.size() - 1))
        if (ids_[i] == node->id) return records_[slots_[i]];
    ids_[i] = node->id;
    slots_[i] = static_cast<std::uint32_t>(records_.size());
    return records_.emplace_back();
}

const painted_node& paint_cache::peek(const ceq* node) const {
    const painted_node* p = find(node->id);
    return p != nullptr ? *p : k_never_painted;
}

void paint_cache::set_holds(const ceq* node, bool good) {
    if (!good) {
        // A node without a record holds nothing already.
        if (const painted_node* p = find(node->id)) const_cast<painted_node*>(p)->good = false;
        return;
    }
    painted_node& p = of(node);
    p.good = true;
    p.good_at = node->changed_at;
}

void paint_cache::drop(ceq* node) {
    if (node == nullptr) return;
    set_holds(node, false);
    ceq_for_each_child(node, ceq_walk::all, [&](ceq* child) { drop(child); });
}

void paint_cache::clear() {
    ids_.clear();
    slots_.clear();
    records_.clear();
}

void paint_cache::prune(ceq* root) {
    if (records_.size() < k_first_capacity) return;
    std::vector<const ceq*> living;
    const auto collect = [&](auto& self, ceq* n) -> void {
        if (find(n->id) != nullptr) living.push_back(n);
        ceq_for_each_child(n, ceq_walk::all, [&](ceq* child) { self(self, child); });
    };
    if (root != nullptr) collect(collect, root);
    if (records_.size() <= k_prune_ratio * living.size()) return;
    std::deque<painted_node> kept;
    for (const ceq* n : living) kept.push_back(*find(n->id));
    clear();
    for (std::size_t i = 0; i < living.size(); ++i) of(living[i]) = kept[i];
}
