// Saving by type: the format tables, the writers they name, and Save, Save As and Save a Copy.
#include "app/document/doc_save.h"

#include <array>
#include <fstream>

#include "app/document/active_document.h"
#include "app/document/doc_open.h"
#include "app/document/doc_text_writers.h"
#include "app/document/export_request.h"
#include "app/document/quorvelix_doc.h"
#include "app/document/run_mode.h"
#include "app/values/program_helpers.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/pdf/eps_to_pdf.h"
#include "platform/system/replace_file.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

// Writes bytes made in memory into the temporary file.
bool put_bytes(const std::filesystem::path& temporary, std::string_view bytes, std::string& reason) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        reason = "the file cannot be written";
        return false;
    }
    return true;
}

std::string equation_text(CQuorvelixDoc& doc) {
    mystring text;
    if (!ceqn_export_mgr::write_equation(&doc, &text)) return {};
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

bool write_native(CQuorvelixDoc& doc, const std::filesystem::path& temporary, std::string& reason) {
    const std::string text = equation_text(doc);
    if (text.empty()) {
        reason = "the equation cannot be written as QVF text";
        return false;
    }
    return put_bytes(temporary, text, reason);
}

// The document's equation as a picture file, through the export request its settings make. A
// raster picture is drawn from the equation shown in a window; the view's zoom comes back after
// every picture.
template <export_format F>
bool write_export(CQuorvelixDoc& doc, const std::filesystem::path& temporary, std::string& reason) {
    constexpr bool raster =
        F == export_format::bmp || F == export_format::jpeg || F == export_format::gif || F == export_format::png;
    if (raster && doc.GetFirstView() == nullptr) {
        reason = "the equation has no window to draw it from";
        return false;
    }
    std::string bytes;
    const export_result result = export_equation(doc, export_request_for(F, qv::platform::profile()), bytes);
    if (raster && doc.root != nullptr) doc.mark_changed_recursive(doc.root);
    switch (result.failure) {
        case export_failure::none:
            break;
        case export_failure::eps_not_written:
            if (F == export_format::pdf) {
                qv::platform::message_box(
                    "Saving PDF file failed because Postscript or EPS of this equation could not be generated.",
                    std::string());
                return false;
            }
            reason = "the EPS of this equation could not be generated";
            return false;
        case export_failure::eps_preview_too_large:
            reason = "the EPS of this equation is too large for an EPS with a preview";
            return false;
        case export_failure::pdf_not_converted:
            message_box_printf("%s : Error No.= %d \n\n (%s%s%s) \n", "Saving PDF file failed", result.pdf_error,
                               eps2pdf_error_text(result.pdf_error).c_str(), result.detail.empty() ? "" : " ",
                               result.detail.c_str());
            return false;
        case export_failure::svg_not_written:
            reason = "the SVG of this equation could not be generated";
            return false;
        case export_failure::picture_not_written:
        case export_failure::beyond_reading:
            reason = result.detail;
            return false;
    }
    if (F != export_format::pdf) return put_bytes(temporary, bytes, reason);
    std::string unused;
    if (!put_bytes(temporary, bytes, unused)) {
        message_box_printf("%s : Error No.= %d \n\n (%s) \n", "Saving PDF file failed", eps2pdf_system,
                           eps2pdf_error_text(eps2pdf_system).c_str());
        return false;
    }
    return true;
}

// A text notation: the converter's failure has been shown; an empty text is no file.
bool write_notation(CQuorvelixDoc& doc, text_notation notation, const std::filesystem::path& temporary,
                    std::string& reason) {
    const std::string qvf = equation_text(doc);
    if (qvf.empty()) {
        reason = "the equation cannot be written as QVF text";
        return false;
    }
    std::string text;
    if (!notation_text(qvf, notation, impexp_options().GetOptions(), text_target::file, text)) return false;
    if (text.empty()) {
        reason = "the converter gave no text";
        return false;
    }
    return put_bytes(temporary, text, reason);
}

template <text_notation N>
bool write_text(CQuorvelixDoc& doc, const std::filesystem::path& temporary, std::string& reason) {
    return write_notation(doc, N, temporary, reason);
}

struct format_row {
    const char* extension;    // appended to a name without one
    const char* description;  // of the dialog filter
    const char* patterns;
    save_writer writer;
};

// One row per format, in format order.
std::array<format_row, k_save_format_count> g_formats = {{
    {".qvf", "Quorvelix file (*.qvf)", "*.qvf", write_native},
    {".wmf", "Quorvelix WMF (*.wmf)", "*.wmf", write_export<export_format::wmf>},
    {".eps", "Quorvelix EPS (*.eps)", "*.eps", write_export<export_format::eps>},
    {".pdf", "Quorvelix PDF (*.pdf)", "*.pdf", write_export<export_format::pdf>},
    {".bmp", "BMP file (*.bmp)", "*.bmp", write_export<export_format::bmp>},
    {".jpg", "JPEG file (*.jpg)", "*.jpg;*.jpeg", write_export<export_format::jpeg>},
    {".gif", "GIF file (*.gif)", "*.gif", write_export<export_format::gif>},
    {".png", "PNG file (*.png)", "*.png", write_export<export_format::png>},
    {".svg", "SVG file (*.svg)", "*.svg", write_export<export_format::svg>},
    {".xml", "", "", write_text<text_notation::mathml>},
    {".tex", "AMS LaTeX file (*.tex, *.latex, *.txt)", "*.tex;*.lat;*.latex;*.txt",
     write_text<text_notation::ams_latex>},
    {".tex", "LaTeX file (*.tex, *.latex, *.txt)", "*.tex;*.lat;*.latex;*.txt", write_text<text_notation::latex>},
    {".tex", "Plain TeX file (*.tex, *.txt)", "*.tex;*.txt", write_text<text_notation::plain_tex>},
    {".tex", "MediaWIKI TeXvc file (*.tex, *.txt)", "*.tex;*.txt", write_text<text_notation::mediawiki>},
    {".txt", "AsciiMath file (*.txt, *.amath)", "*.txt;*.amath", write_text<text_notation::asciimath>},
    {".mathtxt", "Speech Text file (*.mathtxt)", "*.mathtxt", write_text<text_notation::speech>},
}};

struct extension_entry {
    std::string_view extension;
    int format;
};

constexpr extension_entry k_save_extensions[] = {
    {".qvf", 1},     {".wmf", 2},  {".bmp", 5},    {".jpg", 6},  {".jpeg", 6}, {".gif", 7},    {".png", 8},
    {".svg", 9},     {".eps", 3},  {".pdf", 4},    {".mml", 10}, {".xml", 10}, {".html", 10},  {".htm", 10},
    {".mathml", 10}, {".tex", 11}, {".latex", 11}, {".lat", 11}, {".txt", 15}, {".amath", 15}, {".mathtxt", 16},
};
constexpr extension_entry k_copy_extensions[] = {
    {".qvf", 1},     {".wmf", 2},  {".eps", 3},    {".pdf", 4},  {".bmp", 5},  {".jpg", 6},    {".jpeg", 6},
    {".gif", 7},     {".png", 8},  {".svg", 9},    {".mml", 10}, {".xml", 10}, {".html", 10},  {".htm", 10},
    {".mathml", 10}, {".tex", 11}, {".latex", 11}, {".lat", 11}, {".txt", 15}, {".amath", 15}, {".mathtxt", 16},
};

bool mathml_as_page(const impexp_options_t& o) {
    return o.MathMLExpHTMLHeader == 1 && o.MathMLImpUseMathBlockForMSWord == 0;
}

bool valid_format(int format) { return format >= 1 && format <= k_save_format_count; }

save_prompter* g_prompter = nullptr;

// The width a save asks about: the Maximum Width spacing, with size level 0's point size as the
// base of a percentage; 0 or less never asks.
bool wider_than_maximum(CQuorvelixDoc& doc) {
    if (doc.root == nullptr) return false;
    const float maximum = doc.cunit_to_layout(doc.spacings[spacing_max_equation_width], doc.base_size_pt());
    if (!(maximum > 0)) return false;
    myrect box, extent;
    doc.total_bounds(box, extent);
    return maximum < static_cast<float>(box.width());
}

}  // namespace

