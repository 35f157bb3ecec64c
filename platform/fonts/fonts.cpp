/*
 * Decides which folder the product's fonts are read from and holds the one process-wide font
 * service made over it. A folder passed to set_font_dir is kept under a mutex and wins; otherwise
 * font_dir falls back in turn to the environment, a "fonts" folder beside the program, then the
 * build's default. Also holds the face-name cut and the base family-kind listing.
 */
#include "platform/fonts/fonts.h"

#include "platform/system/system.h"

#include <unistd.h>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace qv::platform {

namespace {

#ifndef QV_FONT_DIR_DEFAULT
#define QV_FONT_DIR_DEFAULT ""
#endif

// Guards chosen_font_dir, which set_font_dir writes and font_dir reads, possibly from different
// threads.
std::mutex font_dir_mutex;
std::filesystem::path chosen_font_dir;

std::filesystem::path program_folder() {
    std::error_code ec;
    // On Linux this link names the running executable; when it cannot be read the empty result
    // makes font_dir skip the beside-the-program folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

}  // namespace

std::string cut_face_name(std::string_view name) {
    // The face name is a C string of at most 31 bytes: a 0 byte ends it early.
    name = name.substr(0, max_face_name_bytes);
    return std::string(name.substr(0, name.find('\0')));
}

char32_t cp1252_to_unicode(std::uint8_t code) {
    // The five codes the code page leaves unassigned keep their own value.
    const int mapped = map_c1_char(code);
    return static_cast<char32_t>(mapped != 0 ? mapped : code);
}

void set_font_dir(const std::filesystem::path& dir) {
    std::lock_guard lock(font_dir_mutex);
    chosen_font_dir = dir;
}

std::filesystem::path font_dir() {
    {
        std::lock_guard lock(font_dir_mutex);
        // The block ends the lock here, so the environment and file-system checks below run
        // unlocked.
        if (!chosen_font_dir.empty()) return chosen_font_dir;
    }
    if (const char* env = std::getenv("QV_FONT_DIR"); env && *env) return env;
    std::error_code ec;
    if (auto beside = program_folder(); !beside.empty()) {
        auto dir = beside / "fonts";
        if (std::filesystem::is_directory(dir, ec)) return dir;
    }
    return QV_FONT_DIR_DEFAULT;
}

std::vector<font_service::installed_family> font_service::installed_family_kinds() {
    std::vector<installed_family> out;
    // Every family is marked TrueType; the names are moved out of the temporary list.
    for (std::string& name : installed_families()) out.push_back({std::move(name), family_kind::truetype});
    return out;
}

std::shared_ptr<font_service> system_font_service() {
    // Built once, on the first call, from the font_dir() of that moment; a later set_font_dir does
    // not change this service.
    static std::shared_ptr<font_service> service = make_system_font_service(font_dir());
    return service;
}

}  // namespace qv::platform
