// QVF text to LaTeX, AsciiMath, Mathematica input and spoken text: the equations of examples/ and of the test
// fixtures (QVF samples, the QVF reader's seeds, the contents of the golden cases and the writers' cases, which
// hold every template code, those under an example's settings), converted in turn, as formulas per second. Every
// template of the corpus is read; the counter "templates" says how many the corpus holds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "convert/ml_convert.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct formula {
    std::string qvf;
    latex_export_options_t options;
};

std::vector<formula> corpus() {
    const fs::path root = QV_SOURCE_DIR;
    std::vector<std::string> texts;
    for (const fs::path& folder : {root / "examples", root / "tests" / "data" / "qvf"}) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".qvf") texts.push_back(read_file(entry.path()));
    }
    const std::string example = read_file(root / "examples" / "quadratic.qvf");
    const std::string header = example.substr(0, example.find("\\CONTENT"));
    for (const auto& entry : fs::directory_iterator(root / "fuzz" / "corpus" / "qvf_reader")) {
        const std::string text = read_file(entry.path());
        const std::size_t content = text.find("\\CONTENT");
        if (content != std::string::npos) texts.push_back(header + text.substr(content));
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / "tests" / "data")) {
        if (entry.path().extension() != ".test") continue;
        // The writers' cases stand in one folder per notation, alike: one folder's are enough.
        const std::string path = entry.path().string();
        if (path.find("/convert/") != std::string::npos && path.find("/convert/latex/") == std::string::npos) continue;
        std::istringstream lines(read_file(entry.path()));
        std::string line;
        bool in_qvf = false;
        bool in_content = false;
        while (std::getline(lines, line)) {
            if (line.rfind("<<< qvf", 0) == 0) {
                in_qvf = true;
            } else if (line.rfind("<<< content", 0) == 0) {
                in_content = true;
            } else if (in_qvf) {
                const std::size_t content = line.find("\\CONTENT");
                if (content != std::string::npos) texts.push_back(header + line.substr(content));
                break;
            } else if (in_content) {
                texts.push_back(header + "\\CONTENT{" + line + "}");
                break;
            }
        }
    }
    std::vector<formula> formulas;
    for (const std::string& qvf : texts) {
        latex_export_options_t options;
        options.compact = qvf.find("\\sz(") != std::string::npos ? 1 : 0;
        options.packages = CML_PKG_AMS | CML_PKG_COLOR;
        options.display = 1;
        // Only what converts: a refused equation stops early and would flatter the figure.
        std::string latex;
        if (cml_qvf_to_latex(qvf, latex, options, "", "", "")) formulas.push_back({qvf, options});
    }
    return formulas;
}

std::size_t count_templates(const std::vector<formula>& formulas) {
    std::size_t templates = 0;
    for (const formula& f : formulas) {
        for (std::size_t at = f.qvf.find("\\T("); at != std::string::npos; at = f.qvf.find("\\T(", at + 1)) ++templates;
    }
    return templates;
}

// Converts every formula of the corpus in turn with convert, as formulas per second.
template <class Convert>
void run_corpus(benchmark::State& state, Convert convert) {
    static const std::vector<formula> formulas = corpus();
    if (formulas.empty()) {
        state.SkipWithError("no equations found");
        return;
    }
    std::size_t next = 0;
    std::size_t bytes = 0;
    std::string text;
    for (auto _ : state) {
        const formula& f = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!convert(f, text)) {
            state.SkipWithError("an equation did not convert");
            return;
        }
        bytes += f.qvf.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["formulas"] = static_cast<double>(formulas.size());
    state.counters["templates"] = static_cast<double>(count_templates(formulas));
}

asciimath_options_t text_options(const formula& f) {
    asciimath_options_t options;
    options.compact = f.options.compact;
    return options;
}

void BM_QvfToLatex(benchmark::State& state) {
    run_corpus(state, [](const formula& f, std::string& text) {
        return cml_qvf_to_latex(f.qvf, text, f.options, "", "", "");
    });
}
BENCHMARK(BM_QvfToLatex);

void BM_QvfToAsciiMath(benchmark::State& state) {
    run_corpus(state,
               [](const formula& f, std::string& text) { return cml_qvf_to_asciimath(f.qvf, text, text_options(f)); });
}
BENCHMARK(BM_QvfToAsciiMath);

void BM_QvfToMathematica(benchmark::State& state) {
    run_corpus(state, [](const formula& f, std::string& text) {
        return cml_qvf_to_mathematica(f.qvf, text, text_options(f));
    });
}
BENCHMARK(BM_QvfToMathematica);

void BM_QvfToSpeech(benchmark::State& state) {
    run_corpus(state, [](const formula& f, std::string& text) {
        speech_options_t options;
        options.compact = f.options.compact;
        return cml_qvf_to_mathspeech(f.qvf, text, options);
    });
}
BENCHMARK(BM_QvfToSpeech);

}  // namespace