std::vector<save_filter> save_filters(const impexp_options_t& options, bool save_as_dialog) {
    std::vector<save_filter> filters;
    for (int format = 1; format <= k_save_format_count; ++format) {
        const format_row& row = g_formats[format - 1];
        if (format == save_mathml) {
            if (mathml_as_page(options)) {
                filters.push_back(
                    {"MathML file (*.html, *.htm, *.xml, *.mml, *.mathml)", "*.html;*.htm;*.xml;*.mml;*.mathml"});
            } else {
                filters.push_back(
                    {"MathML file (*.xml, *.mml, *.mathml, *.html, *.htm)", "*.xml;*.mml;*.mathml;*.html;*.htm"});
            }
            continue;
        }
        filters.push_back({row.description, row.patterns});
    }
    if (save_as_dialog) filters[0].patterns = "*.qvf;*.qvc";
    return filters;
}

std::string appended_extension(int format, const impexp_options_t& options) {
    if (!valid_format(format)) return ".qvf";
    if (format == save_mathml) return mathml_as_page(options) ? ".html" : ".xml";
    return g_formats[format - 1].extension;
}

bool name_has_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t length = name.size();
    const auto dot_at = [&](std::size_t from_end) { return length > from_end && name[length - from_end] == '.'; };
    return dot_at(4) || dot_at(5) || dot_at(6) || dot_at(7) || (length > 8 && name[length - 7] != '.' && dot_at(8));
}

