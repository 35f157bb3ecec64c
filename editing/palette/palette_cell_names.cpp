/*
 * Builds the reader-facing text for palette cells. palette_cell_name looks up the cell through
 * palette_group_at and chooses words by the cell's action. Symbols take their names from the
 * symbol table, and templates take theirs from template and stretchy traits. palette_cell_shortcut
 * scans the Ctrl table and then the prefix tables for a row whose plain or shifted target is the
 * same family, group and item. It turns that row's key into text. palette_cell_tip joins the two
 * and gives nothing for a cell that has no name.
 */
#include "editing/palette/palette_cell_names.h"

#include <iterator>

#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/palette/shortcut_keys.h"

namespace {

// A vocabulary name ("left_right") as words ("left right").
std::string words(const char* name) {
    // A null name yields an empty string rather than a crash. Every underscore becomes one space.
    std::string text = name != nullptr ? name : "";
    for (char& c : text) {
        if (c == '_') c = ' ';
    }
    return text;
}

std::string symbol_name(std::int32_t index) {
    // An index outside the symbol table, a missing entry or an unnamed symbol all give "".
    const ceqn_symbol* symbol = index >= 0 && index < ceqn_symbol_count ? ceqn_symbol_at(index) : nullptr;
    return symbol != nullptr && symbol->name != nullptr ? symbol->name : "";
}

// A template by its name, then the stretchy symbols among its arguments.
std::string template_name(std::int32_t code, const palette_item& cell) {
    // An unknown template code gives "". Only template_item cells have their arguments read as
    // stretchy codes; integral cells carry sign type and count instead, so they are skipped. For
    // traits named "left_right", "a" and "b", the result is "left right (a, b)".
    const ctempl_traits* traits = ctempl_traits_of(code);
    if (traits == nullptr) return "";
    std::string text = words(traits->name);
    std::string parts;
    if (cell.action == palette_action::template_item) {
        for (const std::int32_t argument : cell.arguments()) {
            const cvariable_traits* stretchy = cvariable_traits_of(argument);
            // Arguments with no stretchy traits add nothing, and a template with none is named
            // without parentheses.
            if (stretchy == nullptr) continue;
            if (!parts.empty()) parts += ", ";
            parts += words(stretchy->name);
        }
    }
    return parts.empty() ? text : text + " (" + parts + ")";
}

// The printable ASCII characters stand for themselves; other codes are the model's own.
std::string character_name(std::int32_t code) {
    // 0x20 and 0x7f are excluded by the strict bounds. Code 65 gives "A", while code 208 gives
    // "character 208".
    if (code > ' ' && code < 0x7f) return std::string(1, static_cast<char>(code));
    return "character " + std::to_string(code);
}

std::string key_name(int key) {
    // Letters and digits are their own key codes. Keys with no text here return "", which makes
    // the shortcut scan skip that row.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    switch (key) {
        case vk_semicolon:
            return ";";
        case vk_equals:
            return "=";
        case vk_comma:
            return ",";
        case vk_minus:
            return "-";
        case vk_period:
            return ".";
        case vk_slash:
            return "/";
        case vk_backquote:
            return "`";
        case vk_left_bracket:
            return "[";
        case vk_backslash:
        case vk_oem_102:
            return "\\";
        case vk_right_bracket:
            return "]";
        case vk_quote:
            return "'";
        default:
            return "";
    }
}

bool names(const shortcut_target& target, palette_family family, int group, int item) {
    // A target matches only when it is valid and its family, group and item all agree.
    return target.valid() && target.family == family && target.group == group && target.item == item;
}

}  // namespace

std::string palette_cell_name(palette_family family, int group, int item) {
    const palette_group* cells = palette_group_at(family, group);
    // A missing group or an item outside the group's cells gives the empty name, and so no tip.
    if (cells == nullptr || item < 0 || item >= static_cast<int>(cells->items.size())) return "";
    const palette_item& cell = cells->items[static_cast<std::size_t>(item)];
    // The group's name is used only for styled characters; for example, 'A' in group "mathbb"
    // reads "A (mathbb)".
    const std::string group_words = words(std::string(cells->name).c_str());
    switch (cell.action) {
        case palette_action::empty:
            return "";
        case palette_action::symbol:
            return symbol_name(cell.code);
        case palette_action::struck_symbol:
            return symbol_name(cell.code) + " struck through";
        case palette_action::typed_char:
            return character_name(cell.code);
        case palette_action::styled_char:
            return character_name(cell.code) + " (" + group_words + ")";
        case palette_action::template_item:
        case palette_action::integral:
            return template_name(cell.code, cell);
        case palette_action::space:
            return "space " + std::to_string(cell.code);
        case palette_action::strut:
            return "strut";
        case palette_action::strut_ascent:
            return "strut, ascent only";
        case palette_action::strut_descent:
            return "strut, descent only";
        case palette_action::strut_h:
            return "strut of a height";
        case palette_action::align_mark:
            return "alignment mark";
        case palette_action::accent:
            return "accent " + std::to_string(cell.code);
        case palette_action::remove_accents:
            return "remove accents";
        case palette_action::strike:
            return "strike-through " + std::to_string(cell.code);
        case palette_action::frame_dialog:
            return "framed box...";
        case palette_action::matrix_dialog:
            return "matrix...";
        case palette_action::matrix_dots:
            return "matrix with dots";
        case palette_action::root_index:
            return "root with index " + character_name(cell.code);
        case palette_action::power:
            // The minus-one code gets its own text, and other codes are character codes, so code
            // '2' reads "power 2".
            return cell.code == k_power_minus_one ? "power -1" : "power " + character_name(cell.code);
        case palette_action::spaced_hyphen:
            return "spaced hyphen";
        case palette_action::preferences:
            return "spacing preferences...";
    }
    // Reached only for an action value the switch does not list.
    return "";
}

std::string palette_cell_shortcut(palette_family family, int group, int item) {
    struct table_keys {
        shortcut_table table;
        const char* prefix;
    };
    // The tables are scanned in this order, and the first matching row wins. A cell reachable both
    // by Ctrl and by a prefix therefore shows the Ctrl key.
    constexpr table_keys k_tables[] = {
        {shortcut_table::ctrl, "Ctrl+"},
        {shortcut_table::prefix_t, "Ctrl+T, "},
        {shortcut_table::prefix_k, "Ctrl+K, "},
        {shortcut_table::prefix_g, "Ctrl+G, "},
    };
    for (const table_keys& t : k_tables) {
        const bool held_ctrl = t.table == shortcut_table::ctrl;
        for (const shortcut_row& row : shortcut_rows(t.table)) {
            const std::string key = key_name(row.key);
            if (key.empty()) continue;
            // Within a row, the plain target is checked before the shifted one.
            if (names(row.plain, family, group, item)) return t.prefix + key;
            if (names(row.shift, family, group, item)) {
                // Shift sits inside the Ctrl chord for the Ctrl table ("Ctrl+Shift+D"). It goes
                // after the prefix for a prefix table ("Ctrl+T, Shift+F").
                return held_ctrl ? std::string("Ctrl+Shift+") + key : std::string(t.prefix) + "Shift+" + key;
            }
        }
    }
    return "";
}

std::string palette_cell_tip(palette_family family, int group, int item) {
    const std::string name = palette_cell_name(family, group, item);
    // A cell with no name gets no tip, even when some key inserts it.
    if (name.empty()) return "";
    const std::string keys = palette_cell_shortcut(family, group, item);
    return keys.empty() ? name : name + " (" + keys + ")";
}
