#include "app/document/naming_macro.h"

#include <array>
#include <cstdio>

namespace qv::app {

namespace {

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

std::string padded(int value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

// The width of a counter macro at the start of `rest` ("{#}" is 1), 0 for none.
int counter_width(std::string_view rest, std::size_t& length) {
    if (rest.starts_with(k_counter)) {
        length = k_counter.size();
        return 1;
    }
    if (rest.size() >= 4 && rest[0] == '{' && rest[1] == '#' && rest[2] >= '1' && rest[2] <= '9' && rest[3] == '}') {
        length = 4;
        return rest[2] - '0';
    }
    return 0;
}

}  // namespace

std::string expand_name_template(std::string_view name_template, std::string_view document_name, const std::tm& now,
                                 int counter) {
    name_template = name_template.substr(0, k_name_template_max);
    const std::string_view docname = document_name.substr(0, k_name_docname_max);
    std::string out;
    std::size_t i = 0;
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
        if (const int width = counter_width(rest, length); width > 0) {
            out += padded(counter, width);
            i += length;
            continue;
        }
        out += rest.front();
        ++i;
    }
    if (out.size() > k_name_template_max) out.resize(k_name_template_max);
    return out;
}

bool name_template_counts(std::string_view name_template) {
    name_template = name_template.substr(0, k_name_template_max);
    for (std::size_t i = name_template.find('{'); i != std::string_view::npos; i = name_template.find('{', i + 1)) {
        std::size_t length = 0;
        if (counter_width(name_template.substr(i), length) > 0) return true;
    }
    return false;
}

std::string proposed_save_name(const naming_state& state, std::string_view document_name, const std::tm& now) {
    if (state.default_format) return std::string(document_name);
    return expand_name_template(state.name_template, document_name, now, state.counter);
}

naming_state naming_state_after_save(const naming_state& state) {
    naming_state next = state;
    next.name_template = state.name_template.substr(0, k_name_template_max);
    if (!state.default_format && name_template_counts(state.name_template)) ++next.counter;
    if (next.counter > k_name_counter_max || next.counter < 1) next.counter = 1;
    return next;
}

std::string document_name_of(std::string_view file_name) {
    const std::size_t slash = file_name.rfind('/');
    if (slash != std::string_view::npos) file_name = file_name.substr(slash + 1);
    const std::size_t dot = file_name.rfind('.');
    return std::string(dot == std::string_view::npos ? file_name : file_name.substr(0, dot));
}

}  // namespace qv::app
