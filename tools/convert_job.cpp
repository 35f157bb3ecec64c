#include "convert_job.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/document/complete_qvf.h"
#include "app/document/doc_open.h"
#include "app/document/plain_tex_text.h"
#include "app/document/tex_reading.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "core/base/failure_codes.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"
#include "layout/paint/equation_render.h"
#include "layout/plaintex/plain_tex.h"
#include "tool_io.h"

bool qvf_text_is_compact(const std::string& qvf) {
    return qvf.find("\\sz(") != std::string::npos || qvf.find("\\st(") != std::string::npos;
}

namespace {

// What the command line asks of a conversion beyond the notation.
struct convert_request {
    // A document the notation's own program typesets as it stands (Plain TeX: the macros, the equation, \bye).
    bool standalone = false;
    // The dialect's macro file, read before the job starts (standalone Plain TeX).
    std::string macros;
};

// A whole LaTeX document that loads what the converter's output may ask for.
bool to_latex(const std::string& qvf, const convert_request&, std::string& latex) {
    latex_export_options_t options;
    options.compact = qvf_text_is_compact(qvf) ? 1 : 0;
    options.flavour = 0;
    options.packages = CML_PKG_AMS | CML_PKG_COLOR;
    options.display = 1;
    options.document = 1;
    return cml_qvf_to_latex(qvf, latex, options, "", "", "");
}

// The text notations end with a line break, as a text file does.
bool to_asciimath(const std::string& qvf, const convert_request&, std::string& text) {
    asciimath_options_t options;
    options.compact = qvf_text_is_compact(qvf) ? 1 : 0;
    if (!cml_qvf_to_asciimath(qvf, text, options)) return false;
    text += '\n';
    return true;
}

bool to_mathematica(const std::string& qvf, const convert_request&, std::string& text) {
    asciimath_options_t options;
    options.compact = qvf_text_is_compact(qvf) ? 1 : 0;
    if (!cml_qvf_to_mathematica(qvf, text, options)) return false;
    text += '\n';
    return true;
}

// As the editor exports MathML to a file under its default options, without the page: the default
// namespace, indented, with the equation's native data as an annotation, so that the MathML opens again as
// the same equation. The TeX annotation goes in when the settings ask for it ("MathMLExpTeXAnno"), as the
// editor's and the batch's MathML files carry it.
bool to_mathml(const std::string& qvf, const convert_request&, std::string& text) {
    mathml_export_options_t options;
    options.compact = qvf_text_is_compact(qvf) ? 1 : 0;
    options.namespace_form = 2;
    options.indent = 1;
    const std::optional<std::string> packed = pack_native_text(qvf);
    const std::string native = packed ? encode_native_block(packed->data(), packed->size()) : std::string();
    const impexp_options_t settings = impexp_options().GetOptions();
    std::string tex;
    if (settings.MathMLExpTeXAnno != 0 && settings.MathMLImpUseMathBlockForMSWord == 0 &&
        !qv::app::qvf_to_plain_tex(qvf, false, tex))
        return false;
    if (!cml_qvf_to_mathml(qvf, text, options, "", native, tex)) return false;
    text += '\n';
    return true;
}

bool to_speech(const std::string& qvf, const convert_request&, std::string& text) {
    speech_options_t options;
    options.compact = qvf_text_is_compact(qvf) ? 1 : 0;
    if (!cml_qvf_to_mathspeech(qvf, text, options)) return false;
    text += '\n';
    return true;
}

// The program's Plain TeX dialect, "$$ ... $$", ending with a line break; standalone, a document plain `tex`
// typesets: the dialect's macro file, the equation and \bye. What the writer could not carry is said as the
// converters say it.
bool to_plain_tex(const std::string& qvf, const convert_request& request, std::string& text) {
    plain_tex_writing notes;
    std::string equation;
    if (!qv::app::qvf_to_plain_tex(qvf, false, equation, &notes)) return false;
    for (const std::string& lost : notes.lost) CMlWarning::GetInstance().Add(lost, "");
    if (!request.standalone) {
        text = equation + '\n';
        return true;
    }
    // The dialect reads every symbol name back; plain TeX draws some of them only as their names.
    for (const std::string& word : plain_tex_signless_symbols(request.macros, notes))
        CMlWarning::GetInstance().Add(
            "the sign of " + word + " not converted (plain TeX has none: the document shows its name)", "");
    text = plain_tex_document(request.macros, equation, notes);
    return true;
}

// QVF text as it stands, for an equation read from another notation.
bool to_qvf(const std::string& qvf, const convert_request&, std::string& text) {
    text = qvf;
    return true;
}

// The notations an equation converts to: the name --to takes, the file they are written to, the converter.
struct notation {
    const char* name;
    tool_format file;
    bool (*convert)(const std::string& qvf, const convert_request& request, std::string& out);
    // Another extension its files are written under, which does not pick the notation from -o's name.
    tool_format also = {nullptr, nullptr};
};

constexpr notation k_notations[] = {
    {"latex", {"tex", "LaTeX document"}, to_latex},
    {"mathml", {"mml", "MathML"}, to_mathml},
    {"asciimath", {"txt", "AsciiMath text"}, to_asciimath},
    {"mathematica", {"m", "Mathematica input"}, to_mathematica},
    {"speech", {"txt", "spoken text"}, to_speech},
    {"qvf", {"qvf", "QVF equation"}, to_qvf},
    // Its files end in ".tex" as LaTeX's do: "-o OUT.tex" alone keeps meaning LaTeX, "--to plaintex" names it.
    {"plaintex", {"txt", "Plain TeX"}, to_plain_tex, {"tex", "Plain TeX"}},
};

const notation* find_notation(const std::string& name) {
    for (const notation& n : k_notations) {
        if (name == n.name) return &n;
    }
    return nullptr;
}

// The one notation whose files end in the name's extension; none where several share it (".txt").
const notation* notation_of_file(const std::string& name) {
    const std::string extension = file_extension(name);
    const notation* found = nullptr;
    for (const notation& n : k_notations) {
        if (extension != n.file.extension) continue;
        if (found != nullptr) return nullptr;
        found = &n;
    }
    return found;
}

std::string notation_names() {
    std::string names;
    for (const notation& n : k_notations) {
        if (!names.empty()) names += ", ";
        names += n.name;
    }
    return names;
}

// Each text once, in the order first said, with how often it was said. A text is found again through an index of
// where it stands: a reader says a remark for every element of its text, and a hostile text makes millions, each
// of them compared with every one before it otherwise.
struct counted_texts {
    std::vector<std::pair<std::string, int>> list;
    std::unordered_map<std::string, std::size_t> index;

