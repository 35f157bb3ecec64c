// Placing equations in the layout and replacing them with what the editor sends back: inline in a
// story (on an anchor character, aligned on the text's baseline by the EPS's baseline) or into a
// frame, fitted, and embedded when the preferences say so. Each composite operation is one named
// command sequence: when a step fails the document is as it was before.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plugin/host/layout_host.h"
#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_insert_inline_sequence = "Insert Inline Equation";
inline constexpr std::string_view k_replace_sequence = "Replace Equation";

// Puts the file's equation inline at the text range (its text replaced), the insertion point behind
// it. The new item, or nullopt with nothing changed.
std::optional<host::item_id> insert_inline_equation(plugin_context& context, host::document_id document,
                                                    host::text_range range, const std::filesystem::path& file);

// Replaces the target equation with the file's: inline at the target's own text index (the
// insertion point behind it) or into the target's frame; fitted and embedded. The equation's item
// afterwards, or nullopt with nothing changed.
std::optional<host::item_id> replace_equation(plugin_context& context, host::item_ref target,
                                              const std::filesystem::path& file);

// Aligns an inline item on the text's baseline by the file's "%%Baseline:" (the last one of the
// head): a baseline shift of baseline + the item's top in its line.
bool apply_equation_geometry(host::layout_host& host, host::item_ref item, const std::filesystem::path& file);

// Gives an item's anchor the baseline shift minus `amount` points; the item becomes the selection,
// which the host's text attributes apply to.
bool shift_item_baseline(host::layout_host& host, host::item_ref item, double amount);

// Embeds the item's link when the embed preference is on; true when that is done or not asked.
bool embed_link_if_enabled(plugin_context& context, host::item_ref item);

// Rewrites the baseline mark ("/SHOWBSLINE") of the item's EPS file to on or off and has the host
// read the file again. False, with the file unchanged, when it has no such line or cannot be
// written.
bool set_show_baseline_flag(plugin_context& context, host::item_ref item, const std::filesystem::path& file, bool on);

// Whether the inline equation sits on the baseline: its shift s and the EPS's baseline b and box
// height h satisfy b = h + s (to a thousandth of a point, the EPS's own precision).
bool is_aligned_on_baseline(const host::layout_host& host, host::item_ref item);

// Copies the item's linked data to `path` (written whole before it takes the name).
bool export_linked_file(const host::layout_host& host, const std::filesystem::path& path, host::item_ref item);

// The session starters: an equation that can be read (style sets, equation to text), a frame whose
// only child is a placed file (image to equation).
bool start_style_set_session(const host::layout_host& host, session_starter& sessions, host::item_ref item);
bool start_eps_to_text_session(const host::layout_host& host, session_starter& sessions, host::item_ref item);
bool start_image_to_eps_session(const host::layout_host& host, session_starter& sessions, host::item_ref item);

}  // namespace qv::plugin
