// The recent-file list: the last files opened or saved under a name, the latest first, as the File
// menu and the Open button's list show them. It lives in the program's settings (normal and host
// mode each keep their own), one key per entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/settings.h"

namespace qv::app {

inline constexpr std::size_t k_recent_files_most = 4;
inline constexpr std::string_view k_recent_files_section = "Recent File List";
// The keys are "File1" to "File4".
inline constexpr std::string_view k_recent_file_key_prefix = "File";
// What the list shows while it is empty (disabled).
inline constexpr const char* k_recent_files_empty_text = "Recent File";

class recent_files {
public:
    // Reads the list from the settings; empty and repeated entries are dropped.
    explicit recent_files(qv::platform::profile_store& store);

    const std::vector<std::string>& paths() const { return m_paths; }
    // The path goes to the top (out of the place it had); the oldest beyond four drops out. The list
    // is written back at once, so that a crash loses none of it. Relative paths are made absolute.
    void add(std::string_view path);
    // A file that could not be opened any more leaves the list.
    void remove(std::string_view path);

    // A menu entry's text: "&1 " and the path for the first (its number is its key), the path's own
    // ampersands doubled so that none of them turns into a mnemonic.
    static std::string menu_text(std::size_t index, std::string_view path);

private:
    void store();

    qv::platform::profile_store& m_store;
    std::vector<std::string> m_paths;
};

}  // namespace qv::app
