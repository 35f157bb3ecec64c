#include "convert/support/ml_writer_cases.h"

#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WithoutLineBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool IsCompact(const std::string& qvf) { return qvf.find("\\sz(") != std::string::npos; }

}  // namespace

const std::vector<std::string>& ml_writer_notations() {
    static const std::vector<std::string> notations = {"latex", "asciimath", "mathematica", "speech"};
    return notations;
}

fs::path ml_writer_case_folder(const std::string& notation) {
    return fs::path(QV_TEST_DATA_DIR) / "convert" / notation / "writer";
}

std::string ml_case_qvf(const qv::test::golden_file& file) {
    if (const qv::test::golden_section* example = file.find(true, "example"))
        return ReadFile(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / WithoutLineBreak(example->text));
    return ml_sample_qvf(WithoutLineBreak(file.input("content")));
}

MlWriterResult ml_write_case(const std::string& notation, const std::string& qvf) {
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
        throw std::runtime_error("no writer for " + notation);
    }
    if (!result.converted) {
        const CMlError& error = CMlError::GetInstance();
        result.error = std::to_string(error.GetCode()) + " " + error.GetMessage() + "\n";
    }
    if (!result.text.empty() && result.text.back() != '\n') result.text += '\n';
    result.warnings = CMlWarning::GetInstance().GetText();
    return result;
}

std::vector<MlWriterCase> ml_writer_cases(const std::string& notation) {
    std::vector<MlWriterCase> cases;
    for (const auto& entry : fs::directory_iterator(ml_writer_case_folder(notation))) {
        if (entry.path().extension() != ".test") continue;
        const qv::test::golden_file file = qv::test::golden_file::parse(ReadFile(entry.path()));
        cases.push_back({entry.path().filename().string(), ml_case_qvf(file)});
    }
    std::sort(cases.begin(), cases.end(), [](const MlWriterCase& a, const MlWriterCase& b) { return a.name < b.name; });
    return cases;
}
