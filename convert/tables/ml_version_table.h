// The QVF version each target version writes, and the default fonts of the East Asian locales.
#pragma once

#include <string>

#include "convert/tables/ml_table_rows.h"

// The last row whose threshold is not above the version; nullptr below the first threshold.
const CMlVersionRow* cml_find_version(int platform, int version);
// The default font of a locale (exact, case-sensitive names); empty when the locale has none.
std::string cml_locale_windows_font(const std::string& locale);
std::string cml_locale_mac_font(const std::string& locale);
