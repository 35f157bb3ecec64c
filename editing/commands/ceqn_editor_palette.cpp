// The editor's palette, clip and shortcut commands: a palette cell, a clip or a shortcut key
// becomes one undoable insertion.
#include <new>

#include "editing/actions/caction_palette.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/palette/palette_handlers.h"
#include "editing/palette/shortcut_keys.h"

namespace {

// On allocation failure the whole history is dropped; otherwise the action runs and its do-record
// decides whether it is kept.
template <class Action, class Run>
bool run_palette(ceqn_editor& e, Run run) {
    auto* action = new (std::nothrow) Action(&e);
    if (action == nullptr) {
        e.action_mgr.reset();
        return false;
    }
    const bool ran = run(*action);
    // A successful cell that filled no do-record has already pushed its own undo step through
    // another command, so this action is deleted and success is reported.
    if (ran && action->record.kind() == ceqn_do_record::kind_none) {
        // The cell did its work through another command, which keeps its own undo step; an empty
        // step above it would make the next Undo do nothing.
        delete action;
        return true;
    }
    return e.keep_action(action, ran);
}

// Shortcut targets in the templates family open a template and every other family inserts a
// symbol; each goes through its own palette command and undo step.
bool insert_target(ceqn_editor& e, const shortcut_target& target, unsigned flags) {
    return target.family == palette_family::templates ? e.cmd_template(target.group, target.item, flags)
                                                      : e.cmd_symbol(target.group, target.item, flags);
}

}  // namespace

// Builds the editor through the model-only constructor, then installs the palette groups that the
// template and symbol commands look up.
ceqn_editor::ceqn_editor() : ceqn_editor(model_only{}) { ceqn_install_palette_groups(*this); }

bool ceqn_editor::cmd_template(int group, int item, unsigned flags) {
    return run_palette<caction_template>(*this, [&](auto& a) { return a.execute(group, item, flags); });
}

bool ceqn_editor::cmd_symbol(int group, int item, unsigned flags) {
    return run_palette<caction_symbol>(*this, [&](auto& a) { return a.execute(group, item, flags); });
}

// The QVF text goes to the action unchanged; keep_action keeps the action only if it inserted
// something.
bool ceqn_editor::cmd_macro(std::string_view qvf) {
    auto* action = new (std::nothrow) caction_macro(this);
    if (action == nullptr) {
        action_mgr.reset();
        return false;
    }
    const bool ran = action->execute(qvf);
    return keep_action(action, ran);
}

// Keys are handled as a two-step state machine. Bare Ctrl or Alt presses are ignored, so holding a
// modifier neither clears nor completes a pending prefix.
bool ceqn_editor::handle_shortcut_key(int key, unsigned flags) {
    if (key == vk_control || key == vk_alt) return false;
    if (shortcut_prefix == k_prefix_none) {
        // With no prefix pending, only Ctrl combinations are shortcuts: Ctrl+T, Ctrl+K and Ctrl+G
        // arm a prefix, and any other key is looked up in the Ctrl table.
        if ((flags & ceqn_key_ctrl) == 0) return false;
        switch (key) {
            case 'T':
                shortcut_prefix = k_prefix_t;
                return true;
            case 'K':
                shortcut_prefix = k_prefix_k;
                return true;
            case 'G':
                shortcut_prefix = k_prefix_g;
                return true;
            default:
                break;
        }
        const shortcut_target target = shortcut_lookup(shortcut_table::ctrl, key, flags);
        return target.valid() && insert_target(*this, target, flags);
    }
    const int prefix = shortcut_prefix;
    // The prefix is cleared before the lookup, so any second key ends it, whether or not that key
    // maps to a target.
    shortcut_prefix = k_prefix_none;
    shortcut_table table = shortcut_table::prefix_t;
    switch (prefix) {
        case k_prefix_t:
            table = shortcut_table::prefix_t;
            break;
        case k_prefix_k:
            table = shortcut_table::prefix_k;
            break;
        case k_prefix_g:
            table = shortcut_table::prefix_g;
            break;
        default:
            return false;
    }
    const shortcut_target target = shortcut_lookup(table, key, flags);
    if (!target.valid()) return false;
    // swallow_char is set only on this prefix path, so that the character message of the
    // completing key is not also typed.
    swallow_char = true;
    return insert_target(*this, target, flags);
}

// Apps plus a palette key arms a state. The state stores index + 1, so 0 means idle. The next key
// picks an item in that group.
bool ceqn_editor::handle_palette_key(int key, unsigned flags) {
    if (key == vk_control || key == vk_alt) return false;
    const int index = palette_key_index(key);
    if (palette_key_state == 0) {
        if ((flags & ceqn_key_apps) == 0 || index < 0) return false;
        palette_key_state = index + 1;
        return true;
    }
    const int state = palette_key_state;
    palette_key_state = 0;
    // The armed state is cleared first, so an unmapped second key simply cancels the sequence.
    if (index < 0 || state > k_palette_key_states) return false;
    swallow_char = true;
    // States up to the group count open templates, and states above it open symbols: state
    // k_palette_group_count + 2 picks symbol group 1.
    if (state <= k_palette_group_count) return cmd_template(state - 1, index, flags);
    return cmd_symbol(state - 1 - k_palette_group_count, index, flags);
}
