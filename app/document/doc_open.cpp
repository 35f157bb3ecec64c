// Opening a file by its type: the reader the extension table chooses, its fall-backs, what a failed
// open leaves behind, and the missing-font check after a successful one.
#include "app/document/doc_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/document/quorvelix_doc.h"
#include "app/document/run_mode.h"
#include "app/values/program_helpers.h"
#include "convert/ml_convert.h"
#include "convert/readers/mathtype/ml_mathtype.h"
#include "convert/tree/ml_error.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

struct extension_row {
    std::string_view extension;
    open_branch branch;
};
// The branch of each extension a file's name may end in.
constexpr extension_row k_extension_table[] = {
    {".qvf", open_branch::native},     {".qvc", open_branch::native},   {".shs", open_branch::native},
    {".pict", open_branch::native},    {".wmf", open_branch::metafile}, {".emf", open_branch::metafile},
    {".eps", open_branch::eps},        {".pdf", open_branch::pdf},      {".bmp", open_branch::bmp},
    {".jpg", open_branch::jpeg},       {".jpeg", open_branch::jpeg},    {".gif", open_branch::gif},
    {".png", open_branch::png},        {".svg", open_branch::svg},      {".html", open_branch::mathml},
    {".xml", open_branch::mathml},     {".mml", open_branch::mathml},   {".mathml", open_branch::mathml},
    {".htm", open_branch::mathml},     {".tex", open_branch::latex},    {".latex", open_branch::latex},
    {".lat", open_branch::latex},      {".txt", open_branch::latex},    {".amath", open_branch::asciimath},
    {".mathtxt", open_branch::speech},
};

constexpr std::string_view k_translator_marker = "MathType@Translator@5@5@MathML2";

// Words the removal of comment characters and line breaks joined, and how they read apart.
constexpr std::pair<std::string_view, std::string_view> k_joined_words[] = {
    {"<?xmlversion", "<?xml version"},
    {"mathdisplay='block'", "math display='block' "},
    {"annotationencoding", "annotation encoding"},
    {"mtablecolumnalign", "mtable columnalign"},
    {"mstyledisplaystyle", "mstyle displaystyle"},
    {"mfracbevelled", "mfrac bevelled"},
    {"mostretchy", "mo stretchy"},
    {"mtdcolumnalign", "mtd columnalign"},
    {"mtrcolumnalign", "mtr columnalign"},
    {"mtablegroupalign", "mtable groupalign"},
    {"mtablecolumnlines", "mtable columnlines"},
    {"mtablerowlines", "mtable rowlines"},
    {"mstylescriptlevel", "mstyle scriptlevel"},
    {"moveraccent", "mover accent"},
    {"munderaccent", "munder accent"},
    {"mspacedepth", "mspace depth"},
    {"mstylefontsize", "mstyle fontsize"},
    {"mpaddedwidth", "mpadded width"},
    {"mimathvariant", "mi mathvariant"},
};

}  // namespace

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string file_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A hidden file's leading dot begins its name, not an extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return lower_case(name.substr(dot));
}

open_branch branch_for_path(const std::string& path) {
    const std::string extension = file_extension(path);
    for (const extension_row& row : k_extension_table) {
        if (row.extension == extension) return row.branch;
    }
    return open_branch::embedding;
}

bool is_latex_text_file(const std::string& path) {
    std::string text;
    return read_document_file(path, k_document_max_file_bytes, text) && cml_is_latex_text(text);
}

