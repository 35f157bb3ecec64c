// Reading what the plug-in needs from an equation's EPS file: its bounding box, its baseline,
// whether the baseline mark is shown, and the packed native block that the editor takes back.
//
// Lines end at a CR, an LF or a CR LF pair (one line end). Only the head of the file is read: its
// first 101 lines, not counting the lines of a native block, which is read whole up to its
// "%%QVFDataEnd" line wherever in the head it begins. A line counts with its first 1023 characters.
// A DOS binary EPS is read in its PostScript section.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::plugin {

inline constexpr std::string_view k_eps_baseline_key = "%%Baseline:";
inline constexpr std::string_view k_eps_bounding_box_key = "%%BoundingBox:";
inline constexpr std::string_view k_eps_show_baseline_key = "/SHOWBSLINE";
inline constexpr std::string_view k_eps_native_begin_key = "%%QVFDataBegin";
inline constexpr std::string_view k_eps_native_end_key = "%%QVFDataEnd";
// The lines of the head, outside the native block.
inline constexpr int k_eps_head_lines = 101;
inline constexpr std::size_t k_eps_line_characters = 1023;
// A bounding-box number longer than this is no number.
inline constexpr std::size_t k_eps_field_characters = 63;
// The payload lines of the native block begin with "%% ".
inline constexpr std::size_t k_eps_native_line_prefix = 3;
// The largest file the plug-in takes for an equation.
inline constexpr std::size_t k_equation_eps_max_bytes = 307200;

// In the EPS order: lower-left x, lower-left y, upper-right x, upper-right y, which the host's
// coordinates (y down) read as left, top, right, bottom.
struct eps_bounding_box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct equation_header {
    std::optional<eps_bounding_box> box;
    std::optional<double> baseline;     // points from the top of the bounding box
    std::optional<bool> show_baseline;  // "/SHOWBSLINE": the editor draws the baseline mark
};

// Which of several lines with the same key counts.
enum class header_lines { first_wins, last_wins };

// The PostScript text of an EPS file: a DOS binary EPS's PostScript section, else the whole file.
// nullopt for a DOS binary EPS whose section does not lie inside the file.
std::optional<std::string_view> eps_postscript(std::string_view file);

// The header values of the file's head; false when the file is no EPS we can read (a broken DOS
// binary header). Values not found stay unset.
bool read_equation_header(std::string_view file, equation_header& out, header_lines which = header_lines::first_wins);

// The native block's payload characters (the lines between "%%QVFDataBegin" and "%%QVFDataEnd",
// each from its fourth character on, joined without line ends), still packed. False, with `out`
// empty, when the head has no begin line or the block has no end line (a file cut short).
bool extract_native_data(std::string_view file, std::string& out);

// Where the baseline mark's value stands in the file (the column-12 byte of the head's first
// "/SHOWBSLINE" line); nullopt when the head has no such line or it is too short to hold one.
std::optional<std::size_t> show_baseline_flag_offset(std::string_view file);

// The value readers of the header lines (each line starts with its key).
double parse_baseline_value(std::string_view line);
// nullopt when a number is longer than k_eps_field_characters.
std::optional<eps_bounding_box> parse_bounding_box(std::string_view line);
bool parse_show_baseline(std::string_view line);

// A decimal number at the start of the text, as far as it reads ("12.5pt" gives 12.5); 0 when
// there is none.
double leading_number(std::string_view text);

}  // namespace qv::plugin
