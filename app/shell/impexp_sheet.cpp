#include "app/shell/impexp_sheet.h"

#include <cctype>
#include <cstdio>
#include <iterator>

namespace qv::app {

namespace {

using o = impexp_options_t;
using qv::platform::k_section_settings;

#define QV_WIDE(member) \
    impexp_field { #member, &o::member, nullptr }
#define QV_NARROW(member) \
    impexp_field { #member, nullptr, &o::member }

constexpr impexp_page_info k_pages[] = {
    {impexp_page::general, "General"},   {impexp_page::mathml, "MathML"},       {impexp_page::tex, " TeX"},
    {impexp_page::mathtype, "MathType"}, {impexp_page::asciimath, "AsciiMath"}, {impexp_page::speech, "Speech"},
    {impexp_page::paths, "Paths"},
};

const impexp_check_row k_general_checks[] = {
    {1303, "OLE format", QV_WIDE(ClipboardOLE)},
    {1229, "WMF format", QV_WIDE(ClipboardWMF)},
    {1238, "Bitmap && Bitmap format", QV_WIDE(ClipboardBITMAP)},
    {1230, "A text based Math expression", QV_WIDE(ClipboardText)},
    {1278, "Apply White background color in PNG if Transparent", QV_WIDE(PNGWhiteBackground)},
    {1232, "Use RGB color instead of CMYK when saving in EPS format", QV_WIDE(EPSRGBColor)},
    {1233, "Save string by char, not by word, when saving in EPS format", QV_WIDE(EPSByChar)},
    {1236, "Include TIFF preview image", QV_WIDE(EPSIncludeTIFF)},
    {1237, "Include MathML data in EPS file", QV_WIDE(EPSIncludeMathML), true},
    {1240, "Use Minimum Bounding Box instead of Full sized frame for image size", QV_WIDE(EPSUseMinBoundingBox)},
};

const impexp_check_row k_mathml_checks[] = {
    {1210, "Include Quorvelix data(.qvf) annotation", QV_WIDE(MathMLExpQVFAnno)},
    {1211, "Include TeX annotation in the output", QV_WIDE(MathMLExpTeXAnno)},
    {1212, "Use Contents Markup instead of Presentation, if possible", QV_WIDE(MathMLExpContentMarkup)},
    {1241, "Just use <math> block for better results when pasted in MS Word", QV_WIDE(MathMLImpUseMathBlockForMSWord)},
    {1213, "Include HTML Header for better Browser compatibility", QV_WIDE(MathMLExpHTMLHeader)},
    {1214, "Insert Warning comments in place where happened", QV_WIDE(MathExpWarningComment)},
    {1242, "Format and Indent output", QV_WIDE(MathMLImpIndentOutput)},
    {1215, "Open all <math> tags in each window if more than one", QV_WIDE(MathMLImpAllMathtags)},
    {1216, "Use Quorvelix data(.qvf) annotation if found", QV_WIDE(MathMLImpQVFAnno)},
    {1217, "Use TeX annotation if found,instead of parsing MathML", QV_WIDE(MathMLImpTexAnno)},
    {1218, "Use MathType(tm) annotation if found, instead of parsing MathML", QV_WIDE(MathTypeImpMTEF), true},
    {1219, "Ignore DTD path located over the internet, for fast reading", QV_WIDE(MathMLImpIgnoreDTDPath)},
    {1239, "Embed used Quorvelix fonts in SVG file", QV_WIDE(SVGExportEmbedQVFonts)},
    {1243, "Add XML declaration header for compatibility: <?xml ~?>", QV_WIDE(SVGExportXMLHeader)},
};

const impexp_check_row k_tex_checks[] = {
    {1220, "Include Quorvelix data(.qvf) annotation", QV_WIDE(LaTeXExpQVFAnno)},
    {1221, "Insert Warning comments in place where happened", QV_WIDE(LaTeXExpWarningComment)},
    {1222, "Include \\document class command", QV_WIDE(LaTeXExpDocumentClass)},
    {1225, "Open all TeX blocks in each window if more than one found", QV_WIDE(LaTeXImpAllBlocks)},
    {1226, "Use Quorvelix data(.qvf) annotation first if found", QV_WIDE(LaTeXImpQVFAnno)},
    {1227, "Use MathType(tm) annotation if found, instead of parsing LaTeX", QV_WIDE(MathTypeImpMTEF), true},
};

const impexp_check_row k_mathtype_checks[] = {
    {1228,
     "When opening or pasting MathType(tm) equation,use MathML data over the native MTEF data, if MathML data found",
     QV_WIDE(MathTypeImpMathML)},
    {1229,
     "When opening or pasting MathML or LaTeX, use MathType(tm) native data instead of converting MathML or TeX, if "
     "MTEF found",
     QV_WIDE(MathTypeImpMTEF)},
};

const impexp_check_row k_asciimath_checks[] = {
    {1287, "Omit Asterisk(*) - do not insert Dot symbol", QV_WIDE(AsciiMathOmitAsterisk)},
};

const impexp_check_row k_speech_checks[] = {
    {1293, "Read by Word for Variables and Text, not by each character", QV_NARROW(MathSpeechReadByWord)},
    {1294, "Read by Whole Number, not by each digit", QV_NARROW(MathSpeechReadByWholeNumber)},
    {1288, "Add a dash(-) between words for multi-words ", QV_NARROW(MathSpeechDashBetween)},
    {1295, "Add 'end~' clause for all nested blocks", QV_NARROW(MathSpeechAllEndClause)},
    {1289, "Add 'end~' clause at the end of the last internal block", QV_NARROW(MathSpeechEndClause)},
};

constexpr const char* k_mathml_formats[] = {"MathML 2.0 - No namespace", "MathML 2.0 - m:namespace",
                                            "MathML 2.0 - namespace attr"};
constexpr const char* k_mathml_entities[] = {"Use UNICODE", "Use Entity in xhtml-math-f.dtd",
                                             "Use Entity in mathml.dtd"};
constexpr const char* k_tex_styles[] = {"Inline Math style($...$)", "Display Math style(\\[...\\])"};
constexpr const char* k_tex_newlines[] = {"Mac OS X or Unix format(LF)", "Mac OS Classic format(CR)",
                                          "MS Windows format(CR+LF)"};
constexpr const char* k_ascii_delimiters[] = {"No delimiter", "` ... `", "amath ... endamath", "amath ..."};

const impexp_list_row k_mathml_lists[] = {
    {1208, "Export format :", QV_NARROW(MathMLExpFormat), k_mathml_formats},
    {1209, "Output Entity :", QV_NARROW(MathMLExpEntity), k_mathml_entities},
};
const impexp_list_row k_tex_lists[] = {
    {1223, "Math mode :", QV_NARROW(LaTeXExpMathStyle), k_tex_styles},
    {1224, "New Line mark :", QV_NARROW(LaTeXExpNewLine), k_tex_newlines},
};
const impexp_list_row k_asciimath_lists[] = {
    {1286, "Delimiter Type:", QV_NARROW(AsciiMathDelimiter), k_ascii_delimiters},
};

#undef QV_WIDE
#undef QV_NARROW

constexpr impexp_valued_row k_text_format_rows[] = {
    {"MathML", 1}, {"AMS LaTeX", 2}, {"LaTeX", 3}, {"Plain TeX", 4}, {"MediaWIKI TeXvc", 5}, {"Quorvelix QVF", 7},
};
constexpr impexp_valued_row k_png_rows[] = {
    {"72 dpi", 72},   {"144 dpi", 144}, {"216 dpi", 216},          {"288 dpi", 288}, {"360 dpi", 360},
    {"576 dpi", 576}, {"96 dpi", 96},   {"100 dpi", 100},          {"150 dpi", 150}, {"200 dpi", 200},
    {"300 dpi", 300}, {"600 dpi", 600}, {"No Resolution info", 0},
};
// Row n stands for the bit 2^(n+1); the bit 1 belongs to no row.
constexpr impexp_valued_row k_package_rows[] = {
    {"color.sty", 2},    {"latexsym.sty", 4},   {"mathabx.sty", 8},      {"txfonts.sty", 16},  {"pxfonts.sty", 32},
    {"wasysym.sty", 64}, {"MnSymbol.sty", 128}, {"mathdesign.sty", 256}, {"eurosym.sty", 512},
};
constexpr int k_preset_rates[] = {50, 100, 125, 150, 200, 300, 400, 500, 600, 700, 800};

bool rate_in_range(int rate) { return rate >= k_rate_min && rate <= k_rate_max; }

}  // namespace

std::span<const impexp_page_info> impexp_pages() { return k_pages; }

std::span<const impexp_check_row> impexp_checks(impexp_page page) {
    switch (page) {
        case impexp_page::general:
            return k_general_checks;
        case impexp_page::mathml:
            return k_mathml_checks;
        case impexp_page::tex:
            return k_tex_checks;
        case impexp_page::mathtype:
            return k_mathtype_checks;
        case impexp_page::asciimath:
            return k_asciimath_checks;
        case impexp_page::speech:
            return k_speech_checks;
        case impexp_page::paths:
            break;
    }
    return {};
}

std::span<const impexp_list_row> impexp_lists(impexp_page page) {
    switch (page) {
        case impexp_page::mathml:
            return k_mathml_lists;
        case impexp_page::tex:
            return k_tex_lists;
        case impexp_page::asciimath:
            return k_asciimath_lists;
        default:
            return {};
    }
}

std::span<const impexp_valued_row> impexp_text_format_rows() { return k_text_format_rows; }
std::span<const impexp_valued_row> impexp_png_rows() { return k_png_rows; }
std::span<const impexp_valued_row> impexp_package_rows() { return k_package_rows; }

int impexp_row_of(std::span<const impexp_valued_row> rows, int value) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].value == value) return static_cast<int>(i);
    return -1;
}

