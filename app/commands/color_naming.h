// The colour naming dialog's values without its window: a colour's name, its mode (RGB, CMYK,
// grey, web RGB) with the values shown in that mode, process or spot, overprint, the automatic
// name and the named web colours. The dialog shows and edits this state; the conversions between
// the modes and the record the dialog gives back are made here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/model/ceqn_color.h"

namespace qv::app {

// The modes in the order of the dialog's list; a record's colour space is the mode + 1.
enum color_mode : int { color_mode_rgb = 0, color_mode_cmyk = 1, color_mode_gray = 2, color_mode_web = 3 };
inline constexpr const char* k_color_mode_names[] = {"RGB", "CMYK", "Gray", "Web (RGB)"};
inline constexpr const char* k_custom_web_color = "Custom color";

struct web_color {
    int number;  // its place in the list, from 1
    std::string name;
    int r, g, b;
};
// The named web colours, in the list's order (from resources/tables/web_colors.tsv).
std::span<const web_color> web_colors();
// The list entry of a value (0: "Custom color"): `preferred` when it has that value (a name
// the user picked of two), else the first of that value.
int web_color_index(int r, int g, int b, int preferred = 0);
// The note on a value that has two names: "(Aqua =\n Cyan)"; empty for one name or none.
std::string web_color_note(int r, int g, int b);

struct color_naming {
    std::string name;
    std::string kept_name;  // the name typed before automatic naming took over
    int mode = color_mode_rgb;
    // RGB and web: R, G, B in 0-255; CMYK: C, M, Y, K in percent; grey: black and brightness.
    unsigned values[4] = {0, 0, 0, 0};
    int spot = 0;       // 0 process, 1 spot
    int overprint = 0;  // 0 default, 1 off, 2 on
    bool auto_name = false;
    int web_index = 0;
    int last_web_pick = 0;
};

// For "New": an empty name, black in RGB, process, default overprint.
color_naming color_naming_new();
// For "ReAssign": the record's name, mode and values, scaled and rounded.
color_naming color_naming_of(const color_unit_t& colour);
// The largest value of field i (0-3) in the mode: 255 in RGB and web (R, G, B), else 100.
unsigned color_value_limit(int mode, int field);
// Types a value into field i; a value above the limit is refused (false, nothing changed).
bool set_color_value(color_naming& state, int field, unsigned value);
// Shows the colour in another mode, its values converted.
void change_color_mode(color_naming& state, int mode);
// Takes the web colour of list entry `index` (0: keeps the values).
void pick_web_color(color_naming& state, int index);
// Takes a screen colour picked from the colour chooser (8-bit R, G, B).
void pick_screen_color(color_naming& state, int r, int g, int b);
void set_spot(color_naming& state, int spot);
void set_auto_name(color_naming& state, bool on);
// The name automatic naming makes of the values.
std::string automatic_color_name(const color_naming& state);
// The screen colour of the values (red in the low byte).
std::uint32_t color_naming_rgb(const color_naming& state);
// The record the dialog gives back; the id, tint and other fields the caller set stay.
void color_naming_to_record(const color_naming& state, color_unit_t& colour);

}  // namespace qv::app