// Whether a file's text begins, after white space, with markup ('<'): such a text is no LaTeX, whatever the
// LaTeX test finds in it.
static bool holds_markup(const std::string& path) {
    std::string text;
    if (!read_document_file(path, k_document_max_file_bytes, text)) return false;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

bool extract_mathtype_mathml(std::string_view text, std::string& mathml) {
    mathml.clear();
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (c != '\0' && c != '\n' && c != '\r' && c != '%') clean.push_back(c);
    }
    const std::size_t marker = clean.find(k_translator_marker);
    if (marker == std::string::npos) return false;
    const std::size_t start = clean.find("<math", marker + k_translator_marker.size());
    if (start == std::string::npos) return false;
    constexpr std::string_view k_close = "</math>";
    const std::size_t close = clean.find(k_close, start);
    if (close == std::string::npos) return false;
    mathml = clean.substr(start, close + k_close.size() - start);
    for (const auto& [joined, apart] : k_joined_words) {
        const std::size_t at = mathml.find(joined);
        if (at != std::string::npos) mathml.replace(at, joined.size(), apart);
    }
    return true;
}

void CQuorvelixDoc::CheckMissingFonts() {
    if (is_embedded_mode() || ceqn_program().check_missing_font != 1) return;
    // The fonts the reader did not find come first, then those of the equation's font slots.
    std::string report(ceqn_missing_fonts().length() != 0 ? ceqn_missing_fonts().c_str() : "");
    collect_missing_fonts(report);
    if (report.empty()) return;
    message_box_printf("%s  \n\n  %s \n\n", k_missing_fonts_message, report.c_str());
    qv::platform::message_box(k_missing_fonts_advice, std::string());
}

namespace {

// What reading every equation of a multi-equation file gave.
enum class equations_read { loaded, failed, refused };

}  // namespace

open_result CQuorvelixDoc::OnOpenDocument(const std::string& path) {
    return OnOpenDocument(path, branch_for_path(path));
}

