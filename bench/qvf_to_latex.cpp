// QVF text to LaTeX: the equations of examples/ and of the test fixtures (QVF samples, the QVF reader's seeds
// and the contents of the golden cases, those under an example's settings), converted in turn, as formulas per
// second.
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
        std::istringstream lines(read_file(entry.path()));
        std::string line;
        bool in_qvf = false;
        while (std::getline(lines, line)) {
            if (line.rfind("<<< qvf", 0) == 0) {
                in_qvf = true;
            } else if (in_qvf) {
                const std::size_t content = line.find("\\CONTENT");
                if (content != std::string::npos) texts.push_back(header + line.substr(content));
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

void BM_QvfToLatex(benchmark::State& state) {
    const std::vector<formula> formulas = corpus();
    if (formulas.empty()) {
        state.SkipWithError("no equations found");
        return;
    }
    std::size_t next = 0;
    std::size_t bytes = 0;
    std::string latex;
    for (auto _ : state) {
        const formula& f = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!cml_qvf_to_latex(f.qvf, latex, f.options, "", "", "")) {
            state.SkipWithError("an equation did not convert");
            return;
        }
        bytes += f.qvf.size();
        benchmark::DoNotOptimize(latex);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["formulas"] = static_cast<double>(formulas.size());
}
BENCHMARK(BM_QvfToLatex);

}  // namespace
