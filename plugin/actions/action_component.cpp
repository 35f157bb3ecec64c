/*
 * Connects the plugin's menu actions to the equation operations. do_action runs a chosen action,
 * update_action_states sets which items are enabled, context_menu_entries builds the right-click
 * entries, and paste_and_align and double_click handle two host events. Each checks for a front
 * document through has_suite and then builds a qv_suite over the context to query or act on the
 * selection. Only the paths that may open an editor pass the session starter. Dialogs, folder
 * choice and action names come through optional callbacks, and a missing callback leaves its
 * action doing nothing.
 */
#include "plugin/actions/action_component.h"

#include "plugin/actions/new_equation.h"
#include "plugin/baseline/shift_baseline.h"
#include "plugin/conversions/conversions.h"
#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"
#include "plugin/selection/qv_suite.h"

namespace qv::plugin {

using namespace host;

namespace {

// A suite is built only when the host has a front document; k_no_document means none is open.
bool has_suite(const plugin_context& context) { return context.host.front_document() != k_no_document; }

unsigned id(plugin_action action) { return static_cast<unsigned>(action); }

}  // namespace

void do_action(plugin_services& services, unsigned action) {
    plugin_context& context = services.context;
    const auto open = [&](plugin_dialog dialog) {
        if (services.open_dialog) services.open_dialog(dialog);
    };
    switch (static_cast<plugin_action>(action)) {
        case plugin_action::none:
            return;
        case plugin_action::new_equation:
        case plugin_action::context_new_equation:
            // Adding a new equation is not gated here on an open document.
            add_new_equation(context, services.sessions);
            return;
        case plugin_action::edit_equation:
        case plugin_action::context_edit_equation: {
            if (!has_suite(context)) return;
            // This suite gets the session starter, which the read-only suites elsewhere in this
            // file do not.
            qv_suite suite(context, &services.sessions);
            if (suite.can_edit_selection()) suite.edit_equation();
            return;
        }
        case plugin_action::shift_baseline:
        case plugin_action::context_shift_baseline:
            open(plugin_dialog::shift_baseline);
            return;
        case plugin_action::preferences:
            open(plugin_dialog::preferences);
            return;
        case plugin_action::about:
            open(plugin_dialog::about);
            return;
        case plugin_action::apply_style_set_menu:
        case plugin_action::apply_style_set:
            open(plugin_dialog::apply_style_set);
            return;
        case plugin_action::conversion_preferences:
            open(plugin_dialog::conversion_preferences);
            return;
        case plugin_action::align_baseline:
        case plugin_action::context_align_baseline:
            align_inline_equation(context);
            return;
        case plugin_action::export_all:
            if (services.choose_folder) export_all_equations(context, services.choose_folder);
            return;
        case plugin_action::convert:
        case plugin_action::context_convert: {
            // The convert items share an action id, so the host's name for the action picks the
            // conversion. An empty or unknown name converts nothing.
            const std::string name = services.action_name ? services.action_name(action) : std::string();
            if (name == k_convert_selection_action_name)
                on_convert_menu(context, services.sessions, convert_command::selection_to_equation);
            else if (name == k_convert_text_action_name)
                on_convert_menu(context, services.sessions, convert_command::text_to_equation);
            else if (name == k_convert_equation_action_name)
                on_convert_menu(context, services.sessions, convert_command::equation_to_text);
            return;
        }
        case plugin_action::context_separator:
            return;
    }
    // Every other action is an item of the style-set submenu, named after its entry.
    if (services.action_name)
        apply_style_set_to_selection(context, services.sessions, services.style_sets, services.action_name(action));
}

void update_action_states(plugin_context& context, std::vector<action_state>& states) {
    // Without a document only the two new-equation items are switched on, and every other state
    // keeps the value the caller passed in.
    if (!has_suite(context)) {
        for (action_state& state : states)
            if (state.action == id(plugin_action::new_equation) ||
                state.action == id(plugin_action::context_new_equation))
                state.enabled = true;
        return;
    }
    const qv_suite suite(context);
    const std::size_t count = suite.selected_item_count();
    const bool can_edit = suite.can_edit_selection();
    const bool inline_selected = suite.is_inline_equation_selected();
    const bool other = suite.can_apply_to_selection();
    const bool range = suite.has_text_range();
    for (action_state& state : states) {
        switch (static_cast<plugin_action>(state.action)) {
            case plugin_action::none:
                break;
            case plugin_action::new_equation:
            case plugin_action::context_new_equation:
                state.enabled = count == 0 && !range;
                break;
            case plugin_action::edit_equation:
                state.enabled = can_edit;
                break;
            case plugin_action::shift_baseline:
                state.enabled = inline_selected;
                break;
            case plugin_action::align_baseline:
                // When no inline equation is selected, the align state is left as the caller had
                // it. Otherwise it is enabled only for an equation not yet on the baseline.
                if (inline_selected) {
                    const auto equation = suite.selected_equation();
                    state.enabled = equation && !is_aligned_on_baseline(context.host, *equation);
                }
                break;
            case plugin_action::convert:
            case plugin_action::context_convert:
                // Both convert items are always disabled here; context_menu_entries adds
                // context_convert under its own conditions.
                state.enabled = false;
                break;
            default:
                // All remaining ids, including the context edit item and the style-set items
                // outside the enum, follow can_apply_to_selection.
                state.enabled = other;
                break;
        }
    }
}

std::vector<context_entry> context_menu_entries(plugin_context& context) {
    std::vector<context_entry> out;
    // Separator entries carry the menu name followed by ":-". Items take the numbers 1.0 to 1.4
    // and every separator 1.9.
    const std::string separator_default = std::string(k_default_context_menu) + ":-";
    const std::string separator_layout = std::string(k_layout_context_menu) + ":-";
    const std::string separator_text = std::string(k_text_context_menu) + ":-";
    out.push_back({plugin_action::context_separator, separator_default, 1.9});
    const auto new_everywhere = [&] {
        for (const std::string_view menu : {k_default_context_menu, k_layout_context_menu, k_text_context_menu})
            out.push_back({plugin_action::context_new_equation, std::string(menu), 1.0});
    };
    if (!has_suite(context)) {
        new_everywhere();
        return out;
    }
    const qv_suite suite(context);
    const std::size_t count = suite.selected_item_count();
    const bool can_edit = suite.can_edit_selection();
    const bool inline_selected = suite.is_inline_equation_selected();
    const bool range = suite.has_text_range();
    // Convert is offered for a text range or a selected graphic. It is also offered for a
    // convertible caret, but only when the caret option in context.conversion is on.
    const bool convert =
        range || suite.is_graphic_selected() || (suite.is_caret_convertible() && context.conversion.caret);
    if (inline_selected) {
        out.push_back({plugin_action::context_edit_equation, std::string(k_layout_context_menu), 1.1});
        out.push_back({plugin_action::context_shift_baseline, std::string(k_layout_context_menu), 1.2});
        out.push_back({plugin_action::context_separator, separator_layout, 1.9});
        const auto graphic = suite.selected_equation();
        // Align is added only for an equation not already on the baseline, after the layout
        // separator in push order.
        if (graphic && !is_aligned_on_baseline(context.host, *graphic))
            out.push_back({plugin_action::context_align_baseline, std::string(k_layout_context_menu), 1.3});
    } else if (can_edit) {
        out.push_back({plugin_action::context_edit_equation, std::string(k_layout_context_menu), 1.1});
        out.push_back({plugin_action::context_separator, separator_layout, 1.9});
    } else if (count == 0 && !range) {
        new_everywhere();
    }
    if (convert)
        for (const std::string_view menu : {k_default_context_menu, k_layout_context_menu, k_text_context_menu})
            out.push_back({plugin_action::context_convert, std::string(menu), 1.4});
    // These closing separators are added in every case that has a document, so the layout
    // separator can appear twice.
    out.push_back({plugin_action::context_separator, separator_layout, 1.9});
    out.push_back({plugin_action::context_separator, separator_text, 1.9});
    return out;
}

void paste_and_align(plugin_context& context, const std::function<void()>& host_paste) {
    // The host paste runs even without a document. The baseline work that follows acts on the
    // selection the paste left.
    host_paste();
    if (!has_suite(context)) return;
    qv_suite suite(context);
    if (suite.is_text_selection()) {
        suite.shift_inline_baseline();
    } else {
        suite.shift_baseline();
    }
}

bool double_click(plugin_context& context, session_starter& sessions, double x, double y) {
    if (!has_suite(context)) return false;
    qv_suite suite(context, &sessions);
    const selection s = context.host.current_selection();
    bool inside = false;
    for (const item_id item : s.items) {
        const item_ref ref{s.document, item};
        // Equations for which anchor returns a value are skipped, so only those without one count
        // as hits.
        if (!is_equation(context.host, ref) || context.host.anchor(ref)) continue;
        const auto bounds = context.host.bounds(ref);
        // Edges count as inside: with left 10 and right 50, x = 50 is a hit.
        if (bounds && x >= bounds->left && x <= bounds->right && y >= bounds->top && y <= bounds->bottom) inside = true;
    }
    if (!inside || !suite.can_edit_selection()) return false;
    // True only when editing finishes with suite_result::done. A miss, a selection that cannot be
    // edited or any other result gives false.
    return suite.edit_equation() == suite_result::done;
}

}  // namespace qv::plugin