int save_format_for_path(std::string_view path, extension_table table) {
    // The file's own extension decides, as it does when opening: a folder named "d.qvf" or
    // "x.pdf" must not turn a picture saved inside it into QVF text or a PDF.
    const std::string extension = file_extension(path);
    const auto search = [&](const auto& entries) {
        for (const extension_entry& entry : entries) {
            if (extension == entry.extension) return entry.format;
        }
        return 0;
    };
    return table == extension_table::save ? search(k_save_extensions) : search(k_copy_extensions);
}

save_writer writer_for_format(int format) { return valid_format(format) ? g_formats[format - 1].writer : nullptr; }

save_writer replace_save_writer(int format, save_writer writer) {
    if (!valid_format(format)) return nullptr;
    save_writer old = g_formats[format - 1].writer;
    g_formats[format - 1].writer = writer;
    return old;
}

void set_save_prompter(save_prompter* prompter) { g_prompter = prompter; }
save_prompter* get_save_prompter() { return g_prompter; }

bool CQuorvelixDoc::WriteSaveFormat(int format, const std::string& path) {
    const save_writer writer = writer_for_format(format);
    if (writer == nullptr) {
        qv::platform::message_box("Cannot save " + path + ": the program has no format " + std::to_string(format) + ".",
                                  std::string());
        return false;
    }
    bool told = false;
    const qv::platform::file_write_result result =
        qv::platform::replace_file_with(path, [&](const std::filesystem::path& temporary, std::string& reason) {
            bool ok = writer(*this, temporary, reason);
            std::error_code error;
            if (ok && (std::filesystem::file_size(temporary, error) == 0 || error)) {
                // An empty file is no equation: the old one stays.
                ok = false;
                reason = "the writer left the file empty";
            }
            told = !ok && reason.empty();
            return ok;
        });
    if (!result && !told) qv::platform::message_box(result.message, std::string());
    return result.ok;
}

namespace {

saved_file_listener& saved_file_slot() {
    static saved_file_listener listener;
    return listener;
}

saved_document_listener& saved_document_slot() {
    static saved_document_listener listener;
    return listener;
}

}  // namespace

void set_saved_file_listener(saved_file_listener listener) { saved_file_slot() = std::move(listener); }

void tell_saved_file(const std::string& path) {
    if (const saved_file_listener& listener = saved_file_slot()) listener(path);
}

void set_saved_document_listener(saved_document_listener listener) { saved_document_slot() = std::move(listener); }

void tell_saved_document(CQuorvelixDoc& doc) {
    if (const saved_document_listener& listener = saved_document_slot()) listener(doc);
}

