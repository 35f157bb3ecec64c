// The document's readers: one per kind of file the editor opens. Each finds the equation in the
// file and loads it, replacing the equation shown; whatever fails, the document keeps the equation
// it had until a whole tree has been read.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "app/document/doc_open.h"
#include "app/document/quorvelix_doc.h"
#include "app/document/tex_reading.h"
#include "app/values/program_helpers.h"
#include "convert/ml_convert.h"
#include "convert/readers/mathtype/ml_mathtype.h"
#include "convert/readers/mathtype/mtef_import.h"
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"
#include "export/eps/eps_native.h"
#include "export/metafile/metafile_native.h"
#include "export/native/byte_source.h"
#include "export/native/native_block.h"
#include "export/native/native_problem.h"
#include "export/options/impexp_options.h"
#include "export/pdf/pdf_native.h"
#include "export/raster/raster_native.h"
#include "export/svg/svg_native.h"

namespace qv::app {

namespace {

// SVG files shorter than this hold no equation of ours.
constexpr std::uint64_t k_svg_min_bytes = 100;
// A decoded SVG block of this many bytes or fewer is no packed block.
constexpr std::size_t k_svg_min_block_bytes = 9;
// The native text files begin with four bytes of their own before the QVF text.
constexpr std::size_t k_clip_file_prefix = 4;
// Why a picture gave no equation when its file could not be read where its equation data was looked for.
constexpr const char* k_unreadable_data = "its equation data could not be read";

constexpr std::string_view k_mathml_mtef_marker = "MathType@MTEF@";
constexpr std::string_view k_latex_mtef_marker = "MathType!MTEF!";

// The title of equation n of a file: the path itself for the first, else "-n" before the path's
// last '.' (or after the path when it has none).
std::string equation_title(const std::string& path, int n) {
    if (n == 1) return path;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path + "-" + std::to_string(n);
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

}  // namespace

namespace {
std::atomic<std::size_t> g_document_file_reads{0};
}  // namespace

std::size_t document_file_reads() { return g_document_file_reads.load(); }

bool read_document_file(const std::string& path, std::size_t max_bytes, std::string& bytes) {
    bytes.clear();
    ++g_document_file_reads;
    file_byte_source file(path);
    return file.is_open() && file.size() <= max_bytes &&
           file.read_string(0, static_cast<std::size_t>(file.size()), bytes);
}

cml_import_settings_t import_settings(const impexp_options_t& options, import_notation notation, int n) {
    cml_import_settings_t settings;
    settings.compact = static_cast<std::int16_t>(options.CompactFormat);
    settings.platform = 0;
    settings.version = k_converter_version;
    if (notation == import_notation::mathml) {
        settings.ignore_dtd_path = static_cast<std::int16_t>(options.MathMLImpIgnoreDTDPath);
        std::string dtd;
        if (get_mathml_dtd_path(dtd) && dtd.size() < sizeof settings.dtd_path) {
            std::memcpy(settings.dtd_path, dtd.c_str(), dtd.size() + 1);
        }
    }
    settings.math_index = static_cast<std::int16_t>(n);
    if (notation == import_notation::asciimath) {
        settings.asciimath_option = static_cast<std::int16_t>(options.AsciiMathOmitAsterisk);
    }
    if (notation == import_notation::speech) settings.speech_option = 1;
    return settings;
}

// The converters' "Parse error", which a Plain TeX read that fails reports as.
constexpr int k_parse_error_code = 2;

std::string import_failure_text(const char* notation, const std::string& path) {
    return "Error while Importing " + std::string(notation) + "!!\n" + converter_failure_text() + " in " + path + ".";
}

int CQuorvelixDoc::LoadNativeCharacters(std::string_view characters) {
    const std::optional<std::string> text = native_text_from_characters(characters);
    return text ? LoadNativeText(*text) : 0;
}

void CQuorvelixDoc::KeepNativeProblem(std::string problem) {
    if (m_native_problem.empty()) m_native_problem = std::move(problem);
}

int CQuorvelixDoc::LoadPackedBlock(std::string_view block, const native_search& search) {
    const std::optional<std::string> text = unpack_native_block(block);
    if (text && LoadNativeText(*text) != 0) return 1;
    // Why, found again only now that it failed: the unpacking that says where costs what unpacking costs.
    const std::string problem = text ? native_text_problem(search.place) : packed_block_problem(block, search.place);
    KeepNativeProblem(problem.empty() ? native_text_problem(search.place) : problem);
    return 0;
}

int CQuorvelixDoc::LoadNativeCharacters(std::string_view characters, const native_search& search) {
    const std::optional<std::string> text = native_text_from_characters(characters);
    if (text && LoadNativeText(*text) != 0) return 1;
    std::string problem =
        text ? native_text_problem(search.place) : native_characters_problem(characters, search.place);
    // Data taken from a carrier that was seen to be damaged (cut short) fails for that reason.
    if (!text && !search.damage.empty()) problem = search.damage;
    KeepNativeProblem(problem.empty() ? native_text_problem(search.place) : problem);
    return 0;
}

int CQuorvelixDoc::LoadConvertedText(const std::string& qvf, const std::string& title) {
    if (LoadConverterText(qvf) == 0) return 0;
    ShowLoadedEquation(&title, true, true, true, false);
    return 1;
}

int CQuorvelixDoc::LoadConverterText(const std::string& qvf) {
    std::string refusal;
    if (LoadNativeText(qvf, &refusal) == 0) {
        // The converter did its part, and its record says nothing of what failed after it.
        m_take_in_problem = "the equation read cannot be taken in: " + refusal;
        CMlError::GetInstance().Reset();
        return 0;
    }
    m_take_in_problem.clear();
    // What the reader could not keep is gone from the equation: kept with the document for whoever opened it,
    // sorted and worded as every other place that tells the user of a conversion's losses.
    m_import_losses = cml_losses();
    return 1;
}

void CQuorvelixDoc::ReportImportFailure(const char* notation, const std::string& path) {
    // A converter that failed after an equation was refused has the last word.
    const bool refused = CMlError::GetInstance().GetCode() == 0 && !m_take_in_problem.empty();
    qv::platform::message_box(
        refused ? "Error while Importing " + std::string(notation) + "!!\n" + m_take_in_problem + " in " + path + "."
                : import_failure_text(notation, path),
        std::string());
    m_failure_reported = true;
}

int CQuorvelixDoc::OpenNativeFile(const std::string& path) {
    std::string bytes;
    if (!read_document_file(path, k_document_max_file_bytes, bytes)) return 0;
    std::string_view text = bytes;
    if (file_extension(path) == ".qvc") text.remove_prefix(std::min(text.size(), k_clip_file_prefix));
    if (LoadNativeText(text) == 0) return 0;
    ShowLoadedEquation(&path, true, true, true, false);
    return 1;
}

int CQuorvelixDoc::ImportEpsFile(const std::string& path) {
    file_byte_source file(path);
    std::string postscript;
    native_search search;
    if (!file.is_open()) return 0;
    if (!eps_postscript_text(file, postscript, &search)) {
        KeepNativeProblem(search.missing);
        return 0;
    }
    const impexp_options_t options = impexp_options().GetOptions();
    int loaded = 0;
    std::string characters;
    if (extract_native_block(postscript, characters, &search)) {
        loaded = LoadNativeCharacters(characters, search);
    } else {
        KeepNativeProblem(search.missing);
    }
    std::string qvf;
    if (loaded == 0 && options.MathTypeImpMathML == 1) {
        std::string mathml;
        if (extract_mathtype_mathml(postscript, mathml) &&
            cml_mathml_to_qvf(mathml, qvf, import_settings(options, import_notation::mathml, 1)))
            loaded = LoadConverterText(qvf);
    }
    // Why the MathType reader refused the picture's equation, for when nothing else reads it either.
    int mathtype_code = 0;
    std::string mathtype_reason;
    if (loaded == 0) {
        if (cml_mtef_to_qvf(reinterpret_cast<const std::uint8_t*>(postscript.data()), postscript.size(), qvf,
                            import_settings(options, import_notation::mtef, 1))) {
            loaded = LoadConverterText(qvf);
        } else {
            mathtype_code = CMlError::GetInstance().GetCode();
            mathtype_reason = CMlError::GetInstance().GetMessage();
        }
    }
    // What the MathType reader gives nothing for, the direct import reads from the comment lines.
    std::string encoded;
    qvf.clear();
    if (loaded == 0 && mtef_extract_from_eps(postscript, encoded) &&
        mtef_import(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size(), true, qvf))
        loaded = LoadNativeText(qvf);
    if (loaded == 0) ReportNativeBlockOutOfReach(file, path);
    if (loaded == 0 && !m_failure_reported && mathtype_code != 0 &&
        mtef_holds_equation(reinterpret_cast<const std::uint8_t*>(postscript.data()), postscript.size())) {
        CMlError::GetInstance().Set(mathtype_code, mathtype_reason);
        ReportImportFailure("MathType", path);
    }
    if (loaded != 0) ShowLoadedEquation(&path, true, true, true, false);
    return loaded;
}

void CQuorvelixDoc::ReportNativeBlockOutOfReach(byte_source& file, const std::string& path) {
    // The part of the file the block is looked for in: a DOS binary EPS's PostScript section, else its start.
    std::uint64_t start = 0;
    std::uint64_t length = file.size();
    std::size_t window = k_eps_plain_search_bytes;
    unsigned char header[k_dos_eps_header_bytes] = {};
    if (file.size() >= sizeof header && file.read(0, header, sizeof header) &&
        std::equal(std::begin(k_dos_eps_magic), std::end(k_dos_eps_magic), header)) {
        start = header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint64_t>(header[7]) << 24;
        length = header[8] | header[9] << 8 | header[10] << 16 | static_cast<std::uint64_t>(header[11]) << 24;
        window = k_eps_dos_search_bytes;
        if (start > file.size() || length > file.size() - start) return;
    }
    if (length <= window || length > k_document_max_file_bytes) return;
    std::string text;
    if (!file.read_string(start, static_cast<std::size_t>(length), text)) return;
    const std::size_t begin = text.find(k_native_block_begin);
    if (begin == std::string::npos) return;
    const std::size_t end_line = text.find(k_native_block_end, begin);
    const std::size_t end = end_line == std::string::npos ? text.size() : end_line + k_native_block_end.size();
    if (end <= window) return;
    message_box_printf(
        "Cannot open %s.\nIts equation data lies at bytes %zu to %zu of its PostScript, past the first "
        "%zu bytes, where the equation of an EPS picture is looked for.",
        path.c_str(), begin + 1, end, window);
    m_failure_reported = true;
}

int CQuorvelixDoc::ImportPdfFile(const std::string& path) {
    file_byte_source file(path);
    std::string text;
    std::string characters;
    native_search search;
    if (!file.is_open()) return 0;
    if (!pdf_native_text(file, text, &search) || !extract_native_block(text, characters, &search)) {
        KeepNativeProblem(search.missing);
        return 0;
    }
    if (LoadNativeCharacters(characters, search) == 0) return 0;
    ShowLoadedEquation(&path, true, true, true, false);
    return 1;
}

int CQuorvelixDoc::ImportMetafile(const std::string& path) {
    std::string bytes;
    if (!read_document_file(path, k_document_max_file_bytes, bytes)) return 0;
    std::string comment;
    native_search search;
    int loaded = 0;
    if (metafile_native_comment(bytes, comment, &search)) {
        loaded = LoadPackedBlock(metafile_native_block(comment), search);
    } else if (!search.missing.empty()) {
        KeepNativeProblem(search.missing);
    }
    // A metafile MathType wrote carries its equation's MTEF in an escape comment: the MathType reader takes the
    // whole metafile and finds it there.
    std::string qvf;
    if (loaded == 0) {
        const impexp_options_t options = impexp_options().GetOptions();
        const cml_import_settings_t settings = import_settings(options, import_notation::mtef, 1);
        // What the MathType reader gives nothing for, the direct import reads from the comment's MTEF.
        if (cml_mtef_to_qvf_or_direct(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), qvf, settings))
            loaded = LoadConverterText(qvf);
        // A metafile with a MathType equation that did not read says why, where and in which part of the file.
        else if (mtef_holds_equation(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            ReportImportFailure("MathType", path);
    }
    if (loaded != 0) ShowLoadedEquation(&path, true, true, true, false);
    return loaded;
}

int CQuorvelixDoc::ImportMtefFile(const std::string& path) {
    std::string bytes;
    if (!read_document_file(path, k_document_max_file_bytes, bytes)) return 0;
    const impexp_options_t options = impexp_options().GetOptions();
    std::string qvf;
    if (!cml_mtef_to_qvf_or_direct(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), qvf,
                                   import_settings(options, import_notation::mtef, 1)))
        return 0;
    const int loaded = LoadConverterText(qvf);
    if (loaded != 0) ShowLoadedEquation(&path, true, true, true, false);
    return loaded;
}

int CQuorvelixDoc::ImportRasterFile(const std::string& path, raster_finder find) {
    file_byte_source file(path);
    std::string data;
    native_search search;
    if (!file.is_open()) return 0;
    if (!find(file, data, &search)) {
        KeepNativeProblem(search.missing.empty() ? std::string(k_unreadable_data) : search.missing);
        return 0;
    }
    if (LoadNativeCharacters(data, search) == 0) return 0;
    ShowLoadedEquation(&path, true, true, true, false);
    return 1;
}

int CQuorvelixDoc::ImportBmpFile(const std::string& path) { return ImportRasterFile(path, extract_native_bmp); }
int CQuorvelixDoc::ImportJpegFile(const std::string& path) { return ImportRasterFile(path, extract_native_jpeg); }
int CQuorvelixDoc::ImportGifFile(const std::string& path) { return ImportRasterFile(path, extract_native_gif); }
int CQuorvelixDoc::ImportPngFile(const std::string& path) { return ImportRasterFile(path, extract_native_png); }

int CQuorvelixDoc::ImportSvgFile(const std::string& path) {
    file_byte_source file(path);
    if (file.is_open() && file.size() > kCmlMaxXmlTextBytes) {
        message_box_printf(
            "Cannot open %s.\nIt is an SVG picture of %ju bytes; the equation is read from SVG pictures "
            "of at most %zu MB.",
            path.c_str(), static_cast<std::uintmax_t>(file.size()), kCmlMaxXmlTextBytes >> 20);
        m_failure_reported = true;
        return 0;
    }
    if (!file.is_open()) return 0;
    if (file.size() < k_svg_min_bytes) {
        KeepNativeProblem("it holds no equation data: " + std::to_string(file.size()) + " bytes are too few for it");
        return 0;
    }
    std::string xml;
    std::string characters;
    native_search search;
    if (!file.read_string(0, static_cast<std::size_t>(file.size()), xml)) {
        KeepNativeProblem(k_unreadable_data);
        return 0;
    }
    if (!svg_read_native_data(xml, characters, &search)) {
        KeepNativeProblem(search.missing);
        return 0;
    }
    characters.resize(std::min(characters.size(), characters.find('\0')));
    if (decode_native_block(characters).size() <= k_svg_min_block_bytes) {
        KeepNativeProblem("its comment \"" + std::string(k_svg_native_prefix) + "\"" +
                          (search.place.known() ? " at byte " + std::to_string(search.place.start()) : std::string()) +
                          " holds too few characters for equation data");
        return 0;
    }
    if (LoadNativeCharacters(characters, search) == 0) return 0;
    ShowLoadedEquation(&path, true, true, true, false);
    return 1;
}

int CQuorvelixDoc::ImportMathMLFile(const std::string& path, int n) {
    // A text the converter refuses before it starts leaves no error of its own.
    CMlError::GetInstance().Reset();
    m_take_in_problem.clear();
    std::string text;
    if (!read_document_file(path, k_document_max_file_bytes, text)) return 0;
    return ImportMathMLText(text, nullptr, path, n);
}

int CQuorvelixDoc::ImportMathMLText(const std::string& text, cml_mathml_equations* parsed, const std::string& path,
                                    int n) {
    CMlError::GetInstance().Reset();
    m_take_in_problem.clear();
    const impexp_options_t options = impexp_options().GetOptions();
    const cml_import_settings_t settings = import_settings(options, import_notation::mathml, n);
    const std::string title = equation_title(path, n);
    std::string comment;
    std::string native;
    std::string tex;
    if (!(parsed != nullptr ? parsed->GetQvfData(settings, comment, native, tex)
                            : cml_mathml_get_qvf_data(text, settings, comment, native, tex)))
        return 0;
    if (options.MathMLImpQVFAnno == 1 && !native.empty() && LoadNativeCharacters(native) != 0) {
        ShowLoadedEquation(&title, true, true, true, false);
        return 1;
    }
    std::string qvf;
    if (options.MathMLImpTexAnno == 1 && !tex.empty() && n == 1) {
        if (LoadLaTeXOrPlainTeX(tex, settings, title) != 0) return 1;
    }
    if (options.MathTypeImpMTEF == 1 && n == 1 && text.find(k_mathml_mtef_marker) != std::string::npos &&
        cml_mtef_to_qvf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), qvf, settings) &&
        LoadConvertedText(qvf, path) != 0)
        return 1;
    if ((parsed != nullptr ? parsed->ToQvf(settings, qvf) : cml_mathml_to_qvf(text, qvf, settings)) &&
        LoadConvertedText(qvf, title) != 0)
        return 1;
    ReportImportFailure("MathML", path);
    return 0;
}

