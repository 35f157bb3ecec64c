// Plain TeX reading and writing, in bytes per second, on the equations of the Plain TeX writer's golden cases
// (tests/data/plaintex/writer: every template code and every example), side by side with the LaTeX reader on the
// same equations as our LaTeX writer writes them (tests/data/convert/latex/writer, the same cases). Only the equations
// both readers read are timed, so that a refusal that stops early flatters neither. The target: the Plain TeX reader at
// least as fast per byte as the LaTeX reader ("bytes_per_second" of BM_PlainTexRead against BM_LatexReadSameEquations).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "core/model/ceqn.h"
#include "import_settings.h"
#include "layout/plaintex/plain_tex.h"
#include "qvf_corpus.h"

namespace {

namespace fs = std::filesystem;

cml_import_settings_t latex_settings() { return qv_bench_import_settings(); }

bool read_latex(const std::string& text, std::string& qvf) {
    bool plain = false;
    std::string plain_text;
    return cml_latex_to_qvf(text, qvf, latex_settings(), plain, plain_text);
}

// The text of a golden file's expected section of that name.
std::string section(const std::string& file, const std::string& name) {
    const std::string header = "\n>>> " + name + "\n";
    const std::size_t at = file.find(header);
    if (at == std::string::npos) return {};
    const std::size_t from = at + header.size();
    std::size_t to = file.find("\n>>> ", from - 1);
    if (to == std::string::npos) to = file.size();
    return file.substr(from, to - from);
}

struct equation_texts {
    std::vector<std::string> plain_tex;
    std::vector<std::string> latex;
};

// Each written equation both readers read: as the Plain TeX writer writes it and as the LaTeX writer writes the
// same case (the converters' LaTeX writer folder holds the same cases under the same names).
const equation_texts& texts() {
    static const equation_texts texts = [] {
        equation_texts found;
        const fs::path data = fs::path(QV_SOURCE_DIR) / "tests" / "data";
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(data / "plaintex" / "writer"))
            if (e.path().extension() == ".test") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            const std::string plain_tex = section(qv_bench_read_file(path), "plaintex");
            const std::string latex =
                section(qv_bench_read_file(data / "convert" / "latex" / "writer" / path.filename()), "latex");
            if (plain_tex.empty() || latex.empty()) continue;
            plain_tex_read_result read = read_plain_tex(plain_tex);
            if (read.root == nullptr) continue;
            ceqn eqn;
            eqn.set_root(read.root);
            std::string back;
            if (!read_latex(latex, back)) continue;
            found.plain_tex.push_back(plain_tex);
            found.latex.push_back(latex);
        }
        return found;
    }();
    return texts;
}

std::size_t total_bytes(const std::vector<std::string>& list) {
    std::size_t bytes = 0;
    for (const std::string& t : list) bytes += t.size();
    return bytes;
}

void BM_PlainTexRead(benchmark::State& state) {
    const std::vector<std::string>& list = texts().plain_tex;
    if (list.empty()) {
        state.SkipWithError("no equations");
        return;
    }
    for (auto _ : state) {
        for (const std::string& text : list) {
            plain_tex_read_result read = read_plain_tex(text);
            if (read.root == nullptr) {
                state.SkipWithError("an equation did not read");
                return;
            }
            ceqn eqn;
            eqn.set_root(read.root);
            benchmark::DoNotOptimize(eqn.root);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes(list)));
    state.counters["equations"] = static_cast<double>(list.size());
}
BENCHMARK(BM_PlainTexRead)->MinTime(2.0);

void BM_LatexReadSameEquations(benchmark::State& state) {
    const std::vector<std::string>& list = texts().latex;
    if (list.empty()) {
        state.SkipWithError("no equations");
        return;
    }
    std::string qvf;
    for (auto _ : state) {
        for (const std::string& text : list) {
            if (!read_latex(text, qvf)) {
                state.SkipWithError("an equation did not read");
                return;
            }
            benchmark::DoNotOptimize(qvf);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes(list)));
    state.counters["equations"] = static_cast<double>(list.size());
}
BENCHMARK(BM_LatexReadSameEquations)->MinTime(2.0);

// Writing: the equations read once, then written as Plain TeX; bytes are those written.
void BM_PlainTexWrite(benchmark::State& state) {
    const std::vector<std::string>& list = texts().plain_tex;
    std::vector<ceqn> equations(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) equations[i].set_root(read_plain_tex(list[i]).root);
    std::size_t bytes = 0;
    std::string out;
    for (auto _ : state) {
        for (const ceqn& eqn : equations) {
            out.clear();
            write_plain_tex(out, eqn.root);
            bytes += out.size();
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["equations"] = static_cast<double>(list.size());
}
BENCHMARK(BM_PlainTexWrite)->MinTime(2.0);

}  // namespace
