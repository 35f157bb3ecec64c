#pragma once
// What the screen painter last put on its picture of each node, kept by the painter itself: the
// model says only what changed (ceq::mark_changed), and each painter keeps its own record of what it
// drew, so that several painters (views, palettes, pictures) may paint one tree.
//
// A node's record: its box as painted, relative to its parent's box as painted (as the node's box is
// to its parent's), its nudge then, the ink its own drawing put on the picture (relative to its box's
// top-left corner: the pixels its drawing may have touched) and whether its pixels are still good.
// They are while the painter says so and the node has not changed since.

#include <cstdint>
#include <deque>
#include <vector>

#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"

struct painted_node {
    myrect box;
    mypoint nudge;
    myrect ink;
    // The node's change mark when the painter last said its pixels were good.
    std::uint64_t good_at = 0;
    bool good = false;
};

// Records by node id. A record stays where it is until the cache is cleared or pruned, so a
// reference to one may be held while others are made.
class paint_cache {
public:
    // The record of a node, made empty (nothing painted, its box at the origin) when it has none.
    painted_node& of(const ceq* node);
    // The same without making one: an empty record for a node never painted.
    const painted_node& peek(const ceq* node) const;
    // Whether the node's pixels on the picture are still good.
    bool holds(const ceq* node) const {
        const painted_node* p = find(node->id);
        return p != nullptr && p->good && p->good_at == node->changed_at;
    }
    void set_holds(const ceq* node, bool good);
    // No node of the subtree (extra children too) holds its pixels any more.
    void drop(ceq* node);
    void clear();
    // Forgets the records of nodes no longer in the tree under `root`, once they outnumber the others.
    void prune(ceq* root);
    std::size_t size() const { return records_.size(); }

private:
    static constexpr std::uint32_t k_empty = 0xFFFFFFFFu;
    const painted_node* find(std::int32_t id) const;
    std::size_t home_of(std::int32_t id) const;
    void rehash(std::size_t capacity);
    // Open addressing: the index of each id's record, k_empty where there is none.
    std::vector<std::int32_t> ids_;
    std::vector<std::uint32_t> slots_;
    std::deque<painted_node> records_;
};
