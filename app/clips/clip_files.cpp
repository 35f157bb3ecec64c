/*
 * Stores equation clips as files in a clips folder, plus a list file that records their order.
 * Each clip file is a 4-byte little-endian length followed by QVF text. clip_set::load fills
 * m_entries from the list file and then from the folder, keeping only texts that parse into an
 * equation with a root. add, rename, remove, move and sort change m_entries, and they change the
 * files only for entries that have one; save_list writes the order back. An entry whose file could
 * not be written keeps an empty file but still holds its name against later names. The free
 * functions create, rename and delete folders under the clips root, and they refuse any name that
 * safe_clip_name would change.
 */
#include "app/clips/clip_files.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <system_error>

#include "app/document/run_mode.h"
#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"
#include "platform/system/system.h"

namespace qv::app {

namespace {

namespace fs = std::filesystem;

// Byte count of the length prefix. The loops over bytes 0 to 3 in clip_file_bytes and
// clip_text_of_file assume it is 4.
constexpr std::size_t k_length_field_bytes = 4;
// The list file is a short line per clip; anything much larger is not ours.
constexpr std::uintmax_t k_clip_list_max_bytes = 1u << 22;
// How many numbers a made name tries before giving up on a free one.
constexpr int k_unique_name_tries = 100000;
// A made name's base leaves room for a hyphen and that many digits.
constexpr std::size_t k_clip_made_base_max_bytes = k_clip_name_max_bytes - 7;

// True for control bytes (below 0x20, and 0x7F) and for the characters that cannot stand in a file
// name on common desktop file systems. Bytes from 0x80 up pass, so UTF-8 letters stay in names.
bool is_reserved(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
        case '/':
        case '\\':
            return true;
        default:
            return false;
    }
}

// Cuts UTF-8 text to at most `bytes` without splitting a character.
std::string cut_utf8(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// Strips leading and trailing spaces and dots; a text made only of them becomes empty.
std::string trim_spaces_and_dots(std::string text) {
    const auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    std::size_t start = 0;
    while (start < text.size() && trimmed(text[start])) ++start;
    std::size_t end = text.size();
    while (end > start && trimmed(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Reads the file in one piece. Gives nullopt when the path is not a regular file, its size cannot
// be read, the size exceeds `most`, or fewer bytes arrive than the size announced.
std::optional<std::string> read_whole(const fs::path& path, std::uintmax_t most) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > most) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return bytes;
}

// Renames without ever replacing a file of the new name.
bool rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    // With RENAME_NOREPLACE the kernel fails with EEXIST instead of replacing. Only EINVAL or
    // ENOSYS, meaning the flag or the call is unsupported, fall through to the check-then-rename
    // path below.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        ec.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    // A file system without the flag: the check and the rename are as close as they can be.
    if (fs::exists(fs::symlink_status(to, ec)) || ec) {
        if (!ec) ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    fs::rename(from, to, ec);
    return !ec;
}

// A function-local static, so the slot is built on first use and shared by the setter and the
// getter.
clip_receiver& receiver_slot() {
    static clip_receiver receiver;
    return receiver;
}

// Empty when the platform cannot report the clips root; every caller treats empty as failure.
std::string clips_root() {
    std::string root;
    if (!qv::platform::get_clips_folder(root)) return {};
    return root;
}

}  // namespace

std::string clip_file_bytes(std::string_view text) {
    // An empty result means only that the text is too long for a clip file. An empty text still
    // gives the 4 zero length bytes.
    if (text.size() > k_clip_file_max_bytes - k_length_field_bytes) return {};
    const auto n = static_cast<std::uint32_t>(text.size());
    std::string bytes;
    bytes.reserve(text.size() + k_length_field_bytes);
    // Least significant byte first: a 300-byte text (0x12C) is prefixed with 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
    bytes.append(text);
    return bytes;
}

std::optional<std::string> clip_text_of_file(std::string_view bytes) {
    if (bytes.size() < k_length_field_bytes) return std::nullopt;
    std::uint32_t n = 0;
    // Rebuilds the length from byte 3 down to byte 0, so 2C 01 00 00 reads back as 300.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    // The length must match the remaining bytes exactly, so a truncated or padded file is
    // rejected.
    if (bytes.size() - k_length_field_bytes != n) return std::nullopt;
    return std::string(bytes.substr(k_length_field_bytes));
}

std::string clip_list_text(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += name;
        out += '\n';
    }
    return out;
}

// Splits on '\n'. A last line without '\n' is taken whole; the lines before it are lower-cased in
// ASCII, and empty ones are dropped.
std::vector<std::string> parse_clip_list(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            names.emplace_back(text);
            break;
        }
        std::string name;
        for (std::size_t i = 0; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // A byte of 0x80 or more is copied together with the byte after it, so neither is
            // lower-cased. A high byte that ends the line goes through the else branch unchanged.
            if (c >= 0x80 && i + 1 < end) {
                // A lead byte and the one after it stay as they are.
                name += text[i];
                name += text[++i];
            } else {
                name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : text[i];
            }
        }
        if (!name.empty()) names.push_back(std::move(name));
        // Drops the name together with its '\n'.
        text.remove_prefix(end + 1);
    }
    return names;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The extension is matched without regard to case, and the name returned is lower-cased. A file
