// TeX typed into the equation as characters, converted in place: finding the typed run before the
// caret, writing the selected characters back as TeX text, and the command that pastes that text
// in TeX mode (the conversion itself is the clipboard service's, above the editor).
#include <cctype>

#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_tables.h"
#include "editing/actions/caction_clipboard.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/elements/chars/elem_char.h"

namespace {

bool typed(const ceq* n) { return n != nullptr && (ceqn_edit_traits_of(n).text || n->kind == ceq_kind_space); }

bool typed_char(const ceq* n, int c) {
    return n != nullptr && ceqn_edit_traits_of(n).text && n->subkind == celem_char_typed && n->code == c;
}

bool script_mark(const ceq* n) { return typed_char(n, '^') || typed_char(n, '_'); }

// The characters that can open typed TeX.
bool tex_mark(const ceq* n) {
    return typed_char(n, '$') || typed_char(n, '\\') || typed_char(n, '{') || script_mark(n);
}

// A symbol's TeX text: the three symbols typing makes of "+", "-" and "=" as those characters.
std::string symbol_tex(int index) {
    switch (index) {
        case ceqn_symbol_plus:
            return "+";
        case ceqn_symbol_minus:
            return "-";
        case ceqn_symbol_equal:
            return "=";
        default:
            break;
    }
    const ceqn_symbol* symbol = ceqn_symbol_at(index);
    return symbol != nullptr && symbol->name != nullptr ? symbol->name : std::string();
}

}  // namespace

bool ceqn_editor::typed_tex_before_caret(ceq** after) const {
    ceq* start = nullptr;
    for (ceq* n = caret_after; typed(n); n = n->previous) {
        if (tex_mark(n)) start = n;
    }
    if (start == nullptr) return false;
    // A script mark takes the node it attaches to.
    if (script_mark(start) && start->previous != nullptr) start = start->previous;
    if (after != nullptr) *after = start->previous;
    return true;
}

bool ceqn_editor::selection_starts_typed_tex() const {
    if (selection_active == 0) return false;
    const ceq* box = selection_start_box;
    const ceq* n =
        selection_start_node != nullptr ? selection_start_node->next : (box != nullptr ? box->first_child : nullptr);
    for (; typed(n); n = n->next) {
        if (tex_mark(n)) return true;
    }
    return false;
}

std::string ceqn_editor::selection_tex_text() const {
    ceqn_selection_range range;
    if (selection_active == 0 || !get_selection_range(&range)) return {};
    std::string body;
    const ceq* first_char = nullptr;
    const ceq* last_char = nullptr;
    // The conversion replaces the whole selection with what the text says: a node the text cannot
    // carry (a template, a symbol without a TeX name, a character past one byte) would be lost, so
    // such a selection gives no text and is not converted.
    bool whole = true;
    ceqn_for_each_in_range(range, [&](const ceq* n) {
        if (n->kind == ceq_kind_space) {
            body += ' ';
            return;
        }
        if (!ceqn_edit_traits_of(n).text) {
            whole = false;
            return;
        }
        if (first_char == nullptr) first_char = n;
        last_char = n;
        if (n->subkind == celem_char_symbol) {
            const std::string name = symbol_tex(n->code);
            if (name.empty()) whole = false;
            // A control word must not run into the letter typed after it.
            const bool word =
                name.size() > 1 && name[0] == '\\' && std::isalpha(static_cast<unsigned char>(name.back()));
            body += name;
            if (word) body += ' ';
        } else if (n->code > 0 && n->code < 256) {
            body += static_cast<char>(n->code);
        } else {
            whole = false;
        }
    });
    if (first_char == nullptr || !whole) return {};
    std::string text;
    if (!typed_char(first_char, '$')) text += '$';
    text += body;
    if (!typed_char(last_char, '$')) text += '$';
    return text;
}

bool ceqn_editor::cmd_convert_tex() {
    if (selection_active == 0) {
        ceq* after = nullptr;
        if (caret_box == nullptr || !typed_tex_before_caret(&after)) return false;
        select_range(caret_box, after, caret_after);
    }
    ceqn_paste_inputs inputs;
    inputs.tex_mode = true;
    return cmd_paste(inputs);
}
