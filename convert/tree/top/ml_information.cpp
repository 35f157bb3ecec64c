#include "convert/tree/top/ml_information.h"

#include "convert/tables/ml_table_version.h"
#include "convert/tables/ml_version_table.h"
#include "convert/tree/top/ml_line_string.h"

#include <charconv>

namespace {

constexpr int kVersionDigits = 3;
// Windows versions from this one on write their version text as "d.dd".
constexpr int kWindowsShortTextVersion = 372;

int NormalisedPlatform(int platform) { return platform == kMlPlatformMac ? kMlPlatformMac : kMlPlatformWindows; }

}  // namespace

bool CMlInformation::SetVersionText(int platform, const std::string& text) {
    platform_ = static_cast<std::int16_t>(NormalisedPlatform(platform));
    version_text_ = text;
    // The first three digits, each missing one a zero: read as they come rather than gathered into a text for
    // the library to read, every equation that is converted asking.
    int number = 0;
    int digits = 0;
    for (char c : text) {
        if (digits == kVersionDigits) break;
        if (c < '0' || c > '9') continue;
        number = number * 10 + (c - '0');
        ++digits;
    }
    for (; digits < kVersionDigits; ++digits) number *= 10;
    version_number_ = static_cast<std::int16_t>(number);
    return LookupVersion();
}

void CMlInformation::Reset() {
    platform_ = 0;
    version_text_.clear();
    version_number_ = 0;
    version_code_ = -1;
    version_name_.clear();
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
    // The block changes with the second on the clock: formulas converted one after another within it share the
    // block this thread wrote last.
    struct Written {
        std::time_t when = 0;
        std::int16_t platform = -1;
        std::string version_text;
        std::string text;
    };
    thread_local Written last;
    const std::time_t now = std::time(nullptr);
    if (last.platform == platform_ && last.when == now && last.version_text == version_text_) return last.text;
    std::tm local{};
    localtime_r(&now, &local);
    last.platform = -1;
    last.text = WriteInformation(local);
    last.when = now;
    last.version_text = version_text_;
    last.platform = platform_;
    return last.text;
}

std::string CMlInformation::WriteInformation(const std::tm& when) const {
    // "month, day, year, hh:mm:ss", as printf's "%d, %d, %d, %02d:%02d:%02d" writes it.
    std::string date;
    const auto add = [&date](int value, bool two_digits) {
        if (two_digits && value >= 0 && value < 10) date += '0';
        char digits[16];
        date.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    add(when.tm_mon + 1, false);
    date += ", ";
    add(when.tm_mday, false);
    date += ", ";
    add(when.tm_year + 1900, false);
    date += ", ";
    add(when.tm_hour, true);
    date += ':';
    add(when.tm_min, true);
    date += ':';
    add(when.tm_sec, true);
    const bool mac = platform_ == kMlPlatformMac;
    constexpr std::size_t kBlockBytes = 160;
    CMlLineString lines("\n");
    lines.Reserve(kBlockBytes);
    lines.AddLine("\\INFORMATION");
    lines.AddLine("{");
    std::string creator = mac ? "Quorvelix QVF converter Mac v" : "Quorvelix QVF converter Win v";
    creator += version_text_;
    lines.AddCommand("\\CREATOR", creator);
    lines.AddCommand("\\DATE", date);
    if (mac) lines.AddCommand("\\WINLOC", "100,100,600,800");
    lines.AddCommand("\\EXPLAIN", "");
    lines.AddLine("}");
    return lines.TakeText();
}