// name that is only the extension gives nullopt.
std::optional<std::string> clip_name_from_path(const fs::path& path) {
    const std::string file = path.filename().string();
    if (file.size() <= k_clip_extension.size()) return std::nullopt;
    const std::string lower = lower_ascii(file);
    if (lower.compare(lower.size() - k_clip_extension.size(), k_clip_extension.size(), k_clip_extension) != 0) {
        return std::nullopt;
    }
    return lower.substr(0, lower.size() - k_clip_extension.size());
}

// Keeps only what follows the last '/' or '\', drops reserved bytes, trims, cuts to
// k_clip_name_max_bytes and trims again, because the cut can expose a trailing space or dot. For
// example, "a/b:c. " becomes "b:c. ", then "bc. ", then "bc".
std::string safe_clip_name(std::string_view text) {
    const std::size_t last_separator = text.find_last_of("/\\");
    if (last_separator != std::string_view::npos) text.remove_prefix(last_separator + 1);
    std::string kept;
    for (char c : text) {
        if (!is_reserved(static_cast<unsigned char>(c))) kept += c;
    }
    return trim_spaces_and_dots(cut_utf8(trim_spaces_and_dots(std::move(kept)), k_clip_name_max_bytes));
}

// A name passes only when it is nonempty and cleaning leaves it as it is. It therefore has no
// separator, reserved byte, outer space or dot, and it fits the byte limit.
bool acceptable_clip_name(std::string_view name) { return !name.empty() && safe_clip_name(name) == name; }

// Empty when the text does not parse or has no root. The title is copied by its length, and a null
// data pointer gives an empty title.
std::string clip_title_of(std::string_view qvf) {
    ceqn equation;
    std::uint32_t failure = 0;
    if (!read_equation_text(qvf.data(), qvf.size(), equation, failure) || equation.root == nullptr) return {};
    return std::string(equation.title.data() != nullptr ? equation.title.data() : "", equation.title.length());
}

// The test every stored clip passes: nonempty QVF that parses into an equation with a root.
bool clip_text_is_equation(std::string_view qvf) {
    if (qvf.empty()) return false;
    ceqn equation;
    std::uint32_t failure = 0;
    return read_equation_text(qvf.data(), qvf.size(), equation, failure) && equation.root != nullptr;
}

// Empty when the platform gives no folder for m_folder_name. The file operations below all treat
// an empty folder as no folder.
std::string clip_set::folder() const {
    std::string out;
    if (!qv::platform::get_clips_folder(out, m_folder_name)) return {};
    return out;
}

// An empty path when there is no folder or no file name; remove checks for it before deleting
// anything.
fs::path clip_set::clip_path(std::string_view file) const {
    const std::string where = folder();
    if (where.empty() || file.empty()) return {};
    return fs::path(where) / (std::string(file) + std::string(k_clip_extension));
}