int CQuorvelixDoc::ImportLaTeXFile(const std::string& path, int n) {
    // A text the converter refuses before it starts leaves no error of its own.
    CMlError::GetInstance().Reset();
    m_take_in_problem.clear();
    std::string text;
    if (!read_document_file(path, k_document_max_file_bytes, text)) return 0;
    return ImportLaTeXText(text, path, n, n);
}

int CQuorvelixDoc::ImportLaTeXText(const std::string& text, const std::string& path, int n, int index) {
    CMlError::GetInstance().Reset();
    m_take_in_problem.clear();
    const impexp_options_t options = impexp_options().GetOptions();
    const cml_import_settings_t settings = import_settings(options, import_notation::latex, index);
    const std::string title = equation_title(path, n);
    std::string translator;
    std::string native;
    std::string tex;
    std::string math;
    bool no_header = false;
    if (!cml_latex_document_to_qvf(text, settings, translator, native, tex, no_header, math)) return 0;
    if (options.LaTeXImpQVFAnno == 1 && !native.empty() && LoadNativeCharacters(native) != 0) {
        ShowLoadedEquation(&title, true, true, true, false);
        return 1;
    }
    std::string qvf;
    if (options.MathTypeImpMTEF == 1 && n == 1 && text.find(k_latex_mtef_marker) != std::string::npos &&
        cml_mtef_to_qvf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), qvf, settings) &&
        LoadConvertedText(qvf, path) != 0)
        return 1;
    if (LoadLaTeXOrPlainTeX(text, settings, title) != 0) return 1;
    ReportImportFailure("LaTeX", path);
    return 0;
}

