/*
 * Builds a file name in one left-to-right pass over the template. At each '{' it tries the
 * document-name macro first, then each time macro in table order, then a counter macro. Any other
 * byte, including a brace that starts no macro, is copied as it stands. Text a macro produces is
 * never read again. name_template_counts reads counters with the same counter_width, so it and the
 * expansion agree on which templates use the counter.
 */
#include "core/base/name_template.h"

#include <array>
#include <cstdio>

// The helpers have a namespace of their own: this file shares its translation unit with others.
namespace name_template_reading {

struct macro {
    std::string_view text;
    int (*value)(const std::tm&);
    bool two_digits;
};

int year_of(const std::tm& t) { return t.tm_year + 1900; }
int short_year_of(const std::tm& t) { return year_of(t) < 2000 ? 0 : year_of(t) - 2000; }
int month_of(const std::tm& t) { return t.tm_mon + 1; }
int day_of(const std::tm& t) { return t.tm_mday; }
int hour_of(const std::tm& t) { return t.tm_hour; }
int minute_of(const std::tm& t) { return t.tm_min; }
int second_of(const std::tm& t) { return t.tm_sec; }

// Each plain and two-digit pair shares one value function; two_digits only sets the width passed
// to padded. For example, month 3 gives "3" for "{M}" and "03" for "{M2}".
constexpr std::array<macro, 12> k_time_macros = {{
    {"{Y}", year_of, false},
    {"{Y2}", short_year_of, true},
    {"{M}", month_of, false},
    {"{M2}", month_of, true},
    {"{D}", day_of, false},
    {"{D2}", day_of, true},
    {"{H}", hour_of, false},
    {"{H2}", hour_of, true},
    {"{m}", minute_of, false},
    {"{m2}", minute_of, true},
    {"{S}", second_of, false},
    {"{S2}", second_of, true},
}};

constexpr std::string_view k_docname = "{DOCNAME}";
constexpr std::string_view k_counter = "{#}";

// "%0*d" pads with zeros to at least `digits` characters but never cuts: padded(123, 2) gives
// "123". A width of 0 gives the bare value.
std::string padded(int value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

// The width of a counter macro at the start of `rest` ("{#}" is 1), -1 for none.
int counter_width(std::string_view rest, name_template_rules rules, std::size_t& length) {
    if (rest.starts_with(k_counter)) {
        length = k_counter.size();
        return 1;
    }
    // With the default least width 1, "{#0}" fails the digit test and stays literal. With the
    // batch rules, "{#0}" gives width 0 and the counter unpadded, e.g. 7 gives "7".
    const char least = static_cast<char>('0' + rules.least_counter_width);
    if (rest.size() >= 4 && rest[0] == '{' && rest[1] == '#' && rest[2] >= least && rest[2] <= '9' && rest[3] == '}') {
        length = 4;
        return rest[2] - '0';
    }
    return -1;
}

}  // namespace name_template_reading

std::string expand_name_template(std::string_view name_template, std::string_view document_name, const std::tm& now,
                                 int counter, name_template_rules rules) {
    using namespace name_template_reading;
    // Cutting the template before reading means a macro that straddles the limit is never read as
    // one.
    name_template = name_template.substr(0, k_name_template_max);
    const std::string_view docname = document_name.substr(0, k_name_docname_max);
    std::string out;
    std::size_t i = 0;
    // The loop stops once the output reaches the limit. A single document name appended near it
    // can still overshoot, which is why the output is resized at the end.
    while (i < name_template.size() && out.size() < k_name_template_max) {
        const std::string_view rest = name_template.substr(i);
        if (rest.front() != '{') {
            out += rest.front();
            ++i;
            continue;
        }
        if (rest.starts_with(k_docname)) {
            out += docname;
            i += k_docname.size();
            continue;
        }
        bool replaced = false;
        for (const macro& m : k_time_macros) {
            if (!rest.starts_with(m.text)) continue;
            out += padded(m.value(now), m.two_digits ? 2 : 1);
            i += m.text.size();
            replaced = true;
            break;
        }
        if (replaced) continue;
        std::size_t length = 0;
        if (const int width = counter_width(rest, rules, length); width >= 0) {
            out += padded(counter, width);
            i += length;
            continue;
        }
        // An unmatched '{' is copied alone and reading resumes at the next byte. So "{{Y}" in 2024
        // gives "{2024".
        out += rest.front();
        ++i;
    }
    if (out.size() > k_name_template_max) out.resize(k_name_template_max);
    return out;
}

bool name_template_counts(std::string_view name_template, name_template_rules rules) {
    using name_template_reading::counter_width;
    name_template = name_template.substr(0, k_name_template_max);
    // Each search starts one past the last '{' found, so every brace is tested as a counter start.
    for (std::size_t i = name_template.find('{'); i != std::string_view::npos; i = name_template.find('{', i + 1)) {
        std::size_t length = 0;
        if (counter_width(name_template.substr(i), rules, length) >= 0) return true;
    }
    return false;
}
