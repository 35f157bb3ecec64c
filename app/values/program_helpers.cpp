/*
 * Helpers the application's commands share. They copy settings read from a native file into an
 * equation, and check whether a file parses as a native equation and whether it is empty. They
 * read picture margins from the active document and rates and options from the settings. They also
 * make sure the MathML entity file exists, format printf-style message boxes, and turn the
 * converter's last error into readable text.
 */
#include "app/values/program_helpers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/document/active_document.h"
#include "convert/tables/ml_entity_set.h"
#include "convert/tree/ml_error.h"
#include "core/base/cunit.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "export/native/byte_source.h"
#include "export/options/impexp_options.h"
#include "layout/paint/equation_render.h"
#include "platform/system/replace_file.h"
#include "platform/system/system.h"

namespace qv::app {

namespace {

// Indices into the document's spacing table for the four picture margins.
constexpr int k_spacing_margin_left = 57;
constexpr int k_spacing_margin_right = 58;
constexpr int k_spacing_margin_top = 59;
constexpr int k_spacing_margin_bottom = 60;
constexpr float k_margin_base = 100.0f;

}  // namespace

bool apply_imported_settings(ceqn& equation, const ceqn_import_mgr& reader, std::uint32_t mask) {
    // The mask chooses only the spacings, styles, sizes and colours; the font names, gaps, sum and
    // integral choices, background and both arrows are copied whatever the mask.
    if ((mask & k_settings_spacings) != 0) {
        for (int i = 0; i < ceqn_spacing_count; ++i) equation.spacings[i] = reader.spacings[i];
    }
    if ((mask & k_settings_styles) != 0) {
        for (int i = 0; i < ceqn_style_count; ++i) equation.styles[i] = reader.styles[i];
    }
    if ((mask & k_settings_sizes) != 0) {
        for (int i = 0; i < ceqn_size_count; ++i) equation.sizes[i] = reader.sizes[i];
    }
    if ((mask & k_settings_colors) != 0) equation.set_color_table(reader.colors);
    for (int i = 0; i < ceqn_font_slot_count; ++i) equation.font_names[i] = reader.font_names[i];
    std::memcpy(equation.gap, reader.gap, sizeof equation.gap);
    equation.set_sum_choice(reader.sum_choice);
    equation.set_int_choice(reader.int_choice);
    equation.background_color = reader.background_color;
    equation.arrow_left.assign(reader.arrow_left);
    equation.arrow_right.assign(reader.arrow_right);
    return true;
}

bool probe_native_file(const std::string& path, bool& empty) {
    // empty stays true on every failure, so callers must check the return value before relying on
    // it.
    empty = true;
    file_byte_source file(path);
    std::string text;
    if (!file.is_open() || file.size() > k_document_max_file_bytes ||
        !file.read_string(0, static_cast<std::size_t>(file.size()), text))
        return false;
    ceqn equation;
    std::uint32_t failure = 0;
    if (!read_equation_text(text.data(), text.size(), equation, failure) || equation.root == nullptr) return false;
    // Empty means the root holds no child and has no sibling.
    empty = equation.root->first_child == nullptr && equation.root->next == nullptr;
    return true;
}

void get_picture_margins(myrect& margins, int unit, int percent) {
    margins.set(0, 0, 0, 0);
    CQuorvelixDoc* doc = get_active_document();
    if (doc == nullptr) return;
    auto margin = [&](int spacing) {
        // Each spacing is converted to whole units first and only then scaled by percent, each
        // step going through trunc_to_int.
        const int whole = qv::platform::trunc_to_int(doc->spacings[spacing].value_in(unit, k_margin_base));
        return qv::platform::trunc_to_int(whole * (percent / 100.0));
    };
    margins.left = margin(k_spacing_margin_left);
    margins.right = margin(k_spacing_margin_right);
    margins.top = margin(k_spacing_margin_top);
    margins.bottom = margin(k_spacing_margin_bottom);
}

int get_copy_rate(qv::platform::profile_store& store) {
    constexpr int k_default = 100;
    // Unlike the export rate, this value is not checked against the zoom range.
    return store.get_int(qv::platform::k_section_settings, "CopyRate", k_default);
}

int get_export_rate(qv::platform::profile_store& store) {
    const int rate = store.get_int(qv::platform::k_section_settings, "ExportRate", k_default_export_rate);
    // A rate no picture is made at (a settings file edited by hand) gives way to the default rather
    // than failing every export.
    return ceqn_zoom_in_range(rate) ? rate : k_default_export_rate;
}

picture_options get_picture_options(qv::platform::profile_store& store, bool for_clipboard) {
    picture_options options;
    // The clipboard uses CopyRate and every other picture uses ExportRate; the PNG options are the
    // same for both.
    options.zoom = for_clipboard ? get_copy_rate(store) : get_export_rate(store);
    options.png_resolution = store.get_int(qv::platform::k_section_settings, "PNGRes", k_default_png_resolution);
    options.png_white_background = impexp_options().GetOptions().PNGWhiteBackground != 0;
    return options;
}

int get_check_auto_recover(qv::platform::profile_store& store) {
    return store.get_int(qv::platform::k_section_settings, "CheckAutoRecover2", 0);
}

bool get_mathml_dtd_path(std::string& path) {
    path.clear();
    std::string folder;
    if (!qv::platform::get_user_data_folder(folder)) return false;
    // The file name is joined to the folder text as it is, with no separator added.
    path = folder + k_mathml_dtd_file;
    std::error_code ec;
    // An existing file is kept; if the check itself fails, the file is written anew.
    if (std::filesystem::exists(path, ec)) return true;
    // Written beside and renamed, so that a half-written file is never taken for the entity set.
    return qv::platform::replace_file(path, cml_mathml_entity_set()).ok;
}

bool is_font_available(const char* name) { return name != nullptr && ceqn_font_installed(name); }

std::string format_message(const char* format, std::va_list args) {
    std::va_list sizing;
    // The sizing pass uses up its va_list, so it works on a copy and leaves args for the real
    // pass.
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    // A format error (a negative length) and empty output both give an empty string.
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

qv::platform::message_answer message_box_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = format_message(format, args);
    va_end(args);
    return qv::platform::message_box(std::move(text), std::string());
}

std::string converter_failure_text() {
    const CMlError& error = CMlError::GetInstance();
    std::string detail = error.GetMessage();
    // "CMlLatex::FindMath" or "CMlQvfLtx::ReadTemplate - Template 6 not converted": the first
    // word names the code that spoke, which means nothing to the person reading.
    const std::size_t blank = detail.find(' ');
    const std::string first = detail.substr(0, blank);
    if (first.find("::") != std::string::npos || (!first.empty() && first.back() == ':')) {
        // "CMlQvfLtx::ReadTemplate - Template 6 not converted" loses its first word and then the
        // "- ", leaving "Template 6 not converted"; a one-word message that names code leaves
        // nothing.
        detail = blank == std::string::npos ? std::string() : detail.substr(blank + 1);
        if (detail.rfind("- ", 0) == 0) detail.erase(0, 2);
    }
    const std::string code = error.GetFailureText();
    // With no detail left, the failure text stands alone; otherwise a colon and the detail follow
    // it.
    return detail.empty() ? code : code + ": " + detail;
}

}  // namespace qv::app
