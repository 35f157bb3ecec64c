// The Import/Export Options sheet's logic, apart from its windows: the sheet edits a copy of the
// import/export options and of the three default folders, fills its lists from the tables below,
// reads typed picture rates, and hands everything back only when the user leaves with OK. The
// General page's picture rates and PNG resolution are application settings ("QVSetting"), written
// by that page's OK.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/options/impexp_options.h"
#include "platform/settings/settings.h"

namespace qv::app {

// One field of the record: a check box's or a list's value, whichever width it is stored in.
struct impexp_field {
    const char* name;  // the record's member and settings key
    std::int32_t impexp_options_t::*wide = nullptr;
    std::int16_t impexp_options_t::*narrow = nullptr;

    std::int32_t get(const impexp_options_t& o) const { return wide != nullptr ? o.*wide : o.*narrow; }
    void set(impexp_options_t& o, std::int32_t v) const {
        if (wide != nullptr) {
            o.*wide = v;
        } else {
            o.*narrow = static_cast<std::int16_t>(v);
        }
    }
};

// The seven pages, in their order.
enum class impexp_page { general, mathml, tex, mathtype, asciimath, speech, paths };
inline constexpr int k_impexp_page_count = 7;
struct impexp_page_info {
    impexp_page page;
    const char* tab;
};
std::span<const impexp_page_info> impexp_pages();

// A check box: its control id, caption and field; `disabled` ones are shown but never enabled.
struct impexp_check_row {
    int id;
    const char* caption;
    impexp_field field;
    bool disabled = false;
};
std::span<const impexp_check_row> impexp_checks(impexp_page page);

// A list that stores its selection's index into a field.
struct impexp_list_row {
    int id;
    const char* caption;
    impexp_field field;
    std::span<const char* const> rows;
};
std::span<const impexp_list_row> impexp_lists(impexp_page page);

// A list row that stands for a value other than its index.
struct impexp_valued_row {
    const char* text;
    int value;
};
// The clipboard text formats ("ClipboardTextIdx"), the PNG resolutions ("PNGRes") and the LaTeX
// packages (bits of "LaTeXExpPackages").
std::span<const impexp_valued_row> impexp_text_format_rows();
std::span<const impexp_valued_row> impexp_png_rows();
std::span<const impexp_valued_row> impexp_package_rows();

// The row whose value is `value`; -1 when none is.
int impexp_row_of(std::span<const impexp_valued_row> rows, int value);
// The sum of the values of the selected package rows, and the rows a sum selects.
std::int32_t impexp_packages_of(const std::vector<bool>& selected);
std::vector<bool> impexp_packages_selected(std::int32_t packages);

// The picture-rate lists: the eleven preset rows, and a twelfth for a stored value off the list.
inline constexpr int k_copy_rate_default = 100;
inline constexpr int k_export_rate_default = 200;
inline constexpr int k_rate_min = 50;
inline constexpr int k_rate_max = 800;
inline constexpr int k_png_res_default = 72;
inline constexpr int k_png_res_max = 1200;
struct rate_list {
    std::vector<std::string> rows;
    int selected = 0;
};
rate_list impexp_rate_list(int rate);
// A typed or chosen rate: a trailing '%' is dropped and leading digits read. No number gives the
// default; a value outside 50..800 gives the default and sets `refused` (the caller beeps).
int impexp_read_rate(std::string_view text, int fallback, bool& refused);
std::string impexp_rate_text(int rate);

// The General page's application settings.
struct impexp_rates {
    int copy_rate = k_copy_rate_default;
    int export_rate = k_export_rate_default;
    int png_res = k_png_res_default;
    bool operator==(const impexp_rates&) const = default;
};
// As stored, with out-of-range values taken as their defaults.
impexp_rates read_impexp_rates(qv::platform::profile_store& store);
void write_impexp_rates(qv::platform::profile_store& store, const impexp_rates& rates);

// A default folder: whether it is used, and the folder.
struct impexp_folder {
    std::int32_t use = 0;
    std::string folder;
    bool operator==(const impexp_folder&) const = default;
};

// The MathML page: "Just use <math> block ..." turns off and disables these two.
bool impexp_mathml_comments_enabled(const impexp_options_t& o);
// The Speech page: the end clause of the last block needs the one of every block; the link text
// is taken only with the third choice.
bool impexp_end_clause_enabled(const impexp_options_t& o);
bool impexp_link_enabled(const impexp_options_t& o);
inline constexpr std::size_t k_speech_link_max = 126;
// Stores the Speech page's choice: 0 the voice, 1 the built-in link, 2 `link` (cut to 126 characters).
void impexp_store_speech_link(impexp_options_t& o, int choice, std::string_view link);

// The sheet's copy of everything it edits.
class impexp_sheet_model {
public:
    impexp_sheet_model(const CImportExportOptions& options, qv::platform::profile_store& store);

    impexp_options_t& Options() { return m_edited; }
    const impexp_options_t& Options() const { return m_edited; }
    impexp_rates& Rates() { return m_rates; }
    const impexp_rates& Rates() const { return m_rates; }
    impexp_folder& SaveAs() { return m_save_as; }
    impexp_folder& Convert() { return m_convert; }
    impexp_folder& StyleSet() { return m_style_set; }

    // The factory record, the use flags off (the folders keep their text) and the preset rates;
    // the PNG resolution stays.
    void FactorySetting();
    // What OK hands back: the rates to the settings, then the record, the three flags and folders to
    // the options (which reach their own section only when the program ends).
    void Apply(CImportExportOptions& options, qv::platform::profile_store& store) const;

private:
    impexp_options_t m_edited;
    impexp_options_t m_factory;
    impexp_rates m_rates;
    impexp_folder m_save_as;
    impexp_folder m_convert;
    impexp_folder m_style_set;
};

inline constexpr const char* k_impexp_sheet_title = "Import/Export Options";
inline constexpr const char* k_impexp_browse_title = "Select a Directory";

}  // namespace qv::app
