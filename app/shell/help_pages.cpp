/*
 * Supplies the Help menu's pages: their ids, menu texts and file names, and the texts shipped with
 * the program. help_page_text returns a page's shipped text. For the shortcut keys page, it first
 * replaces the marker with an HTML table built from the keymap and the command table.
 * write_help_pages writes every page into a folder and returns the path of the one asked for.
 */
#include "app/shell/help_pages.h"

#include <map>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/commands/command_map.h"
#include "app/commands/keymap.h"
#include "platform/system/replace_file.h"

// Declared at global scope, outside qv::app; shipped_text chooses among them by page id.
std::string_view qv_help_home_text();
std::string_view qv_help_shortcut_keys_text();
std::string_view qv_help_report_bug_text();
std::string_view qv_help_ask_question_text();

namespace qv::app {

namespace {

constexpr help_page k_help_pages[] = {
    {k_help_home_page, "Quorvelix &HomePage", "index.html"},
    {k_help_shortcut_keys, "Quorvelix &Shortcut Keys", "shortcut-keys.html"},
    {k_help_report_bug, "Report a &Bug...", "report-a-bug.html"},
    {k_help_ask_question, "Ask a &Question", "ask-a-question.html"},
};

// Where the shortcut keys page takes the keymap's table.
constexpr std::string_view k_keys_marker = "<!-- keys -->";

std::string_view shipped_text(int id) {
    switch (id) {
        case k_help_home_page:
            return qv_help_home_text();
        case k_help_shortcut_keys:
            return qv_help_shortcut_keys_text();
        case k_help_report_bug:
            return qv_help_report_bug_text();
        case k_help_ask_question:
            return qv_help_ask_question_text();
        default:
            // An unknown id gives an empty text, which help_page_text returns unchanged.
            return {};
    }
}

// Escapes the four characters that would break the markup; every other byte passes through.
std::string html_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A command's menu text as a person reads it: no mnemonic marks, no chord, no dots.
std::string command_name(const command_entry& entry) {
    std::string name;
    // Stops at a tab, where the chord follows the menu text. "&&" yields one '&' and a lone '&' is
    // dropped, so "Save &As...\tCtrl+S" gives "Save As".
    for (const char* p = entry.text; *p != '\0' && *p != '\t'; ++p) {
        if (*p == '&') {
            if (p[1] == '&') name += *++p;
            continue;
        }
        name += *p;
    }
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

// One row per command, in the keymap's order, with every chord that runs it.
std::string keymap_table() {
    std::vector<int> order;
    std::map<int, std::vector<std::string>> chords;
    for (const key_binding& b : keymap()) {
        const std::string text = chord_text(b.chord);
        // Bindings whose chord has no text are skipped, so a command with only such bindings gets
        // no row.
        if (text.empty()) continue;
        auto [it, first] = chords.try_emplace(b.command);
        // order records each command at its first binding, so rows follow the keymap while the map
        // gathers every chord of a command.
        if (first) order.push_back(b.command);
        it->second.push_back(text);
    }
    std::string table = "<table>\n<tr><th>Command</th><th>Keys</th></tr>\n";
    for (const int command : order) {
        const command_entry* entry = find_command(command);
        // A command the command table does not know gets no row.
        if (entry == nullptr) continue;
        table += "<tr><td>" + html_escaped(command_name(*entry)) + "</td><td>";
        const std::vector<std::string>& keys = chords[command];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) table += ", ";
            table += "<kbd>" + html_escaped(keys[i]) + "</kbd>";
        }
        table += "</td></tr>\n";
    }
    return table + "</table>";
}

}  // namespace

std::span<const help_page> help_pages() { return k_help_pages; }

const help_page* find_help_page(int id) {
    for (const help_page& page : k_help_pages) {
        if (page.id == id) return &page;
    }
    return nullptr;
}

std::string help_page_text(int id) {
    std::string text(shipped_text(id));
    if (id == k_help_shortcut_keys) {
        const std::size_t at = text.find(k_keys_marker);
        // Only the first marker is replaced; a page without one is returned unchanged.
        if (at != std::string::npos) text.replace(at, k_keys_marker.size(), keymap_table());
    }
    return text;
}

std::filesystem::path write_help_pages(const std::filesystem::path& folder, int id, std::string& error) {
    error.clear();
    const help_page* wanted = find_help_page(id);
    // The id is checked before anything is made or written.
    if (wanted == nullptr) {
        error = "no such help page";
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder.string() + ": " + ec.message();
        return {};
    }
    // Every page is written, not only the one asked for. The first failed write ends the loop with
    // an empty path, and the pages before it stay written.
    for (const help_page& page : k_help_pages) {
        const qv::platform::file_write_result written =
            qv::platform::replace_file(folder / page.file, help_page_text(page.id));
        if (!written) {
            error = written.message;
            return {};
        }
    }
    return folder / wanted->file;
}

}  // namespace qv::app
