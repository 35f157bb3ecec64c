/*
 * Finds and creates the per-user folders under the XDG data location, and supplies small date,
 * rounding, code-page and text helpers. Every folder lookup goes through get_user_data_folder. It
 * takes the base set by set_user_data_base_folder, or else one read from the environment, appends
 * k_user_data_folder_name and creates the folder. Sub-folders are then made inside it by
 * ensure_folder. The override and the once-only failure flag share one mutex-guarded state, so any
 * thread can switch the base or report a failure.
 */
#include "platform/system/system.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <system_error>

#include "platform/ui_services/ui_services.h"

namespace qv::platform {

namespace {

// Shared by set_user_data_base_folder and get_user_data_folder. An empty base_override means the
// environment decides, and message_shown limits the failure message to one per base.
struct user_data_state {
    std::mutex mutex;
    std::filesystem::path base_override;
    bool message_shown = false;
};

user_data_state& state() {
    static user_data_state s;
    return s;
}

bool is_absolute_text(const char* text) { return text != nullptr && text[0] == '/'; }

// Adds the '/' only when missing: "/a/b" becomes "/a/b/" while "/a/b/" is returned as is, so
// callers can append a file name directly.
std::string as_folder_text(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text.push_back('/');
    return text;
}

// A folder counts when it exists as a directory; otherwise it is created (with its parents).
bool ensure_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    // The return value of create_directories is not consulted; the is_directory test after it
    // decides. So a folder made meanwhile by another process still counts, while a path that
    // exists as a plain file does not.
    std::filesystem::create_directories(folder, ec);
    return !ec && std::filesystem::is_directory(folder, ec);
}

// Windows-1252 assignments of 0x80-0x9F; 0 where the code page defines nothing.
constexpr std::array<std::uint16_t, 32> k_c1_map = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
constexpr int k_c1_first = 0x80;
constexpr int k_c1_last = 0x9F;

int lower_ascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

}  // namespace

