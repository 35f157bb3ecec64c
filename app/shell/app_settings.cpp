/*
 * Reads the application's settings from the store after loading the program's own values, and
 * keeps the time of the last update check as text in local time. That text is parsed by a small
 * scanner of signed decimal numbers and separator characters, range-checked, and turned into a
 * time by mktime. A text that fails any step gives way to the current time. Whether a check is due
 * compares that time plus the interval with now.
 */
#include "app/shell/app_settings.h"

#include <cstdio>

#include "app/program_settings.h"

namespace qv::app {

namespace {

using qv::platform::k_section_settings;

constexpr std::time_t k_seconds_per_day = 24 * 60 * 60;

// Reads a decimal number (optional sign) after optional blanks, as the scan of the stored text does.
bool scan_int(std::string_view text, std::size_t& pos, int& out) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    long value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // More than nine digits is refused, so value never exceeds 999999999 and fits an int; a
        // sign with no digits after it is refused too.
        if (++digits > 9) return false;
        value = value * 10 + (text[pos++] - '0');
    }
    if (digits == 0) return false;
    out = static_cast<int>(negative ? -value : value);
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::time_t> parse_last_check_update(std::string_view text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::size_t pos = 0;
    // The blank between year and hour is taken by scan_int's own blank skipping, and anything
    // after the seconds is ignored.
    if (!scan_int(text, pos, month) || !expect(text, pos, '/') || !scan_int(text, pos, day) ||
        !expect(text, pos, '/') || !scan_int(text, pos, year) || !scan_int(text, pos, hour) ||
        !expect(text, pos, ':') || !scan_int(text, pos, minute) || !expect(text, pos, ':') ||
        !scan_int(text, pos, second)) {
        return std::nullopt;
    }
    // The time type of the stored value covers 1970 to 3000; outside it there is no valid time.
    if (year < 1970 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // the system decides daylight saving
    const std::time_t when = std::mktime(&tm);
    // mktime answers -1 for a time it cannot represent.
    if (when == static_cast<std::time_t>(-1)) return std::nullopt;
    return when;
}

std::string format_last_check_update(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char text[64];
    // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
    const std::size_t n = std::strftime(text, sizeof text, k_last_check_update_format, &tm);
    return std::string(text, n);
}

int palette_scale_or_default(int percent) { return percent == 150 || percent == 200 ? percent : 100; }

application_settings load_application_settings(qv::platform::profile_store& store, ceqn_program_values& values,
                                               std::time_t now) {
    application_settings s;
    load_program_settings(store, values);
    // A stored scale such as 125 is read as 100.
    s.palette_icon_list = palette_scale_or_default(store.get_int(k_section_settings, "PaletteIconList", 100));
    s.palette_icon_win = palette_scale_or_default(store.get_int(k_section_settings, "PaletteIconWin", 100));
    s.auto_check_update = store.get_int(k_section_settings, "AutoCheckUpdate2", 1);
    s.auto_save_when_suspended = store.get_int(k_section_settings, "AutoSaveWhenSuspended", 0);
    const std::string last = store.get_string(k_section_settings, k_last_check_update_key, "");
    // With no valid stored time the last check counts as now, so the first automatic check comes a
    // full interval later.
    s.last_check_update = parse_last_check_update(last).value_or(now);
    s.check_auto_recover = store.get_int(k_section_settings, "CheckAutoRecover2", 0);
    s.startup = store.get_int(k_section_settings, "StartUp", 0);
    return s;
}

bool update_check_due(const application_settings& settings, std::time_t now) {
    // Due once the stored time plus 30 × 86400 = 2592000 seconds is at or before now; only the
    // value 1 turns the check on.
    return settings.auto_check_update == 1 &&
           settings.last_check_update + k_update_interval_days * k_seconds_per_day <= now;
}

}  // namespace qv::app
