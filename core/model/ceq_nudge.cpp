#include "core/model/ceq_nudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double nudge_units_per_point = 32.0;
constexpr double percent = 100.0;

}  // namespace

int nudge_to_layout(std::int32_t nudge, std::uint32_t scale) {
    // In double the product is exact: a displacement of exactly half a unit is never rounded to
    // just below or above the half before it is rounded away from zero.
    const double units = static_cast<double>(nudge) * static_cast<double>(scale) / (nudge_units_per_point * percent);
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(std::round(units), -limit, limit));
}

ceq_nudge::~ceq_nudge() {
    previous = nullptr;
    next = nullptr;
    node = nullptr;
}

bool ceq_nudge::is_kind_of(const char* class_name) const { return myhash::is_kind_of(class_name); }

bool ceq_nudge::equals(const myobj* other) const {
    if (other == nullptr) return false;
    // Only hashed objects can be asked; a record without a node matches nothing.
    const auto* hashed = dynamic_cast<const myhash*>(other);
    return hashed != nullptr && node != nullptr && hashed->equals(node);
}

std::int32_t ceq_nudge::hash() const { return node != nullptr ? node->id : 0; }

ceqn_nudge_list::ceqn_nudge_list() : myclasshashtable<ceq_nudge>(false, true) {
    head.next = &tail;
    tail.previous = &head;
}

ceqn_nudge_list::~ceqn_nudge_list() {
    // The table deletes the records; the sentinels only need to forget them.
    clear();
    head.next = &tail;
    tail.previous = &head;
}

void ceqn_nudge_list::add(ceq* node) {
    if (node == nullptr || contains(node)) return;
    // Held until the table has it, so that a failed insertion does not leak the record.
    std::unique_ptr<ceq_nudge> held(new ceq_nudge(node));
    put(node, held.get());
    ceq_nudge* record = held.release();
    record->previous = tail.previous;
    record->next = &tail;
    tail.previous->next = record;
    tail.previous = record;
}

void ceqn_nudge_list::remove(ceq* node) {
    if (node == nullptr) return;
    ceq_nudge* record = nullptr;
    if (!find(node, &record) || record == nullptr) return;
    record->previous->next = record->next;
    record->next->previous = record->previous;
    myclasshashtable<ceq_nudge>::remove(node);
}

bool ceqn_nudge_list::contains(const ceq* node) const { return node != nullptr && find(node, nullptr); }