// Compares lower-cased file names, so a file that differs only in case counts as taken. A folder
// that cannot be read counts as nothing taken.
bool clip_set::file_taken(const std::string& where, std::string_view file) const {
    const std::string wanted = lower_ascii(std::string(file) + std::string(k_clip_extension));
    std::error_code ec;
    for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower_ascii(it->path().filename().string()) == wanted) return true;
    }
    return false;
}

// Rebuilds m_entries from disk and resets m_descending. Clips named in the list file come first,
// in its order, followed by the folder's other clip files in directory order. Each name is loaded
// at most once. A file that cannot be read, has a wrong length or is not an equation is skipped.
// Returns the number loaded.
int clip_set::load() {
    m_entries.clear();
    m_descending = false;
    const std::string where = folder();
    if (where.empty()) return 0;
    std::vector<std::string> listed;
    if (auto text = read_whole(fs::path(where) / k_clip_list_file, k_clip_list_max_bytes)) {
        listed = parse_clip_list(*text);
    }
    // The folder's clip files by their lower-cased names; a name that two files share (differing
    // only in case) is the first one listed.
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = clip_name_from_path(it->path());
        if (!name) continue;
        const bool seen = std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.first == *name; });
        if (!seen) files.emplace_back(*name, it->path());
    }
    std::set<std::string> loaded;
    const auto load_file = [&](const std::string& name, const fs::path& path) {
        if (loaded.count(name) != 0) return;
        const auto bytes = read_whole(path, k_clip_file_max_bytes);
        if (!bytes) return;
        auto text = clip_text_of_file(*bytes);
        if (!text || !clip_text_is_equation(*text)) return;
        loaded.insert(name);
        // Stores the lower-cased name together with the stem exactly as it appears on disk.
        m_entries.push_back({name, path.stem().string(), std::move(*text)});
    };
    for (const std::string& name : listed) {
        const std::string key = lower_ascii(name);
        const auto found = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == key; });
        if (found != files.end()) load_file(found->first, found->second);
    }
    // Clip files not named in the list follow; those already loaded through the list are skipped
    // through `loaded`.
    for (const auto& [name, path] : files) load_file(name, path);
    return count();
}

// Tries base-1, base-2 and so on until a name is free among both the folder's clip files and the
// current entries, compared lower-cased. Gives empty after k_unique_name_tries. For example, with
// "clip-1" and "Clip-2" present, the base "clip" yields "clip-3".
std::string clip_set::unique_name(std::string_view base) const {
    const std::string where = folder();
    std::set<std::string> taken;
    std::error_code ec;
    // The !where.empty() test ends the loop at once when there is no folder.
    for (fs::directory_iterator it(where, ec), end; !where.empty() && !ec && it != end; it.increment(ec)) {
        if (auto name = clip_name_from_path(it->path())) taken.insert(*name);
    }
    // Clips without a file (their folder could not be written) hold their names as well.
    for (const clip_entry& e : m_entries) taken.insert(lower_ascii(e.name));
    for (int n = 1; n <= k_unique_name_tries; ++n) {
        std::string name = std::string(base) + '-' + std::to_string(n);
        if (taken.count(lower_ascii(name)) == 0) return name;
    }
    return {};
}

