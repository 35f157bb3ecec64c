#include "app/batch/convert_dialog_model.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/batch/batch_formats.h"
#include "app/commands/style_sets.h"
#include "export/options/impexp_options.h"
#include "platform/system/system.h"

namespace qv::app {

const convert_target_row k_convert_target_rows[16] = {
    {k_convert_same_format, 0},
    {"Quorvelix file(.qvf)", 1},
    {"WMF", 2},
    {"EPS", 3},
    {"PDF", 4},
    {"BMP", 5},
    {"JPG", 6},
    {"GIF", 7},
    {"PNG", 8},
    {"SVG", 9},
    {"MathML", 10},
    {"AMS LaTex", 11},
    {"LaTeX", 12},
    {"Plain TeX", 13},
    {"MediaWiki(TeXvc)", 14},
    {"AsciiMath", 15},
};

std::vector<save_filter> convert_file_types(const impexp_options_t& options) {
    std::vector<save_filter> types;
    types.push_back(
        {"All Readable (*.qvf;*.wmf;*.eps;*.pdf;*.bmp;*.jpg;*.gif;*.png;*.svg;*.mml;*.xml;*.mathml;*.html;"
         "*.htm;*.tex;*.txt;*.doc)",
         "*.qvf;*.qvc;*.wmf;*.eps;*.pdf;*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.svg;*.mml;*.xml;*.mathml;*.html;"
         "*.htm;*.tex;*.lat;*.latex;*.txt;*.doc;*.docx;*.amath;*.mathtxt"});
    // The open dialog's native, picture and MathML types, which are the save dialog's first ten.
    std::vector<save_filter> opened = save_filters(options, true);
    opened.resize(std::min<std::size_t>(opened.size(), save_mathml));
    types.insert(types.end(), opened.begin(), opened.end());
    types.push_back({"All TeX files (*.tex;*.lat;*.latex;*.txt)", "*.tex;*.lat;*.latex;*.txt"});
    types.push_back({"AsciiMath file (*.txt, *.amath)", "*.txt;*.amath"});
    types.push_back({"Speech Text file (*.mathtxt)", "*.txt;*.mathtxt"});
    types.push_back({"Microsoft Word file (*.doc, *.docx)", "*.doc;*.docx"});
    return types;
}

convert_dialog_model::convert_dialog_model()
    : m_targets(std::begin(k_convert_target_rows), std::end(k_convert_target_rows)) {
    CImportExportOptions& options = impexp_options();
    naming_mode = options.ConvertFileSaveAsType == 1 ? 1 : 0;
    name_template = options.ConvertFileMacroFormat;
    next_number = options.ConvertFileNextNumber;
    log_path = batch_log_path();
    save_log = options.ConvertFileSaveLog == 1 && !log_path.empty();
    style_sets.push_back(k_convert_factory_setting);
    std::string folder;
    if (qv::platform::get_stylesets_folder(folder)) {
        for (const std::string& name : list_style_sets(folder)) style_sets.push_back(name);
    }
}

void convert_dialog_model::set_file_type(std::size_t type) {
    m_word = type + 1 == k_convert_file_type_count;
    const bool has_same = !m_targets.empty() && m_targets.front().kind == 0;
    if (m_word && has_same) m_targets.erase(m_targets.begin());
    if (!m_word && !has_same) m_targets.insert(m_targets.begin(), k_convert_target_rows[0]);
    target_row = 0;
}

bool convert_dialog_model::can_convert(const std::vector<std::string>& chosen) {
    for (const std::string& path : chosen) {
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec)) return true;
    }
    return false;
}

std::string convert_dialog_model::run(const std::vector<std::string>& chosen, const std::string& shown_folder,
                                      const batch_progress& progress) {
    batch_settings settings = batch_settings_from_options(shown_folder);
    settings.target_kind = target_row < m_targets.size() ? m_targets[target_row].kind : 0;
    settings.naming_mode = naming_mode;
    settings.keep_old = keep_old;
    settings.name_template = name_template;
    settings.counter = next_number;
    settings.apply_style_set = apply_style_set;
    settings.style_set_non_default = style_set_non_default;
    settings.style_set = style_set_row < style_sets.size() ? style_sets[style_set_row] : k_convert_factory_setting;
    settings.logging = save_log && !log_path.empty();
    settings.log_path = log_path;
    settings.extract_word_images = extract_word_images;
    if (settings.logging) {
        // The log's folder beside the program is made when missing.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(log_path).parent_path(), ec);
    }
    document_batch_formats formats;
    int tried = 0;
    int converted = 0;
    std::size_t done = 0;
    bool stopped = false;
    {
        CBatchConverter converter(settings, formats);
        // One file after the other: the window stays live between files and the run stops there.
        converter.ConvertAll(chosen, m_word, 1, [&](std::size_t count, std::size_t total, const std::string& path) {
            done = count;
            stopped = progress && !progress(count, total, path);
            return !stopped;
        });
        if (naming_mode == 1) next_number = converter.counter();
        tried = converter.files_tried();
        converted = converter.files_converted();
    }
    char text[160];
    std::snprintf(text, sizeof text, "%d%s%d%s", converted, " of ", tried, " files converted");
    std::string message = text;
    if (stopped && done < chosen.size()) {
        // A cancelled run says so: the count alone would read as if every chosen file was tried.
        std::snprintf(text, sizeof text, "\nCancelled: %zu of the %zu files chosen were not converted.",
                      chosen.size() - done, chosen.size());
        message += text;
    }
    return message;
}

void convert_dialog_model::store_options() const {
    CImportExportOptions& options = impexp_options();
    options.ConvertFileSaveAsType = naming_mode;
    options.ConvertFileMacroFormat = name_template;
    options.ConvertFileNextNumber = next_number;
    options.ConvertFileSaveLog = save_log ? 1 : 0;
}

}  // namespace qv::app
