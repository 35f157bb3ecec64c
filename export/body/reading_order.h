// The order a person reads a laid-out equation in, for the text a picture carries for copying, search
// and screen readers: the drawing records are grouped by font and the tree keeps a template's parts in
// its own order (a fraction's denominator first, a root's sign after its contents), while the text is
// read left to right and top to bottom. The nodes of a row keep their order; the parts of a template
// are read by where they stand: of two parts beside each other (sharing more than half the height
// of the smaller one) the left one first, of two parts one above the other the upper one first, any
// other pair in the template's own order. A large operator (a sum, an integral) is read as it is said:
// its sign, then its limits in the template's order (the lower first), then what it applies to; a
// matrix row by row, each row from left to right. A char's accents are read right after it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class ceq;

class reading_order {
public:
    // Ranks every painted node under `root` (null: none).
    explicit reading_order(const ceq* root);

    // The node's place in reading order (0 for the root); nodes outside the tree go after all.
    std::uint32_t rank_of(const ceq* node) const {
        const auto found = ranks_.find(node);
        return found != ranks_.end() ? found->second : static_cast<std::uint32_t>(ranks_.size());
    }

private:
    void visit(const ceq* node);
    // Puts the parts of a template in parts_[first, end) in the order they are read.
    void order_template_parts(const ceq* node, std::size_t first, std::size_t end);
    // Puts a matrix's cells in parts_[first, end) in place of its columns, row by row; the columns are
    // ranked here, before their cells.
    void order_grid_cells(std::size_t first, std::size_t& end);

    std::unordered_map<const ceq*, std::uint32_t> ranks_;
    // The parts of the nodes being visited, each node's after its parent's.
    std::vector<const ceq*> parts_;
};
