/*
 * Converts between text and JSON strings for tests. json_string escapes quotes, backslashes and
 * control bytes. read_json_string decodes one string starting at its opening quote, and
 * json_strings_named scans raw JSON for string values of a given member name using that reader.
 */
#include "support/json_text.h"

#include "core/base/utf8.h"

#include <cstdio>
#include <string>

namespace qv::test {

std::string json_string(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string read_json_string(const std::string& json, std::size_t& pos) {
    std::string out;
    // Starts after the opening quote and stops at the closing quote or the end of the text.
    for (++pos; pos < json.size() && json[pos] != '"'; ++pos) {
        if (json[pos] != '\\') {
            out += json[pos];
            continue;
        }
        const char c = json[++pos];
        if (c == 'n') {
            out += '\n';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'r') {
            out += '\r';
        } else if (c == 'u') {
            unsigned code = static_cast<unsigned>(std::stoul(json.substr(pos + 1, 4), nullptr, 16));
            pos += 4;
            if (code >= 0xD800 && code < 0xDC00 && json.compare(pos + 1, 2, "\\u") == 0) {
                const unsigned low = static_cast<unsigned>(std::stoul(json.substr(pos + 3, 4), nullptr, 16));
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                // Skips the backslash, the 'u' and the four digits of the low half.
                pos += 6;
            }
            utf8_append(out, code);
        } else {
            out += c;  // the escaped quote, backslash or slash
        }
    }
    // Moves past the closing quote, as callers such as json_strings_named expect.
    ++pos;
    return out;
}

std::vector<std::string> json_strings_named(const std::string& json, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<std::string> values;
    for (std::size_t at = json.find(quoted); at != std::string::npos; at = json.find(quoted, at)) {
        at += quoted.size();
        // A member's name is followed by its colon; the same text as a value is not.
        std::size_t pos = at;
        while (pos < json.size() && is_space(json[pos])) ++pos;
        // Occurrences of the quoted key not followed by a colon are values or other text, and are
        // skipped.
        if (pos == json.size() || json[pos] != ':') continue;
        ++pos;
        while (pos < json.size() && is_space(json[pos])) ++pos;
        if (pos == json.size() || json[pos] != '"') continue;
        values.push_back(read_json_string(json, pos));
        // The search resumes after the value just read, so quoted text inside that value is never
        // matched as a key.
        at = pos;
    }
    return values;
}

}  // namespace qv::test
