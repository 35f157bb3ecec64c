// Clips: equations the user keeps, one ".qvc" file each, in clip sets. The default set lives in
// "Clips/" of the user-data folder, a named set in a folder of its own inside it; "Clips.lst" in a
// set's folder keeps the order the palette shows. A clip file is the text's length (unsigned 32-bit
// little-endian) followed by the QVF text; a file of any other length is not a clip.
//
// Names that reach the file system (a clip's name from a typed rename or from the title inside
// dropped text, a folder's name) are kept to one file name inside their folder: no separators, no
// "." or "..", no control or reserved characters, at most k_clip_name_max_bytes bytes. Every file
// is written to a temporary file first and then renamed into place, so a failed write never costs
// what was there, and every failure comes back to the caller in the user's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/replace_file.h"

namespace qv::app {

inline constexpr std::string_view k_clip_extension = ".qvc";
inline constexpr std::string_view k_clip_list_file = "Clips.lst";
// The base of made names in host and embedded mode, and of a title that leaves nothing usable.
inline constexpr std::string_view k_clip_base_name = "clip";
// The longest clip or folder name kept (bytes of UTF-8, cut on a character's boundary); the
// palette's rename field takes as many characters.
inline constexpr std::size_t k_clip_name_max_bytes = 64;
// Larger files are not read as clips (the length field is 32 bits).
inline constexpr std::uintmax_t k_clip_file_max_bytes = 0xFFFFFFFFu;

inline constexpr const char* k_clip_rename_failed = "Can't rename the clip.";
inline constexpr const char* k_clip_delete_question = "Do you really want to delete this item?";
inline constexpr const char* k_clip_delete_failed = "Can't delete the clip.";
inline constexpr const char* k_clip_save_failed = "Can't save the clip.";
inline constexpr const char* k_clip_list_save_failed = "Can't save the order of the clips.";
inline constexpr const char* k_clip_folder_missing = "Can't open the clips folder.";
inline constexpr const char* k_folder_exists = "Folder already exists";
inline constexpr const char* k_folder_create_failed = "Failed to create folder.\nPlease enter a valid folder name.\n";
inline constexpr const char* k_folder_rename_failed = "Failed to change folder name";
inline constexpr const char* k_folder_delete_failed = "Failed to delete folder";
inline constexpr const char* k_folder_name_empty = "Please enter a folder name";
inline constexpr const char* k_folder_delete_question = "Do you want to delete the folder? ";

// The bytes of a clip file holding `text`; empty when the text is too long for the length field.
std::string clip_file_bytes(std::string_view text);
// The text of a clip file's bytes; nullopt unless the length field is followed by exactly that many bytes.
std::optional<std::string> clip_text_of_file(std::string_view bytes);

// "Clips.lst": one "%s\n" line per name; read back with ASCII letters lower-cased (a byte with the
// high bit set and the byte after it unchanged), empty lines dropped, and a last line without a
// line feed kept as it stands.
std::string clip_list_text(const std::vector<std::string>& names);
std::vector<std::string> parse_clip_list(std::string_view text);

// ASCII letters lower-cased, other bytes as they are.
std::string lower_ascii(std::string_view text);
// The clip name of a clip file's path: its base name lower-cased; nullopt unless it ends in ".qvc"
// (compared lower-cased).
std::optional<std::string> clip_name_from_path(const std::filesystem::path& path);

// A name made safe for one file in a clip folder: anything up to the last '/' or '\' dropped,
// control and reserved characters (< > : " | ? *) removed, spaces and dots trimmed from both ends,
// cut to k_clip_name_max_bytes; empty when nothing is left.
std::string safe_clip_name(std::string_view text);
// Whether a typed name may name a clip or folder as it stands (it is its own safe form).
bool acceptable_clip_name(std::string_view name);

// The "\TITLE(" value of QVF text, unescaped; empty when the text holds no equation.
std::string clip_title_of(std::string_view qvf);
// Whether the QVF text reads as an equation with a tree.
bool clip_text_is_equation(std::string_view qvf);

struct clip_entry {
    std::string name;  // as shown (lower case after a load)
    std::string file;  // the base name of its file on disk (empty: it has none)
    std::string text;  // the whole QVF text
};

// What an operation on clips or folders came to: the user's message when it failed.
struct clip_outcome {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
};

// One clip set: its folder, its clips in display order and the sort direction.
class clip_set {
public:
    // The set of `folder_name` ("": the default set).
    explicit clip_set(std::string folder_name = {}) : m_folder_name(std::move(folder_name)) {}

    const std::string& folder_name() const { return m_folder_name; }
    // The set's folder with a trailing '/', made when missing; empty when it cannot be had.
    std::string folder() const;
    // The path of a clip file of base name `file`; empty when the folder cannot be had.
    std::filesystem::path clip_path(std::string_view file) const;

    const std::vector<clip_entry>& entries() const { return m_entries; }
    int count() const { return static_cast<int>(m_entries.size()); }
    bool descending() const { return m_descending; }

    // Reads the set from its folder: the clips "Clips.lst" lists in its order, then the other
    // ".qvc" files in the order the folder lists them. Malformed files and lines without a file are
    // skipped. The sort direction becomes ascending. Answers the number of clips.
    int load();
    // A name that no clip file of the folder has (compared without regard to case): `base`,
    // a hyphen and the first number from 1 that is free.
    std::string unique_name(std::string_view base) const;
    // Adds a clip of `text` at `index` (-1 or past the end: at the end). `name`: the name to keep
    // (a loaded file's), else one is made from the title the text carries ("clip" in host or
    // embedded mode). Text that is no equation adds nothing and answers -1. The new clip's file is
    // written unless one of its name exists; when it cannot be written the clip stays in the set
    // without a file and `problem` (when given) receives why.
    int add(std::string text, std::optional<std::string> name = std::nullopt, int index = -1,
            std::string* problem = nullptr);
    // Renames a clip and its file; a name that is empty, unsafe or taken keeps the old one.
    clip_outcome rename(int index, std::string_view typed);
    // Removes a clip's file, then the clip; a file that cannot be removed keeps the clip.
    clip_outcome remove(int index);
    // Sorts by name, letters compared without regard to case.
    void sort(bool descending);
    // Moves clip `from` to stand before the clip at `to` (count(): at the end); answers where it stands.
    int move(int from, int to);
    // Writes "Clips.lst" for the clips in display order.
    qv::platform::file_write_result save_list() const;
    // Forgets every clip (nothing on disk changes).
    void clear() { m_entries.clear(); }

private:
    bool file_taken(const std::string& folder, std::string_view file) const;

    std::string m_folder_name;
    std::vector<clip_entry> m_entries;
    bool m_descending = false;
};

// The clip folders (the named sets), as the file system lists them.
std::vector<std::string> clip_folder_names();
// The folder operations of the folder dialogs; each answers the message to show on failure.
clip_outcome create_clip_folder(std::string_view name);
clip_outcome rename_clip_folder(std::string_view old_name, std::string_view new_name);
// Removes every file of the folder, then the folder; stops at a sub-folder or a file that cannot be
// removed (the files removed before it stay removed).
clip_outcome delete_clip_folder(std::string_view name);

// Where "Make a Clip" hands the selection's QVF text: the clips bar, once the window has one.
using clip_receiver = std::function<void(const std::string& qvf)>;
void set_clip_receiver(clip_receiver receiver);
const clip_receiver& get_clip_receiver();

}  // namespace qv::app
