#include "app/batch/batch_formats.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "app/commands/style_sets.h"
#include "app/document/complete_qvf.h"
#include "app/document/converter_messages.h"
#include "app/document/doc_open.h"
#include "app/document/doc_text_writers.h"
#include "app/document/export_request.h"
#include "app/document/quorvelix_doc.h"
#include "app/values/program_helpers.h"
#include "convert/import/word/ml_word_import.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_reader_reports.h"
#include "export/options/impexp_options.h"
#include "layout/paint/equation_render.h"
#include "platform/settings/settings.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

// A ".qvc" clip file holds four bytes of its own before the QVF text.
constexpr std::size_t k_batch_clip_prefix = 4;

std::string document_qvf(CQuorvelixDoc& doc) {
    mystring text;
    if (!ceqn_export_mgr::write_equation(&doc, &text)) return {};
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

// The picture export each picture target kind makes.
std::optional<export_format> picture_export(int kind) {
    switch (static_cast<batch_kind>(kind)) {
        case batch_kind::wmf:
            return export_format::wmf;
        case batch_kind::eps:
            return export_format::eps;
        case batch_kind::pdf:
            return export_format::pdf;
        case batch_kind::bmp:
            return export_format::bmp;
        case batch_kind::jpeg:
            return export_format::jpeg;
        case batch_kind::gif:
            return export_format::gif;
        case batch_kind::png:
            return export_format::png;
        case batch_kind::svg:
            return export_format::svg;
        default:
            return std::nullopt;
    }
}

std::optional<text_notation> notation_export(int kind) {
    switch (static_cast<batch_kind>(kind)) {
        case batch_kind::mathml:
            return text_notation::mathml;
        case batch_kind::ams_latex:
            return text_notation::ams_latex;
        case batch_kind::latex:
            return text_notation::latex;
        case batch_kind::mediawiki:
            return text_notation::mediawiki;
        case batch_kind::plain_tex:
            return text_notation::plain_tex;
        case batch_kind::asciimath:
            return text_notation::asciimath;
        default:
            return std::nullopt;
    }
}

// What a reader that found no equation reports: a picture without our data is a format the batch
// does not read; a notation the converter refused did not convert.
batch_result no_equation(batch_reader reader) {
    switch (reader) {
        case batch_reader::mathml:
        case batch_reader::latex:
        case batch_reader::asciimath:
        case batch_reader::native:
            return batch_result::convert_error;
        default:
            return batch_result::unsupported;
    }
}

// Whether an equation's QVF text holds nothing: a root without children. A writer rightly makes nothing of it.
bool empty_equation(const std::string& qvf) {
    ceqn eqn;
    std::uint32_t failure = 0;
    return read_equation_text(qvf.data(), qvf.size(), eqn, failure) &&
           (eqn.root == nullptr || eqn.root->first_child == nullptr);
}

// Listens to the QVF reader for what it could not keep of an equation's text (a character named by no number, read as
// "?"; a stretchy symbol this version does not know): every target made of the equation lacks it, and is said to, as
// `export` and `convert` say it. The version alert goes where it went.
class reader_losses final : public ceqn_reader_reports {
public:
    explicit reader_losses(std::vector<std::string>& losses)
        : m_losses(losses), m_seen(losses.begin(), losses.end()), m_before(ceqn_installed_reader_reports()) {}
    bool version_alert(const std::string& text) override {
        return m_before == nullptr || m_before->version_alert(text);
    }
    void unsupported_variable(const std::string& text) override { add(text); }
    void replaced_character(const std::string& text) override { add(text); }

private:
    // Each text once, found through a set: a text names the character's number, and a hostile one names millions.
    void add(const std::string& text) {
        if (m_seen.insert(text).second) m_losses.push_back(text);
    }
    std::vector<std::string>& m_losses;
    std::unordered_set<std::string> m_seen;
    ceqn_reader_reports* m_before;
};

// Reads an equation's text as every target is made from it, adding what the reader could not keep to `losses`.
bool read_listened(const std::string& qvf, ceqn& eqn, std::vector<std::string>& losses) {
    reader_losses reports(losses);
    const ceqn_scoped_reader_reports listening(&reports);
    std::uint32_t failure = 0;
    return read_equation_text(qvf.data(), qvf.size(), eqn, failure);
}

// The objects a Word import skipped, as its lines say them (the same lines `open` lists), and what a reader could not
// keep of an equation it gave, with the equation's number: what the document's targets lack. A display picture it
// could not save is no equation lost.
std::vector<std::string> word_import_losses(const CWordImportStatus& status) {
    constexpr std::string_view k_detail = "      ";
    constexpr std::string_view k_target = "      To: ";
    std::vector<std::string> skipped;
    for (const std::string& line : status.lines()) {
        if (!line.starts_with(k_detail) || line.starts_with(k_target) ||
            line.find("not supported") == std::string::npos)
            continue;
        std::string text = line.substr(k_detail.size());
        if (!text.starts_with(kWordLogImageNotSupported)) skipped.push_back(std::move(text));
    }
    for (const word_equation_losses& equation : status.losses())
        for (const std::string& loss : equation.losses)
            skipped.push_back("equation " + std::to_string(equation.number) + ": " + loss);
    return skipped;
}

bool names_its_creator(const std::string& qvf) { return qvf.find("\\CREATOR(") != std::string::npos; }

// Whether the settings rows are in their compact form ("\st(", "\sz("), which the converters must be told.
bool compact_settings(const std::string& qvf) {
    return qvf.find("\\sz(") != std::string::npos || qvf.find("\\st(") != std::string::npos;
}

}  // namespace

