#include "app/document/doc_text_writers.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "app/document/plain_tex_text.h"
#include "app/values/program_helpers.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "core/model/ceqn_program_values.h"
#include "export/native/native_block.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

const char* latex_converter_name(int flavour) {
    switch (flavour) {
        case 1:
            return ", AMS LaTeX converter, ";
        case 2:
            return ", MediaWIKI(TeXvc) converter, ";
        default:
            return ", LaTeX converter, ";
    }
}

int latex_flavour(text_notation notation) {
    switch (notation) {
        case text_notation::ams_latex:
            return 1;
        case text_notation::mediawiki:
            return 2;
        case text_notation::bare_latex:
            return 8;
        default:
            return 0;
    }
}

// The converter said why it failed; the user reads it in the export message.
bool report_converter_failure() {
    message_box_printf(k_export_error_format, converter_failure_text().c_str());
    return false;
}

void show_warnings() {
    const std::string warnings = CMlWarning::GetInstance().GetText();
    if (!warnings.empty()) qv::platform::message_box(warnings, std::string());
}

}  // namespace

latex_export_options_t latex_settings(const impexp_options_t& o, int flavour) {
    latex_export_options_t s;
    s.compact = static_cast<std::int16_t>(o.CompactFormat);
    s.flavour = static_cast<std::uint16_t>(flavour);
    s.packages = flavour == 2 ? 0u : static_cast<std::uint32_t>(o.LaTeXExpPackages);
    s.display = o.LaTeXExpMathStyle;
    s.warning_comments = static_cast<std::int16_t>(o.LaTeXExpWarningComment);
    s.document = static_cast<std::int16_t>(o.LaTeXExpDocumentClass);
    for (char& c : s.line_end) c = '\0';
    switch (o.LaTeXExpNewLine) {
        case 1:
            s.line_end[0] = '\r';
            break;
        case 2:
            s.line_end[0] = '\r';
            s.line_end[1] = '\n';
            break;
        default:
            s.line_end[0] = '\n';
            break;
    }
    return s;
}

mathml_export_options_t mathml_settings(const impexp_options_t& o) {
    const bool word = o.MathMLImpUseMathBlockForMSWord != 0;
    mathml_export_options_t s;
    s.compact = static_cast<std::int16_t>(o.CompactFormat);
    s.namespace_form = o.MathMLExpFormat;
    s.always_one = 1;
    s.content_markup = static_cast<std::int16_t>(o.MathMLExpContentMarkup);
    s.entity_form = o.MathMLExpEntity;
    s.warning_comments = word ? 0 : static_cast<std::int16_t>(o.MathExpWarningComment);
    s.html_page = word ? 0 : static_cast<std::int16_t>(o.MathMLExpHTMLHeader);
    s.indent = static_cast<std::int16_t>(o.MathMLImpIndentOutput);
    return s;
}

asciimath_options_t asciimath_settings(const impexp_options_t& o) {
    asciimath_options_t s;
    s.compact = static_cast<std::int16_t>(o.CompactFormat);
    s.delimiter_type = o.AsciiMathDelimiter;
    return s;
}

speech_options_t speech_settings(const impexp_options_t& o) {
    speech_options_t s;
    s.compact = static_cast<std::int16_t>(o.CompactFormat);
    s.read_by_word = o.MathSpeechReadByWord;
    s.read_by_whole_number = o.MathSpeechReadByWholeNumber;
    s.all_end_clause = o.MathSpeechAllEndClause;
    s.end_clause = o.MathSpeechEndClause;
    s.dash_between = o.MathSpeechDashBetween;
    return s;
}

std::string creator_comment(const char* converter_name) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char date[64];
    std::snprintf(date, sizeof date, "%4d.%d.%d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    return std::string("Quorvelix Pro Win ") + k_program_version_text + converter_name + date;
}

std::string wrapped_native_text(const std::string& qvf) {
    const std::optional<std::string> packed = pack_native_text(qvf);
    return packed ? encode_native_block(packed->data(), packed->size()) : std::string();
}

bool notation_text(const std::string& qvf, text_notation notation, const impexp_options_t& o, text_target target,
                   std::string& out) {
    std::string text;
    bool converted = false;
    switch (notation) {
        case text_notation::qvf:
            out = qvf;
            return true;
        case text_notation::plain_tex:
        case text_notation::google_docs: {
            // The Plain TeX writer has no converter error of its own: only a QVF text that does not read fails it.
            // What it could not carry is told as the converters' remarks are.
            plain_tex_writing notes;
            if (!qvf_to_plain_tex(qvf, notation == text_notation::google_docs, text, &notes)) {
                message_box_printf(k_export_error_format, "the equation cannot be read from its QVF text");
                return false;
            }
            CMlWarning::GetInstance().Clear();
            for (const std::string& lost : notes.lost) CMlWarning::GetInstance().Add("Plain TeX", lost);
            show_warnings();
            if (notation == text_notation::google_docs && target == text_target::clipboard &&
                ceqn_program().google_eq_too_long != 0 && text.size() >= k_google_docs_length_limit) {
                qv::platform::message_box(k_google_docs_too_long, std::string());
            }
            out = std::move(text);
            return true;
        }
        case text_notation::latex:
        case text_notation::ams_latex:
        case text_notation::mediawiki:
        case text_notation::bare_latex: {
            const int flavour = latex_flavour(notation);
            const bool bare = flavour == 8;
            const std::string comment = bare ? std::string() : creator_comment(latex_converter_name(flavour));
            const std::string native = !bare && o.LaTeXExpQVFAnno != 0 ? wrapped_native_text(qvf) : std::string();
            latex_export_options_t settings = latex_settings(o, flavour);
            // What is pasted goes into a document: the formula, never a document of its own.
            if (target == text_target::clipboard) settings.document = 0;
            converted = cml_qvf_to_latex(qvf, text, settings, comment, native, std::string());
            break;
        }
        case text_notation::mathml: {
            const bool word = o.MathMLImpUseMathBlockForMSWord != 0;
            // The TeX annotation is the Plain TeX writer's text; the clipboard never carries it.
            std::string tex;
            if (target == text_target::file && o.MathMLExpTeXAnno != 0 && !word && !qvf_to_plain_tex(qvf, false, tex)) {
                message_box_printf(k_export_error_format, "the equation cannot be read from its QVF text");
                return false;
            }
            const std::string comment = word ? std::string() : creator_comment(", MathML 2.0 converter, ");
            const std::string native = o.MathMLExpQVFAnno != 0 ? wrapped_native_text(qvf) : std::string();
            mathml_export_options_t settings = mathml_settings(o);
            // Likewise the math element, never a page around it.
            if (target == text_target::clipboard) settings.html_page = 0;
            converted = cml_qvf_to_mathml(qvf, text, settings, comment, native, tex);
            break;
        }
        case text_notation::asciimath:
            converted = cml_qvf_to_asciimath(qvf, text, asciimath_settings(o));
            break;
        case text_notation::mathematica:
            converted = cml_qvf_to_mathematica(qvf, text, asciimath_settings(o));
            break;
        case text_notation::speech:
            converted = cml_qvf_to_mathspeech(qvf, text, speech_settings(o));
            break;
    }
    if (!converted) return report_converter_failure();
    show_warnings();
    out = std::move(text);
    return true;
}

}  // namespace qv::app
