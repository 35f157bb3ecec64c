// QVF text to MathML, as formulas per second, next to a JavaScript peer measured in the same run: KaTeX's
// LaTeX-to-MathML (tests/js, installed by scripts/setup), run by Node.js on KaTeX's own formulas (tests/data/
// convert/katex, copied from the shared corpus) and on the same formulas as ours, written as LaTeX by our LaTeX writer.
// Both sides are timed alike (bench/js_peer.h: the same wall clock, one warm-up round, whole rounds for 2 seconds) on
// the formulas both converted; the counters give each side's counts and rates and the ratios ("ratio_same_formulas";
// "ratio_katex_corpus": our rate there over KaTeX's on its own corpus); the target is at least 10 on both. A peer
// that refuses most inputs fails the benchmark: a rate over refusals measures the refusing. Node.js's start is not
// counted: the peer times its own loop.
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
#include "js_peer.h"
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

qv_js_peer_run peer_rate(const std::string& formulas_json) {
    return qv_run_js_peer("katex_rate.js", "katex", formulas_json, 2);
}

std::string same_formulas_json(const std::vector<formula>& formulas) {
    std::string json = "[";
    for (const formula& f : formulas)
        json += (json.size() > 1 ? "," : "") + std::string("{\"tex\":") + qv::test::json_string(f.latex) +
                ",\"display\":1}";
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
    state.counters["ours_inputs"] = static_cast<double>(ours.inputs);
    // The peers run once for the program, however often the benchmark is run to find its iteration count.
    static const qv_js_peer_run same = peer_rate(same_formulas_json(formulas));
    static const qv_js_peer_run katex_own = peer_rate(katex_corpus_json());
    const auto convert = [&](std::size_t i) {
        return cml_qvf_to_mathml(formulas[i].qvf, text, formulas[i].options, "", "", "");
    };
    // The same formulas on both sides, timed alike over those both converted.
    qv_compare_with_peer(state, "same_formulas", "KaTeX", qv_all_inputs(formulas.size()), same, convert);
    // KaTeX on its own corpus: its rate there (over what it converted) against ours on the same formulas above.
    if (katex_own.ran) {
        state.counters["katex_corpus_converted"] = katex_own.converted();
        state.counters["katex_corpus_inputs"] = katex_own.inputs;
        state.counters["katex_corpus_per_s"] = katex_own.rate;
        const auto ours_rate = state.counters.find("ours_per_s_same_formulas");
        if (ours_rate != state.counters.end() && katex_own.rate > 0)
            state.counters["ratio_katex_corpus"] = ours_rate->second.value / katex_own.rate;
    }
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