std::vector<std::string> document_batch_formats::take_losses() {
    std::vector<std::string> losses = std::exchange(m_read_losses, {});
    // Each of the writer's losses once, after the reader's, found through a set: a hostile text makes millions.
    std::unordered_set<std::string> seen(losses.begin(), losses.end());
    for (std::string& loss : std::exchange(m_losses, {})) {
        if (seen.insert(loss).second) losses.push_back(std::move(loss));
    }
    return losses;
}

batch_result document_batch_formats::read(batch_reader reader, const std::string& path, std::string& qvf) {
    m_read_losses.clear();
    m_past_the_bound = false;
    if (reader == batch_reader::native) {
        // Native text goes on as it stands: the writer of a native target copies it unparsed.
        std::string bytes;
        if (!read_document_file(path, k_document_max_file_bytes, bytes)) return batch_result::read_error;
        if (lower_case(path).ends_with(".qvc")) bytes.erase(0, std::min(bytes.size(), k_batch_clip_prefix));
        qvf = std::move(bytes);
        return batch_result::none;
    }
    CQuorvelixDoc doc;
    headless_view view;
    doc.AttachView(&view);
    int loaded = 0;
    switch (reader) {
        case batch_reader::eps:
            loaded = doc.ImportEpsFile(path);
            break;
        case batch_reader::pdf:
            loaded = doc.ImportPdfFile(path);
            break;
        case batch_reader::metafile:
            loaded = doc.ImportMetafile(path);
            break;
        case batch_reader::bmp:
            loaded = doc.ImportBmpFile(path);
            break;
        case batch_reader::jpeg:
            loaded = doc.ImportJpegFile(path);
            break;
        case batch_reader::gif:
            loaded = doc.ImportGifFile(path);
            break;
        case batch_reader::png:
            loaded = doc.ImportPngFile(path);
            break;
        case batch_reader::svg:
            loaded = doc.ImportSvgFile(path);
            break;
        case batch_reader::mathml:
            loaded = doc.ImportMathMLFile(path, 1);
            break;
        case batch_reader::latex:
            loaded = doc.ImportLaTeXFile(path, 1);
            break;
        case batch_reader::asciimath:
            loaded = doc.ImportAsciiMathFile(path);
            break;
        default:
            return batch_result::unsupported;
    }
    if (loaded == 0) {
        // A notation the converter refused says why, without the converter's own names.
        if (no_equation(reader) == batch_result::convert_error && CMlError::GetInstance().GetCode() != 0) {
            m_failure = converter_failure_reason();
            m_past_the_bound = CMlError::GetInstance().PastTheBound();
        }
        // One the converter read whose equation could not be taken in (more nodes than one may hold) says that.
        else if (no_equation(reader) == batch_result::convert_error && !doc.TakeInProblem().empty()) {
            m_failure = doc.TakeInProblem();
            m_past_the_bound = true;
        }
        // A picture says what of its equation data is missing or damaged, and where, as opening it says.
        if (no_equation(reader) == batch_result::unsupported && !doc.NativeProblem().empty())
            m_failure = path + ": " + doc.NativeProblem();
        return no_equation(reader);
    }
    qvf = document_qvf(doc);
    // What the reader could not keep is the batch's to list with the file, as `convert` lists it.
    m_read_losses = doc.ImportLosses();
    return qvf.empty() ? batch_result::memory : batch_result::none;
}

bool document_batch_formats::looks_like_latex(const std::string& path) { return is_latex_text_file(path); }

