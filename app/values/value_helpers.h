// Values as the dialogs show and read them: lengths in the six units (percent of the base size,
// points, Q, millimetres, inches, picas), numbers with a bounded count of decimals, the range
// checks of dialog fields, the spacing lists' order, and colour values. All text is written and
// read independently of the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/system.h"

class ceq;

namespace qv::app {

// Points per unit (percent aside, which is relative to a base size).
inline constexpr double k_points_per_q = 0.708661;
inline constexpr double k_points_per_mm = 2.83465;
inline constexpr double k_points_per_inch = 72.0;
inline constexpr double k_points_per_pica = 12.0;

// A length in points; `base_pt` is the base size percentages are relative to: without one (no
// active document) a percentage is taken as it stands. Unit 2 and unknown units are points already.
// The value is taken in double: a field's nine digits hold more than a float does.
float unit_to_points(int unit, double value, std::optional<float> base_pt);
// The same with the active document's base size.
float unit_to_points(int unit, double value);
// A length in points as text in a unit: picas as "2p6" when whole points make it exact, every
// other value with up to seven decimals and no trailing zeros. Empty without a base size above 0.
std::string format_length(int unit, float points, std::optional<float> base_pt);
std::string format_length(int unit, float points);
// A number of a unit as text: the pica text when exact, else format_decimal.
std::string format_unit_number(float value, int decimals, int unit);
// A length field's text (in text_unit) written again in show_unit.
std::string normalize_length_field(std::string_view text, int text_unit, int show_unit);
// The number a length field holds: "2p6" is 2 picas and 6 points (2.5), otherwise the leading
// number of the text; 0 for an empty text or one without a number. Texts count up to 255 bytes.
double parse_length_text(std::string_view text);
// A value with at most `decimals` decimals (a remainder of 0.45 of the last one rounds up), no
// trailing zeros; a negative value below 1 has no 0 before its point ("-.25").
using qv::platform::format_decimal;
// Reverses a digit string in place, keeping a leading '-' in front.
void reverse_digits(std::string& text);
// The nearest integer, halves rounded up: floor(value + 0.5), so 2.5 gives 3, -2.5 gives -2 and
// -2.7 gives -3 (adding 0.5 and truncating toward zero, the rounding layout keeps, gives -2 there).
// Saturates at the int range; NaN gives 0.
int round_to_int(double value);
int ceil_to_int(double value);
int floor_to_int(double value);

// A dialog value outside the range of its kind (0-5): the message to show, its string id and the
// text the field is given instead. No answer for a value in range or an unknown kind.
struct dialog_value_problem {
    std::string_view message;
    int string_id;
    std::string_view replacement;
};
std::optional<dialog_value_problem> check_dialog_value(int kind, double value);

// The spacing combo boxes list the spacing numbers in their own order.
std::int16_t spacing_from_list_index(std::int16_t index);
std::int16_t list_index_from_spacing(std::int16_t number);

// A colour value below 0x1000000 gets 0xFF in its top byte; any other loses its top byte.
std::uint32_t swap_alpha_byte(std::uint32_t value);
// Whether the colour id is used by the node, its children or the nodes after it: as a node's
// colour or background, by a character's accents, a matrix's rule lines or a box frame.
bool color_in_use(std::int32_t color_id, const ceq* node);

}  // namespace qv::app
