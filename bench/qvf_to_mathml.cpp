// QVF text to MathML, as formulas per second, next to a JavaScript peer measured in the same run: KaTeX's
// LaTeX-to-MathML (tests/js, installed by scripts/setup), run by Node.js on KaTeX's own formulas (tests/data/
// convert/katex, copied from the shared corpus) and on the same formulas as ours, written as LaTeX by our LaTeX writer.
// The counters give the peer's rates and our rate over each ("ratio_katex_corpus", "ratio_same_formulas"), each beside
// the count of inputs that side converted; the target is a ratio of at least 3. A peer that refuses an input fails
// the benchmark: a rate over refusals measures the refusing. Node.js's start is not counted: the peer times its own
// loop.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_mathml.h"
#include "qvf_corpus.h"

namespace {

namespace fs = std::filesystem;

// The LaTeX writer's flavour that gives the formula's body alone.
constexpr std::uint16_t kLatexBareBody = 8;

struct formula {
    std::string qvf;
    std::string latex;  // as our LaTeX writer writes it, for the peer
    mathml_export_options_t options;
};

struct our_corpus {
    std::vector<formula> formulas;
    std::size_t inputs = 0;  // every equation of the corpus, converted or not
};

our_corpus corpus() {
    our_corpus all;
    std::vector<formula>& formulas = all.formulas;
    for (const std::string& qvf : qv_bench_qvf_corpus()) {
        ++all.inputs;
        formula f;
        f.qvf = qvf;
        const std::int16_t compact = qvf.find("\\sz(") != std::string::npos ? 1 : 0;
        // As the editor exports by default: the default namespace, indented.
        f.options.compact = compact;
        f.options.namespace_form = 2;
        f.options.indent = 1;
        latex_export_options_t latex_options;
        latex_options.compact = compact;
        latex_options.packages = CML_PKG_AMS | CML_PKG_COLOR;
        // The formula alone, as the peer takes it: no document, no math delimiters around it.
        latex_options.flavour = kLatexBareBody;
        // Only what converts: a refused equation stops early and would flatter the figure.
        std::string mathml;
        if (cml_qvf_to_mathml(qvf, mathml, f.options, "", "", "") &&
            cml_qvf_to_latex(qvf, f.latex, latex_options, "", "", ""))
            formulas.push_back(f);
    }
    return all;
}

std::string json_string(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// What the peer did with a JSON array of {tex, display}: the inputs, those it refused and its formulas per second;
// a rate of 0 when it cannot run.
struct peer_run {
    int inputs = 0;
    int refused = 0;
    double rate = 0;
    int converted() const { return inputs - refused; }
};

peer_run peer_rate(const std::string& formulas_json) {
    peer_run run;
    const fs::path script = fs::path(QV_SOURCE_DIR) / "tests" / "js" / "katex_rate.js";
    if (!fs::exists(fs::path(QV_SOURCE_DIR) / "tests" / "js" / "node_modules" / "katex")) return run;
    const fs::path input = fs::temp_directory_path() / ("qv_katex_" + std::to_string(::getpid()) + ".json");
    std::ofstream(input, std::ios::binary) << formulas_json;
    const std::string command = "node '" + script.string() + "' '" + input.string() + "' 2";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "formulas %d refused %d rate %lf", &run.inputs, &run.refused, &run.rate) != 3)
            run = peer_run{};
        ::pclose(pipe);
    }
    fs::remove(input);
    return run;
}

std::string same_formulas_json(const std::vector<formula>& formulas) {
    std::string json = "[";
    for (const formula& f : formulas)
        json += (json.size() > 1 ? "," : "") + std::string("{\"tex\":") + json_string(f.latex) + ",\"display\":1}";
    return json + "]";
}

std::string katex_corpus_json() {
    // The copy already is such an array; its name fields are not read.
    return qv_bench_read_file(fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "katex" / "formulas.json");
}

void BM_QvfToMathML(benchmark::State& state) {
    static const our_corpus ours = corpus();
    const std::vector<formula>& formulas = ours.formulas;
    if (formulas.empty()) {
        state.SkipWithError("no equations found");
        return;
    }
    std::size_t next = 0;
    std::string text;
    for (auto _ : state) {
        const formula& f = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!cml_qvf_to_mathml(f.qvf, text, f.options, "", "", "")) {
            state.SkipWithError("an equation did not convert");
            return;
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["formulas"] = static_cast<double>(formulas.size());
    state.counters["ours_converted"] = static_cast<double>(formulas.size());
    state.counters["ours_inputs"] = static_cast<double>(ours.inputs);
    // The peer runs once for the program, however often the benchmark is run to find its iteration count.
    static const peer_run same = peer_rate(same_formulas_json(formulas));
    static const peer_run katex_own = peer_rate(katex_corpus_json());
    const double peer_same = same.rate;
    const double peer_corpus = katex_own.rate;
    state.counters["katex_same_formulas_per_s"] = peer_same;
    state.counters["katex_same_converted"] = same.converted();
    state.counters["katex_same_inputs"] = same.inputs;
    state.counters["katex_corpus_per_s"] = peer_corpus;
    state.counters["katex_corpus_converted"] = katex_own.converted();
    state.counters["katex_corpus_inputs"] = katex_own.inputs;
    if (same.refused > 0 || katex_own.refused > 0) {
        const std::string why = "KaTeX refused " + std::to_string(same.refused) + " of our " +
                                std::to_string(same.inputs) + " formulas and " + std::to_string(katex_own.refused) +
                                " of its own " + std::to_string(katex_own.inputs);
        state.SkipWithError(why.c_str());
        return;
    }
    // Our formulas per second over the peer's: iterations over the peer's rate, as a rate of the run's time.
    if (peer_same > 0)
        state.counters["ratio_same_formulas"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / peer_same, benchmark::Counter::kIsRate);
    if (peer_corpus > 0)
        state.counters["ratio_katex_corpus"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / peer_corpus, benchmark::Counter::kIsRate);
    if (peer_same == 0) state.SetLabel("KaTeX did not run (node and tests/js/node_modules, scripts/setup)");
}
BENCHMARK(BM_QvfToMathML)->MinTime(2.0);

// The reading step alone (the writer's QVF parser and its font-size pass), on the same formulas: the share of the
// whole that is left to the MathML output is the difference.
void BM_QvfReadForMathML(benchmark::State& state) {
    static const std::vector<formula> formulas = corpus().formulas;
    if (formulas.empty()) {
        state.SkipWithError("no equations found");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const formula& f = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
        CMlQvf writer(f.options, "", "", "");
        if (!writer.ReadQvf(f.qvf)) {
            state.SkipWithError("an equation did not read");
            return;
        }
        benchmark::DoNotOptimize(writer.GetParser().GetRoot());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QvfReadForMathML)->MinTime(2.0);

}  // namespace