std::int32_t impexp_packages_of(const std::vector<bool>& selected) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < selected.size() && i < std::size(k_package_rows); ++i)
        if (selected[i]) sum += k_package_rows[i].value;
    return sum;
}

std::vector<bool> impexp_packages_selected(std::int32_t packages) {
    std::vector<bool> selected;
    for (const impexp_valued_row& row : k_package_rows) selected.push_back((packages & row.value) != 0);
    return selected;
}

std::string impexp_rate_text(int rate) { return std::to_string(rate) + "%"; }

rate_list impexp_rate_list(int rate) {
    rate_list list;
    for (const int preset : k_preset_rates) list.rows.push_back(impexp_rate_text(preset));
    for (std::size_t i = 0; i < std::size(k_preset_rates); ++i) {
        if (k_preset_rates[i] == rate) {
            list.selected = static_cast<int>(i);
            return list;
        }
    }
    list.rows.push_back(impexp_rate_text(rate));
    list.selected = static_cast<int>(list.rows.size()) - 1;
    return list;
}

int impexp_read_rate(std::string_view text, int fallback, bool& refused) {
    refused = false;
    std::string copy(text);
    if (!copy.empty() && copy.back() == '%') copy.back() = ' ';
    std::size_t at = 0;
    while (at < copy.size() && std::isspace(static_cast<unsigned char>(copy[at])) != 0) ++at;
    bool negative = false;
    if (at < copy.size() && (copy[at] == '-' || copy[at] == '+')) negative = copy[at++] == '-';
    if (at >= copy.size() || std::isdigit(static_cast<unsigned char>(copy[at])) == 0) return fallback;
    long long value = 0;
    while (at < copy.size() && std::isdigit(static_cast<unsigned char>(copy[at])) != 0) {
        value = value * 10 + (copy[at++] - '0');
        if (value > 1'000'000) break;  // far out of range already
    }
    if (negative) value = -value;
    if (!rate_in_range(static_cast<int>(value))) {
        refused = true;
        return fallback;
    }
    return static_cast<int>(value);
}

