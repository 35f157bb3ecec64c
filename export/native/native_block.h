// The packed native block: an equation's QVF text, packed (core/pack) and written as printable
// characters, six bits per character, so that pictures and the host link can carry it.
//
// Three forms of the same characters:
// - bare: each 6-bit value v written as the character v + 48 ('0' to 'o'), the bit order of Base64
//   without filler characters (n bytes give 4 (n / 3) characters, plus 2 or 3 for a last group of
//   one or two bytes);
// - wrapped: "QVF." + the bare characters with '<' '>' '@' '\' written as '(' ')' '*' '|' + ".qvf",
//   for carriers that are XML or text (SVG, PNG, JPEG, GIF, BMP, MathML and LaTeX annotations);
// - comment lines: "%%QVFDataBegin", lines of "%% " and 100 bare characters, "%%QVFDataEnd", for
//   EPS and (appended after the PDF data) PDF.
//
// How a comment-line block ends: at its first end line, which may be the last line of the text
// without a line break after it (a PDF carries the block up to the last character of the end
// line). A begin line that no end line follows gives no block: the program's writers always write
// the end line, so a missing one means the text was cut short, and reading on would take the rest
// of the carrier (PostScript, PDF objects) for packed characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct native_search;

inline constexpr std::string_view k_native_block_begin = "%%QVFDataBegin";
inline constexpr std::string_view k_native_block_end = "%%QVFDataEnd";
inline constexpr std::string_view k_native_wrap_prefix = "QVF.";
inline constexpr std::string_view k_native_wrap_suffix = ".qvf";
// Packed characters on one payload line of the comment-line form, after its "%% ".
inline constexpr std::size_t k_native_line_characters = 100;
// extract_native_block looks at texts of at most this many bytes and at the first this many
// characters of each line.
inline constexpr std::size_t k_native_block_max_text = 204800;
inline constexpr std::size_t k_native_block_max_line = 1024;
// The longest native text a picture carrier is read for (the carriers' own bounds are far below
// it for the text carriers): a larger one is damage, not an equation.
inline constexpr std::size_t k_native_text_max_bytes = 8u << 20;

// The characters `count` bytes pack to.
std::size_t pack_6bit_length(std::size_t count);
// The bare form of `count` bytes.
std::string pack_6bit(const void* data, std::size_t count);
// The bare form of `count` bytes appended to `out` as the payload lines of the comment-line form:
// each line `line_start` then k_native_line_characters characters (fewer on the last line).
void append_6bit_lines(std::string& out, const void* data, std::size_t count, std::string_view line_start);
// The wrapped form of `count` bytes: its length is pack_6bit_length(count) + 8.
std::string encode_native_block(const void* data, std::size_t count);
// The bytes a wrapped or bare text stands for. The wrapped form may be broken into lines: tabs,
// line breaks, blanks and '%' between its characters are dropped. The bare form is taken as it
// stands. A character outside the alphabet is not refused here: its value takes part in the 8-bit
// arithmetic, and the packed block's own checks (unpack_block) refuse the result.
std::string decode_native_block(std::string_view text);
// Where in a wrapped or bare text character n (from 0) of those decode_native_block(text) decodes stands: the
// wrapped form's prefix and fillers are not counted. The text's size when there are not that many.
std::size_t native_character_position(std::string_view text, std::size_t n);

// "%%QVFDataBegin" (or "%%QVFDataEnd") and anything after it.
bool is_block_begin_line(std::string_view line);
bool is_block_end_line(std::string_view line);
// Finds the comment-line form in a text and gives its payload lines joined, without their "%% "
// (the bare characters). Lines end at every CR and every LF on its own; only lines followed by a
// line break can begin a block; each line counts with its first 1024 characters, and a payload line
// gives its characters from the fourth on. False for a text over 204800 bytes, without a begin line,
// or without an end line after it.
bool extract_native_block(std::string_view text, std::string& out);
// The same, telling `search` (when not null) where the payload lines lie, or why no block was found.
bool extract_native_block(std::string_view text, std::string& out, native_search* search);

// The packed block of a QVF text (pack_block); nullopt when it cannot be packed.
std::optional<std::string> pack_native_text(std::string_view qvf);
// The QVF text a packed block holds (unpack_block, the trailing zero bytes dropped); nullopt for
// anything unpack_block refuses.
std::optional<std::string> unpack_native_block(std::string_view block);
// decode_native_block then unpack_native_block, over the text up to its first NUL (the carriers
// end their text with one, or with the end of the data).
std::optional<std::string> native_text_from_characters(std::string_view text);
