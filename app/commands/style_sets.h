// Style sets: named copies of an equation's settings, each a settings-only QVF file "NAME.qvs" in
// the style-set folder. A style set brings the spacings, styles, sizes, font names, the SUM and INT
// shapes, the arrowheads and the gap table; the colours stay the document's. The StyleSet dialog
// lists, creates, reassigns, renames, deletes, previews and applies them, and makes one the
// settings of every new equation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/replace_file.h"

namespace qv::app {

class CQuorvelixDoc;

inline constexpr const char* k_style_set_extension = ".qvs";
inline constexpr const char* k_style_set_name_missing = "Enter a StyleSet Name";
inline constexpr const char* k_style_set_select_item = "Select Item";
inline constexpr const char* k_style_set_name_taken = "StyleSet name already exists. Use another name.";
inline constexpr const char* k_style_set_delete_question = "Do you really want to delete this item?";
// A name that would leave the style-set folder, hide the file or not fit a file name.
inline constexpr const char* k_style_set_name_bad =
    "A StyleSet name cannot contain '/', '\\', '..' or control characters, or start with '.'.";
inline constexpr std::size_t k_style_set_name_most_bytes = 251;
inline constexpr const char* k_style_set_name_long = "A StyleSet name can be at most 251 bytes long.";
// A style-set file that cannot be applied; the path and the reason follow on their own lines.
inline constexpr const char* k_style_set_file_bad = "The specified StyleSet file is not found or invalid.";
// Files this short hold no whole settings block (a written one is several kilobytes).
inline constexpr std::uintmax_t k_style_set_least_bytes = 1500;
// Style-set files are a few kilobytes; anything far larger is not one.
inline constexpr std::uintmax_t k_style_set_most_bytes = 1 << 20;

// The names of the style sets in a folder, sorted.
std::vector<std::string> list_style_sets(const std::filesystem::path& folder);
// The file of a name.
std::filesystem::path style_set_file(const std::filesystem::path& folder, const std::string& name);
// Why a new name (trimmed by the caller) is refused among `names`, leaving out entry `except`
// (-1: none); empty when it is accepted.
std::string style_set_name_problem(const std::string& name, const std::vector<std::string>& names, int except = -1);

// The document's settings as settings-only QVF text (what a style-set file holds).
std::string style_set_text(CQuorvelixDoc& doc);
// Writes the document's settings as a style set through a temporary file that takes the name only
// when whole: a failure leaves the old file as it was and says why.
qv::platform::file_write_result write_style_set(CQuorvelixDoc& doc, const std::filesystem::path& file);
// Why settings text cannot be applied as a style set (cut short, or a size or spacing that no
// equation can have, named with its place); empty when it can.
std::string style_set_text_problem(const std::string& text);
// Puts a style set's part of the settings text into the document, lays the equation out again and
// marks it changed. Parts the text lacks take the built-in defaults. Not undoable.
void apply_style_set_text(CQuorvelixDoc& doc, const std::string& text);
// The same from a file. A file that is missing, shorter than k_style_set_least_bytes, larger than
// k_style_set_most_bytes or fails style_set_text_problem is refused and the document left alone:
// false, with k_style_set_file_bad, the path and the reason in `problem` when given.
bool apply_style_set_file(CQuorvelixDoc& doc, const std::filesystem::path& file, std::string* problem = nullptr);
// Copies a style set to the default settings of new equations in the folder (through a temporary
// file, as write_style_set).
qv::platform::file_write_result make_default_style_set(const std::filesystem::path& folder, const std::string& name);

}  // namespace qv::app
