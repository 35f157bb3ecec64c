#include "export/body/reading_order.h"

#include <algorithm>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/services/ceq_walk.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

namespace {

// Whether part a of a template is read before part b (boxes relative to the same template). Parts
// stand beside each other when they share more than half the height of the smaller one: a fraction's
// slots and the text over an arrow touch their neighbours' boxes by a few units.
bool read_before(const ceq* a, const ceq* b) {
    const myrect& p = a->box;
    const myrect& q = b->box;
    const int shared_height = std::min(p.bottom, q.bottom) - std::max(p.top, q.top);
    if (shared_height > 0 && 2 * shared_height > std::min(p.height(), q.height())) return p.left < q.left;
    const int shared_width = std::min(p.right, q.right) - std::max(p.left, q.left);
    if (shared_width > 0) return p.top < q.top;
    return false;
}

}  // namespace

reading_order::reading_order(const ceq* root) {
    // A usual equation has a few dozen nodes: room for them at once.
    constexpr std::size_t k_usual_nodes = 128;
    ranks_.reserve(k_usual_nodes);
    parts_.reserve(k_usual_nodes);
    if (root != nullptr) visit(root);
}

void reading_order::order_template_parts(const ceq* node, std::size_t first, std::size_t end) {
    const ceqn_element* element = ceqn_element_for_node(node);
    if (element != nullptr && element->template_roles().large_operator) {
        // The sign (the part that is no box), the limits, then the box it applies to (the one the caret
        // enters), each kept in the template's order.
        const ceq* operand = element->entry_box(const_cast<ceq*>(node));
        const auto rank = [&](const ceq* part) { return part == operand ? 2 : ceqn_edit_traits_of(part).row ? 1 : 0; };
        std::stable_sort(parts_.begin() + static_cast<std::ptrdiff_t>(first),
                         parts_.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](const ceq* a, const ceq* b) { return rank(a) < rank(b); });
        return;
    }
    // An insertion that moves a part only past the parts it is read before: the relation is not
    // an order over every three parts, so no sort that assumes one is used.
    for (std::size_t i = first + 1; i < end; ++i) {
        const ceq* part = parts_[i];
        std::size_t j = i;
        while (j > first && read_before(part, parts_[j - 1])) {
            parts_[j] = parts_[j - 1];
            --j;
        }
        parts_[j] = part;
    }
}

void reading_order::order_grid_cells(std::size_t first, std::size_t& end) {
    // The columns, then whatever else the matrix paints (its rules), which stays after the cells.
    std::vector<const ceq*> columns, others;
    for (std::size_t i = first; i < end; ++i)
        (ceqn_edit_traits_of(parts_[i]).cells ? columns : others).push_back(parts_[i]);
    parts_.resize(first);
    std::vector<const ceq*> next_cell;
    for (const ceq* column : columns) {
        ranks_.emplace(column, static_cast<std::uint32_t>(ranks_.size()));
        next_cell.push_back(column->first_child);
    }
    for (bool more = true; more;) {
        more = false;
        for (const ceq*& cell : next_cell) {
            if (cell == nullptr) continue;
            parts_.push_back(cell);
            cell = cell->next;
            more = true;
        }
    }
    parts_.insert(parts_.end(), others.begin(), others.end());
    end = parts_.size();
}

void reading_order::visit(const ceq* node) {
    ranks_.emplace(node, static_cast<std::uint32_t>(ranks_.size()));
    if (node->kind == ceq_kind_char) {
        if (const cinfo_char* info = ceq_char_info(node))
            for (const ceq* a = info->accents; a != nullptr; a = a->next_accent)
                ranks_.emplace(a, static_cast<std::uint32_t>(ranks_.size()));
    }
    // The node's parts go at the end of parts_, which the visits of the parts use after them and
    // give back: positions, not pointers, since it may grow meanwhile.
    const std::size_t first = parts_.size();
    ceq_for_each_child(node, ceq_walk::painted, [&](const ceq* child) { parts_.push_back(child); });
    std::size_t end = parts_.size();
    if (ceqn_edit_traits_of(node).grid)
        order_grid_cells(first, end);
    else if (node->kind == ceq_kind_template)
        order_template_parts(node, first, end);
    for (std::size_t i = first; i < end; ++i) visit(parts_[i]);
    parts_.resize(first);
}
