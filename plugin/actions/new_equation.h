// New equations and Export All Equations: a new equation starts with the placeholder where it will
// go (inline at the text caret, or in a frame drawn with the tool) or with nothing for a free
// equation, and a session whose result replaces the placeholder or is loaded for placing. The
// editor's result is written into the document's equation folder first. Export All copies every
// equation's EPS of the front document into a folder, writing embedded ones out.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_new_on_layer_sequence = "New Equation On Layer";
inline constexpr std::string_view k_export_folder_title = "Export all equations into";
inline constexpr std::string_view k_export_total_label = "Equations exported: ";
inline constexpr std::string_view k_export_embedded_label = "embedded: ";
inline constexpr std::string_view k_export_linked_label = "linked: ";

// Starts a new equation at the selection: inline at a text selection (with the placeholder first;
// nothing when that cannot be put there) or free. True when a session was registered.
bool add_new_equation(plugin_context& context, session_starter& sessions);

// Fills a frame drawn with the equation tool with the placeholder and starts its session.
bool replace_new_equation(plugin_context& context, session_starter& sessions, host::item_ref frame);

// Loads a free equation's EPS into the front document's place gun (embedded when asked).
bool place_new_equation(plugin_context& context, const std::filesystem::path& file);

// Writes the editor's EPS into the document's equation folder and places it: loaded for placing
// (a free equation), or in place of the session's target. A conversion to text brings text instead,
// which replaces the inline equation in its story. False when the file cannot be written or the
// placing fails.
bool save_and_place_equation(plugin_context& context, std::string_view eps, session_mode mode, host::item_ref target);

// `name` in `folder`, or "base#n.ext" with the first n that names no file there.
std::filesystem::path make_unique_file_name(const std::filesystem::path& folder, const std::string& name);

struct export_tally {
    int linked = 0, embedded = 0;
};

// Export All Equations of the front document into the folder the user chooses (nullopt: cancelled).
std::optional<export_tally> export_all_equations(
    plugin_context& context,
    const std::function<std::optional<std::filesystem::path>(std::string_view title)>& choose_folder);

}  // namespace qv::plugin
