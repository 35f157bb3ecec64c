#include "app/document/naming_macro.h"

namespace qv::app {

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