// XDG_DATA_HOME wins over HOME. Taking the lookup as a parameter lets tests supply their own
// environment instead of the process's.
std::optional<std::filesystem::path> user_data_base_folder(const system_environment& getenv) {
    const char* data_home = getenv("XDG_DATA_HOME");
    if (is_absolute_text(data_home)) return std::filesystem::path(data_home);
    const char* home = getenv("HOME");
    if (is_absolute_text(home)) return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

// Clearing message_shown means a failure under the new base shows the message again, even if one
// was already shown for the previous base.
void set_user_data_base_folder(const std::filesystem::path& base) {
    std::lock_guard lock(state().mutex);
    state().base_override = base;
    state().message_shown = false;
}

bool get_user_data_folder(std::string& out) {
    out.clear();
    std::optional<std::filesystem::path> base;
    {
        std::lock_guard lock(state().mutex);
        if (!state().base_override.empty()) base = state().base_override;
    }
    // When neither the override nor the environment gives a base, no folder is tried and the
    // failure path below is taken.
    if (!base) base = user_data_base_folder([](const char* name) { return std::getenv(name); });
    if (base) {
        const std::filesystem::path folder = *base / std::string(k_user_data_folder_name);
        if (ensure_folder(folder)) {
            out = as_folder_text(folder);
            return true;
        }
    }
    bool show = false;
    {
        // Reading and setting the flag in one locked step lets only the first failing caller show
        // the message, even when several fail at once.
        std::lock_guard lock(state().mutex);
        show = !state().message_shown;
        state().message_shown = true;
    }
    // The message box is shown after the lock is released, so a modal box does not block other
    // threads that ask for folders.
    if (show) message_box(std::string(k_user_data_folder_message), std::string(), message_buttons::ok);
    return false;
}

bool get_stylesets_folder(std::string& out, std::string_view user_folder) {
    out.clear();
    constexpr std::size_t k_shortest_user_folder = 3;  // "C:" and the like are not a folder
    if (user_folder.size() >= k_shortest_user_folder) {
        std::error_code ec;
        const std::filesystem::path chosen{std::string(user_folder)};
        // An existing user folder is accepted but never created. Only the fallback below creates
        // StyleSets inside the user-data folder.
        if (std::filesystem::is_directory(chosen, ec)) {
            out = as_folder_text(chosen);
            return true;
        }
    }
    std::string data;
    if (!get_user_data_folder(data)) return false;
    const std::filesystem::path folder = std::filesystem::path(data) / std::string(k_stylesets_folder_name);
    if (!ensure_folder(folder)) return false;
    out = as_folder_text(folder);
    return true;
}

namespace {

// A folder inside the user-data folder, made when missing.
bool get_data_subfolder(std::string& out, const std::filesystem::path& relative) {
    out.clear();
    std::string data;
    if (!get_user_data_folder(data)) return false;
    const std::filesystem::path folder = std::filesystem::path(data) / relative;
    if (!ensure_folder(folder)) return false;
    out = as_folder_text(folder);
    return true;
}

// Keeps a clip name to one level under Clips: "." and ".." would point at Clips itself or its
// parent, and a '/' or a NUL byte would change the path. For example, "a/b" or ".." gives false
// with out empty, and the filesystem is never touched.
bool is_single_folder_name(std::string_view name) {
    return name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

bool get_clips_folder(std::string& out, std::string_view name) {
    out.clear();
    if (name.empty()) return get_data_subfolder(out, std::string(k_clips_folder_name));
    if (!is_single_folder_name(name)) return false;
    return get_data_subfolder(out, std::filesystem::path(std::string(k_clips_folder_name)) / std::string(name));
}

bool get_color_folder(std::string& out) { return get_data_subfolder(out, std::string(k_color_folder_name)); }
bool get_temporary_folder(std::string& out) { return get_data_subfolder(out, std::string(k_temporary_folder_name)); }
bool get_autorecovery_folder(std::string& out) {
    return get_data_subfolder(out, std::string(k_autorecovery_folder_name));
}

std::vector<std::string> list_clip_folders() {
    std::vector<std::string> names;
    std::string clips;
    if (!get_clips_folder(clips)) return names;
    std::error_code ec;
    // An error while opening or advancing the iterator ends the loop quietly and keeps the names
    // found so far. Plain files are skipped by the is_directory test.
    for (std::filesystem::directory_iterator it(clips, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    }
    return names;
}

std::string user_documents_folder(const system_environment& getenv) {
    const char* documents = getenv("XDG_DOCUMENTS_DIR");
    if (is_absolute_text(documents)) return documents;
    const char* home = getenv("HOME");
    if (is_absolute_text(home)) return (std::filesystem::path(home) / "Documents").string();
    return {};
}

std::string user_documents_folder() {
    return user_documents_folder([](const char* name) { return std::getenv(name); });
}

std::string format_date_mdy(const std::tm& local) {
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900. snprintf cuts the text
    // to fit the 64-byte buffer.
    std::snprintf(text, sizeof text, "%d, %d, %4d, %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string format_date_at(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return format_date_mdy(local);
}

std::string format_current_date() { return format_date_at(std::time(nullptr)); }

int trunc_to_int(double v) {
    // NaN is tested first because every comparison with NaN is false, so it would otherwise reach
    // the cast. For example, 3e9 returns INT_MAX and -3e9 returns INT_MIN.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);  // truncates toward zero
}

// Worked: 1.5 becomes 2.0 and so 2, while 1.4 becomes 1.9 and so 1. The float is widened to double
// before the addition.
int round_to_int(float x) { return trunc_to_int(static_cast<double>(x) + 0.5); }

int map_c1_char(int code) {
    // Codes outside 0x80-0x9F pass through. Inside, the offset from k_c1_first is the table slot,
    // so 0x85 reads slot 5.
    if (code < k_c1_first || code > k_c1_last) return code;
    return k_c1_map[static_cast<std::size_t>(code - k_c1_first)];
}

int unmap_c1_char(int value) {
    // Values below 0x80 and 0xA0-0xFF return before the search. The search then runs over the 32
    // slots, skips the zero entries and turns slot i into 0x80 + i.
    if (value < 0x80 || (value >= 0xA0 && value <= 0xFF)) return value;
    for (std::size_t i = 0; i < k_c1_map.size(); ++i) {
        if (k_c1_map[i] != 0 && k_c1_map[i] == value) return k_c1_first + static_cast<int>(i);
    }
    return value;
}

namespace {

// Unicode values of the Mac OS Roman codes 128-255.
constexpr std::array<std::uint16_t, 128> k_mac_roman_high = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

int latin1_to_mac_roman(int unicode) {
    // Below 0x80 the code is shared with ASCII. Anything else, including a negative value, is
    // found by a linear search of the table, where slot i gives code 0x80 + i.
    if (unicode >= 0 && unicode < 0x80) return unicode;
    for (std::size_t i = 0; i < k_mac_roman_high.size(); ++i) {
        if (k_mac_roman_high[i] == unicode) return 0x80 + static_cast<int>(i);
    }
    return 0;
}

std::string format_decimal(double value, int decimals) {
    if (value == 0.0 || std::isnan(value)) return "0";
    std::string out;
    const bool negative = value < 0;
    if (negative) {
        out.push_back('-');
        value = -value;
    }
    decimals = std::clamp(decimals, 0, 15);
    double whole = std::trunc(value);
    // The added 0.55 of the last decimal does the rounding. For 2.345 with 2 decimals, fraction is
    // 0.345 + 0.0055 = 0.3505, whose digits give "2.35".
    double fraction = value - whole + 0.55 / std::pow(10.0, decimals);
    // Carry into the whole part: 1.996 with 2 decimals gives fraction 1.0015, so whole becomes 2
    // and fraction 0.0015. Its "00" digits are trimmed later, leaving "2".
    if (fraction >= 1.0) {
        fraction -= 1.0;
        whole += 1.0;
    }
    // A negative value below 1 gets no leading 0: -0.25 with 2 decimals writes "-" here and ".25"
    // below, while 0.25 gives "0.25".
    if (whole != 0.0 || !negative) {
        char text[400];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, whole, std::chars_format::fixed, 0);
        out.append(ec == std::errc() ? std::string_view(text, end - text) : std::string_view("0"));
    }
    if (decimals != 0 && fraction != 0.0) {
        out.push_back('.');
        for (int i = 0; i < decimals; ++i) {
            fraction *= 10.0;
            const int digit = std::clamp(static_cast<int>(fraction), 0, 9);
            out.push_back(static_cast<char>('0' + digit));
            fraction -= digit;
        }
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

int compare_nocase(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    // The loop stops at the first difference or at a shared terminator. A shorter text sorts first
    // because its 0 is below any other byte, so "ab" comes before "abc".
    for (std::size_t i = 0;; ++i) {
        const int ca = lower_ascii(static_cast<unsigned char>(a[i]));
        const int cb = lower_ascii(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

}  // namespace qv::platform