open_result CQuorvelixDoc::OnOpenDocument(const std::string& path, open_branch branch) {
    m_failure_reported = false;
    m_native_problem.clear();
    m_take_in_problem.clear();
    m_import_losses.clear();
    // A ".txt" may hold LaTeX or AsciiMath: its text decides between them.
    const bool plain_text = file_extension(path) == ".txt";
    ceqn_missing_fonts().clear();
    const impexp_options_t options = impexp_options().GetOptions();
    // The failure of the converter the file's notation asked for, told when nothing else worked.
    std::string notation_failure;

    // The file's text, once read for counting its equations.
    std::string text;
    // Reads equation 1, 2, ... of a LaTeX or MathML file, each after the first in a new document.
    auto read_equations = [&](const char* word, std::int32_t all_flag, auto count_equations, auto import) {
        std::int16_t count = 1;
        if (all_flag == 1 && !is_single_frame_mode()) {
            try {
                if (!read_document_file(path, k_document_max_file_bytes, text)) return equations_read::failed;
            } catch (const std::bad_alloc&) {
                return equations_read::refused;
            }
            CMlError::GetInstance().Reset();
            if (!count_equations(text, count)) {
                notation_failure = import_failure_text(word, path);
                return equations_read::failed;
            }
            // No equation found for a reason the reader gave (a brace never closed keeps every math delimiter
            // from closing): that reason, with its place, is what the user is told when nothing else reads it.
            if (count == 0 && CMlError::GetInstance().GetCode() != 0)
                notation_failure = import_failure_text(word, path);
        }
        equations_read result = equations_read::failed;
        for (int n = 1; n <= count; ++n) {
            CQuorvelixDoc* doc = this;
            if (n > 1) {
                doc = m_template != nullptr ? m_template->OpenDocumentFile(nullptr) : nullptr;
                if (doc == nullptr) return equations_read::loaded;
            }
            if (import(*doc, n) == 0) {
                if (n == 1 && !m_failure_reported && CMlError::GetInstance().GetCode() != 0) {
                    notation_failure = import_failure_text(word, path);
                }
                break;
            }
            if (n > 1) m_template->KeepFurtherEquation(*doc);
            result = equations_read::loaded;
        }
        return result;
    };

    bool loaded = false;
    switch (branch) {
        case open_branch::native:
            loaded = OpenNativeFile(path) != 0 || ImportMetafile(path) != 0;
            break;
        case open_branch::metafile:
            loaded = ImportMetafile(path) != 0 || OpenNativeFile(path) != 0;
            break;
        case open_branch::eps:
            loaded = ImportEpsFile(path) != 0;
            break;
        case open_branch::pdf:
            loaded = ImportPdfFile(path) != 0;
            break;
        case open_branch::bmp:
            loaded = ImportBmpFile(path) != 0;
            break;
        case open_branch::jpeg:
            loaded = ImportJpegFile(path) != 0;
            break;
        case open_branch::gif:
            loaded = ImportGifFile(path) != 0;
            break;
        case open_branch::png:
            loaded = ImportPngFile(path) != 0;
            break;
        case open_branch::svg:
            loaded = ImportSvgFile(path) != 0;
            break;
        case open_branch::latex: {
            if (plain_text && !is_latex_text_file(path)) {
                loaded = ImportAsciiMathFile(path) != 0;
                break;
            }
            const cml_import_settings_t settings = import_settings(options, import_notation::latex, 1);
            // Where each segment lies, found in the one pass that counts them: equation n reads its own
            // segment, not the file again up to it.
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            const equations_read read = read_equations(
                "LaTeX", options.LaTeXImpAllBlocks,
                [&](const std::string& latex, std::int16_t& count) {
                    return cml_latex_file_to_qvf(latex, settings, count, true) && cml_latex_segment_spans(latex, spans);
                },
                [&](CQuorvelixDoc& doc, int n) {
                    const auto at = static_cast<std::size_t>(n - 1);
                    if (text.empty()) return doc.ImportLaTeXFile(path, n);
                    if (n == 1 || at >= spans.size()) return doc.ImportLaTeXText(text, path, n, n);
                    return doc.ImportLaTeXText(text.substr(spans[at].first, spans[at].second - spans[at].first), path,
                                               n, 1);
                });
            if (read == equations_read::refused) return m_last_open = open_result::refused;
            loaded = read == equations_read::loaded || (plain_text && ImportAsciiMathFile(path) != 0) ||
                     ImportMathMLFile(path, 1) != 0 || OpenNativeFile(path) != 0;
            break;
        }
        case open_branch::mathml: {
            const cml_import_settings_t settings = import_settings(options, import_notation::mathml, 1);
            // The text parsed once, in the pass that counts its equations: each equation is read from that parse,
            // not from the file read and parsed again.
            cml_mathml_equations parsed;
            const equations_read read = read_equations(
                "MathML", options.MathMLImpAllMathtags,
                [&](const std::string& mathml, std::int16_t& count) { return parsed.Parse(mathml, settings, count); },
                [&](CQuorvelixDoc& doc, int n) {
                    return text.empty() ? doc.ImportMathMLFile(path, n) : doc.ImportMathMLText(text, &parsed, path, n);
                });
            if (read == equations_read::refused) return m_last_open = open_result::refused;
            if (read == equations_read::loaded) {
                loaded = true;
                break;
            }
            // A file the MathML reader refused is read as LaTeX only when it holds LaTeX math: any other text
            // would become an equation of its own characters, with the markup's failure hidden behind it.
            if (!holds_markup(path) && is_latex_text_file(path) && ImportLaTeXFile(path, 1) != 0) {
                qv::platform::message_box(path + " holds no MathML this program reads: it was read as LaTeX.",
                                          std::string());
                loaded = true;
                break;
            }
            loaded = OpenNativeFile(path) != 0;
            break;
        }
        case open_branch::asciimath:
            loaded = ImportAsciiMathFile(path) != 0;
            break;
        case open_branch::speech:
            loaded = ImportSpeechTextFile(path) != 0;
            break;
        case open_branch::embedding: {
            std::string bytes;
            if (!read_document_file(path, k_document_max_file_bytes, bytes) || bytes.empty()) break;
            // The native data of a MathType equation object, saved as it is, is no embedding of ours: it is read
            // as what it is, and the embedding's "not supported" is said only of data that is neither.
            if (!IsSerializedData(bytes) && mtef_detect_source(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                               bytes.size()) == mtef_source::bare) {
                loaded = ImportMtefFile(path) != 0;
                if (!loaded && CMlError::GetInstance().GetCode() != 0)
                    notation_failure = import_failure_text("MathType", path);
            } else if (SerializeLoad(bytes)) {
                MarkNotModified();
                ShowLoadedEquation(&path, true, true, true, false);
                loaded = true;
            }
            break;
        }
    }
    if (loaded) {
        CheckMissingFonts();
        return m_last_open = open_result::loaded;
    }
    return m_last_open = FinishFailedOpen(path, notation_failure);
}

