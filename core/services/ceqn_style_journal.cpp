/*
 * Reads and sets the style state that automatic styling owns on a node, records a node's change in
 * a journal, and keeps per thread the journal that styling reports to, which scopes install and
 * put back.
 */
#include "core/services/ceqn_style_journal.h"

namespace {

thread_local ceqn_style_journal* listening_journal = nullptr;

}  // namespace

ceqn_style_state ceqn_style_of(const ceq* node) {
    const cinfo_char* info = ceq_char_info(node);
    // A node without character information reports function -1.
    return {node->style, info != nullptr ? info->function : -1, node->has_flag(CEQ_HAS_STYLE)};
}

void ceqn_set_style(ceq* node, const ceqn_style_state& state) {
    node->style = state.style;
    if (cinfo_char* info = ceq_char_info(node)) info->function = state.function;
    node->set_flag(CEQ_HAS_STYLE, state.explicit_style);
}

void ceqn_style_journal::note(ceq* node, const ceqn_style_state& before) {
    const ceqn_style_state after = ceqn_style_of(node);
    // The caller must take the before state with ceqn_style_of before styling touches the node;
    // the state read here is the after.
    if (after != before) changes_.push_back({node, before, after});
}

ceqn_style_journal* ceqn_style_journal::listening() { return listening_journal; }

// Each scope restores the journal that listened when it was made, so scopes must end in reverse
// order of creation.
ceqn_style_journal::scope::scope(ceqn_style_journal* journal) : previous_(listening_journal) {
    listening_journal = journal;
}

ceqn_style_journal::scope::~scope() { listening_journal = previous_; }