bool CQuorvelixDoc::DoSave(const std::string& given_path, bool replace) {
    if (GetFirstView() == nullptr) return false;
    if (wider_than_maximum(*this) &&
        qv::platform::message_box(k_max_width_question, std::string(), qv::platform::message_buttons::yes_no,
                                  qv::platform::message_icon::error) != qv::platform::message_answer::yes) {
        return false;
    }
    const impexp_options_t options = impexp_options().GetOptions();
    std::string path = given_path;
    int format = 0;
    if (path.empty()) {
        int filter = m_nSaveFormat;
        if (g_prompter == nullptr || !g_prompter->prompt_save(*this, replace, path, filter) || path.empty()) {
            return false;
        }
        if (!name_has_extension(path)) {
            path += appended_extension(filter, options);
            if (!valid_format(filter)) filter = save_native;
        }
        // A filter other than the native one wins over the name's extension.
        if (filter > save_native && valid_format(filter)) format = filter;
    } else if (m_nSaveFormat > save_native && valid_format(m_nSaveFormat) && path == m_save_format_path) {
        // Saving again what was saved through the dialog: the format chosen then, whatever the name.
        format = m_nSaveFormat;
    }
    if (format == 0) {
        // Otherwise the file's own name decides: a native file stays native whatever another
        // document was last saved as.
        format = save_format_for_path(path, extension_table::save);
        if (format == 0) {
            path += ".qvf";
            format = save_native;
        }
    }
    m_nSaveFormat = format;
    g_nLastSaveFormat = format;
    m_save_format_path = path;
    if (!WriteSaveFormat(format, path)) return false;
    if (replace) {
        ShowLoadedEquation(&path, true, false, false, false);
        if (!is_embedded_mode()) tell_saved_file(path);
    }
    MarkNotModified();
    tell_saved_document(*this);
    return true;
}

bool CQuorvelixDoc::OnFileSaveCopy() {
    std::string path;
    int filter = 0;
    if (g_prompter == nullptr || !g_prompter->prompt_save(*this, false, path, filter) || path.empty()) return false;
    return SaveCopyAs(path, filter);
}

bool CQuorvelixDoc::SaveCopyAs(std::string path, int filter_index) {
    // The dialog appends the chosen filter's extension to a name without one.
    if (valid_format(filter_index) && !name_has_extension(path)) {
        path += appended_extension(filter_index, impexp_options().GetOptions());
    }
    int format = filter_index >= 2 && valid_format(filter_index) ? filter_index : 0;
    if (format == 0) format = save_format_for_path(path, extension_table::save_copy);
    if (format == 0) {
        path += ".qvf";
        format = save_native;
    }
    return WriteSaveFormat(format, path);
}

bool save_default_settings(CQuorvelixDoc& doc) {
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder, ceqn_program().styleset_user_folder)) {
        qv::platform::message_box("Cannot save the default settings: there is no style-set folder.", std::string());
        return false;
    }
    mystring text;
    if (!ceqn_export_mgr::write_settings_only(&doc, &text)) {
        qv::platform::message_box("Cannot save the default settings: they cannot be written as QVF text.",
                                  std::string());
        return false;
    }
    const qv::platform::file_write_result written =
        qv::platform::replace_file(folder + ceqn_default_settings_file,
                                   std::string_view(text.data() != nullptr ? text.data() : "", text.length()));
    if (!written) qv::platform::message_box(written.message, std::string());
    return written.ok;
}

bool CQuorvelixDoc::ExportLaTeXFile(const std::string& path, int flavour) {
    switch (flavour) {
        case 0:
            return WriteSaveFormat(save_latex, path);
        case 1:
            return WriteSaveFormat(save_ams_latex, path);
        case 2:
            return WriteSaveFormat(save_mediawiki, path);
        default:
            return false;
    }
}
bool CQuorvelixDoc::ExportMathMLFile(const std::string& path) { return WriteSaveFormat(save_mathml, path); }
bool CQuorvelixDoc::ExportAsciiMathFile(const std::string& path) { return WriteSaveFormat(save_asciimath, path); }
bool CQuorvelixDoc::ExportSpeechTextFile(const std::string& path) { return WriteSaveFormat(save_speech, path); }
bool CQuorvelixDoc::ExportEpsFile(const std::string& path) { return WriteSaveFormat(save_eps, path); }
bool CQuorvelixDoc::ExportPdfFile(const std::string& path) { return WriteSaveFormat(save_pdf, path); }

}  // namespace qv::app
