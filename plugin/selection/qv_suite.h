// What the plug-in's commands ask of the user's selection, in one place: whether it holds an
// equation, which one, its text, and the operations on it (edit, insert inline, shift baselines).
// A selection is either page items (the layout answers) or a text range or insertion point in a
// story (the text answers); an operation the other kind has no answer for gives its neutral value.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_shift_baseline_sequence = "Shift Baseline";
inline constexpr std::string_view k_edit_now_alert = "Selected Equation is being edited now in Quorvelix Application.";

// Results of the operations that do something: done, or not done.
enum class suite_result { done = 0, not_done = 1 };

struct selected_text {
    std::u32string text;  // the range's characters without its anchor characters
    host::item_id story = host::k_no_item;
    std::size_t start = 0, end = 0;
};

class qv_suite {
public:
    qv_suite(plugin_context& context, session_starter* sessions = nullptr) : context_(context), sessions_(sessions) {}

    bool can_edit_selection() const;
    bool is_text_selection() const;
    suite_result edit_equation();
    // Puts the file inline at the text focus; the new item in `out`.
    suite_result insert_inline_equation(const std::filesystem::path& file, host::item_ref& out);
    std::optional<host::item_ref> selected_equation() const;
    std::size_t selected_item_count() const;
    bool is_inline_equation_selected() const;
    std::optional<host::item_ref> single_selected_item() const;
    bool can_apply_to_selection() const;
    bool has_text_range() const;
    bool is_graphic_selected() const;
    bool is_caret_convertible() const;
    std::optional<selected_text> get_selected_text() const;
    std::optional<host::item_ref> selected_graphic() const;
    // Aligns every equation inside the selected items on its baseline, in one command sequence that
    // is taken back when a baseline cannot be read or a shift fails (then not_done).
    suite_result shift_baseline();
    // Aligns the inline equation just before the caret.
    suite_result shift_inline_baseline();

private:
    host::selection current() const { return context_.host.current_selection(); }
    // The equations anchored on the characters of a range.
    std::vector<host::item_id> owned_equations(host::document_id document, host::text_range range) const;
    bool is_graphic(host::item_ref item) const;
    // Shifts one equation onto its baseline; false when its baseline cannot be read or the shift fails.
    bool align(host::item_ref item);

    plugin_context& context_;
    session_starter* sessions_;
};

}  // namespace qv::plugin
