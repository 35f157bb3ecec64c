// The nudge bar: a round control of nine buttons (eight arrows and a centre that resets the
// offset) and two number fields with Apply for an exact offset. Its buttons are polygons (the
// centre an ellipse) on a 59 x 60 picture; the picture, the buttons' regions and their hit tests
// are made here with the program's own painter, so that what is drawn and what answers a press
// are the same pixels. The window shows them and sends presses back here.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/region.h"

namespace qv::app {

class CQuorvelixDoc;

inline constexpr int k_nudge_picture_width = 59;
inline constexpr int k_nudge_picture_height = 60;
inline constexpr int k_nudge_button_count = 9;
inline constexpr int k_nudge_centre_button = 4;
// The message the control sends its bar (WM_USER + 5).
inline constexpr int k_nudge_button_message = 1029;
// The fields hold at most four characters (a sign and three digits, or four digits).
inline constexpr int k_nudge_field_length = 4;

// The picture's size at a palette scale (percent; sides truncated, at least 1).
int nudge_picture_width(int scale);
int nudge_picture_height(int scale);
// Where the picture stands in a control of that size: centred, halves rounded down.
platform::pixel_point nudge_picture_origin(int client_width, int client_height, int scale);

// The nine buttons' regions at a scale, relative to the picture's origin: each polygon filled
// with alternate filling, the centre the ellipse of its rectangle.
std::array<platform::region, k_nudge_button_count> nudge_button_regions(int scale);
// The first button whose region holds the pixel (picture coordinates), or -1.
int nudge_button_at(std::span<const platform::region> regions, int x, int y);

// The picture: white ground, the buttons' faces and arrows; drawn greyed when not enabled.
platform::bitmap nudge_picture(int scale, bool enabled);
// A pressed button is darkened: its region filled grey (128, 128, 128) in the mix mode that keeps
// the pixel and clears the bits set in the grey.
void darken_nudge_button(platform::bitmap& picture, const platform::region& button);

// The command ids (nudge left, right, up, down, reset) a button runs, in order: a diagonal runs
// the horizontal one, then the vertical one. Empty for a number that is no button.
std::vector<int> nudge_button_commands(int button);

// Runs a button's commands on the document's editor (each its own undo step), lays the whole
// equation out again and redraws it. False when nothing ran.
bool press_nudge_button(CQuorvelixDoc& doc, int button);
// Apply: the fields' offsets (signed integers; a field without a number counts 0) set on the
// selection, then the same re-display.
bool apply_nudge_fields(CQuorvelixDoc& doc, std::string_view x_text, std::string_view y_text);

// What a field keeps of a text after an edit: digits, and a minus sign in the first kept place
// (at most 63 characters of the text are looked at; other characters, double-byte ones among them,
// are dropped). Nothing when nothing was dropped; else the kept text ("0" when nothing is kept) and
// where the caret goes: the kept place of the old caret position (the end when that lay at the end).
struct nudge_field_fix {
    std::string text;
    int caret = 0;
};
std::optional<nudge_field_fix> filter_nudge_field(std::string_view text, int caret);
// The field's number: a leading signed integer, 0 when there is none; out-of-range numbers saturate.
int nudge_field_value(std::string_view text);

// What the bar shows: without a document everything disabled and the fields empty; with a
// selection enabled, without one disabled; the offset of the selection's node or of the node at
// the cursor (none: the fields keep their text).
struct nudge_bar_state {
    bool enabled = false;
    bool clear_fields = false;
    std::optional<std::array<int, 2>> offset;
};
nudge_bar_state nudge_bar_state_of(CQuorvelixDoc* doc);

}  // namespace qv::app
