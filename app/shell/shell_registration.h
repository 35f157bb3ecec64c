// Opening equation files from the desktop: a desktop entry for the editor, a shared-mime-info type
// for each native file type (.qvf, .qvc, .qvs) and an icon, written into the user's XDG data folder
// and made the default handler of those types. The files themselves are the program's resources
// (installed system-wide by the build's install step); this writes the per-user copies, with the
// running program's path as the command.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

inline constexpr std::string_view k_desktop_file_name = "quorvelix-editor.desktop";
inline constexpr std::string_view k_mime_file_name = "quorvelix.xml";
inline constexpr std::string_view k_icon_file_name = "quorvelix-editor.svg";
// The MIME type of each native file type, in the order of the desktop entry.
inline constexpr std::string_view k_native_mime_types[] = {"application/x-quorvelix-qvf", "application/x-quorvelix-qvc",
                                                           "application/x-quorvelix-qvs"};

struct desktop_files {
    std::string desktop_entry;  // its Exec line names the program without a path
    std::string mime_types;
    std::string icon;
};

// Runs a program with arguments, never through a shell; answers whether it ran and succeeded.
using program_runner = std::function<bool(const std::vector<std::string>& argv)>;
bool run_program(const std::vector<std::string>& argv);

// The user's XDG data folder ($XDG_DATA_HOME when absolute, else $HOME/.local/share).
using registration_environment = std::function<const char*(const char*)>;
std::optional<std::filesystem::path> xdg_data_home(const registration_environment& getenv);

// The desktop entry with its Exec line running `program` (quoted as the desktop entry format asks).
std::string desktop_entry_for(std::string_view entry, const std::filesystem::path& program);

struct registration_result {
    bool ok = false;
    std::vector<std::string> written;  // the files written
    std::string error;                 // why nothing or not everything was registered
};

// Writes the three files under `data_home` (applications/, mime/packages/,
// icons/hicolor/scalable/apps/), each replaced whole, then updates the MIME and desktop databases
// and makes the editor the default of its types through the desktop's own tools. A tool that is
// missing or fails is reported, the files stay.
registration_result register_shell_types(const desktop_files& files, const std::filesystem::path& program,
                                         const std::filesystem::path& data_home,
                                         const program_runner& run = run_program);

}  // namespace qv::app
