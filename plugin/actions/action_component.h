// The plug-in's actions as the host sees them: their numbers, what choosing one does, when each is
// enabled, the entries of the host's context menus (rebuilt before each menu shows), the Paste
// wrapper that aligns pasted equations, and the double click that edits an equation.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"
#include "plugin/stylesets/style_sets.h"

namespace qv::plugin {

inline constexpr unsigned k_plugin_id = 0x7D200;

// The actions, by their offset from the plug-in's number.
enum class plugin_action : unsigned {
    none = 0,
    new_equation = k_plugin_id + 0x00,
    edit_equation = k_plugin_id + 0x01,
    shift_baseline = k_plugin_id + 0x03,
    preferences = k_plugin_id + 0x05,
    about = k_plugin_id + 0x06,
    context_new_equation = k_plugin_id + 0x08,
    context_edit_equation = k_plugin_id + 0x09,
    context_shift_baseline = k_plugin_id + 0x0A,
    context_separator = k_plugin_id + 0x0B,
    apply_style_set_menu = k_plugin_id + 0x0C,
    align_baseline = k_plugin_id + 0x0D,
    context_align_baseline = k_plugin_id + 0x0E,
    apply_style_set = k_plugin_id + 0x0F,
    export_all = k_plugin_id + 0x14,
    conversion_preferences = k_plugin_id + 0x15,
    convert = k_plugin_id + 0x16,
    context_convert = k_plugin_id + 0x17,
};

// The dialogs an action opens, by their resource numbers.
enum class plugin_dialog {
    about = 252,
    shift_baseline = 253,
    preferences = 254,
    apply_style_set = 255,
    conversion_preferences = 256
};

// The names of the conversion actions, which decide what they convert.
inline constexpr std::string_view k_convert_selection_action_name = "0x7D200kQVConvertSelToEqMenuItemKey";
inline constexpr std::string_view k_convert_text_action_name = "0x7D200kQVConvertTextToEqMenuItemKey";
inline constexpr std::string_view k_convert_equation_action_name = "0x7D200kQVConvertEqToTextMenuItemKey";

// What the actions reach besides the document: sessions, the style-set request, the host's dialog
// opener, its folder chooser and the names of actions.
struct plugin_services {
    plugin_context& context;
    session_starter& sessions;
    style_set_request& style_sets;
    std::function<void(plugin_dialog)> open_dialog;
    std::function<std::optional<std::filesystem::path>(std::string_view title)> choose_folder;
    std::function<std::string(unsigned action)> action_name;
};

void do_action(plugin_services& services, unsigned action);

struct action_state {
    unsigned action = 0;
    bool enabled = false;
};
// Sets the enabled state of each listed action from the selection; without a front document only
// New Equation and its context twin are decided (enabled).
void update_action_states(plugin_context& context, std::vector<action_state>& states);

inline constexpr std::string_view k_default_context_menu = "RtMouseDefault";
inline constexpr std::string_view k_layout_context_menu = "RtMouseLayout";
inline constexpr std::string_view k_text_context_menu = "RtMouseText";

struct context_entry {
    plugin_action action;
    std::string menu;  // a menu name, with ":-" for its separator area
    double position;
    friend bool operator==(const context_entry&, const context_entry&) = default;
};
// The plug-in's entries of the context menus for the selection as it is now.
std::vector<context_entry> context_menu_entries(plugin_context& context);

// Paste: the host pastes, then the pasted equations are aligned (the one before the caret in
// text, those inside the selected items in the layout).
void paste_and_align(plugin_context& context, const std::function<void()>& host_paste);

// A double click at a point (page coordinates) on a selected equation starts its edit; true when
// the click was taken.
bool double_click(plugin_context& context, session_starter& sessions, double x, double y);

}  // namespace qv::plugin
