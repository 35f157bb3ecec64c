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
                pos += 6;
            }
            utf8_append(out, code);
        } else {
            out += c;  // the escaped quote, backslash or slash
        }
    }
    ++pos;
    return out;
}

}  // namespace qv::test