batch_result document_batch_formats::write(int kind, const std::string& qvf, std::string& bytes) {
    if (const std::optional<export_format> format = picture_export(kind)) {
        ceqn eqn;
        if (!read_listened(qvf, eqn, m_read_losses) || eqn.root == nullptr) return batch_result::convert_error;
        // The picture is whatever the export made of it: a picture it could not make is a failure, the
        // metafile's included.
        // The text the equation was just read from goes into the picture as it stands, when it is a text the editor
        // saves: written again it would be the same, at the cost of a second writing.
        const export_result result = export_equation(eqn, export_request_for(*format, qv::platform::profile()), bytes,
                                                     names_its_creator(qvf) ? &qvf : nullptr);
        if (!result.ok()) m_failure = result.detail;
        return result.ok() && !bytes.empty() ? batch_result::none : batch_result::convert_error;
    }
    if (const std::optional<text_notation> notation = notation_export(kind)) {
        // What the writer left out is the batch's to list with the file and the equation, not a message of its own;
        // a target the writer left empty for want of anything it could write is written as `convert` writes it, with
        // what was lost listed.
        // A QVF file goes to the writer as `convert` hands it on: taken in with the built-in settings for any rows
        // it leaves out (the writers need them all, whoever wrote the file) and its own date, and the writer told
        // which form its settings rows are in (a file saved with the compact form off).
        std::string text;
        bool completed = false;
        {
            // Taken in once, listened to: what the reader could not keep every target lacks.
            reader_losses reports(m_read_losses);
            const ceqn_scoped_reader_reports listening(&reports);
            completed = complete_qvf_keeping_date(qvf, text);
        }
        if (!completed) {
            m_failure = "the equation cannot be read from its QVF text";
            return batch_result::convert_error;
        }
        impexp_options_t options = impexp_options().GetOptions();
        options.CompactFormat = compact_settings(text) ? 1 : 0;
        const bool converted =
            notation_text_listed(text, *notation, options, text_target::file, bytes, m_losses, m_failure);
        // An empty equation is rightly an empty text, as `convert` writes it.
        if (converted && bytes.empty() && m_losses.empty() && !empty_equation(text)) {
            m_failure = "the writer made nothing of the equation";
            return batch_result::convert_error;
        }
        return converted ? batch_result::none : batch_result::convert_error;
    }
    // Native text, and any kind the list does not have, which also beeps.
    if (kind != static_cast<int>(batch_kind::native_text)) qv::platform::ui().beep(qv::platform::message_icon::error);
    bytes = qvf;
    return batch_result::none;
}

batch_result document_batch_formats::apply_style_set(const std::string& name, bool non_default_too, std::string& qvf) {
    CQuorvelixDoc doc;
    headless_view view;
    doc.AttachView(&view);
    mybufferinputstream in(qvf.data() != nullptr ? qvf.data() : "", static_cast<std::uint32_t>(qvf.size()));
    if (doc.LoadNativeStream(in) == 0) return batch_result::convert_error;
    // "Factory Setting" is the built-in defaults: an empty style set takes them all.
    std::string text;
    if (name != "Factory Setting") {
        std::string folder;
        if (!qv::platform::get_stylesets_folder(folder)) return batch_result::read_error;
        const std::string problem = style_set_name_problem(name, {});
        if (!problem.empty() ||
            !read_document_file(style_set_file(folder, name).string(), k_document_max_file_bytes, text))
            return batch_result::read_error;
    }
    apply_style_set_text(doc, text);
    if (non_default_too && doc.select_all_in_root()) doc.refresh_selection_sizes();
    std::string styled = document_qvf(doc);
    if (styled.empty()) return batch_result::memory;
    qvf = std::move(styled);
    return batch_result::none;
}

bool document_batch_formats::import_word(const batch_word_request& request, std::vector<std::string>& natives,
                                         std::string& log_text, std::string& error) {
    word_import_request word;
    word.source = request.source;
    word.output_folder = request.intermediate_folder;
    word.picture_folder = request.image_folder;
    word.name = request.base_name;
    word.save_pictures = request.extract_images;
    word.rename_existing_pictures = request.keep_old;
    std::string dtd;
    if (get_mathml_dtd_path(dtd)) word.mathml_dtd_path = dtd;
    CWordImportStatus status(1);
    const bool imported = import_word_equations(word, &status, &natives);
    log_text = status.GetLogText();
    m_read_losses = word_import_losses(status);
    if (!imported) {
        error = status.GetErrorText();
        if (error.empty()) error = batch_result_text(batch_result::unsupported);
    }
    return imported;
}

std::string batch_log_path() {
    // The user's data folder, where the other settings and files of the user live: the program's own
    // folder is not the user's to write once the program is installed.
    std::string folder;
    if (!qv::platform::get_user_data_folder(folder)) return {};
    return folder + k_batch_log_name;
}

batch_settings batch_settings_from_options(const std::string& shown_folder) {
    CImportExportOptions& options = impexp_options();
    const impexp_options_t record = options.GetOptions();
    batch_settings settings;
    settings.target_folder = shown_folder;
    if (options.UseDefaultPathConvert == 1 && !options.DefaultPathConvert.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.DefaultPathConvert, ec))
            std::filesystem::create_directory(options.DefaultPathConvert, ec);
        settings.target_folder = options.DefaultPathConvert;
    }
    settings.naming_mode = options.ConvertFileSaveAsType == 1 ? 1 : 0;
    settings.name_template = options.ConvertFileMacroFormat;
    settings.counter = options.ConvertFileNextNumber;
    settings.log_path = batch_log_path();
    settings.logging = options.ConvertFileSaveLog == 1 && !settings.log_path.empty();
    settings.mathml_extension = record.MathMLImpUseMathBlockForMSWord == 1 ? ".xml"
                                : record.MathMLExpHTMLHeader == 1          ? ".html"
                                                                           : ".xml";
    return settings;
}

}  // namespace qv::app
