/*
 * Answers version and locale-font questions by linear scans of the per-platform rows from
 * ml_table_data.cpp, with platform 1 meaning Mac and anything else Windows.
 */
#include "convert/tables/ml_version_table.h"

#include "convert/tables/ml_table_version.h"

namespace {

std::string locale_font(int platform, const std::string& locale) {
    for (const CMlLocaleFontRow& row : cml_locale_font_table(platform))
        if (locale == row.locale) return row.font;
    // Empty, not "?": the readers take any non-empty answer as the default font.
    return {};
}

}  // namespace

// Keeps overwriting found, so the last qualifying row wins: thresholds 100 and 200 give the 100
// row for version 150 and the 200 row for 250.
const CMlVersionRow* cml_find_version(int platform, int version) {
    const CMlVersionRow* found = nullptr;
    for (const CMlVersionRow& row : cml_version_table(platform))
        if (row.threshold <= version) found = &row;
    return found;
}

std::string cml_locale_windows_font(const std::string& locale) { return locale_font(kMlPlatformWindows, locale); }
std::string cml_locale_mac_font(const std::string& locale) { return locale_font(kMlPlatformMac, locale); }
