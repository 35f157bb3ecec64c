// What the convert-file dialog shows and does, without its window: the target list with its item
// values (the "Same Format" row only while the file type is not the Word documents'), the naming and
// style-set controls each choice enables, the style sets to choose from, when Convert may be
// pressed, and the run: one batch over the chosen files, its count message, and the naming and log
// choices stored back into the import/export options.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/document/doc_save.h"
#include "core/base/name_template.h"
#include "export/batch/batch_converter.h"

namespace qv::app {

struct convert_target_row {
    const char* text;
    int kind;
};

// The sixteen rows of the "Save As:" list.
extern const convert_target_row k_convert_target_rows[16];
inline constexpr const char* k_convert_same_format = "Same Format";
inline constexpr const char* k_convert_factory_setting = "Factory Setting";
inline constexpr const char* k_convert_button = "Convert";
inline constexpr const char* k_convert_read_label = "Read";
inline constexpr const char* k_convert_macros_note = k_name_macro_hint;
inline constexpr const char* k_convert_title = "Convert files and folders";
// The fifteen file types the dialog reads, each a label and its patterns ("*.tex;*.lat"): every
// readable file, the open dialog's first ten (the MathML entry following the options), the TeX,
// AsciiMath and speech texts, and last the Word documents'.
inline constexpr std::size_t k_convert_file_type_count = 15;
std::vector<save_filter> convert_file_types(const impexp_options_t& options);

class convert_dialog_model {
public:
    // The initial values from the import/export options; the style sets of the style-set folder.
    convert_dialog_model();

    // The rows of the target list as they stand.
    const std::vector<convert_target_row>& targets() const { return m_targets; }
    // The file type chosen (an index of convert_file_types): the Word type removes "Same Format",
    // any other puts it back as row 0; either way row 0 is selected.
    void set_file_type(std::size_t type);
    bool word_mode() const { return m_word; }

    // Enabling rules.
    bool keep_old_enabled() const { return naming_mode == 0; }
    bool template_enabled() const { return naming_mode == 1; }
    bool style_set_enabled() const { return apply_style_set; }
    bool word_images_enabled() const { return m_word; }
    // Convert may be pressed while at least one chosen path is not a folder.
    static bool can_convert(const std::vector<std::string>& chosen);

    // Runs the conversion of the chosen files into `shown_folder` (or the options' default folder),
    // telling `progress` after each file (false stops before the next). The message for the end:
    // the count, and after a stop how many of the chosen files were left.
    std::string run(const std::vector<std::string>& chosen, const std::string& shown_folder,
                    const batch_progress& progress);
    // What the dialog's OK stores back: the naming mode, the template, the next number and the log
    // choice, into the import/export options.
    void store_options() const;

    // The values of the controls.
    std::size_t target_row = 0;
    int naming_mode = 0;
    bool keep_old = true;
    std::string name_template;
    int next_number = 1;
    bool apply_style_set = false;
    bool style_set_non_default = false;
    std::vector<std::string> style_sets;  // "Factory Setting", then the folder's style sets
    std::size_t style_set_row = 0;
    bool save_log = false;
    std::string log_path;
    bool extract_word_images = true;

private:
    std::vector<convert_target_row> m_targets;
    bool m_word = false;
};

}  // namespace qv::app
