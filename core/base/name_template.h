#pragma once
// File-name templates: a name built from the document's name, parts of the date and time and a
// running number, as the save dialog proposes names and the batch conversion names its targets. The
// template is read once from left to right; what is no macro, a macro's value included, stays as it
// stands, so a name holding macro text never expands again.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// Longer templates are cut here; longer names too.
inline constexpr std::size_t k_name_template_max = 1024;
inline constexpr std::size_t k_name_docname_max = 255;

// The macros the dialogs' hints list.
inline constexpr const char* k_name_macro_hint =
    "Macros : {DOCNAME}{#}-{#5}{Y}{M}{D}{H}{m}{S}\n{Y2}{M2}{D2}{H2}{m2}{S2}";

// Where the readers of templates differ: the batch conversion has always taken "{#0}" as the bare
// counter; the save dialog takes widths 1 to 9 only and leaves "{#0}" as text.
struct name_template_rules {
    int least_counter_width = 1;  // 0 or 1
};
inline constexpr name_template_rules k_batch_name_rules{0};

// The template with every macro replaced: "{DOCNAME}" (cut at 255 characters), "{Y}", "{Y2}" (the
// year less 2000, 0 before), "{M}", "{D}", "{H}", "{m}", "{S}" and their two-digit forms, "{#}" and
// "{#n}" for a digit n from the rules' least width to 9 (the counter padded with zeros to n digits).
// Any other brace text, such as "{#s}", stays literal.
std::string expand_name_template(std::string_view name_template, std::string_view document_name, const std::tm& now,
                                 int counter, name_template_rules rules = {});
// Whether the template uses the counter (so that a name made with it advances the counter).
bool name_template_counts(std::string_view name_template, name_template_rules rules = {});
