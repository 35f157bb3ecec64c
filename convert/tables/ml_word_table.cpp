#include "convert/tables/ml_word_table.h"

#include <cstring>
#include <span>
#include <string_view>
#include <unordered_set>

#include "convert/tables/ml_table_rows.h"

namespace {

std::string word_of(std::span<const CMlWordRow> rows, const std::string& text) {
    for (const CMlWordRow& row : rows)
        if (text == row.key) return row.word;
    return {};
}

std::string key_at(std::span<const CMlWordRow> rows, const std::string& text, std::size_t& position) {
    if (position > text.size()) return {};
    for (const CMlWordRow& row : rows) {
        std::size_t len = std::strlen(row.word);
        if (text.compare(position, len, row.word) != 0 || text.size() - position < len) continue;
        std::size_t after = position + len;
        // A spoken word ends at a blank, at the end of the text or at the comma that ends its group ("fraction a
        // over n exclamation mark, b").
        if (after == text.size() || text[after] == ' ' || text[after] == ',') {
            position = after;
            return row.key;
        }
    }
    return {};
}

// Built on first use and kept for the life of the process. Hashed: every run of letters of an equation asks.
const std::unordered_set<std::string_view>& latex_function_names() {
    static const std::unordered_set<std::string_view> names(cml_latex_function_name_list().begin(),
                                                            cml_latex_function_name_list().end());
    return names;
}

}  // namespace

std::string cml_function_word(const std::string& text) { return word_of(cml_function_word_table(), text); }
std::string cml_character_word(const std::string& text) { return word_of(cml_character_word_table(), text); }

std::string cml_function_key_at(const std::string& text, std::size_t& position) {
    return key_at(cml_function_word_table(), text, position);
}

std::string cml_character_key_at(const std::string& text, std::size_t& position) {
    return key_at(cml_character_word_table(), text, position);
}

bool cml_is_latex_function_name(const std::string& word) { return latex_function_names().count(word) != 0; }

bool cml_is_latex_textmode(const std::string& text) {
    if (text.find("\\mbox") != std::string::npos) return true;
    for (const char* command : cml_latex_textmode_command_list())
        if (text == command) return true;
    return false;
}
