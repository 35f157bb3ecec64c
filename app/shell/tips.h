// The tip of the day without its window: the tips come one at a time from "tips.txt" in the
// style-set folder, and each showing goes on where the last one stopped ("FilePos"); when the file
// changes ("TimeStamp") the tips start again from its top. A line that begins with a blank, a tab,
// a line end or ';' is no tip.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

namespace qv::app {

inline constexpr const char* k_tips_file = "tips.txt";
inline constexpr const char* k_tips_not_found = "Tips file not found in the [Quorvelix User Data v7] directory.";
inline constexpr const char* k_tips_trouble = "Trouble reading the tips file";
inline constexpr const char* k_tips_heading = "Did you know...";
inline constexpr std::string_view k_tips_startup_key = "StartUp";
inline constexpr std::string_view k_tips_position_key = "FilePos";
inline constexpr std::string_view k_tips_stamp_key = "TimeStamp";
// The longest line read at once; a longer one goes on as the next line.
inline constexpr int k_tips_line_bytes = 999;

// Whether the tips are shown at start-up ("StartUp" 0).
bool tips_at_startup(qv::platform::profile_store& store);
// The program's own tips, written into `folder` as "tips.txt" when it holds none; false when it
// could not be written.
bool install_default_tips(const std::filesystem::path& folder);

class tips_reader {
public:
    // Opens the file and reads the first tip to show.
    tips_reader(qv::platform::profile_store& store, const std::filesystem::path& file);
    // Stores where the next showing goes on.
    ~tips_reader();
    tips_reader(const tips_reader&) = delete;
    tips_reader& operator=(const tips_reader&) = delete;

    bool file_open() const { return m_file != nullptr; }
    // The tip to show (with its line end), or the not-found text.
    const std::string& tip() const { return m_tip; }
    // "Trouble reading the tips file" when the file could not be positioned; shown once.
    const std::string& trouble() const { return m_trouble; }
    void next();

    bool show_at_startup() const { return m_show_at_startup; }
    // Close: the check box's state becomes "StartUp".
    void close(bool show_at_startup);

private:
    qv::platform::profile_store& m_store;
    std::FILE* m_file = nullptr;
    std::string m_tip;
    std::string m_trouble;
    bool m_show_at_startup = true;
};

}  // namespace qv::app
