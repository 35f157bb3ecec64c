#include "app/document/doc_text_writers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_set>

#include "app/document/converter_messages.h"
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

namespace {

enum class notation_outcome { converted, unreadable_qvf, converter_failed };

// The conversion itself, without its messages (but for the clipboard's Google Docs length note).
notation_outcome convert_notation(const std::string& qvf, text_notation notation, const impexp_options_t& o,
                                  text_target target, std::string& text) {
    bool converted = false;
    switch (notation) {
        case text_notation::qvf:
            text = qvf;
            return notation_outcome::converted;
        case text_notation::plain_tex:
        case text_notation::google_docs: {
            // The Plain TeX writer has no converter error of its own: only a QVF text that does not read fails it.
            // What it could not carry is told as the converters' remarks are.
            plain_tex_writing notes;
            if (!qvf_to_plain_tex(qvf, notation == text_notation::google_docs, text, &notes))
                return notation_outcome::unreadable_qvf;
            CMlWarning::GetInstance().Clear();
            for (const std::string& lost : notes.lost) CMlWarning::GetInstance().Add("Plain TeX", lost);
            if (notation == text_notation::google_docs && target == text_target::clipboard &&
                ceqn_program().google_eq_too_long != 0 && text.size() >= k_google_docs_length_limit) {
                qv::platform::message_box(k_google_docs_too_long, std::string());
            }
            return notation_outcome::converted;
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
            // A file is a document of its own: an equation's colours are kept, declaring color.sty, whether or not
            // the packages chosen name it (the writer would leave them out without a word, where every other
            // writer keeps them). An equation without colour is written as the packages say.
            if (converted && target == text_target::file && flavour != 2 && (settings.packages & CML_PKG_COLOR) == 0) {
                latex_export_options_t coloured = settings;
                coloured.packages |= CML_PKG_COLOR;
                std::string with_colour;
                if (cml_qvf_to_latex(qvf, with_colour, coloured, comment, native, std::string()) &&
                    with_colour.find("\\color") != std::string::npos)
                    text = std::move(with_colour);
            }
            break;
        }
        case text_notation::mathml: {
            const bool word = o.MathMLImpUseMathBlockForMSWord != 0;
            // The TeX annotation is the Plain TeX writer's text; the clipboard never carries it.
            std::string tex;
            if (target == text_target::file && o.MathMLExpTeXAnno != 0 && !word && !qvf_to_plain_tex(qvf, false, tex))
                return notation_outcome::unreadable_qvf;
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
    return converted ? notation_outcome::converted : notation_outcome::converter_failed;
}

// The Plain TeX writer's losses are put among the converters' remarks, so every notation but QVF has them.
bool has_converter_remarks(text_notation notation) { return notation != text_notation::qvf; }

constexpr const char* k_unreadable_qvf_text = "the equation cannot be read from its QVF text";

}  // namespace

bool notation_text(const std::string& qvf, text_notation notation, const impexp_options_t& o, text_target target,
                   std::string& out) {
    std::string text;
    switch (convert_notation(qvf, notation, o, target, text)) {
        case notation_outcome::unreadable_qvf:
            message_box_printf(k_export_error_format, k_unreadable_qvf_text);
            return false;
        case notation_outcome::converter_failed:
            return report_converter_failure();
        case notation_outcome::converted:
            break;
    }
    if (has_converter_remarks(notation)) show_warnings();
    out = std::move(text);
    return true;
}

bool notation_text_listed(const std::string& qvf, text_notation notation, const impexp_options_t& o, text_target target,
                          std::string& out, std::vector<std::string>& losses, std::string& failure) {
    losses.clear();
    failure.clear();
    std::string text;
    switch (convert_notation(qvf, notation, o, target, text)) {
        case notation_outcome::unreadable_qvf:
            failure = k_unreadable_qvf_text;
            return false;
        case notation_outcome::converter_failed:
            failure = converter_failure_reason();
            return false;
        case notation_outcome::converted:
            break;
    }
    if (has_converter_remarks(notation)) {
        // Each once, in the order first said, found through a set: a large equation makes millions of remarks.
        std::unordered_set<std::string> seen;
        for (const CMlWarning::Record& record : CMlWarning::GetInstance().GetRecords()) {
            if (!is_converter_loss(record)) continue;
            std::string said = converter_record_text(record);
            if (seen.insert(said).second) losses.push_back(std::move(said));
        }
    }
    out = std::move(text);
    return true;
}

}  // namespace qv::app
