// Converting between formula text in a story and placed equations: finding the formula around the
// caret (between the delimiters of the conversion preferences, or the word before the caret),
// turning the selected text into an equation (the placeholder in its place and a session that
// converts it), an equation or an image into text or an equation by their sessions, and the
// Conversion Preferences dialog as a model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_convert_text_sequence = "Convert Text To Equation";
inline constexpr std::string_view k_convert_equation_sequence = "Convert Equation To Text";
inline constexpr std::string_view k_give_text_back_sequence = "Give Formula Text Back";
inline constexpr std::string_view k_delimiters_missing_alert =
    "A format that is turned on needs both its begin and its end text: it is turned off.";

// The delimiter pairs in the order a search tries them.
std::vector<delimiter_pair> delimiter_list(const conversion_prefs& prefs);

// Selects the formula around the caret of the text selection: from the last begin delimiter
// before the caret in its paragraph that no end delimiter before the caret closes (or the formula
// such a pair closes right at the caret) through its end delimiter (inserted at the caret when there
// is none), or else the word before the caret. False without a text selection. `inserted` tells
// how many characters of end delimiter the search added at the formula's end.
bool convert_selection(plugin_context& context, const std::vector<delimiter_pair>& delimiters,
                       std::size_t* inserted = nullptr);

// Replaces the selected text with the placeholder equation and starts the session that converts
// the text; the text and the placeholder change together or not at all. The last
// `inserted_end` characters of the selection are an end delimiter the search added: when no
// equation comes, the text goes back without them.
bool convert_text_selection(plugin_context& context, session_starter& sessions, std::size_t inserted_end = 0);

// Puts text in place of an inline item (its anchor character), as one command sequence named
// `sequence`; the insertion point behind the text. False, with nothing changed, for an item that
// is not inline (an equation standing on a page has no text to stand in).
bool replace_inline_item_with_text(plugin_context& context, host::item_ref item, std::string_view text,
                                   std::string_view sequence);

enum class convert_command { selection_to_equation, text_to_equation, equation_to_text };
bool on_convert_menu(plugin_context& context, session_starter& sessions, convert_command command);

// The Conversion Preferences dialog.
struct conversion_prefs_dialog {
    conversion_prefs fields;
    bool formats_enabled = true;       // the fifteen format widgets follow the caret flag
    bool target_list_enabled = false;  // follows the target-choice flag

    void initialize(const conversion_prefs& prefs);
    void set_caret(bool on);
    void set_target_choice(bool on);
    void restore_initial();
    // Each format turned on without both texts is turned off with a warning; the last such
    // format is the one whose begin field the dialog then shows (nullopt: all is well).
    std::optional<int> validate(host::layout_host& host);
    bool apply(plugin_context& context) const;
};

}  // namespace qv::plugin
