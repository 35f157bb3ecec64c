// The names the save dialog proposes from a name template: the document's name, parts of the date
// and time, and a running number. The template is read once from left to right; what is no macro,
// a macro's value included, stays as it stands, so a name holding macro text never expands again.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace qv::app {

// Longer templates are cut here; longer names too.
inline constexpr std::size_t k_name_template_max = 1024;
inline constexpr std::size_t k_name_docname_max = 255;
// The running number starts again at 1 past this.
inline constexpr int k_name_counter_max = 29999;

// The macros the dialog's hint lists.
inline constexpr const char* k_name_macro_hint =
    "Macros : {DOCNAME}{#}-{#5}{Y}{M}{D}{H}{m}{S}\n{Y2}{M2}{D2}{H2}{m2}{S2}";

struct naming_state {
    bool default_format = true;  // the document's name, not the template
    std::string name_template;
    int counter = 1;  // the next value of "{#}"
};

// The template with every macro replaced: "{DOCNAME}" (cut at 255 characters), "{Y}", "{Y2}" (the
// year less 2000, 0 before), "{M}", "{D}", "{H}", "{m}", "{S}" and their two-digit forms, "{#}" and
// "{#n}" for n from 1 to 9 (the counter padded with zeros to n digits). Any other brace text, such
// as "{#s}", stays literal.
std::string expand_name_template(std::string_view name_template, std::string_view document_name, const std::tm& now,
                                 int counter);
// Whether the template uses the counter (so that saving with it advances the counter).
bool name_template_counts(std::string_view name_template);
// The file name the dialog proposes: the document's name with the default format, else the
// expanded template.
std::string proposed_save_name(const naming_state& state, std::string_view document_name, const std::tm& now);
// What the caller keeps after the dialog: the counter one higher when the template used it (back
// to 1 past k_name_counter_max).
naming_state naming_state_after_save(const naming_state& state);
// A file name without its extension (up to its last ".").
std::string document_name_of(std::string_view file_name);

}  // namespace qv::app
