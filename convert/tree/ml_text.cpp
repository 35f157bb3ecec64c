#include "convert/tree/ml_text.h"

#include "core/base/mystring.h"
#include "core/base/utf8.h"
#include "core/qvf/qvf_number.h"

#include <algorithm>

namespace {

constexpr int kDefaultSignificantDigits = 6;

}  // namespace

std::string cml_format_number(double value, char conversion, int precision) {
    mystring text;
    qvf_append_number(text, value, conversion, precision);
    return text.data() ? std::string(text.data(), text.length()) : std::string();
}

std::string cml_format_default(double value) { return cml_format_number(value, 'g', kDefaultSignificantDigits); }

std::string cml_line_end(const latex_export_options_t& options) {
    const char* field = options.line_end;
    return std::string(field, std::find(field, field + latex_export_options_t::kLineEndSize, '\0'));
}

bool cml_latex_ends_with_control_word(const std::string& text) {
    std::size_t letters = text.size();
    while (letters > 0 && cml_is_ascii_letter(text[letters - 1])) --letters;
    if (letters == text.size() || letters == 0 || text[letters - 1] != '\\') return false;
    // The backslash starts a word unless it is the second of a pair ("\\\\" is a line break, and its letters
    // are text).
    std::size_t backslashes = 0;
    for (std::size_t at = letters; at > 0 && text[at - 1] == '\\'; --at) ++backslashes;
    return backslashes % 2 == 1;
}

void cml_latex_append(std::string& text, const std::string& piece) {
    if (!piece.empty() && cml_is_ascii_letter(piece.front()) && cml_latex_ends_with_control_word(text)) text += ' ';
    text += piece;
}

std::string cml_latex_limits(const std::string& sign, bool under_over, bool beside_by_default, const std::string& lower,
                             const std::string& upper) {
    const bool word =
        sign.size() > 1 && sign[0] == '\\' && std::all_of(sign.begin() + 1, sign.end(), cml_is_ascii_letter);
    std::string text = word ? sign : "\\mathop{" + sign + "}";
    if (under_over)
        text += "\\limits";
    else if (!(word && beside_by_default))
        text += "\\nolimits";
    if (!lower.empty()) text += "_" + lower;
    if (!upper.empty()) text += "^" + upper;
    return text;
}

bool cml_has_ascii_letter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), cml_is_ascii_letter);
}

std::vector<std::string> cml_split_characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + 1;
        while (end < text.size() && utf8_is_continuation(text[end])) ++end;
        characters.push_back(text.substr(i, end - i));
        i = end;
    }
    return characters;
}