open_result CQuorvelixDoc::FinishFailedOpen(const std::string& path, const std::string& notation_failure) {
    // Unless the file was created here, the document does not take the file's name: saving it would
    // overwrite a file that was never read.
    SetTitle(k_default_document_title);
    SetPathName("");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            message_box_printf("Cannot open %s.\n%s", path.c_str(), std::strerror(errno));
            return open_result::failed;
        }
        // A file that is not there yet is made empty, so that the document has a name to save under.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            qv::platform::message_box(incorrect_format_text(path, std::strerror(errno)), std::string());
            return open_result::failed;
        }
        ::close(fd);
        MarkNotModified();
        SetTitle(path);
        SetPathName(path);
        return open_result::created;
    }
    if (!S_ISREG(st.st_mode)) {
        message_box_printf("Cannot open %s.\n%s", path.c_str(),
                           S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "It is not a file.");
        return open_result::failed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        message_box_printf("Cannot open %s.\n%s", path.c_str(), std::strerror(errno));
        return open_result::failed;
    }
    ::close(fd);
    if (st.st_size == 0) {
        MarkNotModified();
        SetTitle(path);
        SetPathName(path);
        return open_result::empty_file;
    }
    // No reader takes a file beyond the bound: that, not its format, is why it did not open.
    if (static_cast<std::uintmax_t>(st.st_size) > k_document_max_file_bytes) {
        message_box_printf("Cannot open %s.\nIt holds %jd bytes, more than the %zu MB this program reads.",
                           path.c_str(), static_cast<std::intmax_t>(st.st_size), k_document_max_file_bytes >> 20);
        return open_result::failed;
    }
    if (!m_failure_reported) {
        qv::platform::message_box(
            notation_failure.empty() ? incorrect_format_text(path, m_native_problem) : notation_failure, std::string());
    }
    return open_result::failed;
}

std::string incorrect_format_text(const std::string& path, const std::string& problem) {
    return std::string(k_incorrect_format_message) + "\n" + path + (problem.empty() ? "" : ": " + problem + ".");
}

std::string import_losses_notice(const std::vector<const CQuorvelixDoc*>& opened) {
    std::string text;
    std::size_t lines = 0;
    std::size_t left_out = 0;
    for (const CQuorvelixDoc* doc : opened) {
        if (doc == nullptr || doc->ImportLosses().empty()) continue;
        std::vector<std::pair<std::string, int>> counted;
        for (const std::string& loss : doc->ImportLosses()) {
            auto seen = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == loss; });
            if (seen != counted.end()) {
                ++seen->second;
            } else {
                counted.emplace_back(loss, 1);
            }
        }
        if (!text.empty()) text += "\n";
        text += doc->GetTitle() + " lacks what the reader could not keep:\n";
        for (const auto& [loss, count] : counted) {
            if (lines == k_import_losses_notice_lines) {
                ++left_out;
                continue;
            }
            ++lines;
            text += "  " + loss + (count > 1 ? " (" + std::to_string(count) + " times)" : std::string()) + "\n";
        }
    }
    if (left_out != 0) text += "... and " + std::to_string(left_out) + " more\n";
    return text;
}

}  // namespace qv::app
