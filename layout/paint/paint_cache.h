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
#include <memory>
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
    // When last said good, it was a leaf whose drawing is one piece of ink (a character without
    // accents, a space); so it stays while it holds, any change to it marking it changed. The plan
    // asks this of a row's nodes without reading the nodes' own records.
    bool one_piece = false;
    // Kept by the cache: the id of the node whose record this is, and the record found for the node
    // after it the last time a loop over a row went from this one to that one (null: none yet). Rows
    // keep their order from paint to paint, so a loop over one finds most records from the record
    // before them (record_finder::find_after) without a look-up in the table.
    std::int32_t owner = 0;
    painted_node* next_found = nullptr;
    // Whether the pixels of `node`, whose record this is, are still good.
    bool holds(const ceq* node) const { return good && good_at == node->changed_at; }
};

// Records by node id. A record stays where it is until the cache is cleared or pruned, so a
// reference to one may be held while others are made.
class paint_cache {
public:
    // The record of a node, made empty (nothing painted, its box at the origin) when it has none.
    painted_node& of(const ceq* node);
    // The same without making one: an empty record for a node never painted.
    const painted_node& peek(const ceq* node) const {
        const painted_node* p = find(node->id);
        return p != nullptr ? *p : never_painted_;
    }
    // The record of a node, where it has one (null: never painted), to be written through.
    painted_node* find_record(const ceq* node) const { return find(node->id); }
    // A node id and its record (null: the slot is free), in an open-addressed table.
    struct slot {
        std::int32_t id = 0;
        painted_node* record = nullptr;
    };
    // Finds records as find_record() does, the table held where a loop over many nodes keeps it at
    // hand; good while no record is made.
    class record_finder {
    public:
        record_finder(const slot* slots, std::size_t mask) : slots_(slots), mask_(mask) {}
        [[gnu::always_inline]] painted_node* find(const ceq* node) const { return find_id(node->id); }
        // The record of `node`, found from `before`, the record of the node before it (it notes
        // where the record was for the next loop).
        [[gnu::always_inline]] painted_node* find_after(painted_node& before, const ceq* node) const {
            if (painted_node* hint = before.next_found; hint != nullptr && hint->owner == node->id) return hint;
            painted_node* found = find_id(node->id);
            before.next_found = found;
            return found;
        }
        [[gnu::always_inline]] painted_node* find_id(std::int32_t id) const {
            if (mask_ == 0) return nullptr;
            for (std::size_t i = home_of(id, mask_);; i = (i + 1) & mask_) {
                const slot& s = slots_[i];
                if (s.record == nullptr) return nullptr;
                if (s.id == id) return s.record;
            }
        }

    private:
        const slot* slots_;
        std::size_t mask_;
    };
    record_finder finder() const { return {slots_.data(), mask_}; }
    // Whether the node's pixels on the picture are still good.
    bool holds(const ceq* node) const { return peek(node).holds(node); }
    void set_holds(const ceq* node, bool good);
    // No node of the subtree (extra children too) holds its pixels any more.
    void drop(ceq* node);
    void clear();
    // Forgets the records of nodes no longer in the tree under `root`, once they outnumber the others.
    void prune(ceq* root);
    std::size_t size() const { return size_; }

private:
    static constexpr unsigned k_chunk_bits = 8;
    [[gnu::always_inline]] painted_node* find(std::int32_t id) const { return finder().find_id(id); }
    static std::size_t home_of(std::int32_t id, std::size_t mask) {
        return (static_cast<std::uint32_t>(id) * 2654435761u) & mask;
    }
    painted_node& record_at(std::size_t i) const {
        return chunks_[i >> k_chunk_bits][i & ((std::size_t{1} << k_chunk_bits) - 1)];
    }
    void rehash(std::size_t capacity);
    std::vector<slot> slots_;
    // slots_.size() - 1 while there are slots (at least k_first_capacity), else 0.
    std::size_t mask_ = 0;
    // The records, in chunks that never move.
    std::vector<std::unique_ptr<painted_node[]>> chunks_;
    std::size_t size_ = 0;
    // How many of the records belonged to nodes in the tree when prune last counted them.
    std::size_t living_when_counted_ = 0;
    painted_node never_painted_;
};
