// What the style bar and the status bar show of the active equation, and what choosing in them
// does: the style box, the font box, the size box (sizes in the document's size unit), the
// style-set box and the zoom box. The frame's boxes show these values and run these commands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands/style_sets.h"
#include "app/document/quorvelix_doc.h"

namespace qv::app {

inline constexpr std::array<const char*, 12> k_style_box_entries = {
    "Math Default", "Function", "Variable", "Vector", "Number", "Text",
    "User 1",       "User 2",   "Plain",    "Bold",   "Italic", "Bold Italic"};
inline constexpr int k_style_box_face_first = 8;  // "Plain"; faces 0-3 select 8-11

inline constexpr std::array<const char*, 5> k_style_set_entries = {
    "User Setting", "Default Setting", "Factory Setting", "StyleSet dialog...", "-----------------------------"};
inline constexpr int k_style_set_dialog_entry = 3;

inline constexpr std::array<int, 9> k_zoom_presets = {100, 150, 200, 300, 400, 600, 800, 1600, 3200};
inline constexpr int k_zoom_free_entry = 9;  // the zoom box's entry for any other zoom

// The style code of pane 0 for a style index (1-10 themselves, 33-37 the alphabet styles 20-24,
// 0 "Math Default" when uniform over the selection, else 19 "Multi Styles"); nullopt leaves the
// pane as it is.
std::optional<int> style_code_of(int style_index, bool uniform);
// The pane's text of a style code ("\tMath Default" ...); null for a code it has none for.
const char* style_pane_text(int code);

// What the bars show of the editor's typing attributes.
struct style_bar_values {
    std::optional<int> style_code;       // pane 0
    std::optional<int> style_box_entry;  // the face's entry, 8 to 11
    float point_size = 0;                // 0: not uniform, the size box empty
    std::string font_name;
    std::string font_text;  // what the font box shows for font_name (font_box_text)
    bool selection_active = false;
};

// Whether a face is one of the program's own (the faces of its built-in font sets): their names
// are the program's and mean nothing to a person.
bool is_program_face(std::string_view name);
// What the font box shows for the typing font: a face of the program's own by the name of the
// style that brings it ("Variable"; nothing when the style is not known), any other face by its
// family name, which is the name the person chose it by.
std::string font_box_text(const std::string& font_name, std::optional<int> style_code);
// Reads the typing attributes afresh first unless `as_they_stand`.
style_bar_values style_bar_values_of(CQuorvelixDoc& doc, bool as_they_stand = false);

// The size box's text for a size in points, in a size unit (2 pt, 3 Q, 4 mm, 5 in, 6 pc): three
// decimals without trailing zeros and the unit; picas in the pica-and-point form where exact
// (unless `plain_picas`). Empty for 0.
std::string point_size_text(float points, int unit, float base_size, bool plain_picas = false);
// The size box's ten entries in a unit, and the value in that unit of entry `index` (an index
// outside 0-9 takes the unit's middle size).
std::array<std::string, 10> size_box_entries(int unit);
float size_box_value(int index, int unit);

// The zoom box's preset entry of a zoom, nullopt for any other zoom.
std::optional<int> zoom_entry_of(int percent);
// The text of the free entry for a zoom.
std::string zoom_text(int percent);

// The command a style box entry runs (plain for any other index, none selected among them).
int style_box_command(int index);

}  // namespace qv::app
