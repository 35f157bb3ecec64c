// The names the save dialog proposes from a name template (core/base/name_template.h): the
// document's name, parts of the date and time, and a running number; and what the dialog keeps
// between runs.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/base/name_template.h"

namespace qv::app {

using ::expand_name_template;
using ::k_name_docname_max;
using ::k_name_macro_hint;
using ::k_name_template_max;
using ::name_template_counts;

// The running number starts again at 1 past this.
inline constexpr int k_name_counter_max = 29999;

struct naming_state {
    bool default_format = true;  // the document's name, not the template
    std::string name_template;
    int counter = 1;  // the next value of "{#}"
};

// The file name the dialog proposes: the document's name with the default format, else the
// expanded template.
std::string proposed_save_name(const naming_state& state, std::string_view document_name, const std::tm& now);
// What the caller keeps after the dialog: the counter one higher when the template used it (back
// to 1 past k_name_counter_max).
naming_state naming_state_after_save(const naming_state& state);
// A file name without its extension (up to its last ".").
std::string document_name_of(std::string_view file_name);

}  // namespace qv::app
