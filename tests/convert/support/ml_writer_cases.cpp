/*
 * Collects the writers' golden cases from the test data folders, turns each one into QVF text, and
 * runs it through one notation writer with fixed options. ml_writer_cases reads every .test file
 * of a notation's folder and uses ml_case_qvf to pick its source: an example file, LaTeX passed
 * through the reader, or sample content. ml_write_case and ml_write_mathml fill the option struct
 * of the matching converter call. They then hand the result to FinishResult, which reads the
 * process-wide error and warning instances. For that reason it must run right after the conversion
 * it reports on.
 */
#include "convert/support/ml_writer_cases.h"

#include "convert/ml_convert.h"
#include "convert/readers/ml_latex_reader_support.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary, so CR bytes survive. A file that cannot be opened throws with
// its path rather than yielding empty text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Golden sections end with a line break. Any run of trailing CR and LF is dropped, so "a.qvf\r\n"
// becomes "a.qvf".
std::string WithoutLineBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Any QVF that contains the "\sz(" pattern is written with the compact option set to 1; everything
// else uses 0.
bool IsCompact(const std::string& qvf) { return qvf.find("\\sz(") != std::string::npos; }

}  // namespace

const std::vector<std::string>& ml_writer_notations() {
    static const std::vector<std::string> notations = {"latex", "mathml", "asciimath", "mathematica", "speech"};
    return notations;
}

// For example, "latex" gives QV_TEST_DATA_DIR/convert/latex/writer.
fs::path ml_writer_case_folder(const std::string& notation) {
    return fs::path(QV_TEST_DATA_DIR) / "convert" / notation / "writer";
}

// Sources are tried in a fixed order: an example section wins over a latex section, and only a
// case with neither falls back to its content section.
std::string ml_case_qvf(const qv::test::golden_file& file) {
    // The example section holds a file name, resolved in the examples folder two levels above the
    // test data directory.
    if (const qv::test::golden_section* example = file.find(true, "example"))
        return ReadFile(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / WithoutLineBreak(example->text));
    // LaTeX in, LaTeX out: the equation the LaTeX reader makes of it.
    if (const qv::test::golden_section* latex = file.find(true, "latex")) {
        std::string qvf;
        std::string reason;
        // A refused LaTeX case throws with the reader's reason instead of returning an empty QVF.
        if (!ml_latex_to_writer_qvf(WithoutLineBreak(latex->text), qvf, reason))
            throw std::runtime_error("the LaTeX of the case is refused: " + reason);
        return qvf;
    }
    return ml_sample_qvf(WithoutLineBreak(file.input("content")));
}

namespace {

// The error text is only filled on failure, as "<code> <message>\n". Non-empty text is given a
// trailing newline so it compares line by line with golden sections. Warnings are read whether or
// not the conversion succeeded.
void FinishResult(MlWriterResult& result) {
    if (!result.converted) {
        const CMlError& error = CMlError::GetInstance();
        result.error = std::to_string(error.GetCode()) + " " + error.GetMessage() + "\n";
    }
    if (!result.text.empty() && result.text.back() != '\n') result.text += '\n';
    result.warnings = CMlWarning::GetInstance().GetText();
}

}  // namespace

MlWriterResult ml_write_mathml(const std::string& qvf, std::int16_t namespace_form, bool indent,
                               std::int16_t entity_form, const std::string& native, const std::string& tex) {
    MlWriterResult result;
    mathml_export_options_t options;
    options.compact = IsCompact(qvf) ? 1 : 0;
    options.namespace_form = namespace_form;
    options.entity_form = entity_form;
    options.indent = indent ? 1 : 0;
    result.converted = cml_qvf_to_mathml(qvf, result.text, options, "", native, tex);
    FinishResult(result);
    return result;
}

// Of the three forms, only the default-namespace form (2) is written indented.
const std::vector<MlMathMLForm>& ml_mathml_forms() {
    static const std::vector<MlMathMLForm> forms = {
        {"mathml", 2, true},
        {"mathml-prefixed", 1, false},
        {"mathml-no-namespace", 0, false},
    };
    return forms;
}

MlWriterResult ml_write_case(const std::string& notation, const std::string& qvf) {
    // MathML goldens use the default namespace, indentation and the default entity form 0.
    if (notation == "mathml") return ml_write_mathml(qvf, 2, true);
    MlWriterResult result;
    const std::int16_t compact = IsCompact(qvf) ? 1 : 0;
    if (notation == "latex") {
        latex_export_options_t options;
        options.compact = compact;
        options.flavour = 8;
        options.packages = CML_PKG_AMS | CML_PKG_COLOR;
        result.converted = cml_qvf_to_latex(qvf, result.text, options, "", "", "");
    } else if (notation == "asciimath" || notation == "mathematica") {
        asciimath_options_t options;
        options.compact = compact;
        result.converted = notation == "asciimath" ? cml_qvf_to_asciimath(qvf, result.text, options)
                                                   : cml_qvf_to_mathematica(qvf, result.text, options);
    } else if (notation == "speech") {
        speech_options_t options;
        options.compact = compact;
        result.converted = cml_qvf_to_mathspeech(qvf, result.text, options);
    } else {
        // An unknown notation throws rather than returning an empty result.
        throw std::runtime_error("no writer for " + notation);
    }
    FinishResult(result);
    return result;
}

std::vector<MlWriterCase> ml_writer_cases(const std::string& notation) {
    std::vector<MlWriterCase> cases;
    // The directory iterator gives no defined order, hence the sort by name below.
    for (const auto& entry : fs::directory_iterator(ml_writer_case_folder(notation))) {
        if (entry.path().extension() != ".test") continue;
        const qv::test::golden_file file = qv::test::golden_file::parse(ReadFile(entry.path()));
        // The case name is the file name without its folder, for example "fraction.test".
        cases.push_back({entry.path().filename().string(), ml_case_qvf(file)});
    }
    std::sort(cases.begin(), cases.end(), [](const MlWriterCase& a, const MlWriterCase& b) { return a.name < b.name; });
    return cases;
}
