#include "convert/tree/top/ml_information.h"

#include "convert/tables/ml_table_version.h"
#include "convert/tables/ml_version_table.h"
#include "convert/tree/top/ml_line_string.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kVersionDigits = 3;
// Windows versions from this one on write their version text as "d.dd".
constexpr int kWindowsShortTextVersion = 372;

int NormalisedPlatform(int platform) { return platform == kMlPlatformMac ? kMlPlatformMac : kMlPlatformWindows; }

}  // namespace

bool CMlInformation::SetVersionText(int platform, const std::string& text) {
    platform_ = static_cast<std::int16_t>(NormalisedPlatform(platform));
    version_text_ = text;
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9' && digits.size() < kVersionDigits) digits += c;
    }
    digits.resize(kVersionDigits, '0');
    version_number_ = static_cast<std::int16_t>(std::atoi(digits.c_str()));
    return LookupVersion();
}

bool CMlInformation::SetVersionNumber(int platform, int number) {
    platform_ = static_cast<std::int16_t>(NormalisedPlatform(platform));
    version_number_ = static_cast<std::int16_t>(number);
    const std::string digits = std::to_string(version_number_);
    const auto part = [&digits](std::size_t at, std::size_t count) {
        return at < digits.size() ? digits.substr(at, count) : std::string();
    };
    if (platform_ == kMlPlatformWindows && version_number_ < kWindowsShortTextVersion)
        version_text_ = part(0, 1) + "." + part(1, 1) + "." + part(2, 1);
    else
        version_text_ = part(0, 1) + "." + part(1, 2);
    return LookupVersion();
}

bool CMlInformation::LookupVersion() {
    version_code_ = -1;
    version_name_.clear();
    if (const CMlVersionRow* row = cml_find_version(platform_, version_number_)) {
        version_code_ = row->code;
        version_name_ = row->text;
    }
    return version_code_ != -1;
}

std::string CMlInformation::WriteInformation() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return WriteInformation(local);
}

std::string CMlInformation::WriteInformation(const std::tm& when) const {
    char date[64];
    std::snprintf(date, sizeof date, "%d, %d, %d, %02d:%02d:%02d", when.tm_mon + 1, when.tm_mday, when.tm_year + 1900,
                  when.tm_hour, when.tm_min, when.tm_sec);
    const bool mac = platform_ == kMlPlatformMac;
    CMlLineString lines("\n");
    lines.AddLine("\\INFORMATION");
    lines.AddLine("{");
    lines.AddCommand("\\CREATOR",
                     std::string("Quorvelix QVF converter ") + (mac ? "Mac" : "Win") + " v" + version_text_);
    lines.AddCommand("\\DATE", date);
    if (mac) lines.AddCommand("\\WINLOC", "100,100,600,800");
    lines.AddCommand("\\EXPLAIN", "");
    lines.AddLine("}");
    return lines.GetText();
}
