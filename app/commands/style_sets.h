// Style sets: named copies of an equation's settings, each a settings-only QVF file "NAME.qvs" in
// the style-set folder. A style set brings the spacings, styles, sizes, font names, the SUM and INT
// shapes, the arrowheads and the gap table; the colours stay the document's. The StyleSet dialog
// lists, creates, reassigns, renames, deletes, previews and applies them, and makes one the
// settings of every new equation.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::app {

class CQuorvelixDoc;

inline constexpr const char* k_style_set_extension = ".qvs";
inline constexpr const char* k_style_set_name_missing = "Enter a StyleSet Name";
inline constexpr const char* k_style_set_select_item = "Select Item";
inline constexpr const char* k_style_set_name_taken = "StyleSet name already exists. Use another name.";
inline constexpr const char* k_style_set_delete_question = "Do you really want to delete this item?";
// A name that would leave the style-set folder or hide the file.
inline constexpr const char* k_style_set_name_bad = "A StyleSet name cannot contain '/' or start with '.'.";

// The names of the style sets in a folder, sorted.
std::vector<std::string> list_style_sets(const std::filesystem::path& folder);
// The file of a name.
std::filesystem::path style_set_file(const std::filesystem::path& folder, const std::string& name);
// Why a new name (trimmed by the caller) is refused among `names`, leaving out entry `except`
// (-1: none); empty when it is accepted.
std::string style_set_name_problem(const std::string& name, const std::vector<std::string>& names, int except = -1);

// The document's settings as settings-only QVF text (what a style-set file holds).
std::string style_set_text(CQuorvelixDoc& doc);
// Writes the document's settings as a style set; false when the file could not be written.
bool write_style_set(CQuorvelixDoc& doc, const std::filesystem::path& file);
// Puts a style set's part of the settings text into the document, lays the equation out again and
// marks it changed. Parts the text lacks take the built-in defaults. Not undoable.
void apply_style_set_text(CQuorvelixDoc& doc, const std::string& text);
// The same from a file; false when it cannot be read.
bool apply_style_set_file(CQuorvelixDoc& doc, const std::filesystem::path& file);
// Copies a style set to the default settings of new equations in the folder.
bool make_default_style_set(const std::filesystem::path& folder, const std::string& name);

}  // namespace qv::app