// Gives -1 for text that is not an equation. Otherwise the clip is always inserted, at `index` or
// at the end when `index` is out of range. This happens even when its file cannot be written; file
// then stays empty and `problem` says why. Returns the index used.
int clip_set::add(std::string text, std::optional<std::string> name, int index, std::string* problem) {
    if (problem != nullptr) problem->clear();
    if (!clip_text_is_equation(text)) return -1;
    clip_entry entry;
    if (name) {
        entry.name = *name;
    } else {
        std::string base(k_clip_base_name);
        // In host or embedded mode a made name always starts from k_clip_base_name.
        if (!is_host_mode() && !is_embedded_mode()) {
            // The title comes with the text from anywhere: it names a file inside the folder only.
            // Room is left for the number, so that the made name is a whole name too.
            const std::string safe =
                trim_spaces_and_dots(cut_utf8(safe_clip_name(clip_title_of(text)), k_clip_made_base_max_bytes));
            if (!safe.empty()) base = safe;
        }
        entry.name = unique_name(base);
        // When no numbered name is free, the bare base is used.
        if (entry.name.empty()) entry.name = base;
    }
    entry.text = std::move(text);
    if (index < 0 || index > count()) index = count();

    const std::string where = folder();
    const bool safe_name = acceptable_clip_name(entry.name);
    if (where.empty()) {
        if (problem != nullptr) *problem = k_clip_folder_missing;
    } else if (!safe_name) {
        if (problem != nullptr) *problem = k_clip_save_failed;
    } else if (file_taken(where, entry.name)) {
        entry.file = entry.name;
    } else {
        const std::string bytes = clip_file_bytes(entry.text);
        // Empty bytes arise only from a text that is too long, reported as EFBIG without touching
        // the disk.
        const auto written = bytes.empty() ? qv::platform::file_write_result{false, EFBIG, "the clip is too large"}
                                           : qv::platform::replace_file(clip_path(entry.name), bytes);
        if (written) {
            entry.file = entry.name;
        } else if (problem != nullptr) {
            *problem = std::string(k_clip_save_failed) + "\n" + written.message;
        }
    }
    // The insert comes last, so `index` was clamped against the count before this clip.
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    return index;
}

// Uses only the text before the first CR or LF. Giving the same name again succeeds without doing
// anything.
clip_outcome clip_set::rename(int index, std::string_view typed) {
    if (index < 0 || index >= count()) return {false, k_clip_rename_failed};
    // The name ends at the first line break.
    const std::string name(typed.substr(0, typed.find_first_of("\r\n")));
    if (!acceptable_clip_name(name)) return {false, k_clip_rename_failed};
    clip_entry& entry = m_entries[static_cast<std::size_t>(index)];
    if (name == entry.name) return {};
    const std::string where = folder();
    if (where.empty()) return {false, k_clip_rename_failed};
    // Another clip's name (also one whose file could not be written) is taken, whatever its case.
    for (int i = 0; i < count(); ++i) {
        if (i != index && lower_ascii(m_entries[static_cast<std::size_t>(i)].name) == lower_ascii(name)) {
            return {false, k_clip_rename_failed};
        }
    }
    // A clip without a file is renamed in memory only. When the file rename fails, the entry keeps
    // its old name.
    if (!entry.file.empty()) {
        std::error_code ec;
        if (!rename_no_replace(clip_path(entry.file), clip_path(name), ec)) {
            return {false, std::string(k_clip_rename_failed) + "\n" + ec.message()};
        }
        entry.file = name;
    }
    entry.name = name;
    return {};
}

// Deletes the file first, and an error while deleting keeps the entry. A file that is already gone
// (remove returns false with no error) still lets the entry go.
clip_outcome clip_set::remove(int index) {
    if (index < 0 || index >= count()) return {false, k_clip_delete_failed};
    const clip_entry& entry = m_entries[static_cast<std::size_t>(index)];
    if (!entry.file.empty()) {
        const fs::path path = clip_path(entry.file);
        std::error_code ec;
        if (path.empty() || (!fs::remove(path, ec) && ec)) {
            return {false, std::string(k_clip_delete_failed) + (ec ? "\n" + ec.message() : std::string())};
        }
    }
    m_entries.erase(m_entries.begin() + index);
    return {};
}

// A stable sort on lower-cased ASCII names, so names that differ only in case keep their order.
// Bytes compare as unsigned, so in ascending order UTF-8 names follow ASCII ones.
void clip_set::sort(bool descending) {
    m_descending = descending;
    std::stable_sort(m_entries.begin(), m_entries.end(), [descending](const clip_entry& a, const clip_entry& b) {
        const std::string x = lower_ascii(a.name), y = lower_ascii(b.name);
        // Bytes compare as unsigned characters.
        const auto less = [](const std::string& p, const std::string& q) {
            return std::lexicographical_compare(p.begin(), p.end(), q.begin(), q.end(), [](char c, char d) {
                return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
            });
        };
        return descending ? less(y, x) : less(x, y);
    });
}

