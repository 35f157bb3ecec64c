// Settings records that the converter functions pass to the readers and writers, and that the converter tree's
// output operations read. Plain values, copied whole.
#pragma once

#include <cstdint>

// MathML writer options.
struct mathml_export_options_t {
    std::int16_t compact = 0;
    std::int16_t namespace_form = 0;  // 0 none, 1 prefixed "m:", 2 default-namespace attribute
    std::int16_t always_one = 1;
    std::int16_t content_markup = 0;
    std::int16_t entity_form = 0;  // 0 numeric references, 1 names where the table allows, 2 names
    std::int16_t warning_comments = 0;
    std::int16_t html_page = 0;
    std::int16_t indent = 0;
};

// LaTeX writer options.
struct latex_export_options_t {
    static constexpr int kLineEndSize = 6;

    std::int16_t compact = 0;
    std::uint16_t flavour = 0;   // 0 LaTeX, 1 AMS LaTeX, 2 MediaWiki, 8 bare LaTeX
    std::uint32_t packages = 0;  // package bits, see cml_latex_package
    std::int16_t display = 0;
    std::int16_t warning_comments = 0;
    std::int16_t document = 0;
    char line_end[kLineEndSize] = {'\n', 0, 0, 0, 0, 0};
};

// LaTeX package bits of latex_export_options_t::packages, in the order their names are listed.
enum cml_latex_package : std::uint32_t {
    CML_PKG_AMS = 1,
    CML_PKG_COLOR = 2,
    CML_PKG_LATEXSYM = 4,
    CML_PKG_MATHABX = 8,
    CML_PKG_TXFONTS = 16,
    CML_PKG_PXFONTS = 32,
    CML_PKG_WASYSYM = 64,
    CML_PKG_MNSYMBOL = 128,
    CML_PKG_MATHDESIGN = 256,
    CML_PKG_EUROSYM = 512,
    CML_PKG_TEXTCOMP = 1024,
    CML_PKG_FONTENC = 2048,
};

// AsciiMath and Mathematica writer options.
struct asciimath_options_t {
    std::int16_t compact = 0;
    std::int16_t delimiter_type = 0;
};

// Spoken-text writer options.
struct speech_options_t {
    std::int16_t compact = 0;
    std::int16_t read_by_word = 0;
    std::int16_t read_by_whole_number = 0;
    std::int16_t all_end_clause = 0;
    std::int16_t end_clause = 0;
    std::int16_t dash_between = 0;
};

// Settings of every converter-tree reader; the QVF text output of the tree reads platform and version.
struct cml_import_settings_t {
    static constexpr int kDtdPathSize = 256;

    std::int16_t compact = 0;
    std::int16_t platform = 0;  // 0 Windows, any other value Mac
    std::int16_t version = 0;   // three decimal digits, e.g. 774
    std::int16_t ignore_dtd_path = 0;
    char dtd_path[kDtdPathSize] = {};
    std::int16_t math_index = 0;
    std::int16_t asciimath_option = 0;
    std::int16_t speech_option = 0;
};
