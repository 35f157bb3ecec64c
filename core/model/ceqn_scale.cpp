#include "core/model/ceqn_scale.h"

#include "core/model/ceqn.h"

namespace {

// More digits than the largest zoom has are refused before they are added up.
constexpr std::size_t k_zoom_most_digits = 5;

}  // namespace

bool ceqn_zoom_in_range(long long percent) { return percent >= ceqn_zoom_least && percent <= ceqn_zoom_most; }

std::optional<int> ceqn_parse_zoom(std::string_view text) {
    if (text.empty() || text.size() > k_zoom_most_digits) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (!ceqn_zoom_in_range(value)) return std::nullopt;
    return value;
}

void ceqn_set_scale(ceqn& eqn, std::uint32_t scale, bool lay_out) {
    eqn.scale = scale;
    if (lay_out && eqn.root != nullptr) eqn.invalidate_node_forced(eqn.root);
}

ceqn_scoped_scale::ceqn_scoped_scale(ceqn& eqn) : eqn_(eqn), saved_(eqn.scale) {}

ceqn_scoped_scale::ceqn_scoped_scale(ceqn& eqn, std::uint32_t scale) : ceqn_scoped_scale(eqn) {
    ceqn_set_scale(eqn_, scale);
}

ceqn_scoped_scale::~ceqn_scoped_scale() {
    const bool laid_out_at_saved = eqn_.layout_scale == static_cast<int>(saved_);
    ceqn_set_scale(eqn_, saved_, false);
    if (saved_ == 0 || laid_out_at_saved || eqn_.root == nullptr) return;
    // A layout that runs out of memory here leaves the tree laid out at the scope's scale; the next
    // paint lays it out afresh, since the painted scale differs.
    try {
        eqn_.invalidate_node_forced(eqn_.root);
        eqn_.mark_changed_recursive(eqn_.root);
    } catch (...) {}
}
