#pragma once
// The nodes of an equation that the user nudged, in the order they were first nudged. The
// equation's total bounds walk this list to take in every displaced node.

#include <cstdint>

#include "core/base/myclasshashtable.h"
#include "core/model/ceq.h"

// A nudge is kept in 1/32 pt and displaces its node by nudge x scale / 3200 layout units, rounded
// to the nearest unit with halves away from zero, so that a nudge left mirrors the same nudge right
// (the + 0.5 and truncate rounding of other lengths would move a node 3 units right but only 2
// left). Bounds and painting both convert through this, so a nudged node is found where it is
// drawn.
int nudge_to_layout(std::int32_t nudge, std::uint32_t scale);

class ceq_nudge : public myhash {
public:
    ceq_nudge() = default;
    explicit ceq_nudge(ceq* node_) : node(node_) {}
    ceq_nudge(const ceq_nudge&) = delete;
    ceq_nudge& operator=(const ceq_nudge&) = delete;
    ~ceq_nudge() override;

    // "myhash" and "myobj".
    bool is_kind_of(const char* class_name) const override;
    // The other object's equals applied to this record's node; false for a null other.
    bool equals(const myobj* other) const override;
    // The node's id, 0 without a node.
    std::int32_t hash() const override;

    ceq_nudge* previous = nullptr;
    ceq_nudge* next = nullptr;
    ceq* node = nullptr;
};

// Keys are nodes (not owned), values their records (owned). Two sentinel records bracket the
// list in first-nudged order.
class ceqn_nudge_list : public myclasshashtable<ceq_nudge> {
public:
    ceqn_nudge_list();
    ceqn_nudge_list(const ceqn_nudge_list&) = delete;
    ceqn_nudge_list& operator=(const ceqn_nudge_list&) = delete;
    ~ceqn_nudge_list() override;

    // Nothing for a null node or one already listed; otherwise lists it last.
    void add(ceq* node);
    // Nothing for a null node or one not listed; otherwise unlinks and deletes its record.
    void remove(ceq* node);
    bool contains(const ceq* node) const;
    bool is_empty() const { return head.next == &tail; }
    // The first record after the head sentinel (the tail sentinel when empty).
    const ceq_nudge* first() const { return head.next; }
    const ceq_nudge* end() const { return &tail; }

    ceq_nudge head;
    ceq_nudge tail;
};