impexp_rates read_impexp_rates(qv::platform::profile_store& store) {
    impexp_rates r;
    r.copy_rate = store.get_int(k_section_settings, "CopyRate", k_copy_rate_default);
    if (!rate_in_range(r.copy_rate)) r.copy_rate = k_copy_rate_default;
    r.export_rate = store.get_int(k_section_settings, "ExportRate", k_export_rate_default);
    if (!rate_in_range(r.export_rate)) r.export_rate = k_export_rate_default;
    r.png_res = store.get_int(k_section_settings, "PNGRes", k_png_res_default);
    if (r.png_res < 0 || r.png_res > k_png_res_max) r.png_res = k_png_res_default;
    return r;
}

void write_impexp_rates(qv::platform::profile_store& store, const impexp_rates& rates) {
    store.write_int(k_section_settings, "CopyRate", rates.copy_rate);
    store.write_int(k_section_settings, "ExportRate", rates.export_rate);
    store.write_int(k_section_settings, "PNGRes", rates.png_res);
}

bool impexp_mathml_comments_enabled(const impexp_options_t& options) {
    return options.MathMLImpUseMathBlockForMSWord == 0;
}
bool impexp_end_clause_enabled(const impexp_options_t& options) { return options.MathSpeechAllEndClause != 0; }
bool impexp_link_enabled(const impexp_options_t& options) { return options.MathSpeechUseLink == 2; }

void impexp_store_speech_link(impexp_options_t& options, int choice, std::string_view link) {
    options.MathSpeechUseLink = static_cast<std::int16_t>(choice == 0 ? 0 : choice == 2 ? 2 : 1);
    if (options.MathSpeechUseLink == 2) options.SpeechDefaultLink = std::string(link.substr(0, k_speech_link_max));
}

impexp_sheet_model::impexp_sheet_model(const CImportExportOptions& options, qv::platform::profile_store& store)
    : m_edited(options.GetOptions()),
      m_factory(CImportExportOptions::GetFactoryValues()),
      m_rates(read_impexp_rates(store)),
      m_save_as{options.UseDefaultPathSaveAs, options.GetDefaultPathSaveAs()},
      m_convert{options.UseDefaultPathConvert, options.GetDefaultPathConvert()},
      m_style_set{options.UseDefaultPathStyleSet, options.GetDefaultPathStyleSet()} {}

void impexp_sheet_model::FactorySetting() {
    m_edited = m_factory;
    m_save_as.use = m_convert.use = m_style_set.use = 0;
    m_rates.copy_rate = k_copy_rate_default;
    m_rates.export_rate = k_export_rate_default;
}

void impexp_sheet_model::Apply(CImportExportOptions& options, qv::platform::profile_store& store) const {
    write_impexp_rates(store, m_rates);
    options.m_options.assign(m_edited);
    options.UseDefaultPathSaveAs = m_save_as.use;
    options.SetDefaultPathSaveAs(m_save_as.folder);
    options.UseDefaultPathConvert = m_convert.use;
    options.SetDefaultPathConvert(m_convert.folder);
    options.UseDefaultPathStyleSet = m_style_set.use;
    options.SetDefaultPathStyleSet(m_style_set.folder);
}

}  // namespace qv::app