    void add(std::string text) {
        const auto [at, added] = index.try_emplace(text, list.size());
        if (added) {
            list.emplace_back(std::move(text), 1);
        } else {
            ++list[at->second].second;
        }
    }
    bool empty() const { return list.empty(); }
};

void print_counted(const counted_texts& texts) {
    for (const auto& [text, count] : texts.list) {
        if (count == 1) {
            std::fprintf(stderr, "  %s\n", text.c_str());
        } else {
            std::fprintf(stderr, "  %s (%d times)\n", text.c_str(), count);
        }
    }
}

// Text the editor cannot read is refused with its line and column, before the converter (which reads
// the same format) would fail on it with less to say, or pass over what is damaged.
bool readable_equation(const std::string& name, const std::vector<char>& bytes) {
    ceqn eqn;
    return read_qvf_input(name, bytes, eqn);
}

// An equation a reader made, as the editor takes it in and writes it: the reader's settings block names the
// document's settings only by their differences, which the writers do not fill in.
bool taken_in(const std::string& name, const char* notation, std::string& qvf, bool keep_date = false) {
    std::string complete;
    qv::app::qvf_take_in_problem problem;
    if (!(keep_date ? qv::app::complete_qvf_keeping_date(qvf, complete, &problem)
                    : qv::app::complete_qvf(qvf, complete, &problem))) {
        if (problem.failure == fail_out_of_memory) {
            // The reason names the bound when the equation is larger than one may be; else memory ran out.
            tool_error("%s: the equation read from %s cannot be taken in: %s", input_label(name).c_str(), notation,
                       problem.reason.empty() ? "out of memory" : problem.reason.c_str());
            return false;
        }
        // The reader's text is ours, not the user's: say what in it is wrong, and where.
        const std::size_t offset =
            problem.failure == fail_end_of_data || problem.offset == 0 ? problem.offset : problem.offset - 1;
        const text_position at = position_in_text(std::span<const char>(qvf.data(), qvf.size()), offset);
        tool_error(
            "%s: the equation read from %s cannot be taken in: the QVF text made of it does not read (%s%s%s, "
            "line %zu, column %zu of that text)",
            input_label(name).c_str(), notation, qvf_failure_text(problem.failure), problem.reason.empty() ? "" : ": ",
            problem.reason.c_str(), at.line, at.column);
        return false;
    }
    qvf = std::move(complete);
    return true;
}

// MathML is read as the editor opens a MathML file under the factory options: its first math element, from the
// markup itself.
bool is_mathml_file(const std::string& name) {
    const std::string extension = file_extension(name);
    return extension == "mml" || extension == "mathml";
}

bool read_mathml(const std::string& name, const std::vector<char>& bytes, std::string& qvf,
                 std::vector<CMlWarning::Record>& warnings) {
    const cml_import_settings_t settings =
        qv::app::import_settings(CImportExportOptions::GetFactoryValues(), qv::app::import_notation::mathml, 1);
    if (!cml_mathml_to_qvf(std::string(bytes.begin(), bytes.end()), qvf, settings)) {
        const CMlError& error = CMlError::GetInstance();
        const std::string detail = cml_without_function(error.GetMessage());
        tool_error("%s cannot be read as MathML: %s%s%s", input_label(name).c_str(), error.GetFailureText().c_str(),
                   detail.empty() ? "" : ": ", detail.c_str());
        return false;
    }
    warnings = CMlWarning::GetInstance().TakeRecords();
    return taken_in(name, "MathML", qvf);
}

// The first math segment of a LaTeX text (a formula without delimiters reads as one) as QVF text, display math in
// "$$" pairs as the program's Plain TeX when it is that dialect, as opening the file reads it. What the reader
// could not keep goes to `lost`, its other remarks to `notes`.
bool read_latex(const std::string& name, const std::string& latex, std::string& qvf, std::vector<std::string>& lost,
                std::vector<std::string>& notes) {
    cml_import_settings_t settings;
    settings.compact = 0;
    settings.platform = 0;
    settings.version = 774;
    settings.math_index = 1;
    qv::app::tex_reading reading = qv::app::read_tex_math(latex, settings);
    const bool plain_tex = reading.by == qv::app::tex_reading::reader::plain_tex;
    if (reading.qvf.empty()) {
        if (plain_tex) {
            tool_error("%s cannot be read as Plain TeX: line %d, column %d: %s", input_label(name).c_str(),
                       reading.error.place.line, reading.error.place.column, reading.error.message.c_str());
            return false;
        }
        const CMlError& error = CMlError::GetInstance();
        const std::string detail = cml_without_function(error.GetMessage());
        tool_error("%s cannot be read as LaTeX: %s%s%s", input_label(name).c_str(), error.GetFailureText().c_str(),
                   detail.empty() ? "" : ": ", detail.c_str());
        return false;
    }
    qvf = std::move(reading.qvf);
    lost = std::move(reading.losses);
    notes = std::move(reading.notes);
    return taken_in(name, plain_tex ? "Plain TeX" : "LaTeX", qvf);
}

// How the text notations without a document form of their own are read: the reader, its settings and what the
// messages call it.
struct text_reader {
    const char* name;       // as --from takes it
    const char* extension;  // the files the editor opens with it
    const char* label;
    qv::app::import_notation notation;
    bool (*read)(const std::string& text, std::string& qvf, const cml_import_settings_t& settings);
};

constexpr text_reader k_text_readers[] = {
    {"asciimath", "amath", "AsciiMath", qv::app::import_notation::asciimath, cml_asciimath_to_qvf},
    {"speech", "mathtxt", "spoken text", qv::app::import_notation::speech, cml_mathspeech_to_qvf},
};

bool read_text_notation(const std::string& name, const text_reader& reader, const std::vector<char>& bytes,
                        std::string& qvf, std::vector<CMlWarning::Record>& warnings) {
    const cml_import_settings_t settings =
        qv::app::import_settings(CImportExportOptions::GetFactoryValues(), reader.notation, 1);
    std::string text(bytes.begin(), bytes.end());
    // A text file's last line break ends the file, not a line of the equation.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!reader.read(text, qvf, settings)) {
        const CMlError& error = CMlError::GetInstance();
        const std::string detail = cml_without_function(error.GetMessage());
        if (error.GetCode() == 0)
            tool_error("%s cannot be read as %s: it is empty or holds characters the reader does not take",
                       input_label(name).c_str(), reader.label);
        else
            tool_error("%s cannot be read as %s: %s%s%s", input_label(name).c_str(), reader.label,
                       error.GetCodeText().c_str(), detail.empty() ? "" : ": ", detail.c_str());
        return false;
    }
    warnings = CMlWarning::GetInstance().TakeRecords();
    return taken_in(name, reader.label, qvf);
}

