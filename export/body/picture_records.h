// The drawing records of a picture: every node of the laid-out tree that draws something, with its
// box in absolute layout units, gathered into an ordered collection whose order puts nodes of the
// same kind, size, font, face and colour next to each other. Nodes that compare equal share one
// entry, a chain in tree order, so that a writer selects a font and a colour once per entry and
// then draws the whole chain. The EPS, SVG and PDF writers all draw from this collection.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/myrect.h"

class ceq;
class ceqn;
class mystring;

// One drawable node: its box in absolute layout units (the parents' positions and every nudge on
// the way added), the node, and the next record of its entry.
struct epsf_t {
    myrect rect;
    ceq* node = nullptr;
    epsf_t* next = nullptr;
};

// The order of records: 1 when a sorts after b, -1 before, 0 when they share an entry. Keys in
// turn: kind, nudge, subkind, size index, style, font name, point size, face, colour; for boxes,
// templates and stretchy symbols then their boxes (one inside another sorts after it: the smaller
// left, the smaller top, the larger right, the larger bottom, the larger fill colour first). A
// record without a node sorts first.
int epsf_compare(const ceqn& eqn, const epsf_t* a, const epsf_t* b);

// What epsf_compare looks at, taken from a record once (the font name is found through the
// equation's styles and slots, which costs more than the comparison itself).
struct epsf_sort_key {
    bool has_node = false;
    bool by_box = false;
    std::int32_t kind = 0, nudge_x = 0, nudge_y = 0, subkind = 0, size_index = 0, style = 0;
    const mystring* font = nullptr;
    float size = 0;
    std::int32_t face = 0, color = 0, fill = 0;
    myrect rect;
};
epsf_sort_key epsf_key_of(const ceqn& eqn, const epsf_t* record);
// epsf_compare of the records the keys were taken from.
int epsf_compare_keys(const epsf_sort_key& a, const epsf_sort_key& b);

// Calls fn(record, node) for every record of the chain that starts at `first`.
template <typename Fn>
void for_each_epsf(const epsf_t* first, Fn&& fn) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) fn(*r, *r->node);
}

// The rule a line of a multi-line box draws half way to the next line (underlined: under the line
// itself; ruled in full: across the whole multi-line box), in absolute layout units. False when the
// record's node draws none.
struct box_rule_rect {
    double left = 0, top = 0, right = 0, bottom = 0;
};
bool epsf_box_rule(const ceqn& eqn, const epsf_t& record, box_rule_rect& out);

// The collection of one picture. It refers to the equation's nodes and must not outlive the layout
// it was made from.
class picture_records {
public:
    explicit picture_records(const ceqn& eqn) : eqn_(eqn) {}
    picture_records(const picture_records&) = delete;
    picture_records& operator=(const picture_records&) = delete;

    // Gathers the tree from the equation's root (whose box is absolute). False (and the
    // collection emptied) when a record cannot be allocated.
    bool collect();

    // Calls fn(head) for the head record of every entry, in order; the chain follows head.next.
    template <typename Fn>
    void for_each_entry(Fn&& fn) const {
        for (const keyed_record* head : heads_) fn(head->record);
    }
    std::size_t entry_count() const { return heads_.size(); }
    std::size_t record_count() const { return records_.size(); }

private:
    // A record with the keys of epsf_compare packed into words that compare in the same order,
    // the font name as its rank among the names of this picture: a comparison while sorting is
    // then a few integer comparisons. While no record is nudged and the kind, subkind and size
    // index of each fit 16 bits (as in every equation the editor makes), the first word holds them
    // and the style; else they take three words.
    static constexpr int k_order_words = 8;
    // The words of kinds that do not tell apart by their boxes, packed or wide.
    static constexpr int k_unboxed_order_words = 5;
    static constexpr int k_packed_font_word = 1;
    static constexpr int k_wide_font_word = 3;
    struct keyed_record {
        // Made by add, which sets every field: not zeroed first.
        keyed_record() {}
        epsf_t record;
        // The record's name among fonts_ (its index there while records are gathered).
        std::uint32_t font;
        // The words that can differ (the rest are zero): records whose first words are equal are of
        // one kind and so have as many.
        std::uint32_t words;
        std::uint64_t order[k_order_words];
    };
    void collect_node(ceq* node, int origin_left, int origin_top);
    void add(ceq* node, const myrect& rect);
    // The order words of a record whose node and box are set, packed or wide as wide_ says.
    void set_keys(keyed_record& k, std::int32_t size_index) const;
    // Makes every record's keys wide, once a record does not pack.
    void widen();
    // Ranks the font names, links the records that compare equal into entries in tree order and
    // sorts the entries.
    void make_entries();
    void clear();

    const ceqn& eqn_;
    // In tree order; chains point into it, so it does not grow once they are made.
    std::vector<keyed_record> records_;
    // Head of each entry, in order.
    std::vector<keyed_record*> heads_;
    // Whether a record met so far does not pack: then every record's keys are wide.
    bool wide_ = false;
    // The distinct font names of the records (a picture uses a few), with their ranks once known.
    struct font_rank {
        const mystring* name;
        std::uint32_t rank;
        std::uint32_t index;
    };
    std::vector<font_rank> fonts_;
    // The rank of each name by its index in fonts_.
    std::vector<std::uint32_t> ranks_;
    // Open-addressed table from a record's keys to its entry (index in heads_ plus one; 0: free),
    // and the last record of each entry: equal records find their entry without a sort of them all.
    std::vector<std::uint32_t> slots_;
    std::vector<epsf_t*> tails_;
};
