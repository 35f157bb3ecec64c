// The Help menu's pages: our own HTML, compiled into the program from resources/help and written
// into the "Help" folder of the user-data folder, from where the desktop's browser opens them as
// local files; nothing is fetched from the network. The shortcut keys page lists the keymap as it
// stands, so that it names the keys the editor has.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace qv::app {

inline constexpr const char* k_help_folder_name = "Help";

struct help_page {
    int id;             // the menu command
    const char* label;  // the menu text
    const char* file;   // the page's file name in the help folder
};
inline constexpr int k_help_home_page = 32840, k_help_shortcut_keys = 32841, k_help_report_bug = 32842,
                     k_help_ask_question = 32843;
// The pages in the Help menu's order.
std::span<const help_page> help_pages();
const help_page* find_help_page(int id);

// The text of a page as it is written (the shortcut keys page with the keymap's table filled in);
// empty for an unknown id.
std::string help_page_text(int id);

// Writes every page into `folder` (created when missing; the pages link to each other), each
// replaced whole. The path of the page `id`; empty with `error` set when a page could not be
// written or the id is unknown.
std::filesystem::path write_help_pages(const std::filesystem::path& folder, int id, std::string& error);

}  // namespace qv::app