const text_reader* text_reader_of(const std::string* from, const std::string& name) {
    for (const text_reader& reader : k_text_readers) {
        if (from != nullptr ? *from == reader.name : file_extension(name) == reader.extension) return &reader;
    }
    return nullptr;
}

}  // namespace

int run_convert(const tool_args& args) {
    const std::string* output = args.value("--output");
    const std::string out = output != nullptr ? *output : "-";
    const notation* to = nullptr;
    if (const std::string* name = args.value("--to")) {
        to = find_notation(*name);
        if (to == nullptr) {
            tool_error("convert: cannot convert to \"%s\" (known: %s)", name->c_str(), notation_names().c_str());
            return k_status_usage;
        }
    } else {
        to = notation_of_file(out);
        if (to == nullptr) {
            tool_error("convert: say which notation to write with --to (%s)", notation_names().c_str());
            return k_status_usage;
        }
    }
    std::vector<tool_format> files{to->file};
    if (to->also.extension != nullptr) files.push_back(to->also);
    if (!check_output_extension("convert", out, files, true)) return k_status_usage;
    convert_request request;
    request.standalone = args.has("--standalone");
    if (request.standalone && to->convert != to_plain_tex) {
        tool_error("convert: --standalone is for --to plaintex (the LaTeX output is a whole document already)");
        return k_status_usage;
    }
    std::string why;
    if (request.standalone && !qv::app::read_plain_tex_macros(request.macros, why)) {
        tool_error("convert: cannot write a standalone Plain TeX document: %s", why.c_str());
        return k_status_failed;
    }

    impexp_options().Load();
    const std::string* from = args.value("--from");
    if (from != nullptr && text_reader_of(from, "") == nullptr) {
        tool_error("convert: cannot read \"%s\" (known: asciimath, speech)", from->c_str());
        return k_status_usage;
    }
    const std::string& name = args.operands[0];
    std::vector<char> bytes;
    if (!read_input(name, k_render_max_qvf_bytes, bytes)) return k_status_failed;
    std::string qvf;
    std::vector<CMlWarning::Record> read_warnings;
    std::vector<std::string> read_losses;
    std::vector<std::string> read_notes;
    if (const text_reader* reader = text_reader_of(from, name)) {
        if (!read_text_notation(name, *reader, bytes, qvf, read_warnings)) return k_status_failed;
    } else if (is_mathml_file(name)) {
        if (!read_mathml(name, bytes, qvf, read_warnings)) return k_status_failed;
    } else if (file_extension(name) == "tex") {
        if (!read_latex(name, std::string(bytes.begin(), bytes.end()), qvf, read_losses, read_notes))
            return k_status_failed;
    } else {
        if (!readable_equation(name, bytes)) return k_status_failed;
        qvf.assign(bytes.begin(), bytes.end());
        // The writers need every settings row, and QVF text may leave any out (written by hand or by another
        // program, whether or not it names a creator): the conversion takes the text in as the editor opens it,
        // with the built-in settings for what it leaves out, and keeps its date.
        if (!taken_in(name, "QVF text", qvf, true)) return k_status_failed;
    }
    std::string text;
    // The reader's records are counted from its own copy; a writer that starts none of its own (QVF text out)
    // would count them twice.
    CMlWarning::GetInstance().Clear();
    if (!to->convert(qvf, request, text)) {
        const CMlError& error = CMlError::GetInstance();
        const std::string detail = cml_without_function(error.GetMessage());
        tool_error("%s cannot be converted to %s: %s%s%s", input_label(name).c_str(), to->file.name,
                   error.GetFailureText().c_str(), detail.empty() ? "" : ": ", detail.c_str());
        return k_status_failed;
    }
    counted_texts lost;
    counted_texts notes;
    for (std::string& loss : read_losses) lost.add(std::move(loss));
    for (std::string& note : read_notes) notes.add(std::move(note));
    for (const CMlWarning::Record& record : read_warnings)
        (cml_is_loss(record) ? lost : notes).add(cml_record_text(record));
    for (const CMlWarning::Record& record : CMlWarning::GetInstance().GetRecords())
        (cml_is_loss(record) ? lost : notes).add(cml_record_text(record));
    if (!write_output(out, text)) return k_status_failed;
    if (!notes.empty()) {
        tool_error("notes on %s:", input_label(name).c_str());
        print_counted(notes);
    }
    if (lost.empty()) return k_status_done;
    tool_error("%s: the %s lacks what the converter left out:", input_label(name).c_str(), to->file.name);
    print_counted(lost);
    return k_status_lossy;
}
