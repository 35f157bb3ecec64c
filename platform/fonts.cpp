/*
 * Small helpers shared by the font code: face-name truncation, mapping of 8-bit Windows-1252 codes
 * to Unicode, and the choice of the folder of the program's own fonts, from which the process-wide
 * font service is made once.
 */
#include "platform/fonts.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace qv::platform {

namespace {

// Windows-1252 codes 0x80-0x9F; the unassigned codes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their value.
constexpr std::uint8_t cp1252_special_first = 0x80;
constexpr std::array<char32_t, 32> cp1252_specials = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

#ifndef QV_FONT_DIR_DEFAULT
#define QV_FONT_DIR_DEFAULT ""
#endif

// Guards chosen_font_dir, which set_font_dir writes and font_dir reads.
std::mutex font_dir_mutex;
std::filesystem::path chosen_font_dir;

// The folder of the running executable, read through the Linux /proc link; empty when the link
// cannot be read.
std::filesystem::path program_folder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

}  // namespace

std::string cut_face_name(std::string_view name) {
    return std::string(name.substr(0, max_face_name_bytes));
}

// Only codes in the 0x80-0x9F block are looked up, by their offset from its start; every other
// code is its own Unicode value.
char32_t cp1252_to_unicode(std::uint8_t code) {
    if (code >= cp1252_special_first && code < cp1252_special_first + cp1252_specials.size())
        return cp1252_specials[code - cp1252_special_first];
    return code;
}

void set_font_dir(const std::filesystem::path& dir) {
    std::lock_guard lock(font_dir_mutex);
    chosen_font_dir = dir;
}

// The first of: the folder given to set_font_dir, a non-empty QV_FONT_DIR variable, a fonts folder
// beside the executable, then the build's default. The lock is dropped before the environment and
// file system checks.
std::filesystem::path font_dir() {
    {
        std::lock_guard lock(font_dir_mutex);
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

std::shared_ptr<font_service> system_font_service() {
    // Made on the first call, with the folder font_dir gives at that moment; a later set_font_dir
    // does not change this service.
    static std::shared_ptr<font_service> service = make_system_font_service(font_dir());
    return service;
}

}  // namespace qv::platform