// `to` is an insertion point from 0 to count(), counted before the clip is taken out. For example,
// with 5 clips, move(1, 4) erases index 1, lowers `to` to 3 and inserts there, just before the
// clip that stood at 4, and returns 3. An invalid `from` is returned unchanged.
int clip_set::move(int from, int to) {
    if (from < 0 || from >= count()) return from;
    to = std::clamp(to, 0, count());
    if (to == from) return from;
    clip_entry entry = std::move(m_entries[static_cast<std::size_t>(from)]);
    m_entries.erase(m_entries.begin() + from);
    // Past its own place it ends just before the clip that stood at `to`.
    if (to > from) --to;
    m_entries.insert(m_entries.begin() + to, std::move(entry));
    return to;
}

// Writes each entry's file name where it has one, otherwise its clip name, one per line, replacing
// the list file whole.
qv::platform::file_write_result clip_set::save_list() const {
    const std::string where = folder();
    if (where.empty()) return {false, 0, k_clip_folder_missing};
    std::vector<std::string> names;
    for (const clip_entry& e : m_entries) names.push_back(e.file.empty() ? e.name : e.file);
    return qv::platform::replace_file(fs::path(where) / k_clip_list_file, clip_list_text(names));
}

std::vector<std::string> clip_folder_names() { return qv::platform::list_clip_folders(); }

// Refuses an empty or unacceptable name and anything already at the path, even a dangling link.
// Then it creates the folder with an empty list file in it.
clip_outcome create_clip_folder(std::string_view name) {
    if (name.empty()) return {false, k_folder_name_empty};
    if (!acceptable_clip_name(name)) return {false, k_folder_create_failed};
    const std::string root = clips_root();
    if (root.empty()) return {false, k_folder_create_failed};
    const fs::path path = fs::path(root) / std::string(name);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return {false, k_folder_exists};
    if (!fs::create_directory(path, ec) || ec) return {false, k_folder_create_failed};
    if (!qv::platform::replace_file(path / k_clip_list_file, {})) return {false, k_folder_create_failed};
    return {};
}

// Both names must pass acceptable_clip_name, so neither can point outside the clips root. A
// file_exists error from rename_no_replace is reported as k_folder_exists as well.
clip_outcome rename_clip_folder(std::string_view old_name, std::string_view new_name) {
    if (new_name.empty()) return {false, k_folder_name_empty};
    if (!acceptable_clip_name(old_name) || !acceptable_clip_name(new_name)) return {false, k_folder_rename_failed};
    const std::string root = clips_root();
    if (root.empty()) return {false, k_folder_rename_failed};
    const fs::path to = fs::path(root) / std::string(new_name);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return {false, k_folder_exists};
    if (!rename_no_replace(fs::path(root) / std::string(old_name), to, ec)) {
        return {false, ec == std::errc::file_exists ? k_folder_exists : k_folder_rename_failed};
    }
    return {};
}

// Removes only the files and links directly inside the folder, then the folder itself. A subfolder
// inside stops the delete, and what was already removed stays removed.
clip_outcome delete_clip_folder(std::string_view name) {
    if (!acceptable_clip_name(name)) return {false, k_folder_delete_failed};
    const std::string root = clips_root();
    if (root.empty()) return {false, k_folder_delete_failed};
    const fs::path path = fs::path(root) / std::string(name);
    std::error_code ec;
    // A link in place of the folder is not followed: only what lies inside the clips folder goes.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return {false, k_folder_delete_failed};
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code remove_error;
        // symlink_status makes a link to a folder count as a link, so it is removed rather than
        // followed.
        if (fs::is_directory(it->symlink_status(remove_error)) || !fs::remove(it->path(), remove_error) ||
            remove_error) {
            return {false, k_folder_delete_failed};
        }
    }
    // An error while iterating also fails the delete, before the folder itself is touched.
    if (ec || !fs::remove(path, ec) || ec) return {false, k_folder_delete_failed};
    return {};
}

// Replaces the receiver whole. get_clip_receiver returns a reference to the same static slot,
// which stays valid for the program's life.
void set_clip_receiver(clip_receiver receiver) { receiver_slot() = std::move(receiver); }
const clip_receiver& get_clip_receiver() { return receiver_slot(); }

}  // namespace qv::app