namespace {

std::string place_text(const plain_tex_place& place) {
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

}  // namespace

int CQuorvelixDoc::LoadLaTeXOrPlainTeX(const std::string& text, const cml_import_settings_t& settings,
                                       const std::string& title) {
    // LaTeX, or display math in "$$" pairs as the program's Plain TeX, as `convert` and the batch read it.
    tex_reading reading = read_tex_math(text, settings);
    if (reading.qvf.empty()) {
        // The dialect's failure is told as the converters' parse error, with its place.
        if (reading.by == tex_reading::reader::plain_tex)
            CMlError::GetInstance().Set(k_parse_error_code,
                                        place_text(reading.error.place) + ": " + reading.error.message);
        return 0;
    }
    if (LoadConvertedText(reading.qvf, title) == 0) return 0;
    m_import_losses = std::move(reading.losses);
    return 1;
}

int CQuorvelixDoc::ImportAsciiMathFile(const std::string& path) {
    // A text the converter refuses before it starts leaves no error of its own.
    CMlError::GetInstance().Reset();
    m_take_in_problem.clear();
    std::string text;
    if (!read_document_file(path, k_document_max_file_bytes, text)) return 0;
    const impexp_options_t options = impexp_options().GetOptions();
    std::string qvf;
    if (cml_asciimath_to_qvf(text, qvf, import_settings(options, import_notation::asciimath, 1)) &&
        LoadConvertedText(qvf, path) != 0)
        return 1;
    ReportImportFailure("AsciiMath", path);
    return 0;
}

int CQuorvelixDoc::ImportSpeechTextFile(const std::string& path) {
    // A text the converter refuses before it starts leaves no error of its own.
    CMlError::GetInstance().Reset();
    m_take_in_problem.clear();
    std::string text;
    if (!read_document_file(path, k_document_max_file_bytes, text)) return 0;
    const impexp_options_t options = impexp_options().GetOptions();
    std::string qvf;
    if (cml_mathspeech_to_qvf(text, qvf, import_settings(options, import_notation::speech, 1)) &&
        LoadConvertedText(qvf, path) != 0)
        return 1;
    ReportImportFailure("Speech", path);
    return 0;
}

}  // namespace qv::app
