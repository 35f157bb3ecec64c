/*
 * Installs the per-user desktop integration. register_shell_types writes three files under an XDG
 * data folder: the desktop entry (its Exec line rewritten by desktop_entry_for), the MIME package
 * and the icon. Only then does it run the desktop's update and default-handler tools through a
 * program_runner, since those tools read the files just written. xdg_data_home picks the folder
 * from the environment, and run_program is the default runner, spawning each tool directly and
 * waiting for it.
 */
#include "app/shell/shell_registration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/system/replace_file.h"

extern char** environ;

namespace qv::app {

namespace {

namespace fs = std::filesystem;

// Replaces a file whole: written beside it, then renamed over it.
bool write_file(const fs::path& path, std::string_view text, std::string& error) {
    std::error_code ec;
    // An existing folder is no error; only a folder that cannot be made stops the write, before
    // anything is replaced.
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    const qv::platform::file_write_result written = qv::platform::replace_file(path, text);
    if (!written) error = written.message;
    return written.ok;
}

// A desktop entry's Exec argument: quoted when it holds anything but plain characters, with the
// characters the format reserves escaped, and '%' doubled so that it is no field code.
std::string exec_argument(const std::string& path) {
    // An empty path starts as not plain, so it comes out as a quoted empty string rather than as
    // nothing.
    bool plain = !path.empty();
    for (char c : path) {
        const bool ordinary = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                              c == '.' || c == '-' || c == '_' || c == '+';
        plain = plain && ordinary;
    }
    if (plain) return path;
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += "\\\\";  // a backslash for the quoting, escaped once more for the string value
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

bool run_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's standard output goes to /dev/null so it does not mix into the program's own;
    // standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The tool is looked up on PATH; a missing tool either makes this call fail or makes the child
    // exit nonzero, and both give false.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A tool killed by a signal, or exiting with any code but 0, counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<fs::path> xdg_data_home(const registration_environment& getenv) {
    // Only absolute values count: a relative XDG_DATA_HOME gives way to HOME, and a relative HOME
    // gives no folder at all.
    if (const char* data = getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') return fs::path(data);
    if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share";
    }
    return std::nullopt;
}

std::string desktop_entry_for(std::string_view entry, const fs::path& program) {
    std::string out;
    std::size_t pos = 0;
    while (pos < entry.size()) {
        std::size_t end = entry.find('\n', pos);
        if (end == std::string_view::npos) end = entry.size();
        const std::string_view line = entry.substr(pos, end - pos);
        // Every line starting with Exec= is replaced, in any group, and " %f" is appended so that
        // the desktop passes one file; all other lines are copied untouched.
        if (line.substr(0, 5) == "Exec=") {
            out += "Exec=" + exec_argument(program.string()) + " %f";
        } else {
            out += line;
        }
        // The line end is put back only where the input had one, so a final newline is kept and
        // none is added.
        if (end < entry.size()) out += '\n';
        pos = end + 1;
    }
    return out;
}

registration_result register_shell_types(const desktop_files& files, const fs::path& program, const fs::path& data_home,
                                         const program_runner& run) {
    registration_result result;
    const fs::path applications = data_home / "applications";
    const fs::path mime = data_home / "mime";
    const struct {
        fs::path path;
        std::string text;
    } outputs[] = {
        {applications / k_desktop_file_name, desktop_entry_for(files.desktop_entry, program)},
        {mime / "packages" / k_mime_file_name, files.mime_types},
        {data_home / "icons" / "hicolor" / "scalable" / "apps" / k_icon_file_name, files.icon},
    };
    // The files are written in order, and the first failure returns at once with ok false;
    // `written` then lists only the files written before it.
    for (const auto& o : outputs) {
        if (!write_file(o.path, o.text, result.error)) return result;
        result.written.push_back(o.path.string());
    }
    std::vector<std::string> failed;
    if (!run({"update-mime-database", mime.string()})) failed.push_back("update-mime-database");
    // The desktop database only speeds up look-ups; without it the entry is still found.
    run({"update-desktop-database", applications.string()});
    std::vector<std::string> xdg = {"xdg-mime", "default", std::string(k_desktop_file_name)};
    for (auto type : k_native_mime_types) xdg.emplace_back(type);
    if (!run(xdg)) failed.push_back("xdg-mime");
    if (!failed.empty()) {
        result.error = "the files are written, but ";
        // The failed tools are joined with "and", as in "the files are written, but
        // update-mime-database and xdg-mime did not run"; ok stays false even though every file is
        // in place.
        for (std::size_t i = 0; i < failed.size(); ++i) result.error += (i != 0 ? " and " : "") + failed[i];
        result.error += " did not run";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace qv::app
